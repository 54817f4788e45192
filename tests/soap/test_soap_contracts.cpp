// The small service units as registered: counts against the service list, registrations of
// the interfaces, and the bank-slip JSON tables.

#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include "json/LiveEntries.h"
#include "json/UDeDadosParaJSON.h"
#include "soap/LiveObjects.h"
#include "soap/Registry.h"
#include "contracts/Units.h"
#include "soap/Xml.h"

using namespace Qt::StringLiterals;

namespace {

// Checks the service units as the contracts module registers them. Counts and countsOf tally a
// unit's static description: its interfaces, the operations summed over them, and its types by
// kind. Each unit's tally is compared with the expected numbers. The registry and envelope tests
// call contracts::initializeUnits, inspect the invocation and type registries or write and read
// back every operation's envelope, then call finalizeUnits. After that, soap::liveObjects must
// report no contract object left. The last test builds the JSON field tables, looks entries up,
// and checks that json::finalize frees every entry and nulls the tables.
struct Counts {
    int interfaces = 0, operations = 0, typeClasses = 0, elementClasses = 0, lists = 0, enums = 0, aliases = 0;
    bool operator==(const Counts &) const = default;
};

// A class type counts as an element class when it has a parent, and as a type class otherwise.
// Lists, enums and aliases have their own counters; builtins go to none.
Counts countsOf(const soap::UnitInfo &u) {
    Counts c;
    c.interfaces = u.interfaceCount;
    for (int i = 0; i < u.interfaceCount; ++i) c.operations += u.interfaces[i].operationCount;
    for (std::uint32_t i = 0; i < u.typeCount; ++i) {
        const soap::TypeInfo &t = *u.types[i].type;
        if (t.typeKind == soap::TypeKind::Class) (t.parent ? c.elementClasses : c.typeClasses)++;
        if (t.typeKind == soap::TypeKind::List) c.lists++;
        if (t.typeKind == soap::TypeKind::Enum) c.enums++;
        if (t.typeKind == soap::TypeKind::Alias) c.aliases++;
    }
    return c;
}

TEST(Units, CountsMatchTheServiceList) {
    // Expected counts come in Counts order: interfaces, operations, type classes, element classes,
    // lists, enums, aliases. WSIntegracaoRavex's 27 + 11 + 11 operations are those of its three
    // interfaces.
    struct Case {
        const char *unit;
        Counts counts;
    } cases[] = {
        {"WSIntegracaoRavex", {3, 27 + 11 + 11, 31, 4, 16, 0, 0}},
        {"WS_MDE", {1, 9, 1, 0, 1, 0, 0}},
        {"WS_CEP", {1, 9, 1, 0, 1, 0, 0}},
        {"WS_PamCard", {1, 1, 2, 0, 1, 0, 0}},
        {"InvoiceCareServices1", {1, 2, 0, 0, 0, 0, 2}},
        {"U_RoterizacaoVisilogWS", {1, 3, 0, 0, 0, 0, 0}},
        {"U_AverbacaoSeguroATM", {1, 7, 0, 0, 0, 0, 0}},
        {"WSIntegracaoSafeTrace", {1, 1, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        // This test never calls initializeUnits, so the counts come from the static description
        // alone.
        const soap::UnitInfo *u = contracts::findUnit(c.unit);
        ASSERT_NE(u, nullptr) << c.unit;
        const Counts got = countsOf(*u);
        EXPECT_EQ(got.interfaces, c.counts.interfaces) << c.unit;
        EXPECT_EQ(got.operations, c.counts.operations) << c.unit;
        EXPECT_EQ(got.typeClasses, c.counts.typeClasses) << c.unit;
        EXPECT_EQ(got.elementClasses, c.counts.elementClasses) << c.unit;
        EXPECT_EQ(got.lists, c.counts.lists) << c.unit;
        EXPECT_EQ(got.enums, c.counts.enums) << c.unit;
        EXPECT_EQ(got.aliases, c.counts.aliases) << c.unit;
    }
    // Units load in the module's unit order.
    int last = 0;
    // last starts at 0, so every unit's order must be positive and strictly greater than the one
    // before.
    for (const soap::UnitInfo *u : contracts::allUnits()) {
        EXPECT_GT(u->order, last) << u->name;
        last = u->order;
    }
}

TEST(Units, InterfacesAreRegisteredAsTheServicesSpeak) {
    contracts::initializeUnits();
    struct Case {
        // actionFor is the expected action for an operation named X; it is empty for four
        // interfaces, which have no per-operation action. document is compared with the entry's
        // hasOptions.
        const char *intf, *ns, *encoding, *actionFor;
        bool document;
    } cases[] = {
        {"SiviraFullWebServiceSoap", "http://tracking.invalid/sivirafull/Service.asmx", "utf-8",
         "http://tracking.invalid/sivirafull/Service.asmx/X", true},
        {"SiviraFullWebServiceHttpGet", "http://tracking.invalid/sivirafull/Service.asmx", "utf-8", "", false},
        {"SiviraFullWebServiceHttpPost", "http://tracking.invalid/sivirafull/Service.asmx", "utf-8", "", false},
        {"IKRV", "urn:U_KRV-IKRV", "utf-8", "urn:U_KRV-IKRV#X", false},
        {"IKRVCep", "urn:U_KRV-IKRVCep", "utf-8", "urn:U_KRV-IKRVCep#X", false},
        {"WSTransacional", "http://freightpayment.invalid", "", "", true},
        {"InvoiceCareServicesSoap", "http://tempuri.org/", "utf-8", "http://tempuri.org/X", true},
        {"VisiLog_Rotas_PRO_WSSoap", "http://tempuri.org/", "utf-8", "http://tempuri.org/X", true},
        {"ATMWebSvrPortType", "urn:ATMWebSvr", "ISO-8859-1", "urn:ATMWebSvr#X", false},
        {"LeitorCarnesWS", "http://meattrace.invalid/", "UTF-8", "", true},
    };
    const auto all = soap::InvRegistry().entries();
    // Ten listed interfaces plus four more, so an extra or a missing registration anywhere fails
    // here.
    EXPECT_EQ(all.size(), std::size(cases) + 4);  // and the cargo-management service's four endpoints
    for (const auto &c : cases) {
        const soap::InterfaceEntry *e = soap::InvRegistry().find(QString::fromLatin1(c.intf));
        ASSERT_NE(e, nullptr) << c.intf;
        EXPECT_EQ(e->ns, QString::fromLatin1(c.ns)) << c.intf;
        EXPECT_EQ(e->encoding, QString::fromLatin1(c.encoding)) << c.intf;
        EXPECT_TRUE(e->hasSoapAction) << c.intf;
        // The actions take two forms in the cases. The urn interfaces join namespace and operation
        // with "#", as urn:U_KRV-IKRV gives urn:U_KRV-IKRV#X. The others append the operation to
        // their namespace path.
        EXPECT_EQ(e->actionFor(u"X"_s), QString::fromLatin1(c.actionFor)) << c.intf;
        EXPECT_EQ(e->hasOptions, c.document) << c.intf;
        EXPECT_TRUE(e->documentation.isEmpty() && e->externalName.isEmpty());
        // Only the freight-payment service registers method and parameter information.
        const bool infos = QByteArray(c.intf) == "WSTransacional";
        for (const auto &m : e->methods) EXPECT_EQ(m.hasInfo, infos) << c.intf;
        // methods is empty exactly when no method information was registered, so every other
        // interface has no MethodEntry at all.
        EXPECT_EQ(e->methods.empty(), !infos) << c.intf;
    }
    const soap::InterfaceEntry *pam = soap::InvRegistry().find(u"WSTransacional"_s);
    // pam needs no null check here, since the loop above already asserted that WSTransacional is
    // registered.
    const soap::MethodEntry *exec = pam->method(u"execute"_s);
    EXPECT_EQ(exec->attributeText(), u"[ReturnName=\"return\"]"_s);
    // execute carries both IS_OPTN and IS_UNQL, while its arg0 parameter carries IS_UNQL alone.
    EXPECT_EQ(exec->flags, soap::IS_OPTN | soap::IS_UNQL);
    ASSERT_EQ(exec->params.size(), 2u);
    EXPECT_EQ(exec->params[0].name, u"arg0"_s);
    EXPECT_EQ(exec->params[0].flags, quint32(soap::IS_UNQL));
    EXPECT_EQ(exec->params[1].name, u"return"_s);
    EXPECT_EQ(exec->params[1].attributeText(), u"[ArrayItemName=\"fields\"]"_s);

    // Type registrations: the registered name is the class name, the external name only when
    // the two differ; item names of list members follow their class.
    const auto types = soap::RemTypeRegistry().entries();
    int renames = 0;
    for (const soap::TypeEntry *t : types) {
        // Builtins are skipped whether the entry is flagged builtin or the described type has the
        // Builtin kind.
        if (t->builtin || t->info->typeKind == soap::TypeKind::Builtin) continue;
        EXPECT_EQ(t->name, QString::fromUtf8(t->info->name));
        // An empty externalName means the XML name equals the class name. A non-empty one must
        // differ from it, so no external name is registered that would change nothing.
        if (t->externalName.isEmpty()) {
            EXPECT_EQ(t->name, QString::fromUtf8(t->info->xmlName));
        } else {
            EXPECT_NE(t->name, t->externalName);
        }
        // The cargo-management service's data contracts have tests of their own.
        if (!t->ns.startsWith(soap::setting(u"datacontract"_s))) renames += int(t->propNames.size());
    }
    EXPECT_EQ(renames, 6 + 1);  // six tracking list members, the freight-payment fields
    contracts::finalizeUnits();
}

TEST(Units, EveryOperationsEnvelopeParsesReadsBackAndMasksCredentials) {
    contracts::initializeUnits();
    int envelopes = 0;
    for (const soap::UnitInfo *u : contracts::allUnits()) {
        for (int i = 0; i < u->interfaceCount; ++i) {
            const soap::InterfaceInfo &intf = u->interfaces[i];
            for (int o = 0; o < intf.operationCount; ++o) {
                const QString op = QString::fromUtf8(intf.operations[o].name);
                for (const bool response : {false, true}) {
                    // newRequest or newResponse builds the operation's message, and fillSample
                    // gives its members values. The written XML must then parse, mask its
                    // credentials, and read back into a message that writes the very same bytes.
                    auto msg = response ? soap::newResponse(intf, op) : soap::newRequest(intf, op);
                    soap::fillSample(*msg);
                    const QByteArray xml = response ? soap::writeResponse(*msg) : soap::writeRequest(*msg);
                    QXmlStreamReader r(xml);
                    while (!r.atEnd()) {
                        if (r.readNext() != QXmlStreamReader::StartElement) continue;
                        // isCredentialName decides which elements are secrets, so this check
                        // follows the same rule the writer masks by.
                        if (soap::isCredentialName(r.name().toString())) {
                            EXPECT_EQ(r.readElementText(), u"********"_s) << op.toStdString();
                        }
                    }
                    EXPECT_FALSE(r.hasError()) << op.toStdString() << ": " << r.errorString().toStdString();
                    auto back = response ? soap::readResponse(intf, op, xml) : soap::readRequest(intf, op, xml);
                    EXPECT_EQ(response ? soap::writeResponse(*back) : soap::writeRequest(*back), xml) << op.toStdString();
                    ++envelopes;
                }
            }
        }
    }
    // 162 is 2 × 81, the operations of every unit in the count table except WSCargas, each written
    // once as request and once as response. WSCargas only adds to the total.
    EXPECT_GE(envelopes, 2 * (49 + 9 + 9 + 1 + 2 + 3 + 7 + 1));
    contracts::finalizeUnits();
    // Checked after finalizeUnits, so the registrations, every message built in the loop and every
    // read-back object must all be gone by now.
    EXPECT_EQ(soap::liveObjects(), 0);
}

TEST(JsonTables, BuiltAtLoadLookedUpWithoutCaseFreedAtUnload) {
    // The tables are null until json::initialize, so this check holds only while nothing has
    // loaded them yet.
    EXPECT_EQ(json::ListaCamposTitulo, nullptr);
    json::initialize();
    const auto tables = json::allTables();
    // Sizes follow the order json::allTables returns the tables. They add up to 58 + 1 + 11 + 10 +
    // 15 = 95, the live entry count checked next.
    const int sizes[] = {58, 1, 11, 10, 15};
    for (std::size_t i = 0; i < tables.size(); ++i) {
        ASSERT_NE(tables[i], nullptr);
        EXPECT_EQ(tables[i]->count(), sizes[i]) << tables[i]->name();
    }
    EXPECT_EQ(json::liveEntries(), 95);
    // Lookups ignore case, so "valor" and "SACADOENDERECOPAIS" both find their entries. An empty
    // key finds index 25, the first entry with an empty key. A JSON API name, or a key with a
    // trailing space, is absent: indexOf gives -1 and find gives null.
    struct Case {
        json::TListaCampos *table;
        QString key;
        int index;  // -1: absent
        QString api;
        json::TJSONTipoCampo type;
    } cases[] = {
        {json::ListaCamposTitulo, QString(), 25, u"TituloCodDesconto"_s, json::tpString},  // first empty key
        {json::ListaCamposTitulo, u"valor"_s, 22, u"TituloValor"_s, json::tpMoney},
        {json::ListaCamposTitulo, u"SACADOENDERECOPAIS"_s, 13, u"SacadoEnderecoPais"_s, json::tpString},
        {json::ListaCamposTitulo, u"DATA_EMISSAO"_s, 18, u"TituloDataEmissao"_s, json::tpString},
        {json::ListaCamposTitulo, u"TituloCodDesconto"_s, -1, QString(), json::tpString},  // JSON names are not keys here
        {json::ListaCamposImpressao, u"tipo_impressao_plugboleto"_s, 0, u"TipoImpressao"_s, json::tpInteger},
        {json::ListaCamposCedente, u"CedenteEmail"_s, 10, QString(), json::tpString},
        {json::ListaCamposConta, u"contavalidacaoativa"_s, 8, QString(), json::tpBoolean},
        {json::ListaCamposConvenio, u"Conta"_s, 8, QString(), json::tpInteger},
        {json::ListaCamposConvenio, u"ConvenioNossoNumeroBanco"_s, 14, QString(), json::tpBoolean},
        {json::ListaCamposConvenio, u"ConvenioApiSecret "_s, -1, QString(), json::tpString},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.table->indexOf(c.key), c.index) << c.key.toStdString();
        if (c.index < 0) {
            EXPECT_EQ(c.table->find(c.key), nullptr);
            continue;
        }
        const json::TDeDadosParaJSON *e = c.table->find(c.key);
        EXPECT_EQ(e->NomeColunaAPI(), c.api);
        EXPECT_EQ(e->TipoDoCampoJSON(), c.type);
    }
    for (int i = 0; i < json::ListaCamposTitulo->count(); ++i)
        EXPECT_EQ(json::ListaCamposTitulo->key(i), json::ListaCamposTitulo->entry(i)->NomeColunaDataSet());
    json::finalize();
    EXPECT_EQ(json::liveEntries(), 0);
    // finalize frees all 95 entries and sets every table pointer back to null.
    for (auto *t : json::allTables()) EXPECT_EQ(t, nullptr);
    json::initialize();  // a later load builds them afresh
    EXPECT_EQ(json::ListaCamposConvenio->count(), 15);
    json::finalize();
    EXPECT_EQ(json::liveEntries(), 0);
}

}  // namespace
