// The four endpoints of the cargo-management service: what their descriptions register and
// how their messages look on the wire.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <type_traits>

#include "contracts/WSCTe.h"
#include "contracts/WSCargas.h"
#include "contracts/WSMDFe.h"
#include "contracts/WSNFe.h"
#include "soap/LiveObjects.h"
#include "soap/Registry.h"
#include "contracts/Units.h"
#include "soap/Xml.h"

using namespace Qt::StringLiterals;

namespace {

// Class names callers compile against.
static_assert(std::is_base_of_v<WSCargas::Veiculo4, WSCargas::Veiculo2>);
// These checks run at compile time, so renaming any of these classes or enumerations, or changing
// which class derives from which, breaks the build here before it breaks callers.
static_assert(std::is_base_of_v<WSNFe::Veiculo2, WSNFe::Veiculo>);
static_assert(std::is_base_of_v<WSCargas::UnidadeMedida3, WSCargas::UnidadeMedida>);
// One XML name can yield both kinds: here UnidadeMedida2 and the NFe unit's UnidadeMedida are
// enumerations, while UnidadeMedida3 derives from the class UnidadeMedida.
static_assert(std::is_enum_v<WSCargas::UnidadeMedida2> && std::is_enum_v<WSNFe::UnidadeMedida>);
static_assert(std::is_base_of_v<WSCargas::CTe4, WSCargas::CTe> && std::is_base_of_v<WSCTe::CTe4, WSCTe::CTe2>);

// Every C string in the tables goes through this, so non-ASCII literals are read as UTF-8.
QString u8(const char *s) { return QString::fromUtf8(s); }

// "dc:CLR" is a data-contract namespace; any other word names a setting; "" is none.
QString nsOf(const char *spec) {
    const QString s = u8(spec);
    if (s.isEmpty()) return {};
    // For example "dc:Dominio.Enumeradores" becomes the "datacontract" setting followed by
    // "Dominio.Enumeradores"; mid(3) drops the three-character "dc:" prefix.
    if (s.startsWith(u"dc:")) return soap::setting(u"datacontract"_s) + s.mid(3);
    // Other words such as "arrays", "message" or "dotnet" are looked up whole as setting names.
    return soap::setting(s);
}

// Throws instead of returning null, so an unknown unit name in a table row fails the test at once
// instead of being dereferenced.
const soap::UnitInfo &unit(const char *name) {
    const soap::UnitInfo *u = contracts::findUnit(name);
    if (!u) throw std::runtime_error(std::string("no unit ") + name);
    return *u;
}

// Index 0 is enough because each unit carries exactly one interface, which CountsPerUnit asserts
// through interfaceCount.
const soap::InterfaceInfo &iface(const char *unitName) { return unit(unitName).interfaces[0]; }

// Sorts a unit's types four ways: a class without parent is the type class, a class with a parent
// is the element class built on it, and lists and enumerations are their own kinds.
enum class Role { Type, Element, List, Enum };

// Scans the unit's type table for the first entry of the given role whose namespace and XML name
// both match, or returns null. The stored namespace is expanded first, so the caller must pass an
// expanded namespace such as nsOf() returns.
const soap::TypeInfo *entity(const soap::UnitInfo &u, Role role, const QString &ns, const QString &xml) {
    for (std::uint32_t i = 0; i < u.typeCount; ++i) {
        const soap::TypeInfo *t = u.types[i].type;
        const bool is = (role == Role::Type && t->typeKind == soap::TypeKind::Class && !t->parent) ||
                        (role == Role::Element && t->typeKind == soap::TypeKind::Class && t->parent) ||
                        (role == Role::List && t->typeKind == soap::TypeKind::List) ||
                        (role == Role::Enum && t->typeKind == soap::TypeKind::Enum);
        if (is && soap::expandSettings(t->ns) == ns && u8(t->xmlName) == xml) return t;
    }
    return nullptr;
}

// Each test with this fixture initializes the units before it runs and finalizes them after it
// ends, so the registry lookups below happen between the two calls.
class CargoContracts : public ::testing::Test {
protected:
    void SetUp() override { contracts::initializeUnits(); }
    void TearDown() override { contracts::finalizeUnits(); }
};

// Child elements of the first element named `name` in `xml`, with their text (or "nil").
struct Child {
    QString name, ns, text;
    // Set when the child carries xsi:nil="true"; the attribute is matched by the XML Schema
    // instance namespace, not by a prefix.
    bool nil = false;
    // Counts the child's own child elements, which are grandchildren of the named element; their
    // text is not collected.
    int children = 0;
};
// Tracks depth while streaming: target holds the depth of the first element whose local name
// matches, elements at target+1 become entries, and those at target+2 only raise the last entry's
// count. The name is compared without prefix or namespace, and only the first occurrence is used.
std::vector<Child> childrenOf(const QByteArray &xml, const QString &name) {
    QXmlStreamReader r(xml);
    std::vector<Child> out;
    int depth = 0, target = -1;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            // Target is set only once, so an element of the same name nested inside the target
            // counts as an ordinary descendant.
            if (target < 0 && r.name() == name) target = depth;
            else if (target > 0 && depth == target + 1)
                out.push_back({r.name().toString(), r.namespaceUri().toString(), {},
                               r.attributes().value(u"http://www.w3.org/2001/XMLSchema-instance"_s, u"nil"_s) == u"true"_s});
            else if (target > 0 && depth == target + 2) ++out.back().children;
            break;
        case QXmlStreamReader::Characters:
            // Text is gathered only at child depth and appended, so a value split over several
            // Characters events is joined, while text inside grandchildren is left out.
            if (target > 0 && depth == target + 1) out.back().text += r.text();
            break;
        case QXmlStreamReader::EndElement:
            // Returning before the decrement ends the scan at the target's end tag. If the name
            // never occurs, target stays -1, which depth never equals, so the whole document is
            // read and the list comes back empty.
            if (depth == target) return out;
            --depth;
            break;
        default: break;
        }
    }
    // Reached only when the target never closed; a malformed document then fails the current test
    // through EXPECT instead of throwing.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// Keeps document order, so comparing against a QStringList also checks the order of the elements.
QStringList names(const std::vector<Child> &cs) {
    QStringList l;
    for (const Child &c : cs) l << c.name;
    return l;
}

// Returns only the first match, so with repeated names the later children are not seen.
const Child *find(const std::vector<Child> &cs, const QString &name) {
    for (const Child &c : cs)
        if (c.name == name) return &c;
    return nullptr;
}

}  // namespace

// Plain TEST without the fixture: it reads only the tables that findUnit returns and no registry.
TEST(CargoContractsUnits, CountsPerUnit) {
    // typeClasses equals elementClasses in every row, one element class per type class;
    // listsStated is the number of lists the service states and serves as an upper bound.
    struct Row {
        const char *unit, *interface;
        int operations, typeClasses, elementClasses, enums, lists, listsStated;
    } rows[] = {
        {"WSCargas", "ICargas", 101, 234, 234, 91, 74, 89},
        {"WSNFe", "INFe", 34, 87, 87, 50, 27, 30},
        {"WSCTe", "ICTe", 42, 119, 119, 62, 37, 49},
        {"WSMDFe", "IMDFe", 11, 47, 47, 32, 14, 17},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.unit);
        const soap::UnitInfo &u = unit(r.unit);
        ASSERT_EQ(u.interfaceCount, 1);
        EXPECT_STREQ(u.interfaces[0].name, r.interface);
        EXPECT_EQ(u.interfaces[0].operationCount, r.operations);
        int types = 0, elements = 0, enums = 0, lists = 0;
        for (std::uint32_t i = 0; i < u.typeCount; ++i) {
            const soap::TypeInfo &t = *u.types[i].type;
            // Same split as entity(): a class with a parent is an element class, one without is a
            // type class.
            if (t.typeKind == soap::TypeKind::Class) ++(t.parent ? elements : types);
            if (t.typeKind == soap::TypeKind::Enum) ++enums;
            if (t.typeKind == soap::TypeKind::List) ++lists;
        }
        EXPECT_EQ(types, r.typeClasses);
        EXPECT_EQ(elements, r.elementClasses);
        EXPECT_EQ(enums, r.enums);
        // The lists that a member or parameter implies, and the cargo unit's three primitive
        // lists: never more than the service states.
        EXPECT_EQ(lists, r.lists);
        // For example the cargo unit registers 74 lists while 89 are stated.
        EXPECT_LE(lists, r.listsStated);
    }
}

TEST_F(CargoContracts, ClassNamesFollowTheNamingRuleAndTheWrittenNames) {
    struct Row {
        const char *unit;
        Role role;
        const char *ns, *xml, *className, *elementClass;
    } rows[] = {
        // a name used once: X2 / X
        {"WSCargas", Role::Type, "dc:Dominio.ObjetosDeValor.Embarcador.Pessoas", "Certificado", "Certificado2", "Certificado"},
        // twice: X3 / X and X4 / X2
        {"WSCargas", Role::Type, "dc:Dominio.ObjetosDeValor.Embarcador.Documentos", "Protocolos", "Protocolos3", "Protocolos"},
        {"WSCargas", Role::Type, "dc:Dominio.ObjetosDeValor.WebService.Carga", "Protocolos", "Protocolos4", "Protocolos2"},
        // four namesakes
        {"WSCargas", Role::Type, "dc:Dominio.ObjetosDeValor.WebService.Rest.Unilever", "Pedido", "Pedido5", "Pedido"},
        {"WSCargas", Role::Type, "dc:Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", "Pedido", "Pedido8", "Pedido4"},
        // one XML type, other names in other units
        {"WSCargas", Role::Type, "dc:Dominio.ObjetosDeValor.Embarcador.Frota", "Veiculo", "Veiculo4", "Veiculo2"},
        {"WSNFe", Role::Type, "dc:Dominio.ObjetosDeValor.Embarcador.Frota", "Veiculo", "Veiculo2", "Veiculo"},
        {"WSMDFe", Role::Type, "dc:Dominio.ObjetosDeValor.Embarcador.Frota", "Veiculo", "Veiculo2", "Veiculo"},
        // an enumeration of the same name comes between element and type classes
        {"WSCargas", Role::Enum, "dc:Dominio.Enumeradores", "UnidadeMedida", "UnidadeMedida2", nullptr},
        {"WSCargas", Role::Type, "dc:Dominio.ObjetosDeValor.Embarcador.CTe", "UnidadeMedida", "UnidadeMedida3", "UnidadeMedida"},
        {"WSCTe", Role::Enum, "dc:Dominio.Enumeradores", "UnidadeMedida", "UnidadeMedida2", nullptr},
        {"WSNFe", Role::Enum, "dc:Dominio.Enumeradores", "UnidadeMedida", "UnidadeMedida", nullptr},
        // names the service's callers know, which the rule would not give
        {"WSCargas", Role::Type, "dc:Dominio.ObjetosDeValor.WebService.CTe", "CTe", "CTe4", "CTe"},
        {"WSCargas", Role::Type, "dc:Dominio.ObjetosDeValor.Embarcador.CTe", "CTe", "CTe3", "CTe2"},
        {"WSCTe", Role::Type, "dc:Dominio.ObjetosDeValor.WebService.CTe", "CTe", "CTe4", "CTe2"},
        {"WSCargas", Role::Type, "dc:Dominio.ObjetosDeValor.CTe", "Observacao", "Observacao4", "Observacao"},
        {"WSCargas", Role::Type, "dc:Dominio.ObjetosDeValor.Embarcador.Carga", "Carregamento", "Carregamento3", "Carregamento2"},
        {"WSNFe", Role::Type, "dc:Dominio.ObjetosDeValor.WebService.Carga", "Protocolos", "Protocolos4", "Protocolos"},
        {"WSCTe", Role::Type, "dc:Dominio.ObjetosDeValor.WebService.Carga", "Protocolos", "Protocolos2", "Protocolos"},
        // lists: suffixes for namesakes in other namespaces, each registered under the plain name
        {"WSCargas", Role::List, "dc:Dominio.ObjetosDeValor.WebService.Carga", "ArrayOfPedido", "ArrayOfPedido", nullptr},
        {"WSCargas", Role::List, "dc:Dominio.ObjetosDeValor.WebService.Rest.Unilever", "ArrayOfPedido", "ArrayOfPedido2", nullptr},
        {"WSCargas", Role::List, "dc:Dominio.ObjetosDeValor.WebService.Carga.Resumo", "ArrayOfPedido", "ArrayOfPedido3", nullptr},
        {"WSCargas", Role::List, "dc:Dominio.ObjetosDeValor.Embarcador.Frota", "ArrayOfVeiculo", "ArrayOfVeiculo2", nullptr},
        {"WSCargas", Role::List, "arrays", "ArrayOfstring", "ArrayOfstring", nullptr},
        {"WSCargas", Role::List, "arrays", "ArrayOfint", "ArrayOfint", nullptr},
        {"WSCargas", Role::List, "arrays", "ArrayOfanyType", "ArrayOfanyType", nullptr},
        {"WSCTe", Role::List, "dc:Dominio.ObjetosDeValor.Embarcador.CTe", "ArrayOfCTe", "ArrayOfCTe2", nullptr},
    };
    // Each row finds the class by role, namespace and XML name; its registry entry must carry the
    // class name, keep an externalName only when class and XML names differ (Certificado2 keeps
    // "Certificado", ArrayOfPedido keeps none), and give the XML name back from xmlName() either
    // way.
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.unit) + " " + r.ns + " " + r.xml);
        const soap::UnitInfo &u = unit(r.unit);
        const soap::TypeInfo *t = entity(u, r.role, nsOf(r.ns), u8(r.xml));
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->name, r.className);
        // find takes the TypeInfo itself, so this checks the registration of this exact type,
        // apart from any lookup by name.
        const soap::TypeEntry *e = soap::RemTypeRegistry().find(*t);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, u8(r.className));
        EXPECT_EQ(e->externalName, u8(r.className) == u8(r.xml) ? QString() : u8(r.xml));
        EXPECT_EQ(e->xmlName(), u8(r.xml));
        // Enumerations and lists have no element class; for classes the element class must have
        // the type class as its parent, such as Protocolos2 over Protocolos4 in the
        // WebService.Carga namespace.
        if (r.elementClass) {
            const soap::TypeInfo *el = entity(u, Role::Element, nsOf(r.ns), u8(r.xml));
            ASSERT_NE(el, nullptr);
            EXPECT_STREQ(el->name, r.elementClass);
            EXPECT_EQ(el->parent, t);
        }
    }
}

TEST_F(CargoContracts, NamesAreWrittenAsTheServiceSpellsThem) {
    struct Row {
        const char *unit, *operation, *parameter;
    } rows[] = {
        {"WSCargas", "AtualizarPLPeObejtoPostalCorreios", "postagensCorreios"},
        {"WSCargas", "InformarSinitroAvariaCarga", "numeroOrgemServico"},
        {"WSCargas", "AverbarCarga", "numeroOrgemServico"},
        {"WSCargas", "BloquearCancelamentoCarga", "numeroOrgemServico"},
        {"WSCargas", "AdicionarAgrupamentoDeCargas", "Agrupador"},
        {"WSCargas", "AgruparCargas", "ProtocoloCargas"},
        {"WSCargas", "ConfirmarIntegracaoCargasAgrupadas", "ListaProtocoloCarga"},
        {"WSCargas", "EncerrarCarga", "ObservacaoEncerramento"},
        {"WSCTe", "AnularCTe", "valorCTeSustituicao"},
        {"WSCTe", "AnularCTe", "observacaoCTeSustituicao"},
        {"WSCTe", "IntegrarDadosCTesAnteriores", "Ctes"},
        {"WSCTe", "IntegrarCTesAnteriores", "TokensXMLCtes"},
        {"WSNFe", "IntegrarNotasFiscaisComAverbacaoeValePedagio", "TokensXMLNotasFiscais"},
        {"WSNFe", "IntegrarNotaFiscalPorPedido", "TokenXMLNotaFiscal"},
        {"WSNFe", "InformarNotasFiscaisPorNumeroControle", "NumeroControle"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.operation) + "(" + r.parameter + ")");
        // indexOf succeeding shows the request knows the parameter under the exact name the
        // service uses.
        auto req = soap::newRequest(iface(r.unit), u8(r.operation));
        ASSERT_GE(req->indexOf(u8(r.parameter)), 0);
        soap::fillSample(*req);
        QString action;
        const QByteArray xml = soap::writeRequest(*req, &action);
        // The SOAP action is the "dotnet" setting, then the interface name, a slash and the
        // operation, for example that namespace followed by "ICTe/AnularCTe".
        EXPECT_EQ(action, soap::setting(u"dotnet"_s) + u8(iface(r.unit).name) + u'/' + u8(r.operation));
        // The parameter must be a direct child of the operation element, with the same local name.
        EXPECT_TRUE(names(childrenOf(xml, u8(r.operation))).contains(u8(r.parameter))) << xml.toStdString();
    }
}

TEST_F(CargoContracts, OperationsWithoutParametersSendAnEmptyRequestElement) {
    for (const char *op : {"BuscarCargasPorTransportador", "BuscarCargasAgrupadasAguardandoIntegracao",
                           "BuscarCargasCanceladasPorTransportador", "BuscarCargaPedidoDestinado"}) {
        SCOPED_TRACE(op);
        // No value is filled in before writing.
        const QByteArray xml = soap::writeRequest(*soap::newRequest(iface("WSCargas"), u8(op)));
        // The SOAP Body must hold only the operation element, in the dotnet namespace and with no
        // child elements at all.
        const std::vector<Child> body = childrenOf(xml, u"Body"_s);
        ASSERT_EQ(body.size(), 1u);
        EXPECT_EQ(body[0].name, u8(op));
        EXPECT_EQ(body[0].ns, soap::setting(u"dotnet"_s));
        EXPECT_EQ(body[0].children, 0);
    }
}

TEST_F(CargoContracts, ParameterRegistrationsFollowTheEndpointPattern) {
    // registered = false: a plain number, boolean, decimal or date-time has no parameter info.
    struct Row {
        const char *unit, *operation, *parameter;
        // False expects me->param() to find nothing; the columns after it are then not checked.
        bool registered;
        quint32 flags;
        // Namespace as an nsOf() spec and item name of a list parameter; an empty entry expects
        // the attribute to be unset, which value_or turns into an empty QString that matches it.
        const char *ns, *item;
    } rows[] = {
        {"WSCargas", "BuscarCargasPorTransportadorV2", "naoRetornarCargasComplementares", true, soap::IS_NLBL, "", ""},
        {"WSCargas", "InformarSeparacaoMercadoria", "separacaoMercadoriaConfirmada", false, 0, "", ""},
        {"WSCargas", "InformarSeparacaoMercadoria", "protocolo", false, 0, "", ""},
        {"WSCargas", "CriarFaixaTemperatura", "faixaInicial", false, 0, "", ""},
        {"WSCargas", "CriarFaixaTemperatura", "descricao", true, soap::IS_NLBL, "", ""},
        {"WSCargas", "AtualizarFaixaTemperatura", "faixaInicial", true, soap::IS_NLBL, "", ""},
        {"WSCargas", "AtualizarFaixaTemperatura", "faixaFinal", true, soap::IS_NLBL, "", ""},
        {"WSCargas", "AverbarCarga", "forma", true, 0, "dc:Dominio.Enumeradores", ""},
        {"WSCargas", "AverbarCarga", "novoValorMercadoria", false, 0, "", ""},
        {"WSCargas", "AdicionarCarga", "cargaIntegracao", true, soap::IS_NLBL, "dc:Dominio.ObjetosDeValor.WebService.Carga", ""},
        {"WSCargas", "AdicionarCarga", "AdicionarCargaResult", true, soap::IS_NLBL, "dc:SGT.WebService", ""},
        {"WSCargas", "AgruparCargas", "ProtocoloCargas", true, soap::IS_NLBL, "arrays", "int"},
        {"WSCargas", "VincularCargas", "protocolos", true, soap::IS_NLBL, "dc:Dominio.ObjetosDeValor.WebService.Carga", "Protocolos"},
        {"WSCargas", "AtualizarPLPeObejtoPostalCorreios", "postagensCorreios", true, soap::IS_NLBL, "dc:Dominio.ObjetosDeValor.WebService.Carga", "PostagemCorreios"},
        {"WSCTe", "QuitarTituloCTe", "valorAcrescimo", false, 0, "", ""},
        {"WSCTe", "AnularCTe", "valorCTeSustituicao", false, 0, "", ""},
        {"WSCTe", "VerificarSituacaoCTe", "chavesCTe", true, soap::IS_NLBL, "arrays", "string"},
        {"WSCTe", "IntegrarDadosCTesAnteriores", "Ctes", true, soap::IS_NLBL, "dc:Dominio.ObjetosDeValor.Embarcador.CTe", "CTe"},
        {"WSCTe", "IntegrarCTesAnteriores", "TokensXMLCtes", true, soap::IS_NLBL, "dc:Dominio.ObjetosDeValor.Embarcador.CTe", "TokenCte"},
        {"WSCTe", "BuscarCTes", "tipoDocumentoRetorno", true, 0, "dc:Dominio.ObjetosDeValor.Embarcador.Enumeradores", ""},
        {"WSCTe", "EnviarArquivoXMLCTe", "arquivo", true, 0, "message", ""},
        {"WSNFe", "EnviarImagemCanhoto", "dataEntregaNotaCliente", true, soap::IS_NLBL, "", ""},
        {"WSNFe", "EnviarImagemCanhoto", "latitude", true, soap::IS_NLBL, "", ""},
        {"WSNFe", "EnvioNFeColeta", "taraContainer", false, 0, "", ""},
        {"WSNFe", "EnvioNFeColeta", "listaLacres", true, soap::IS_NLBL, "arrays", "string"},
        {"WSNFe", "IntegrarNotasFiscais", "TokensXMLNotasFiscais", true, soap::IS_NLBL, "dc:Dominio.ObjetosDeValor.Embarcador.NFe", "TokenNF"},
        {"WSNFe", "IntegrarNotasFiscaisComAverbacaoeValePedagio", "ValePedagio", true, soap::IS_NLBL, "dc:Dominio.ObjetosDeValor.MDFe", ""},
        {"WSMDFe", "AtualizarSituacaoMDFeAquaviario", "dataEvento", false, 0, "", ""},
        {"WSMDFe", "AtualizarSituacaoMDFeAquaviario", "statusMDFe", true, 0, "dc:Dominio.Enumeradores", ""},
        {"WSMDFe", "BuscarMDFes", "tipoDocumentoRetorno", true, 0, "dc:Dominio.ObjetosDeValor.Embarcador.Enumeradores", ""},
        {"WSMDFe", "EnviarArquivoXMLMDFe", "arquivo", true, 0, "message", ""},
    };
    // The rows mix kinds: faixaInicial has no registration in CriarFaixaTemperatura but is
    // registered nillable in AtualizarFaixaTemperatura, enumeration parameters such as forma carry
    // a namespace and flags 0, and list parameters such as ProtocoloCargas carry the "arrays"
    // namespace and item name "int".
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.operation) + "(" + r.parameter + ")");
        // The lookup runs from interface entry to method by operation name to parameter by name; a
        // missing interface or method aborts the row.
        const soap::InterfaceEntry *ie = soap::InvRegistry().find(iface(r.unit));
        ASSERT_NE(ie, nullptr);
        const soap::MethodEntry *me = ie->method(u8(r.operation));
        ASSERT_NE(me, nullptr);
        const soap::ParamEntry *pe = me->param(u8(r.parameter));
        // Presence must match the registered column exactly, so an unexpected registration fails
        // just as a missing one does.
        ASSERT_EQ(pe != nullptr, r.registered);
        if (!pe) continue;
        EXPECT_EQ(pe->flags, r.flags);
        EXPECT_EQ(pe->attributes.ns.value_or(QString()), nsOf(r.ns));
        EXPECT_EQ(pe->attributes.itemName.value_or(QString()), u8(r.item));
    }
}

TEST_F(CargoContracts, EveryOperationReturnsItsEnvelopeAsOperationResult) {
    for (const char *un : {"WSCargas", "WSNFe", "WSCTe", "WSMDFe"}) {
        const soap::InterfaceInfo &intf = iface(un);
        const soap::InterfaceEntry *ie = soap::InvRegistry().find(intf);
        ASSERT_NE(ie, nullptr);
        EXPECT_EQ(ie->encoding, u"utf-8"_s);
        EXPECT_EQ(ie->options, soap::InvokeOption::ioDocument);
        // Walks every operation of each interface, so an operation without its method entry,
        // return name or flags fails here.
        for (int i = 0; i < intf.operationCount; ++i) {
            const soap::OperationDesc &op = intf.operations[i];
            SCOPED_TRACE(op.name);
            const soap::MethodEntry *me = ie->method(u8(op.name));
            ASSERT_NE(me, nullptr);
            // The return element is the operation name plus "Result", for example AdicionarCarga
            // returns AdicionarCargaResult.
            EXPECT_EQ(me->attributes.returnName.value_or(QString()), u8(op.name) + u"Result"_s);
            // Exactly these two bits and no others.
            EXPECT_EQ(me->flags, quint32(soap::IS_OPTN | soap::IS_NLBL));
            ASSERT_TRUE(op.hasResult);
            // Every result type sits in the SGT.WebService data-contract namespace and has an XML
            // name starting with RetornoOf, such as RetornoOfboolean.
            EXPECT_EQ(soap::expandSettings(op.result.type->ns), nsOf("dc:SGT.WebService"));
            EXPECT_TRUE(u8(op.result.type->xmlName).startsWith(u"RetornoOf"));
        }
    }
}

TEST_F(CargoContracts, NillableAndPlainDecimalParameters) {
    // Without a value the nillable decimal goes as nil; the plain one has no way to say "none".
    auto atualizar = soap::newRequest(iface("WSCargas"), u"AtualizarFaixaTemperatura"_s);
    // Written with nothing set, the nillable faixaInicial is still present and carries
    // xsi:nil="true".
    const std::vector<Child> a = childrenOf(soap::writeRequest(*atualizar), u"AtualizarFaixaTemperatura"_s);
    ASSERT_NE(find(a, u"faixaInicial"_s), nullptr);
    EXPECT_TRUE(find(a, u"faixaInicial"_s)->nil);
    auto criar = soap::newRequest(iface("WSCargas"), u"CriarFaixaTemperatura"_s);
    // Here faixaInicial has no parameter registration, as the registration table shows, so without
    // a value the request cannot be written and soap::Error is thrown.
    EXPECT_THROW(soap::writeRequest(*criar), soap::Error);
    // With values both write the number itself.
    for (auto *req : {atualizar.get(), criar.get()}) {
        // The decimal is given as text, and the written text must match it, trailing zero
        // included.
        req->setDecimal(req->indexOf(u"faixaInicial"_s), new soap::TXSDecimal(u"-18.50"_s));
        req->setDecimal(req->indexOf(u"faixaFinal"_s), new soap::TXSDecimal(u"-12"_s));
        const std::vector<Child> c = childrenOf(soap::writeRequest(*req), u8(req->operation().name));
        // All four parameters appear in declared order although only the two decimals were set in
        // this loop.
        EXPECT_EQ(names(c), (QStringList{u"codigoIntegracao"_s, u"descricao"_s, u"faixaInicial"_s, u"faixaFinal"_s}));
        EXPECT_EQ(find(c, u"faixaInicial"_s)->text, u"-18.50"_s);
        EXPECT_FALSE(find(c, u"faixaFinal"_s)->nil);
    }
}

TEST_F(CargoContracts, AverbarCargaSendsAnEnumerationValueAndAnExactDecimal) {
    auto req = soap::newRequest(iface("WSCargas"), u"AverbarCarga"_s);
    req->setInt(req->indexOf(u"protocoloIntegracaoCarga"_s), 4711);
    req->setText(req->indexOf(u"numeroOrgemServico"_s), u"OS-9"_s);
    // The enumeration is set through its integer value, yet it is written as its value name.
    req->setInt(req->indexOf(u"forma"_s), int(WSCargas::FormaAverbacaoCTE::Provisoria));
    req->setDecimal(req->indexOf(u"novoValorMercadoria"_s), new soap::TXSDecimal(u"1234567.10"_s));
    const QByteArray xml = soap::writeRequest(*req);
    const std::vector<Child> c = childrenOf(xml, u"AverbarCarga"_s);
    // Parameters left unset here, such as codigoBooking, are still written, and all seven follow
    // the declared order.
    EXPECT_EQ(names(c), (QStringList{u"protocoloIntegracaoCarga"_s, u"codigoBooking"_s, u"numeroBooking"_s,
                                     u"codigoOrdemServico"_s, u"numeroOrgemServico"_s, u"forma"_s,
                                     u"novoValorMercadoria"_s}));
    EXPECT_EQ(find(c, u"forma"_s)->text, u"Provisoria"_s);
    // The decimal goes out exactly as given, digits and trailing zero unchanged.
    EXPECT_EQ(find(c, u"novoValorMercadoria"_s)->text, u"1234567.10"_s);
    EXPECT_EQ(find(c, u"protocoloIntegracaoCarga"_s)->text, u"4711"_s);

    // Reading the written XML and writing it again must give the same bytes.
    auto back = soap::readRequest(iface("WSCargas"), u"AverbarCarga"_s, xml);
    EXPECT_EQ(soap::writeRequest(*back), xml);
    // A value name of another enumeration is refused, not mapped to some ordinal.
    QByteArray wrong = xml;
    // A_Pagar is a value name of TipoPagamento, as used in the next test, so forma now holds a
    // name that its own enumeration lacks.
    wrong.replace("Provisoria", "A_Pagar");
    EXPECT_THROW(soap::readRequest(iface("WSCargas"), u"AverbarCarga"_s, wrong), soap::Error);
}

TEST_F(CargoContracts, CargaIntegracaoRoundTripWithNestedObjectsAndLists) {
    // Live-object count before the scope; after the scope it must be the same, so the whole tree
    // built below has been freed.
    const long before = soap::liveObjects();
    {
        // Everything nested below is allocated with new and never deleted by the test; the count
        // check at the end expects the destruction of c to free all of it.
        WSCargas::CargaIntegracao2 c;
        c.setNumeroCarga(u"123"_s);
        // Accented letters, a dash and an ordinal sign must survive writing and reading unchanged.
        c.setObservacao(u"Frigorífico São João — 2ª carga"_s);
        c.setPesoBruto(new soap::TXSDecimal(u"0.10"_s));
        // Above the 32-bit range (about 4.29 billion), so it only compares equal after reading if
        // the member holds 64 bits.
        c.setProtocoloCotacao(9000000000LL);
        c.setExecaoCab(false);  // a default value, still sent
        c.setTipoPagamento(WSCargas::TipoPagamento::A_Pagar);
        c.setTipoPedido(WSCargas::TipoPedido::Coleta);
        auto *cidade = new WSCargas::Localidade2;
        cidade->setIBGE(3550308);
        cidade->setDescricao(u"São Paulo"_s);
        auto *endereco = new WSCargas::Endereco2;
        endereco->setCEP(u"01001-000"_s);
        endereco->setCidade(cidade);
        auto *destinatario = new WSCargas::Pessoa2;
        destinatario->setCPFCNPJ(u"12345678000199"_s);
        destinatario->setEndereco(endereco);
        destinatario->setTipoPessoa(WSCargas::TipoPessoa::Juridica);
        c.setDestinatario(destinatario);
        c.Lacres().append(u"L-1"_s);
        c.Lacres().append(u"L-2"_s);
        c.DiasRestricaoEntrega().append(WSCargas::DiaSemana::Sabado);
        c.DiasRestricaoEntrega().append(WSCargas::DiaSemana::Domingo);
        auto *produto = new WSCargas::Produto3;
        produto->setCodigoProduto(u"P-1"_s);
        produto->setQuantidade(new soap::TXSDecimal(u"12.500"_s));
        c.Produtos().append(produto);
        auto *veiculo = new WSCargas::Veiculo4;
        veiculo->setPlaca(u"ABC1D23"_s);
        auto *reboque = new WSCargas::Veiculo4;
        reboque->setPlaca(u"REB0001"_s);
        veiculo->Reboques().append(reboque);
        c.setVeiculo(veiculo);
        auto *nota = new WSCargas::NotaFiscal5;
        nota->setChave(u"35240512345678000199550010000000011000000010"_s);
        nota->setValor(new soap::TXSDecimal(u"1500.00"_s));
        c.NotasFiscais().append(nota);

        const QByteArray xml = soap::writeXml(c);
        // Only what was set goes out, in ordinal order of the names.
        const std::vector<Child> top = childrenOf(xml, u"CargaIntegracao"_s);
        // Every set member appears once, lists included; NumeroPedidoEmbarcador, never set, is
        // absent and reads back as unspecified below.
        EXPECT_EQ(names(top), (QStringList{u"Destinatario"_s, u"DiasRestricaoEntrega"_s, u"ExecaoCab"_s, u"Lacres"_s,
                                           u"NotasFiscais"_s, u"NumeroCarga"_s, u"Observacao"_s, u"PesoBruto"_s,
                                           u"Produtos"_s, u"ProtocoloCotacao"_s, u"TipoPagamento"_s, u"TipoPedido"_s,
                                           u"Veiculo"_s}));
        // Each string item is an element named string in the "arrays" namespace, not in the type's
        // data-contract namespace.
        const std::vector<Child> lacres = childrenOf(xml, u"Lacres"_s);
        ASSERT_EQ(lacres.size(), 2u);
        EXPECT_EQ(lacres[0].name, u"string"_s);
        EXPECT_EQ(lacres[0].ns, soap::setting(u"arrays"_s));
        // Enumeration items are named after the enumeration's XML name, DiaSemana, and object
        // items after their type's XML name, NotaFiscal rather than the class name NotaFiscal5.
        EXPECT_EQ(names(childrenOf(xml, u"DiasRestricaoEntrega"_s)), (QStringList{u"DiaSemana"_s, u"DiaSemana"_s}));
        EXPECT_EQ(names(childrenOf(xml, u"NotasFiscais"_s)), QStringList{u"NotaFiscal"_s});

        // readXml builds an object from the static type and returns a smart pointer to its base;
        // dynamic_cast confirms the concrete class.
        auto read = soap::readXml(xml, WSCargas::CargaIntegracao2::staticType());
        auto *b = dynamic_cast<WSCargas::CargaIntegracao2 *>(read.get());
        ASSERT_NE(b, nullptr);
        // Writing the object that was read must reproduce the same bytes, so order, namespaces and
        // value texts all survive.
        EXPECT_EQ(soap::writeXml(*b), xml);
        EXPECT_EQ(b->Observacao(), c.Observacao());
        // Decimals keep their text, "0.10" rather than "0.1".
        EXPECT_EQ(b->PesoBruto()->text(), u"0.10"_s);
        EXPECT_EQ(b->ProtocoloCotacao(), 9000000000LL);
        // The Specified flag tells a member set to its default, ExecaoCab = false, from one never
        // set.
        EXPECT_TRUE(b->ExecaoCab_Specified());
        EXPECT_FALSE(b->NumeroPedidoEmbarcador_Specified());
        EXPECT_EQ(b->TipoPagamento(), WSCargas::TipoPagamento::A_Pagar);
        ASSERT_NE(b->Destinatario(), nullptr);
        // Three levels of nested objects are read back: Destinatario, then Endereco, then Cidade.
        EXPECT_EQ(b->Destinatario()->Endereco()->Cidade()->IBGE(), 3550308);
        EXPECT_EQ(b->Destinatario()->TipoPessoa(), WSCargas::TipoPessoa::Juridica);
        ASSERT_EQ(b->Lacres().size(), 2);
        EXPECT_EQ(b->Lacres().at(1), u"L-2"_s);
        EXPECT_EQ(b->DiasRestricaoEntrega().at(0), WSCargas::DiaSemana::Sabado);
        EXPECT_EQ(b->Produtos().at(0)->Quantidade()->text(), u"12.500"_s);
        EXPECT_EQ(b->Veiculo()->Reboques().at(0)->Placa(), u"REB0001"_s);
        EXPECT_EQ(b->NotasFiscais().at(0)->Valor()->text(), u"1500.00"_s);
    }
    // Every nested object, list item, decimal and date-time freed exactly once.
    EXPECT_EQ(soap::liveObjects(), before);
}

TEST_F(CargoContracts, SharedTypesResolveToTheFirstUnitThatCarriesThem) {
    struct Row {
        const char *ns, *xml;
        Role role;
        const char *unit, *className;
    } rows[] = {
        {"dc:Dominio.ObjetosDeValor.Embarcador.Pessoas", "Pessoa", Role::Type, "WSCargas", "Pessoa2"},
        {"dc:Dominio.ObjetosDeValor.Embarcador.Frota", "Veiculo", Role::Type, "WSCargas", "Veiculo4"},
        {"dc:Dominio.ObjetosDeValor.WebService.Carga", "Protocolos", Role::Type, "WSCargas", "Protocolos4"},
        {"dc:Dominio.ObjetosDeValor.Embarcador.Carga", "Motorista", Role::Type, "WSCargas", "Motorista6"},
        {"dc:Dominio.ObjetosDeValor.Embarcador.CTe", "UnidadeMedida", Role::Type, "WSCargas", "UnidadeMedida3"},
        {"dc:SGT.WebService", "RetornoOfboolean", Role::Type, "WSCargas", "RetornoOfboolean2"},
        {"dc:SGT.WebService", "PaginacaoOfProtocolosVQbIXuKl", Role::Type, "WSCargas", "PaginacaoOfProtocolosVQbIXuKl2"},
        {"dc:Dominio.Enumeradores", "UnidadeMedida", Role::Enum, "WSCargas", "UnidadeMedida2"},
        {"dc:Dominio.Enumeradores", "StatusMDFe", Role::Enum, "WSCargas", "StatusMDFe"},
        {"arrays", "ArrayOfint", Role::List, "WSCargas", "ArrayOfint"},
        {"arrays", "ArrayOfanyType", Role::List, "WSCargas", "ArrayOfanyType"},
        // not in the cargo unit: the next unit in load order
        {"dc:Dominio.ObjetosDeValor.MDFe", "ValePedagio", Role::Type, "WSNFe", "ValePedagio2"},
        {"dc:Dominio.Enumeradores", "TipoCompraValePedagio", Role::Enum, "WSNFe", "TipoCompraValePedagio"},
        {"dc:Dominio.ObjetosDeValor.Embarcador.CTe", "TokenCte", Role::Type, "WSCTe", "TokenCte2"},
        {"dc:Dominio.ObjetosDeValor.WebService.MDFe", "MDFe", Role::Type, "WSMDFe", "MDFe2"},
        {"message", "StreamBody", Role::Type, "WSNFe", "StreamBody"},
    };
    // The cargo unit wins for every type it carries: Veiculo resolves to Veiculo4 even though
    // WSNFe and WSMDFe each describe it as Veiculo2.
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.ns) + " " + r.xml);
        // The lookup goes by expanded namespace and XML name; the row names the unit whose
        // description the entry must point to.
        const soap::TypeEntry *e = soap::RemTypeRegistry().lookup(nsOf(r.ns), u8(r.xml));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, u8(r.className));
        bool inUnit = false;
        const soap::UnitInfo &u = unit(r.unit);
        // Compares TypeInfo pointers, so an equal-named description in another unit does not
        // count.
        for (std::uint32_t i = 0; i < u.typeCount; ++i) inUnit |= u.types[i].type == e->info;
        EXPECT_TRUE(inUnit) << "registered by another unit";
    }
    // The entry for Pessoa must be the very static type of WSCargas::Pessoa2, so the class and the
    // unit table share one TypeInfo.
    EXPECT_EQ(soap::RemTypeRegistry().lookup(nsOf("dc:Dominio.ObjetosDeValor.Embarcador.Pessoas"), u"Pessoa"_s)->info,
              &WSCargas::Pessoa2::staticType());
}

TEST_F(CargoContracts, BookingTypesAlwaysWriteTheirRequiredMembers) {
    WSCargas::Booking2 booking;
    booking.setReference(u"BK-1"_s);
    booking.setModeOfTransport(2);
    auto *status = new WSCargas::BookingStatus2;
    status->setShipmentStatus(7);
    booking.setStatus(status);
    const QByteArray xml = soap::writeXml(booking);
    const std::vector<Child> b = childrenOf(xml, u"Booking"_s);
    // Only Reference, ModeOfTransport and Status were set, yet all eight members are written: the
    // unset TypeOfTransport as 0, the unset Portage and Container as nil.
    EXPECT_EQ(names(b), (QStringList{u"ProtocolReferenceIntegration"_s, u"ClientReference"_s, u"Reference"_s,
                                     u"ModeOfTransport"_s, u"TypeOfTransport"_s, u"Status"_s, u"Portage"_s,
                                     u"Container"_s}));
    EXPECT_EQ(find(b, u"TypeOfTransport"_s)->text, u"0"_s);
    EXPECT_TRUE(find(b, u"Portage"_s)->nil);
    EXPECT_TRUE(find(b, u"Container"_s)->nil);
    const std::vector<Child> s = childrenOf(xml, u"Status"_s);
    // The nested status writes its members the same way: ShipmentStatus with 7, the unset
    // StatusMaritme as nil.
    EXPECT_EQ(names(s), (QStringList{u"ShipmentStatus"_s, u"StatusMaritme"_s, u"StatusAir"_s}));
    EXPECT_TRUE(find(s, u"StatusMaritme"_s)->nil);

    // The service's element names, letter for letter, in the listed order.
    WSCargas::BookingPortageRoutingInformation2 routing;
    // The offset is given explicitly, and the written text must keep it as -03:00.
    routing.setPortOfLoading(new soap::TXSDateTime(u"2024-05-01T10:00:00-03:00"_s));
    routing.setPortOfDischarge(new soap::TXSDateTime(u"2024-05-09T08:30:00Z"_s));
    const QByteArray rx = soap::writeXml(routing);
    const std::vector<Child> r = childrenOf(rx, u"BookingPortageRoutingInformation"_s);
    // The expected order is the listed one, not sorted by name, and PortOfoadingLocation and
    // PortOfDischargLocation are expected exactly so.
    EXPECT_EQ(names(r), (QStringList{u"RoutingCode"_s, u"VoyageNo"_s, u"VesselName"_s, u"PortOfoadingLocation"_s,
                                     u"PortOfLoading"_s, u"PortOfDischargLocation"_s, u"PortOfDischarge"_s}));
    EXPECT_EQ(find(r, u"PortOfLoading"_s)->text, u"2024-05-01T10:00:00-03:00"_s);

    // A required date-time without a value cannot be written, and says which one.
    WSCargas::BookingStatusAir2 air;
    // try/catch instead of EXPECT_THROW, so the message can be checked for the member's name.
    try {
        soap::writeXml(air);
        ADD_FAILURE() << "wrote a required date-time that has no value";
    } catch (const soap::Error &e) {
        EXPECT_TRUE(e.message().contains(u"StatusDateTime")) << e.message().toStdString();
    }
    // Reading refuses a booking that lacks a required member.
    QByteArray missing = QString::fromUtf8(xml)
                             .remove(QRegularExpression(u"<(\\w+:)?ModeOfTransport>2</(\\w+:)?ModeOfTransport>"_s))
                             .toUtf8();
    // If the pattern matched nothing, the next check would test the unchanged XML instead of a
    // booking without ModeOfTransport.
    ASSERT_NE(missing, xml);
    EXPECT_THROW(soap::readXml(missing, WSCargas::Booking2::staticType()), soap::Error);

    // Optional members of the same service stay out until set.
    WSCargas::CargaRotaFrete2 rota;
    // A CargaRotaFrete with nothing set writes no child elements at all.
    EXPECT_TRUE(childrenOf(soap::writeXml(rota), u"CargaRotaFrete"_s).empty());
    // Setting zero still makes the member appear, just as ExecaoCab did with false.
    rota.setTempoViagemMinutos(0);
    EXPECT_EQ(names(childrenOf(soap::writeXml(rota), u"CargaRotaFrete"_s)), QStringList{u"TempoViagemMinutos"_s});
}
