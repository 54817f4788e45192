// The SOAP run-time on the small service contracts: specified flags, lookups, ownership,
// XML round trips, envelopes and the reader's refusals.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <functional>
#include <limits>
#include <QXmlStreamReader>
#include <tuple>
#include <vector>

#include "contracts/WSIntegracaoRavex.h"
#include "contracts/WS_CEP.h"
#include "contracts/WS_MDE.h"
#include "contracts/WS_PamCard.h"
#include "soap/LiveObjects.h"
#include "soap/Registry.h"
#include "contracts/Units.h"
#include "soap/Xml.h"

using namespace Qt::StringLiterals;

namespace {

// Exercises the SOAP run-time against the generated contract classes. It covers member presence
// and nil rules when writing, registry lookups, ownership of nested objects and XML round trips.
// It also covers rpc/encoded and document/literal envelopes and their character encoding, the
// reader's refusals and time bounds, XSD decimals and date-times, attribute strings, and the
// loading and unloading of registrations. Tests on this fixture get the units initialized before
// each test and finalized after; the plain TEST cases near the end manage the registries
// themselves. soap::liveObjects checks that nothing leaks.
class Soap : public ::testing::Test {
protected:
    void SetUp() override { contracts::initializeUnits(); }
    void TearDown() override { contracts::finalizeUnits(); }
};

// writeXml returns UTF-8 bytes; the QString form lets a test search the text directly.
QString xmlOf(const soap::TRemotable &o) { return QString::fromUtf8(soap::writeXml(o)); }

// Well-formed, and the texts of the elements with this local name, in document order.
QStringList texts(const QByteArray &xml, const QString &local) {
    // Matching is on the local name alone, whatever the namespace or prefix. IncludeChildElements
    // keeps the text of nested elements, so an element with children yields their joined text.
    QXmlStreamReader r(xml);
    QStringList out;
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == local) out << r.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    // A parse error fails the calling test, but the texts found before the error are still
    // returned.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// This is a linear search of the unit's interfaces by exact name. A missing interface throws
// std::runtime_error, which gtest reports as a failure of the running test.
const soap::InterfaceInfo &interfaceOf(const char *unit, const char *name) {
    const soap::UnitInfo *u = contracts::findUnit(unit);
    for (int i = 0; i < u->interfaceCount; ++i)
        if (QByteArray(u->interfaces[i].name) == name) return u->interfaces[i];
    throw std::runtime_error("no such interface");
}

TEST_F(Soap, OptionalMembersAreWrittenOnlyWhenSpecifiedEvenWithTheDefaultValue) {
    WSIntegracaoRavex::Retorno2 r;
    EXPECT_FALSE(r.Mensagem_Specified());
    // A fresh Retorno2 has Mensagem unspecified, so it is left out. Id is written with its zero
    // value. The check accepts the n1 prefix literally or any prefix through texts.
    QString x = xmlOf(r);
    EXPECT_FALSE(x.contains(u"Mensagem"_s));
    EXPECT_TRUE(x.contains(u"<n1:Id>0</n1:Id>"_s) || texts(x.toUtf8(), u"Id"_s) == QStringList{u"0"_s}) << x.toStdString();

    r.setMensagem(QString());  // the type's default still counts as specified
    EXPECT_TRUE(r.Mensagem_Specified());
    // Specified with an empty string, Mensagem appears once with empty text. Identificador, never
    // set, stays out of the document.
    EXPECT_EQ(texts(soap::writeXml(r), u"Mensagem"_s), QStringList{QString()});
    EXPECT_TRUE(texts(soap::writeXml(r), u"Identificador"_s).isEmpty());
}

TEST_F(Soap, RequiredMembersAlwaysWrittenNillableWithoutObjectIsNil) {
    WSIntegracaoRavex::programacao p;
    // vlPeso: required, nillable decimal without an object; dtPrevIniCarreg: required date-time.
    p.setdtPrevIniCarreg(new soap::TXSDateTime(u"2024-03-01T10:00:00Z"_s));
    p.setdtPrevFimCarreg(new soap::TXSDateTime(u"2024-03-01T11:00:00Z"_s));
    p.setdtConfirmacao(new soap::TXSDateTime(u"2024-03-01T12:00:00Z"_s));
    const QByteArray xml = soap::writeXml(p);
    // The nil attribute may be written under any prefix bound to the instance namespace, hence the
    // second pattern. nrProgramacao, never set, must not appear.
    EXPECT_TRUE(xml.contains("vlPeso xsi:nil=\"true\"") || xml.contains(":nil=\"true\"")) << xml.constData();
    EXPECT_FALSE(xml.contains("nrProgramacao"));

    // A required, non-nillable decimal without a value cannot be written silently.
    WSIntegracaoRavex::Cliente c;
    EXPECT_THROW(soap::writeXml(c), soap::Error);
    // Once both decimals are set, the write succeeds and keeps the decimal text exactly as it was
    // given.
    c.setLatitude(new soap::TXSDecimal(u"-23.5505"_s));
    c.setLongitude(new soap::TXSDecimal(u"-46.6333"_s));
    EXPECT_EQ(texts(soap::writeXml(c), u"Latitude"_s), QStringList{u"-23.5505"_s});
}

TEST_F(Soap, LookupsFollowRegistrationOrder) {
    // The tracking namespace comes from the settings, so these lookups follow whatever value the
    // units were registered with; the Lifecycle test changes it.
    const QString sivira = soap::setting(u"tracking"_s);
    struct Case {
        QString ns, xml, className;
    } cases[] = {
        {sivira, u"Retorno"_s, u"Retorno2"_s},  // type class before element class
        {sivira, u"StatusVeiculo"_s, u"StatusVeiculo2"_s},
        {sivira, u"ReturnDataset"_s, u"ReturnDataset"_s},  // two classes, one XML name: the first
        {sivira, u"ArrayOfAnomalia"_s, u"ArrayOfAnomalia"_s},
        {sivira, u"Pessoa"_s, u"Pessoa"_s},
        {u"urn:U_KRV"_s, u"NFeStruct"_s, u"NFeStruct"_s},
        {u"urn:ActionWebService"_s, u"CepStructArray"_s, u"CepStructArray"_s},
        {u"http://www.w3.org/2001/XMLSchema"_s, u"string"_s, u"string"_s},
        {u"http://freightpayment.invalid"_s, u"responseTO"_s, u"responseTO"_s},
        {sivira, u"NoSuchType"_s, QString()},
        {u"urn:U_KRV"_s, u"CepStruct"_s, QString()},  // right name, wrong namespace
    };
    for (const auto &c : cases) {
        // lookup takes a namespace and an XML name. Where two classes share both, the one
        // registered first wins, as Retorno gives Retorno2 rather than the element class. The
        // right name under the wrong namespace gives null.
        const soap::TypeEntry *e = soap::RemTypeRegistry().lookup(c.ns, c.xml);
        EXPECT_EQ(e ? e->name : QString(), c.className) << c.xml.toStdString();
    }
    // Registering a class again leaves its first entry.
    const soap::TypeEntry *before = soap::RemTypeRegistry().find(WSIntegracaoRavex::Retorno2::staticType());
    // A second RegisterXSClass for a class that is already registered is ignored. find still
    // returns the same entry with its old namespace, and the new namespace and name resolve to
    // nothing.
    soap::RemTypeRegistry().RegisterXSClass(WSIntegracaoRavex::Retorno2::staticType(), u"urn:other"_s, u"Other"_s, {});
    const soap::TypeEntry *after = soap::RemTypeRegistry().find(WSIntegracaoRavex::Retorno2::staticType());
    EXPECT_EQ(before, after);
    EXPECT_EQ(after->ns, sivira);
    EXPECT_EQ(soap::RemTypeRegistry().lookup(u"urn:other"_s, u"Other"_s), nullptr);
}

TEST_F(Soap, DestructionFreesEveryOwnedObjectExactlyOnce) {
    // Counts are taken as differences from this value, since objects may already be alive when the
    // test starts.
    const long before = soap::liveObjects();
    {
        auto *v = new WSIntegracaoRavex::Viagem;
        v->setPeso(new soap::TXSDecimal(u"10.50"_s));
        v->setPeso(new soap::TXSDecimal(u"11.00"_s));  // the replaced value is freed
        v->setEstimativaInicio(new soap::TXSDateTime(u"2024-01-01T00:00:00-03:00"_s));
        for (int i = 0; i < 3; ++i) {
            auto *e = new WSIntegracaoRavex::Entrega;
            e->setLatitude(new soap::TXSDecimal(u"1.0"_s));
            auto *nf = new WSIntegracaoRavex::NotaFiscal;
            nf->Itens().append(new WSIntegracaoRavex::Item);
            nf->Itens().append(new WSIntegracaoRavex::Item);
            e->NotasFiscais().append(nf);
            v->Entregas().append(e);
        }
        // The count is 1 Viagem + 1 Peso (the replaced one already freed) + 1 date-time + 3 ×
        // (Entrega, its Latitude, NotaFiscal and two Items) = 3 + 15 = 18.
        EXPECT_EQ(soap::liveObjects() - before, 1 + 1 + 1 + 3 * (1 + 1 + 1 + 2));
        v->Entregas().clear();
        // clear frees every Entrega with all it owns. That leaves the Viagem, its Peso and its
        // date-time: 3.
        EXPECT_EQ(soap::liveObjects() - before, 3);
        EXPECT_THROW(v->Entregas().at(0), soap::Error);  // never a read past the list
        EXPECT_THROW(v->Entregas().at(-1), soap::Error);
        v->Entregas().append(new WSIntegracaoRavex::Entrega);
        // Deleting the Viagem also frees the Entrega appended after the clear, bringing the count
        // back to before.
        delete v;
    }
    EXPECT_EQ(soap::liveObjects(), before);
    {
        WS_PamCard::requestTO r;  // lists of objects and of text alike
        r.fields().append(new WS_PamCard::fieldTO);
        WS_MDE::NFeStruct n;
        n.setchave(u"x"_s);
    }
    // Objects on the stack free their list items when they leave scope, so the count must be back
    // where it began.
    EXPECT_EQ(soap::liveObjects(), before);
}

// Builds a Viagem at the edges of its members' ranges. It uses the lowest 32-bit and 16-bit
// integers, 255 in the Item's Sequencia, and decimals with 20 integer digits or trailing zeros.
// Its date-times carry a fraction, a leap day, Z, no offset, and offsets such as +05:30. The
// second Entrega lacks its required date-times so that the first write fails.
std::unique_ptr<WSIntegracaoRavex::Viagem> richViagem() {
    using namespace WSIntegracaoRavex;
    auto v = std::make_unique<Viagem>();
    v->setIdentificador(u"V-1 <&> ç"_s);
    v->setEstimativaInicio(new soap::TXSDateTime(u"2024-02-29T23:59:59.120-03:00"_s));
    v->setEstimativaFim(new soap::TXSDateTime(u"2024-03-01T00:00:00Z"_s));
    // -2147483647 - 1 spells the lowest 32-bit int without a literal that is out of range for int.
    v->setIdCliente(-2147483647 - 1);
    v->setPeso(new soap::TXSDecimal(u"0.10"_s));
    v->setValor(new soap::TXSDecimal(u"-12345678901234567890.000001"_s));
    v->setInicioCarregamento(new soap::TXSDateTime(u"2024-01-01T08:00:00"_s));
    v->setPossuiOrdemEspecial(true);
    auto *e = new Entrega;
    e->setSequencia(-32768);
    e->setEstimativaInicio(new soap::TXSDateTime(u"2024-01-01T08:00:00+05:30"_s));
    e->setEstimativaFim(new soap::TXSDateTime(u"2024-01-01T09:00:00+05:30"_s));
    e->setEndereco(QString());
    auto *nf = new NotaFiscal;
    nf->setEstimativaInicio(new soap::TXSDateTime(u"2024-01-01T08:00:00"_s));
    nf->setEstimativaFim(new soap::TXSDateTime(u"2024-01-01T08:00:00"_s));
    auto *it = new Item;
    it->setSequencia(255);
    // Member-function pointers give each of the seven decimal members of Item its own new
    // TXSDecimal.
    for (auto set : {&Item::setQuantidade, &Item::setValorUnitario, &Item::setPesoUnitario, &Item::setPesoTotalBruto,
                     &Item::setPesoTotalLiquido, &Item::setPesoLiquidoUnitario, &Item::setCubagemUnitaria})
        (it->*set)(new soap::TXSDecimal(u"1.000"_s));
    nf->Itens().append(it);
    e->NotasFiscais().append(nf);
    v->Entregas().append(e);
    v->Entregas().append(new Entrega);  // required date-times missing: see below
    return v;
}

TEST_F(Soap, RichObjectsSurviveARoundTrip) {
    auto v = richViagem();
    EXPECT_THROW(soap::writeXml(*v), soap::Error);  // the second Entrega lacks its required date-times
    auto *second = v->Entregas().at(1);
    second->setEstimativaInicio(new soap::TXSDateTime(u"0001-01-01T00:00:00"_s));
    second->setEstimativaFim(new soap::TXSDateTime(u"9999-12-31T23:59:59"_s));
    // With both date-times set, the write succeeds. Reading it back and writing again must give
    // the very same bytes.
    const QByteArray xml = soap::writeXml(*v);
    auto back = soap::readXml(xml);
    // readXml returns the root through its base class; the dynamic cast checks that it was rebuilt
    // as a Viagem.
    auto *v2 = dynamic_cast<WSIntegracaoRavex::Viagem *>(back.get());
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(soap::writeXml(*v2), xml);
    // Decimal text survives as written, trailing zero included. "-03:00" reads as -180 minutes,
    // and ".120" keeps its fraction digits as text.
    EXPECT_EQ(v2->Peso()->text(), u"0.10"_s);
    EXPECT_EQ(v2->EstimativaInicio()->offsetMinutes(), -180);
    EXPECT_EQ(v2->EstimativaInicio()->fraction(), u"120"_s);
    EXPECT_EQ(v2->Entregas().size(), 2);
    EXPECT_EQ(v2->Entregas().at(0)->NotasFiscais().at(0)->Itens().at(0)->Sequencia(), 255);
    // Motorista, never set, comes back unspecified. Endereco, set to an empty string, comes back
    // specified.
    EXPECT_FALSE(v2->Motorista_Specified());
    EXPECT_TRUE(v2->Entregas().at(0)->Endereco_Specified());
    // Items of lists without a registered item name go under the item's name; with one, under it.
    EXPECT_EQ(texts(xml, u"Entrega"_s).size(), 2);

    WSIntegracaoRavex::RoteiroViagem rv;
    auto *c = new WSIntegracaoRavex::CoordenadaRoteiro;
    c->setLatitude(new soap::TXSDecimal(u"1"_s));
    c->setLongitude(new soap::TXSDecimal(u"2"_s));
    c->setOrderm(7);
    rv.Coordenadas().append(c);
    const QByteArray rx = soap::writeXml(rv);
    // The coordinate inside the list member round-trips with its value 7, and the whole document
    // rewrites identically.
    EXPECT_EQ(texts(rx, u"Orderm"_s), QStringList{u"7"_s});
    EXPECT_EQ(soap::writeXml(*soap::readXml(rx)), rx);

    WS_CEP::CepStruct cep;  // required members, no flags: all written
    cep.setcep(u"01001-000"_s);
    const QByteArray cx = soap::writeXml(cep);
    // Only cep was set, yet each of the six members is written exactly once, empty ones included.
    for (const char *m : {"cod_munic", "cep", "endereco", "uf", "nome_munic", "bairro"})
        EXPECT_EQ(texts(cx, QString::fromLatin1(m)).size(), 1) << m;
    EXPECT_EQ(soap::writeXml(*soap::readXml(cx)), cx);
}

TEST_F(Soap, ReturnDatasetKeepsItsSchemaAndContent) {
    WSIntegracaoRavex::sgrAdicionarProgramacaoResult r;
    r.setReturnID(3);
    auto *ds = new WSIntegracaoRavex::ReturnDataset;
    // The schema member holds raw markup, an XML Schema followed by a diffgram. It must come back
    // unchanged in the round trip.
    ds->setschema(u"<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" id=\"NewDataSet\"><xs:element name=\"T\" type=\"xs:string\"/></xs:schema>"
                  u"<diffgr:diffgram xmlns:diffgr=\"urn:schemas-microsoft-com:xml-diffgram-v1\"><T>a</T></diffgr:diffgram>"_s);
    r.setReturnDataset(ds);
    const QByteArray xml = soap::writeXml(r);
    auto back = soap::readXml(xml);
    EXPECT_EQ(soap::writeXml(*back).toStdString(), xml.toStdString());
    // static_cast is enough here because the identical rewrite above already shows the class was
    // rebuilt as written.
    auto *ds2 = static_cast<WSIntegracaoRavex::sgrAdicionarProgramacaoResult *>(back.get())->ReturnDataset();
    EXPECT_TRUE(ds2->schema().contains(u"type=\"xs:string\""_s));
    EXPECT_TRUE(ds2->schema().contains(u"diffgram"_s));
}

TEST_F(Soap, FreightPaymentRequestWithZeroAndTwoFields) {
    const soap::InterfaceInfo &intf = interfaceOf("WS_PamCard", "WSTransacional");
    // With zero fields the list must leave no element at all; with two it repeats twice.
    for (int n : {0, 2}) {
        auto req = soap::newRequest(intf, u"execute"_s);
        auto *r = new WS_PamCard::requestTO;
        r->setcontext(u"ctx"_s);
        for (int i = 0; i < n; ++i) {
            auto *f = new WS_PamCard::fieldTO;
            f->setkey(u"k%1"_s.arg(i));
            f->setvalue(u"v%1"_s.arg(i));
            r->fields().append(f);
        }
        // setObject hands the requestTO to the message's arg0 slot, which is found by name.
        req->setObject(req->indexOf(u"arg0"_s), r);
        // It starts as "unset", so the check shows that writeRequest overwrote it with the
        // interface's empty action.
        QString action = u"unset"_s;
        const QByteArray xml = soap::writeRequest(*req, &action);
        EXPECT_EQ(action, QString());
        EXPECT_EQ(texts(xml, u"context"_s), QStringList{u"ctx"_s});
        // Each fieldTO writes one fields element with its key inside, so both counts equal n.
        EXPECT_EQ(texts(xml, u"fields"_s).size(), n) << xml.constData();
        EXPECT_EQ(texts(xml, u"key"_s).size(), n);
        // fields are repeated, unqualified, directly inside arg0: no list wrapper
        EXPECT_FALSE(xml.contains("responseTO"));
        EXPECT_FALSE(xml.contains(":fields"));
        EXPECT_FALSE(xml.contains(":arg0"));
        auto back = soap::readRequest(intf, u"execute"_s, xml);
        EXPECT_EQ(soap::writeRequest(*back), xml);
    }
}

TEST_F(Soap, OperationMessagesFollowDirectionsAndBindings) {
    const soap::InterfaceInfo &ikrv = interfaceOf("WS_MDE", "IKRV");
    auto req = soap::newRequest(ikrv, u"AS_GetRecords"_s);
    auto resp = soap::newResponse(ikrv, u"AS_GetRecords"_s);
    QStringList in, out;
    // These are the message types' member names in declaration order. Params and OwnerData appear
    // on both sides, so they travel both ways. In the response, return comes first, followed by
    // RecsOut.
    for (int i = 0; i < req->soapType().memberCount; ++i) in << QString::fromUtf8(req->soapType().members[i].name);
    for (int i = 0; i < resp->soapType().memberCount; ++i) out << QString::fromUtf8(resp->soapType().members[i].name);
    EXPECT_EQ(in, (QStringList{u"ProviderName"_s, u"Count"_s, u"Options"_s, u"CommandText"_s, u"Params"_s, u"OwnerData"_s}));
    EXPECT_EQ(out, (QStringList{u"return"_s, u"Params"_s, u"OwnerData"_s, u"RecsOut"_s}));

    // GravarLog has no result in any binding.
    for (const char *b : {"SiviraFullWebServiceSoap", "SiviraFullWebServiceHttpGet", "SiviraFullWebServiceHttpPost"}) {
        auto r = soap::newResponse(interfaceOf("WSIntegracaoRavex", b), u"GravarLog"_s);
        EXPECT_EQ(r->soapType().memberCount, 0) << b;
    }

    // The HTTP bindings carry every parameter as text and return element classes or lists;
    // the SOAP binding types its parameters and returns type classes.
    for (const char *b : {"SiviraFullWebServiceHttpGet", "SiviraFullWebServiceHttpPost"}) {
        const soap::InterfaceInfo &intf = interfaceOf("WSIntegracaoRavex", b);
        // Each HTTP binding has 11 operations, matching the 27 + 11 + 11 of the unit count.
        EXPECT_EQ(intf.operationCount, 11);
        for (int o = 0; o < intf.operationCount; ++o) {
            const soap::OperationDesc &op = intf.operations[o];
            for (int p = 0; p < op.paramCount; ++p) EXPECT_EQ(op.params[p].kind, soap::Kind::Text) << op.name;
            // A class returned by an HTTP binding must be an element class, one with a parent.
            if (op.hasResult && op.result.type->typeKind == soap::TypeKind::Class) {
                EXPECT_NE(op.result.type->parent, nullptr) << op.name;
            }
        }
    }
    const soap::InterfaceInfo &soapB = interfaceOf("WSIntegracaoRavex", "SiviraFullWebServiceSoap");
    auto cancel = soap::newRequest(soapB, u"CancelarViagem"_s);
    // The SOAP binding types IdViagem as Int32. Its RetornarStatusVeiculo returns the type class
    // StatusVeiculo2, where the HTTP GET binding returns the element class StatusVeiculo.
    EXPECT_EQ(cancel->soapType().members[cancel->indexOf(u"IdViagem"_s)].kind, soap::Kind::Int32);
    auto status = soap::newResponse(soapB, u"RetornarStatusVeiculo"_s);
    EXPECT_EQ(status->soapType().members[0].type, &WSIntegracaoRavex::StatusVeiculo2::staticType());
    auto statusGet = soap::newResponse(interfaceOf("WSIntegracaoRavex", "SiviraFullWebServiceHttpGet"), u"RetornarStatusVeiculo"_s);
    EXPECT_EQ(statusGet->soapType().members[0].type, &WSIntegracaoRavex::StatusVeiculo::staticType());
}

TEST_F(Soap, EnvelopesParseAndCarryTheirActionWithoutCredentials) {
    struct Case {
        // action is the SOAPAction each request must report, and secret is the name of the
        // credential element its operation carries; the case of these names differs between
        // services.
        const char *unit, *intf, *op, *action, *secret;
    } cases[] = {
        {"WSIntegracaoRavex", "SiviraFullWebServiceSoap", "Autenticar", "http://tracking.invalid/sivirafull/Service.asmx/Autenticar", "Senha"},
        {"WS_CEP", "IKRVCep", "ConsultaCep", "urn:U_KRV-IKRVCep#ConsultaCep", "pHashAut"},
        {"U_AverbacaoSeguroATM", "ATMWebSvrPortType", "averbaCTe", "urn:ATMWebSvr#averbaCTe", "senha"},
        {"InvoiceCareServices1", "InvoiceCareServicesSoap", "ObterDadosNFe", "http://tempuri.org/ObterDadosNFe", "Password"},
        {"U_RoterizacaoVisilogWS", "VisiLog_Rotas_PRO_WSSoap", "getRotas", "http://tempuri.org/getRotas", "SeacAut"},
        {"WSIntegracaoSafeTrace", "LeitorCarnesWS", "xml", "", "senha"},
    };
    for (const auto &c : cases) {
        auto req = soap::newRequest(interfaceOf(c.unit, c.intf), QString::fromLatin1(c.op));
        soap::fillSample(*req);
        QString action;
        // writeRequest reports the action through its pointer argument. LeitorCarnesWS has none,
        // so an empty string is expected there.
        const QByteArray xml = soap::writeRequest(*req, &action);
        EXPECT_EQ(action, QString::fromLatin1(c.action)) << c.op;
        // fillSample fills the secret too, yet its one element must hold only the mask. Reading
        // back and writing again must then give the same bytes, mask included.
        EXPECT_EQ(texts(xml, QString::fromLatin1(c.secret)), QStringList{u"********"_s}) << c.op;
        auto back = soap::readRequest(interfaceOf(c.unit, c.intf), QString::fromLatin1(c.op), xml);
        EXPECT_EQ(soap::writeRequest(*back), xml) << c.op;
    }
}

// Start elements of a document with their attributes, each QName-valued attribute resolved
// against the prefixes in scope as "{namespace}local".
struct Element {
    QString name, ns;
    QHash<QString, QString> attributes;  // "{ns}local" of the attribute -> value, QNames resolved
};
// scopes holds one map of prefix declarations per open element. A map is pushed at each start
// element and popped at each end, so resolve searches from the innermost element outward.
std::vector<Element> elementsOf(const QByteArray &xml, QString *declared = nullptr) {
    QXmlStreamReader r(xml);
    std::vector<Element> out;
    std::vector<QHash<QString, QString>> scopes;
    // resolve splits at the first colon. A name without one looks up the default namespace under
    // the empty prefix; a prefix declared nowhere leaves the name as it was.
    auto resolve = [&](const QString &qname) {
        const qsizetype colon = qname.indexOf(u':');
        const QString prefix = colon < 0 ? QString() : qname.left(colon);
        for (auto it = scopes.rbegin(); it != scopes.rend(); ++it)
            if (it->contains(prefix)) return u'{' + it->value(prefix) + u'}' + qname.mid(colon + 1);
        return qname;
    };
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartDocument && declared) *declared = r.documentEncoding().toString();
        // QXmlStreamReader reports an empty element as a start followed by an end, so pushes and
        // pops stay balanced.
        if (t == QXmlStreamReader::EndElement) scopes.pop_back();
        if (t != QXmlStreamReader::StartElement) continue;
        scopes.emplace_back();
        for (const auto &d : r.namespaceDeclarations()) scopes.back().insert(d.prefix().toString(), d.namespaceUri().toString());
        Element e{r.name().toString(), r.namespaceUri().toString(), {}};
        for (const auto &a : r.attributes()) {
            const QString key = u'{' + a.namespaceUri().toString() + u'}' + a.name().toString();
            // Only type and arrayType are treated as QName-valued; other attribute values are kept
            // as written.
            const bool qnameValued = a.name() == u"type" || a.name() == u"arrayType";
            e.attributes.insert(key, qnameValued ? resolve(a.value().toString()) : a.value().toString());
        }
        out.push_back(e);
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// Expected values use the "{namespace}local" form elementsOf produces. kXsi is the key of the
// xsi:type attribute, and kXsd is the start of every XML Schema type name.
const QString kXsi = u"{http://www.w3.org/2001/XMLSchema-instance}type"_s;
const QString kXsd = u"{http://www.w3.org/2001/XMLSchema}"_s;
const QString kEncodingStyle = u"{http://schemas.xmlsoap.org/soap/envelope/}encodingStyle"_s;
const QString kSoapEncoding = u"http://schemas.xmlsoap.org/soap/encoding/"_s;

// An envelope is written in the encoding its interface is registered with: the declaration
// names it and the bytes are in it; what Latin-1 cannot hold goes as character references.
TEST_F(Soap, EnvelopesAreWrittenInTheEncodingTheirInterfaceRegisters) {
    // The value mixes Latin-1 letters, characters beyond Latin-1 and markup characters, so the
    // writer must escape each kind its own way.
    const QString value = u"José da Conceição – 5 € 🐂 <CTe/>"_s;
    // bytes is the value as it must stand between tags. In the UTF-8 cases, these are the value's
    // UTF-8 bytes with < and > escaped.
    struct Case {
        const char *unit, *intf, *op, *param, *declared;
        QByteArray bytes;  // how the value stands in the document
    } cases[] = {
        {"U_AverbacaoSeguroATM", "ATMWebSvrPortType", "averbaCTe", "xmlCTe", "ISO-8859-1",
         "Jos\xe9 da Concei\xe7\xe3o &#8211; 5 &#8364; &#128002; &lt;CTe/&gt;"},
        {"WS_CEP", "IKRVCep", "ConsultaCep", "cep", "UTF-8", value.toUtf8().replace("<", "&lt;").replace(">", "&gt;")},
        {"WSIntegracaoSafeTrace", "LeitorCarnesWS", "xml", "codigoEmpresa", "UTF-8", value.toUtf8().replace("<", "&lt;").replace(">", "&gt;")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unit);
        const soap::InterfaceInfo &intf = interfaceOf(c.unit, c.intf);
        auto req = soap::newRequest(intf, QString::fromLatin1(c.op));
        soap::fillSample(*req);
        // setText replaces the sampled text of the named parameter with the mixed value.
        req->setText(req->indexOf(QString::fromLatin1(c.param)), value);
        const QByteArray xml = soap::writeRequest(*req);
        // The declaration must be the very first bytes and name the expected encoding. WS_CEP is
        // registered as utf-8 but declares UTF-8.
        EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"" + QByteArray(c.declared) + "\"?>")) << xml.left(60).constData();
        EXPECT_TRUE(xml.contains(">" + c.bytes + "<")) << xml.constData();
        QString declared;
        const std::vector<Element> els = elementsOf(xml, &declared);
        EXPECT_EQ(declared, QString::fromLatin1(c.declared));
        // The reader decodes the declared encoding and the character references back to the
        // original value.
        EXPECT_EQ(texts(xml, QString::fromLatin1(c.param)), QStringList{value});
        auto back = soap::readRequest(intf, QString::fromLatin1(c.op), xml);
        // slotAt(...).s is the parameter's text as the read-back message holds it.
        EXPECT_EQ(back->slotAt(back->indexOf(QString::fromLatin1(c.param))).s, value);
        EXPECT_EQ(soap::writeRequest(*back), xml);
    }
}

// rpc/encoded: the operation's element names the SOAP encoding, every value element carries
// its xsi:type, a list is a SOAP array with the type and count of its items. Document/literal
// envelopes carry neither.
TEST_F(Soap, RpcEnvelopesAreEncodedDocumentEnvelopesLiteral) {
    {
        auto req = soap::newRequest(interfaceOf("U_AverbacaoSeguroATM", "ATMWebSvrPortType"), u"averbaATM"_s);
        soap::fillSample(*req);
        const std::vector<Element> els = elementsOf(soap::writeRequest(*req));
        // 3 + 49: Envelope, Body and the operation element, then the operation's 49 parameters,
        // each a single string element with no nesting.
        ASSERT_EQ(els.size(), 3u + 49u);
        EXPECT_EQ(els[2].name, u"averbaATM"_s);
        EXPECT_EQ(els[2].ns, u"urn:ATMWebSvr"_s);
        EXPECT_EQ(els[2].attributes.value(kEncodingStyle), kSoapEncoding);
        for (std::size_t i = 3; i < els.size(); ++i) {
            EXPECT_EQ(els[i].ns, QString()) << els[i].name.toStdString();  // rpc parameters are unqualified
            EXPECT_EQ(els[i].attributes.value(kXsi), kXsd + u"string"_s) << els[i].name.toStdString();
        }
    }
    {
        auto req = soap::newRequest(interfaceOf("WS_MDE", "IKRV"), u"ConsultaNotasDestinadas"_s);
        soap::fillSample(*req);
        const std::vector<Element> els = elementsOf(soap::writeRequest(*req));
        QHash<QString, QString> types;
        // Element names are unique in this message, so a hash by name is enough; a repeated name
        // would keep only its last type.
        for (const Element &e : els) types.insert(e.name, e.attributes.value(kXsi));
        EXPECT_EQ(types.value(u"cnpj"_s), kXsd + u"string"_s);
        EXPECT_EQ(types.value(u"limit"_s), kXsd + u"int"_s);
    }
    {
        auto resp = soap::newResponse(interfaceOf("WS_CEP", "IKRVCep"), u"ConsultaCep"_s);
        soap::fillSample(*resp);
        const QByteArray xml = soap::writeResponse(*resp);
        const std::vector<Element> els = elementsOf(xml);
        ASSERT_GE(els.size(), 5u);
        // In the response the operation element again names the encoding. return is a SOAP array
        // whose arrayType gives the item type and count; the count is [1] because the sample holds
        // one CepStruct. The item follows, then its string members.
        EXPECT_EQ(els[2].attributes.value(kEncodingStyle), kSoapEncoding);
        const Element &list = els[3];
        EXPECT_EQ(list.name, u"return"_s);
        EXPECT_EQ(list.attributes.value(kXsi), u"{urn:ActionWebService}CepStructArray"_s);
        EXPECT_EQ(list.attributes.value(u'{' + kSoapEncoding + u"}arrayType"_s), u"{urn:ActionWebService}CepStruct[1]"_s);
        EXPECT_EQ(els[4].attributes.value(kXsi), u"{urn:ActionWebService}CepStruct"_s);
        for (std::size_t i = 5; i < els.size(); ++i) EXPECT_EQ(els[i].attributes.value(kXsi), kXsd + u"string"_s);
        auto back = soap::readResponse(interfaceOf("WS_CEP", "IKRVCep"), u"ConsultaCep"_s, xml);
        EXPECT_EQ(soap::writeResponse(*back), xml);
    }
    // Document/literal interfaces: no element may carry encodingStyle or xsi:type.
    for (const auto &[unit, intf, op] : {std::tuple{"WSIntegracaoSafeTrace", "LeitorCarnesWS", "xml"},
                                         std::tuple{"WSIntegracaoRavex", "SiviraFullWebServiceSoap", "Autenticar"}}) {
        auto req = soap::newRequest(interfaceOf(unit, intf), QString::fromLatin1(op));
        soap::fillSample(*req);
        for (const Element &e : elementsOf(soap::writeRequest(*req))) {
            EXPECT_FALSE(e.attributes.contains(kEncodingStyle)) << unit;
            EXPECT_FALSE(e.attributes.contains(kXsi)) << unit << " " << e.name.toStdString();
        }
    }
}

TEST_F(Soap, TheReaderRefusesBadInputWithLineAndColumn) {
    // head opens a Retorno root with r bound to its namespace and xsi declared. Most cases put one
    // bad detail after it and close with tail.
    const QByteArray head = "<?xml version=\"1.0\"?>\n<r:Retorno xmlns:r=\"http://tracking.invalid/sivirafull/Service.asmx\" "
                            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
    const QByteArray tail = "</r:Retorno>";
    const QByteArray itemHead = "<i:Item xmlns:i=\"http://tracking.invalid/sivirafull/Service.asmx\">";
    // item builds a whole Item root with every required member. FabricadoEm holds a day that does
    // not exist, so a case fails there unless an earlier member fails first; Sequencia and
    // Quantidade come before it.
    auto item = [&](const QByteArray &seq, const QByteArray &qty) {
        QByteArray x = itemHead + "<i:Sequencia>" + seq + "</i:Sequencia><i:Quantidade>" + qty + "</i:Quantidade>";
        for (const char *d : {"ValorUnitario", "PesoUnitario", "PesoTotalBruto", "PesoTotalLiquido", "PesoLiquidoUnitario", "CubagemUnitaria"})
            x += "<i:" + QByteArray(d) + ">1</i:" + QByteArray(d) + ">";
        x += "<i:ValidoAte xsi:nil=\"true\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>"
             "<i:FabricadoEm>2024-02-30T00:00:00</i:FabricadoEm><i:DiasValidade>1</i:DiasValidade></i:Item>";
        return x;
    };
    // 5000 nested a elements, never closed, inside Mensagem; any refusal passes.
    QByteArray deep = head + "<r:Id>1</r:Id><r:Mensagem>";
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    // Both DTD cases, nested entities here and an external entity next, expect a refusal whose
    // message names the DTD.
    const QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>" + head + "<r:Mensagem>&b;</r:Mensagem>" + tail;
    const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + head + "<r:Id>1</r:Id><r:Mensagem>&x;</r:Mensagem>" + tail;
    // An empty message means any refusal will do; otherwise the text must appear in the error's
    // message.
    struct Case {
        const char *what;
        QByteArray xml;
        const char *message;
    } cases[] = {
        {"malformed", head + "<r:Id>1</r:Mensagem>" + tail, ""},
        {"truncated", head + "<r:Id>1</r:Id><r:Mensa", ""},
        {"empty", "", ""},
        {"deeply nested", deep, ""},
        {"entity expansion", laughs, "DTD"},
        {"external entity", external, "DTD"},
        {"wrong namespace", "<r:Retorno xmlns:r=\"urn:other\"><r:Id>1</r:Id></r:Retorno>", "no class"},
        {"unknown element", head + "<r:Id>1</r:Id><r:Extra>1</r:Extra>" + tail, "unexpected element"},
        {"member in wrong namespace", head + "<Id>1</Id>" + tail, "wrong namespace"},
        {"repeated member", head + "<r:Id>1</r:Id><r:Id>2</r:Id>" + tail, "unexpected element"},
        {"missing required", head + "<r:Mensagem>x</r:Mensagem>" + tail, "Id expected"},
        {"required absent at end", head + tail, "Id missing"},
        {"int too large", head + "<r:Id>9999999999</r:Id>" + tail, "not a valid int"},
        {"int not a number", head + "<r:Id>12a</r:Id>" + tail, "not a valid int"},
        {"nil where not nillable", head + "<r:Id xsi:nil=\"true\"/>" + tail, "not nillable"},
        {"text inside an object", head + "stray<r:Id>1</r:Id>" + tail, "unexpected text"},
        {"element inside a value", head + "<r:Id><b/></r:Id>" + tail, "where a value was expected"},
        {"decimal exponent", item("1", "1e999"), "not a decimal"},
        {"byte out of range", item("256", "1"), "not a valid unsignedByte"},
        {"no such day", item("1", "1").replace("2024-02-30", "2024-02-30"), "no such day"},
        {"content after root", head + "<r:Id>1</r:Id>" + tail + "<x/>", ""},
        {"broken markup in a decimal", item("1", "1.5<"), ""},
        {"broken markup in a date-time", item("1", "1").replace("2024-02-30T00:00:00</i:FabricadoEm>", "2024-02-29T00:00:00<</i:FabricadoEm>"), ""},
    };
    for (const auto &c : cases) {
        try {
            // Every case must throw soap::Error; a document that reads without error is a failure.
            soap::readXml(c.xml);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const soap::Error &e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.message))) << c.what << ": " << e.what();
            // Any non-empty input must report a line above zero; the empty input has no line to
            // point at.
            if (c.xml.size() > 0) {
                EXPECT_GT(e.line(), 0) << c.what;
            }
        }
    }
    // One byte over kMaxDocumentBytes is refused whatever it holds, here only spaces.
    const QByteArray huge(soap::kMaxDocumentBytes + 1, ' ');
    EXPECT_THROW(soap::readXml(huge), soap::Error);
    EXPECT_EQ(soap::liveObjects(), 0);  // nothing leaks on the way out of a failure
}

// Markup whose parsing is quadratic (attributes of one element, namespace declarations in
// scope) is refused in one pass; what stays within the bounds reads in time linear in its size.
// The time is a ratio to a document of the same shape 32 times smaller, the best of three runs.
TEST_F(Soap, HostileMarkupIsRefusedOrReadInLinearTime) {
    // head leaves the start tag open so attributes can follow. Its xmlns:r is already one
    // declaration in scope.
    const QByteArray head = "<r:Retorno xmlns:r=\"http://tracking.invalid/sivirafull/Service.asmx\"";
    // attributes(3, "a") gives ` a0="v" a1="v" a2="v"`. With the prefix "xmlns:p", the same loop
    // makes namespace declarations p0, p1 and so on.
    auto attributes = [](int count, const char *prefix) {
        QByteArray a;
        for (int i = 0; i < count; ++i) a += " " + QByteArray(prefix) + QByteArray::number(i) + "=\"v\"";
        return a;
    };
    // One element: the bounds themselves and just past them.
    struct Case {
        const char *what;
        QByteArray xml;
        const char *message;  // empty: within the bounds (the reader may still refuse the content)
    } cases[] = {
        {"attributes at the bound", head + attributes(255, "a") + "/>", ""},
        {"attributes past the bound", head + attributes(256, "a") + "/>", "more than 256 attributes"},
        {"80,000 attributes", head + attributes(80000, "a") + "/>", "more than 256 attributes"},
        {"equals signs inside values do not count", head + " a=\"" + QByteArray(5000, '=') + "\"/>", ""},
        {"namespaces past the bound", head + attributes(64, "xmlns:p") + "/>", "namespace declarations in scope"},
        {"namespaces past the bound over nesting",
         "<a" + attributes(40, "xmlns:p") + "><b" + attributes(30, "xmlns:q") + "/></a>", "namespace declarations in scope"},
        {"namespaces of closed elements leave the scope",
         "<a" + attributes(40, "xmlns:p") + "/><b" + attributes(40, "xmlns:q") + "/>", ""},
        {"comments and CDATA are no markup", "<a><!-- <b" + attributes(300, "a") + "> --><![CDATA[<c" + attributes(300, "a") + ">]]></a>", ""},
    };
    for (const Case &c : cases) {
        // Each document is read twice: as given, and as the UTF-16 code units of the same text
        // after two leading bytes. The bounds must hold in both forms.
        for (const QByteArray &xml : {c.xml, QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(QString::fromLatin1(c.xml).utf16()), c.xml.size() * 2)}) {
            try {
                soap::readXml(xml);
                // Acceptance is right only for cases whose message is empty.
                EXPECT_STREQ(c.message, "") << c.what << ": accepted";
            } catch (const soap::Error &e) {
                if (*c.message) {
                    EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.message))) << c.what << ": " << e.what();
                    EXPECT_EQ(e.line(), 1) << c.what;
                } else {
                    // Within the bounds a refusal for another reason is allowed, but it must not
                    // be about attribute or namespace counts.
                    EXPECT_FALSE(e.message().contains(QStringLiteral("attributes")) ||
                                 e.message().contains(QStringLiteral("namespace declarations")))
                        << c.what << ": " << e.what();
                }
            }
        }
    }

    // Shapes at the bounds, repeated: many elements of 255 attributes each, nesting that keeps
    // 64 declarations in scope while every element names prefixes.
    auto wide = [&](int elements) {
        QByteArray x = "<a>";
        for (int i = 0; i < elements; ++i) x += "<b" + attributes(255, "a") + "/>";
        return x + "</a>";
    };
    auto scoped = [&](int elements) {
        // The root declares p0 to p62. Each child is in p1 and has 63 attributes, one in each of
        // those namespaces, so every child resolves many prefixes.
        QByteArray x = "<a" + attributes(63, "xmlns:p") + ">";
        for (int i = 0; i < elements; ++i) {
            x += "<p1:b";
            for (int k = 0; k < 63; ++k) x += " p" + QByteArray::number(k) + ":c=\"v\"";
            x += "/>";
        }
        return x + "</a>";
    };
    auto oneHuge = [&](int attrs) { return head + attributes(attrs, "a") + "/>"; };
    // Keeps the fastest of three runs to damp scheduling noise and ignores refusals, since only
    // the time counts. It never returns 0, so the ratio below cannot divide by zero.
    auto bestOf3 = [](const QByteArray &xml) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer t;
            t.start();
            try {
                soap::readXml(xml);
            } catch (const soap::Error &) {
            }
            best = std::min(best, t.nsecsElapsed());
        }
        return std::max<qint64>(best, 1);
    };
    const struct {
        const char *what;
        std::function<QByteArray(int)> make;
        // small is the size parameter of the smaller document; the larger one is made from 32
        // times it.
        int small;
    } shapes[] = {{"one element with ever more attributes", oneHuge, 2500},
                  {"elements of 255 attributes", wide, 8},
                  {"64 namespaces in scope", scoped, 40}};
    for (const auto &shape : shapes) {
        const QByteArray small = shape.make(shape.small), large = shape.make(shape.small * 32);
        const double sizeRatio = double(large.size()) / double(small.size());
        // The limit is 8 times the size ratio, about 256 for a 32-fold size.
        const double timeRatio = double(bestOf3(large)) / double(bestOf3(small));
        // Linear work gives about the size ratio (32); quadratic would give a thousand times that.
        EXPECT_LT(timeRatio, sizeRatio * 8) << shape.what << ": " << small.size() << " and " << large.size() << " bytes";
    }
}

TEST(XSTypes, DecimalsStayExactAndDateTimesKeepTheirOffset) {
    struct Dec {
        const char *text;
        bool ok;
    } decs[] = {{"0.10", true}, {"-0", true}, {"+1.", true}, {".5", true}, {"123456789012345678901234567890.123456789", true},
                {"1e999", false}, {"1,5", false}, {"", false}, {"-", false}, {"1.2.3", false}, {"NaN", false}, {" 7 ", true}};
    // Accepted decimals keep their text apart from surrounding spaces: "+1." and ".5" stay as
    // written, and " 7 " becomes "7". Exponents, commas, NaN, empty text, a bare sign and a second
    // point are refused.
    for (const auto &d : decs) {
        soap::TXSDecimal v;
        EXPECT_EQ(v.setText(QString::fromLatin1(d.text)), d.ok) << d.text;
        if (d.ok) {
            EXPECT_EQ(v.text(), QString::fromLatin1(d.text).trimmed());
        }
    }
    // equals compares values, not text: 1.50 and 001.5 are equal, while the sign still counts.
    EXPECT_TRUE(soap::TXSDecimal(u"1.50"_s).equals(soap::TXSDecimal(u"001.5"_s)));
    EXPECT_FALSE(soap::TXSDecimal(u"1.5"_s).equals(soap::TXSDecimal(u"-1.5"_s)));

    struct Dt {
        const char *text;
        bool ok;
        int offset;
    } dts[] = {{"2024-01-31T08:30:00-03:00", true, -180}, {"2024-02-29T00:00:00Z", true, 0},
               {"2023-02-29T00:00:00", false, 0},       {"2024-02-30T00:00:00", false, 0},
               {"2024-13-01T00:00:00", false, 0},       {"2024-01-01T24:00:00", false, 0},
               {"2024-01-01T00:00:00+15:00", false, 0}, {"2024-01-01T00:00:00.1234567+14:00", true, 840},
               {"2024-01-01", false, 0},                {"0000-01-01T00:00:00", false, 0}};
    // Accepted date-times give back their text unchanged. The offset in minutes is the signed
    // hours × 60 plus minutes, so -03:00 gives -180 and +14:00 gives 840. Refused are 29 February
    // outside a leap year, 30 February, month 13, hour 24, offset +15:00, a date alone and year
    // 0000.
    for (const auto &d : dts) {
        soap::TXSDateTime v;
        EXPECT_EQ(v.setText(QString::fromLatin1(d.text)), d.ok) << d.text;
        if (!d.ok) continue;
        EXPECT_EQ(v.text(), QString::fromLatin1(d.text));
        EXPECT_EQ(v.offsetMinutes(), d.offset);
    }
    // The constructor throws for text that setText would refuse.
    EXPECT_THROW(soap::TXSDateTime(u"2024-02-30T00:00:00"_s), soap::Error);
    // Every TXSDecimal and TXSDateTime in this test lived on the stack and is gone by now.
    EXPECT_EQ(soap::liveObjects(), 0);
}

TEST(AttributeStrings, ParseTheRegistrationsFormAndRefuseTheRest) {
    struct Case {
        const char *text;
        int pairs;  // -1: malformed
    } cases[] = {{"", 0}, {"[]", 0}, {"[ReturnName=\"execute\"]", 1},
                 {"[Namespace=\"http://x/y\", ArrayItemName=\"Pedido\"]", 2}, {"[A=\"\"]", 1},
                 {"[A=\"x\"", -1}, {"A=\"x\"]", -1}, {"[A=x]", -1}, {"[A=\"x\" B=\"y\"]", -1},
                 {"[=\"x\"]", -1}, {"[A=\"x]", -1}, {"[A=\"x\",]", -1}};
    // The form is a bracketed list of Name="value" pairs separated by a comma and a space; empty
    // text and [] hold none. Missing brackets, an unquoted or unterminated value, a missing comma,
    // an empty name or a trailing comma throw soap::Error.
    for (const auto &c : cases) {
        if (c.pairs < 0) {
            EXPECT_THROW(soap::parseAttributeString(QString::fromLatin1(c.text)), soap::Error) << c.text;
        } else {
            EXPECT_EQ(int(soap::parseAttributeString(QString::fromLatin1(c.text)).size()), c.pairs) << c.text;
        }
    }
    const auto a = soap::parseAttributeString(u"[Namespace=\"http://x/y\", ArrayItemName=\"Pedido\"]"_s);
    EXPECT_EQ(soap::attributeValue(a, u"ArrayItemName"_s), u"Pedido"_s);
    // makeAttributeString writes the pairs back in their order, so parsing and then writing gives
    // the same text.
    EXPECT_EQ(soap::makeAttributeString(a), u"[Namespace=\"http://x/y\", ArrayItemName=\"Pedido\"]"_s);
}

// Attributes are registered as fields: one the text form cannot carry fails when it is
// registered, and lookups read what was stored.
TEST(AttributeStrings, MalformedRegistrationsFailWhenRegistered) {
    // The interface and type are built by hand in the static-description layout for this test
    // alone. unregistered is never registered.
    static const soap::InterfaceInfo intf = {"IProbe", "urn:probe", "UTF-8", "", false, nullptr, 0};
    static const soap::TypeInfo type = {soap::TypeKind::Class, "TProbe", "TProbe", "urn:probe", nullptr, nullptr, 0,
                                        soap::Kind::Any, nullptr, nullptr, 0, nullptr};
    static const soap::TypeInfo unregistered = {soap::TypeKind::Class, "TOther", "TOther", "urn:probe", nullptr,
                                                nullptr, 0, soap::Kind::Any, nullptr, nullptr, 0, nullptr};
    soap::InvokableRegistry &inv = soap::InvRegistry();
    soap::RemotableRegistry &rem = soap::RemTypeRegistry();
    inv.RegisterInterface(intf, u"urn:probe"_s, u"UTF-8"_s);
    rem.RegisterXSClass(type, u"urn:probe"_s, u"TProbe"_s, {});
    // A value holding a double quote cannot be written in the attribute-string form, so each
    // registration carrying it throws.
    const QString quoted = u"a\"b"_s;
    EXPECT_THROW(inv.RegisterMethodInfo(intf, u"m"_s, {}, {quoted}, 0), soap::Error);
    EXPECT_THROW(inv.RegisterParamInfo(intf, u"m"_s, u"p"_s, {}, {quoted, std::nullopt}, 0), soap::Error);
    EXPECT_THROW(inv.RegisterParamInfo(intf, u"m"_s, u"p"_s, {}, {std::nullopt, quoted}, 0), soap::Error);
    EXPECT_THROW(rem.RegisterExternalPropName(type, u"items"_s, quoted), soap::Error);
    // An empty item name, an empty member name, or a type that was never registered is refused as
    // well.
    EXPECT_THROW(rem.RegisterExternalPropName(type, u"items"_s, {}), soap::Error);
    EXPECT_THROW(rem.RegisterExternalPropName(type, {}, u"Item"_s), soap::Error);
    EXPECT_THROW(rem.RegisterExternalPropName(unregistered, u"items"_s, u"Item"_s), soap::Error);
    const soap::InterfaceEntry *e = inv.find(intf);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->method(u"m"_s), nullptr);  // nothing half-registered
    EXPECT_TRUE(rem.find(type)->propNames.empty());

    // The same registrations with plain values succeed. The parameter's attribute text is then
    // built from the stored pairs in Namespace, ArrayItemName order.
    inv.RegisterParamInfo(intf, u"m"_s, u"p"_s, {}, {u"urn:x"_s, u"Item"_s}, 0);
    rem.RegisterExternalPropName(type, u"items"_s, u"Item"_s);
    EXPECT_EQ(e->method(u"m"_s)->param(u"p"_s)->attributeText(), u"[Namespace=\"urn:x\", ArrayItemName=\"Item\"]"_s);
    EXPECT_EQ(rem.find(type)->itemName(u"items"_s), u"Item"_s);
    // A member with no registered item name gives an empty string.
    EXPECT_EQ(rem.find(type)->itemName(u"other"_s), QString());
    // There is no fixture here, so the registries this test created are freed by hand before the
    // next test runs.
    soap::freeRegistries();
}

TEST(Lifecycle, UnloadFreesEverythingAndALaterLoadRegistersAfresh) {
    // This check needs every earlier test to have left no registries behind.
    EXPECT_FALSE(soap::registriesExist());
    contracts::initializeUnits();
    const auto types = soap::RemTypeRegistry().entries().size();
    const auto intfs = soap::InvRegistry().entries().size();
    // A second initializeUnits while loaded registers nothing new, so the count stays the same.
    contracts::initializeUnits();  // once per load
    EXPECT_EQ(soap::RemTypeRegistry().entries().size(), types);
    for (const soap::UnitInfo *u : contracts::allUnits()) EXPECT_TRUE(contracts::unitInitialized(*u));
    contracts::finalizeUnits();
    EXPECT_FALSE(soap::registriesExist());
    for (const soap::UnitInfo *u : contracts::allUnits()) EXPECT_FALSE(contracts::unitInitialized(*u));

    // Settings are read when the units register. After the reload, the tracking namespace and its
    // SOAP actions follow the new value.
    soap::setSetting(u"tracking"_s, u"https://example.test/sivirafull/Service.asmx"_s);
    contracts::initializeUnits();
    EXPECT_EQ(soap::RemTypeRegistry().entries().size(), types);
    EXPECT_EQ(soap::InvRegistry().entries().size(), intfs);
    EXPECT_EQ(soap::RemTypeRegistry().find(WSIntegracaoRavex::Pessoa::staticType())->ns,
              u"https://example.test/sivirafull/Service.asmx"_s);
    EXPECT_EQ(soap::InvRegistry().find(u"SiviraFullWebServiceSoap"_s)->actionFor(u"Autenticar"_s),
              u"https://example.test/sivirafull/Service.asmx/Autenticar"_s);
    contracts::finalizeUnits();
    // Resets the settings after unloading, so no later test sees this namespace.
    soap::resetSettings();
}

}  // namespace
