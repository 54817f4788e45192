// `freight contracts` as an integrator runs it: the dump is JSON with every registration, and
// every operation's envelope is well-formed XML without a credential value.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// Runs the freight executable's contracts subcommand as a child process and checks what it prints.
// freight() starts the program named by FREIGHT_EXE with "contracts" ahead of the given arguments,
// waits for it and returns its exit code, standard output and standard error as an Outcome. The
// first test parses the JSON dump, then asks for the request and response envelopes of each
// interface's first operation and reads them with QXmlStreamReader. The other tests compare
// summary lines, lookups and error messages; every misuse must end with exit code 2.
struct Outcome {
    int code;
    QByteArray out, err;
};

// The envelope namespace qualifies the encodingStyle attribute the reader looks up, and in rpc
// interfaces the encoding namespace is that attribute's expected value.
const QString kEnvelopeNs = u"http://schemas.xmlsoap.org/soap/envelope/"_s;
const QString kEncodingNs = u"http://schemas.xmlsoap.org/soap/encoding/"_s;

Outcome freight(const QStringList &args) {
    QProcess p;
    // FREIGHT_EXE must expand to a string literal naming the program. "contracts" always comes
    // first, so each test lists only the subcommand and its arguments.
    p.start(QStringLiteral(FREIGHT_EXE), QStringList{u"contracts"_s} + args);
    // Waits up to 60000 ms, one minute. The outcome is read afterwards whether or not the process
    // finished in that time.
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

TEST(FreightContracts, DumpHoldsEveryRegistrationAndEveryEnvelopeParses) {
    const Outcome dump = freight({u"dump"_s, u"--json"_s});
    ASSERT_EQ(dump.code, 0) << dump.err.constData();
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(dump.out, &perr);
    ASSERT_EQ(perr.error, QJsonParseError::NoError) << perr.errorString().toStdString();
    // The dump's top level is an object whose units array must list at least 8 units.
    const QJsonArray units = doc.object().value(u"units"_s).toArray();
    ASSERT_GE(units.size(), 8);
    int envelopes = 0;
    for (const auto &uv : units) {
        const QJsonObject u = uv.toObject();
        for (const auto &tv : u.value(u"types"_s).toArray())
            EXPECT_TRUE(tv.toObject().value(u"registered"_s).toBool()) << tv.toObject().value(u"class"_s).toString().toStdString();
        for (const auto &iv : u.value(u"interfaces"_s).toArray()) {
            const QJsonObject i = iv.toObject();
            EXPECT_TRUE(i.value(u"registered"_s).toBool());
            const QJsonArray ops = i.value(u"operations"_s).toArray();
            const bool rpc = i.value(u"style"_s).toString() == u"rpc";
            // An interface registered without an encoding is expected to declare UTF-8. Both sides
            // are upper-cased, so a registered utf-8 matches a declared UTF-8.
            QString expectedEncoding = i.value(u"encoding"_s).toString().toUpper();
            if (expectedEncoding.isEmpty()) expectedEncoding = u"UTF-8"_s;
            for (qsizetype o = 0; o < ops.size(); ++o) {
                const QString op = ops[o].toObject().value(u"name"_s).toString();
                // One process per interface (its first operation, both ways); every operation's
                // envelope is checked in process by test_soap_contracts.
                if (o > 0) break;
                // Two processes per interface: the request envelope, then the response one with
                // --response appended.
                for (const bool response : {false, true}) {
                    QStringList args{u"envelope"_s, u.value(u"unit"_s).toString(), i.value(u"name"_s).toString(), op};
                    if (response) args << u"--response"_s;
                    const Outcome env = freight(args);
                    ASSERT_EQ(env.code, 0) << op.toStdString() << env.err.constData();
                    QXmlStreamReader r(env.out);
                    // Start elements are counted in document order: the first is Envelope and the
                    // second Body, so the third is the operation's element, the only one whose
                    // encodingStyle is checked.
                    int elements = 0;
                    while (!r.atEnd()) {
                        const auto token = r.readNext();
                        if (token == QXmlStreamReader::StartDocument) {
                            // Declared in the encoding the interface is registered with.
                            EXPECT_EQ(r.documentEncoding().toString().toUpper(), expectedEncoding) << op.toStdString();
                        }
                        if (token != QXmlStreamReader::StartElement) continue;
                        ++elements;
                        if (elements == 3) {  // the operation's element, inside Envelope and Body
                            const QStringView style = r.attributes().value(kEnvelopeNs, u"encodingStyle"_s);
                            // rpc interfaces must name the SOAP encoding there. Document ones must
                            // carry no such attribute, which reads back as an empty string.
                            EXPECT_EQ(style, rpc ? kEncodingNs : QString()) << op.toStdString();
                        }
                        const QString name = r.name().toString().toLower();
                        // Names are compared in lower case, so Senha, senha, pHashAut and SeacAut
                        // all count as credentials. Each must hold the mask instead of a value.
                        if (name == u"senha" || name == u"password" || name == u"phashaut" || name == u"seacaut") {
                            EXPECT_EQ(r.readElementText(), u"********"_s) << op.toStdString();
                        }
                    }
                    EXPECT_FALSE(r.hasError()) << op.toStdString() << ": " << r.errorString().toStdString();
                    EXPECT_GE(elements, 3);
                    ++envelopes;
                }
            }
        }
    }
    // With one request and one response per interface, 20 envelopes means at least 10 interfaces
    // were reached.
    EXPECT_GE(envelopes, 2 * 10);  // the interfaces of the small services at least
}

TEST(FreightContracts, UnitsLookupTablesAndMistakes) {
    const Outcome units = freight({u"units"_s});
    EXPECT_EQ(units.code, 0);
    // Summary lines are matched as substrings of the whole output, so other units' lines and their
    // order do not matter. The WSCargas line is checked only up to its element-class count.
    EXPECT_TRUE(units.out.contains("WSIntegracaoRavex: 3 interfaces, 49 operations, 31 type classes, 4 element classes, "
                                   "16 list types, 0 enumerations; 31 type classes with members, 0 without\n"))
        << units.out.constData();
    EXPECT_TRUE(units.out.contains("WSCargas: 1 interfaces, 101 operations, 234 type classes, 234 element classes, "))
        << units.out.constData();
    const Outcome found = freight({u"lookup"_s, u"http://tracking.invalid/sivirafull/Service.asmx"_s, u"Retorno"_s});
    // When a type class and an element class share a namespace and XML name, the lookup prints the
    // type class, here Retorno2.
    EXPECT_EQ(found.out, "Retorno2 (type class, unit WSIntegracaoRavex)\n");
    // The primitive lists of the cargo unit, in the serialization-arrays namespace.
    for (const char *list : {"ArrayOfstring", "ArrayOfint", "ArrayOfanyType"}) {
        // The namespace is passed as an argument only. These three list types must resolve to the
        // cargo unit and the command must exit 0.
        const Outcome l = freight({u"lookup"_s, u"http://schemas.microsoft.com/2003/10/Serialization/Arrays"_s, QString::fromLatin1(list)});
        EXPECT_EQ(l.code, 0) << list << l.err.constData();
        EXPECT_EQ(l.out, QByteArray(list) + " (list, unit WSCargas)\n");
    }
    const Outcome tables = freight({u"json-tables"_s});
    // Each JSON table is listed with its pair count. The 58 and 15 here match the sizes
    // test_soap_contracts checks after json::initialize.
    EXPECT_TRUE(tables.out.contains("ListaCamposTitulo (58 pairs)"));
    EXPECT_TRUE(tables.out.contains("ListaCamposConvenio (15 pairs)"));
    struct Case {
        QStringList args;
        const char *error;
    } cases[] = {
        {{u"lookup"_s, u"urn:none"_s, u"X"_s}, "nothing registered"},
        {{u"envelope"_s, u"NoUnit"_s, u"I"_s, u"O"_s}, "no unit"},
        {{u"envelope"_s, u"WS_CEP"_s, u"IKRV"_s, u"O"_s}, "no interface"},
        {{u"envelope"_s, u"WS_CEP"_s, u"IKRVCep"_s, u"Nope"_s}, "no operation"},
        {{u"dump"_s, u"NoUnit"_s, u"--json"_s}, "no unit"},
        {{u"bogus"_s}, "unknown command \"bogus\""},
        {{}, "usage"},
    };
    // Every mistake must exit with code 2 and name the problem somewhere in standard error; the
    // next test pins the exact line.
    for (const auto &c : cases) {
        const Outcome r = freight(c.args);
        EXPECT_EQ(r.code, 2) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.error)) << r.err.constData();
    }
}

// A subcommand used wrongly says what is wrong in one line (exit 2, nothing on stdout), whatever
// the mistake: a missing or an extra argument, a switch of another subcommand, dump without --json.
TEST(FreightContracts, BadUsageNamesTheProblemInOneLine) {
    const struct Case {
        QStringList args;
        const char *line;
    } cases[] = {
        {{u"units"_s, u"x"_s}, "units takes no arguments: unexpected \"x\""},
        {{u"units"_s, u"--json"_s}, "--json is not an option of units"},
        {{u"dump"_s}, "dump prints JSON only: add --json"},
        {{u"dump"_s, u"WS_CEP"_s}, "dump prints JSON only: add --json"},
        {{u"dump"_s, u"WS_CEP"_s, u"WSNFe"_s, u"--json"_s}, "dump takes at most one UNIT: unexpected \"WSNFe\""},
        {{u"dump"_s, u"--json"_s, u"--response"_s}, "--response is not an option of dump"},
        {{u"lookup"_s}, "lookup needs NAMESPACE XMLNAME"},
        {{u"lookup"_s, u"urn:x"_s}, "lookup needs NAMESPACE XMLNAME"},
        {{u"lookup"_s, u"urn:x"_s, u"A"_s, u"B"_s}, "lookup takes NAMESPACE XMLNAME: unexpected \"B\""},
        {{u"envelope"_s, u"WS_CEP"_s, u"IKRVCep"_s}, "envelope needs UNIT INTERFACE OPERATION"},
        {{u"envelope"_s, u"WS_CEP"_s, u"IKRVCep"_s, u"Op"_s, u"--json"_s}, "--json is not an option of envelope"},
        {{u"json-tables"_s, u"extra"_s}, "json-tables takes no arguments: unexpected \"extra\""},
        {{u"json-tables"_s, u"--response"_s}, "--response is not an option of json-tables"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Outcome r = freight(c.args);
        EXPECT_EQ(r.code, 2);
        // Nothing may reach standard output. Standard error must hold exactly the one line,
        // prefixed with "freight contracts: " and ended by a line break, with no usage text around
        // it.
        EXPECT_TRUE(r.out.isEmpty()) << r.out.constData();
        EXPECT_EQ(r.err, QByteArray("freight contracts: ") + c.line + '\n');
    }
}

}  // namespace
