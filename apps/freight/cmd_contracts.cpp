// freight contracts: the registered SOAP vocabulary for an integrator, without reading code.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QTextStream>
#include <map>

#include "cli.h"
#include "commands.h"
#include "json/UDeDadosParaJSON.h"
#include "soap/Registry.h"
#include "contracts/Units.h"
#include "soap/Xml.h"

namespace {

// A null pointer becomes an empty QString instead of reaching fromUtf8.
QString u8(const char *s) { return QString::fromUtf8(s ? s : ""); }

// The synopsis holds five forms, one per line. --json and --response are registered for the whole
// command, and misuse() decides which subcommand accepts each.
const cli::Command kCommand{
    QStringLiteral("contracts"),
    QStringLiteral("the service contracts the plug-in carries, for an integrator"),
    QStringLiteral("units\ndump [UNIT] --json\nlookup NAMESPACE XMLNAME\nenvelope UNIT INTERFACE OPERATION [--response]\n"
                   "json-tables [--json]"),
    QStringLiteral("Prints the registered SOAP vocabulary without reading code. units lists the contract units with "
                   "their counts; dump prints one unit (or all) as JSON: interfaces, operations and types; lookup "
                   "names what is registered for an XML name; envelope prints a sample request (or with --response "
                   "a sample response) of one operation, with sample values only; json-tables lists the tables that "
                   "map data-set columns to JSON names."),
    {
        {{QStringLiteral("json")}, {}, QStringLiteral("dump, json-tables: print JSON.")},
        {{QStringLiteral("response")}, {}, QStringLiteral("envelope: the response instead of the request.")},
    },
    {QStringLiteral("freight contracts units"), QStringLiteral("freight contracts dump --json > contracts.json")},
};

int usage() { return cli::usage(kCommand); }

int fail(const QString &message) { return cli::fail(kCommand, message); }

// Maps each value kind to the type name shown in the JSON and in typeText. A value outside the
// listed cases gives "?".
const char *kindText(soap::Kind k) {
    using soap::Kind;
    switch (k) {
    case Kind::Text: return "string";
    case Kind::WText: return "wstring";
    case Kind::Int8U: return "unsignedByte";
    case Kind::Int16: return "short";
    case Kind::Int32: return "int";
    case Kind::Int64: return "long";
    case Kind::Bool: return "boolean";
    case Kind::Double: return "double";
    case Kind::Decimal: return "TXSDecimal";
    case Kind::DateTime: return "TXSDateTime";
    case Kind::Any: return "variant";
    case Kind::Bytes: return "bytes";
    case Kind::Xml: return "IXMLDocument";
    case Kind::Enum: return "enumeration";
    case Kind::Object: return "object";
    case Kind::List: return "list";
    }
    return "?";
}

// Each set bit adds its name, in this fixed order: flags with IS_OPTN and IS_NLBL set give
// ["optional", "nillable"]. Bits other than these five produce no name, so callers also write the
// raw value as flagBits.
QJsonArray flagNames(quint32 flags) {
    QJsonArray a;
    if (flags & soap::IS_OPTN) a.append(QStringLiteral("optional"));
    if (flags & soap::IS_UNBD) a.append(QStringLiteral("unbounded"));
    if (flags & soap::IS_NLBL) a.append(QStringLiteral("nillable"));
    if (flags & soap::IS_UNQL) a.append(QStringLiteral("unqualified"));
    if (flags & soap::IS_REF) a.append(QStringLiteral("reference"));
    return a;
}

// A described type's own name wins over the generic name of its kind.
QString typeText(soap::Kind kind, const soap::TypeInfo *type) {
    if (type) return u8(type->name);
    return QString::fromLatin1(kindText(kind));
}

// insert overwrites, so a key repeated in the parsed list keeps its last value.
QJsonObject attributes(const std::vector<soap::Attribute> &parsed) {
    QJsonObject o;
    for (const auto &a : parsed) o.insert(a.key, a.value);
    return o;
}

// A class with a parent counts as an element class and one without as a type class, the same split
// that countsOf makes.
const char *typeKindText(const soap::TypeInfo &t) {
    switch (t.typeKind) {
    case soap::TypeKind::Class: return t.parent ? "element class" : "type class";
    case soap::TypeKind::List: return "list";
    case soap::TypeKind::Enum: return "enumeration";
    case soap::TypeKind::Alias: return "alias";
    case soap::TypeKind::Builtin: return "built-in";
    }
    return "?";
}

// Per-unit tallies shared by the units listing and the counts object in dump.
struct Counts {
    int interfaces = 0, operations = 0, typeClasses = 0, elementClasses = 0, lists = 0, enums = 0, aliases = 0;
    int withMembers = 0;  // type classes whose members the descriptions give
};

// Operations are summed over all interfaces. Built-in types fall to default and are counted
// nowhere. withMembers counts only parentless classes with a nonzero memberCount.
Counts countsOf(const soap::UnitInfo &u) {
    Counts c;
    c.interfaces = u.interfaceCount;
    for (int i = 0; i < u.interfaceCount; ++i) c.operations += u.interfaces[i].operationCount;
    for (std::uint32_t i = 0; i < u.typeCount; ++i) {
        const soap::TypeInfo &t = *u.types[i].type;
        switch (t.typeKind) {
        case soap::TypeKind::Class:
            (t.parent ? c.elementClasses : c.typeClasses)++;
            if (!t.parent && t.memberCount) c.withMembers++;
            break;
        case soap::TypeKind::List: c.lists++; break;
        case soap::TypeKind::Enum: c.enums++; break;
        case soap::TypeKind::Alias: c.aliases++; break;
        default: break;
        }
    }
    return c;
}

// Prints one line per unit in allUnits() order. Aliases appear only when there are some, and the
// with/without split only when the unit has type classes; "without" is typeClasses minus
// withMembers.
int units() {
    QTextStream out(stdout);
    for (const soap::UnitInfo *u : contracts::allUnits()) {
        const Counts c = countsOf(*u);
        out << u8(u->name) << ": " << c.interfaces << " interfaces, " << c.operations << " operations, "
            << c.typeClasses << " type classes, " << c.elementClasses << " element classes, " << c.lists
            << " list types, " << c.enums << " enumerations";
        if (c.aliases) out << ", " << c.aliases << " text-typed aliases";
        if (c.typeClasses)
            out << "; " << c.withMembers << " type classes with members, " << c.typeClasses - c.withMembers
                << " without";
        out << "\n";
    }
    return 0;
}

// direction indexes the three names, and a value of 3 or more shows as "in".
QJsonObject paramJson(const soap::ParamDesc &p) {
    static const char *const kDirections[] = {"in", "in-out", "out"};
    QJsonObject o;
    o.insert(QStringLiteral("name"), u8(p.name));
    o.insert(QStringLiteral("type"), typeText(p.kind, p.type));
    o.insert(QStringLiteral("direction"), QString::fromLatin1(kDirections[p.direction < 3 ? p.direction : 0]));
    return o;
}

// Registry data for one parameter: its names, the attribute text both raw and parsed, and its
// flags both named and as bits.
QJsonObject paramInfoJson(const soap::ParamEntry &p) {
    QJsonObject o;
    o.insert(QStringLiteral("name"), p.name);
    o.insert(QStringLiteral("externalName"), p.externalName);
    o.insert(QStringLiteral("attributes"), p.attributeText());
    o.insert(QStringLiteral("parsedAttributes"), attributes(p.attributes.list()));
    o.insert(QStringLiteral("flags"), flagNames(p.flags));
    o.insert(QStringLiteral("flagBits"), qint64(p.flags));
    return o;
}

// Joins the static interface description with its registry entry. For an unregistered interface,
// only name, registered false and operations are written; its operations get no soapAction, a null
// methodInfo and empty paramInfos.
QJsonObject interfaceJson(const soap::InterfaceInfo &info) {
    QJsonObject o;
    o.insert(QStringLiteral("name"), u8(info.name));
    const soap::InterfaceEntry *e = soap::InvRegistry().find(info);
    o.insert(QStringLiteral("registered"), e != nullptr);
    if (e) {
        o.insert(QStringLiteral("namespace"), e->ns);
        o.insert(QStringLiteral("encoding"), e->encoding);
        o.insert(QStringLiteral("documentation"), e->documentation);
        o.insert(QStringLiteral("externalName"), e->externalName);
        // defaultSOAPAction and invokeOptions are JSON null when the registry sets none. style is
        // always written: "document" only for ioDocument, "rpc" otherwise, including when no
        // options were set.
        o.insert(QStringLiteral("defaultSOAPAction"), e->hasSoapAction ? QJsonValue(e->soapAction) : QJsonValue());
        o.insert(QStringLiteral("invokeOptions"),
                 e->hasOptions ? QJsonValue(e->options == soap::InvokeOption::ioDocument ? QStringLiteral("ioDocument")
                                                                                      : QStringLiteral("ioDefault"))
                               : QJsonValue());
        o.insert(QStringLiteral("style"), e->options == soap::InvokeOption::ioDocument ? QStringLiteral("document")
                                                                                       : QStringLiteral("rpc"));
    }
    QJsonArray ops;
    for (int i = 0; i < info.operationCount; ++i) {
        const soap::OperationDesc &op = info.operations[i];
        QJsonObject jo;
        jo.insert(QStringLiteral("name"), u8(op.name));
        if (e) jo.insert(QStringLiteral("soapAction"), e->actionFor(u8(op.name)));
        QJsonArray params;
        for (int p = 0; p < op.paramCount; ++p) params.append(paramJson(op.params[p]));
        jo.insert(QStringLiteral("parameters"), params);
        jo.insert(QStringLiteral("result"), op.hasResult ? QJsonValue(typeText(op.result.kind, op.result.type)) : QJsonValue());
        // methodInfo requires a method entry that carries info. paramInfos lists the entry's
        // parameters whenever a method entry exists, even without info, and stays empty otherwise.
        const soap::MethodEntry *me = e ? e->method(u8(op.name)) : nullptr;
        if (me && me->hasInfo) {
            QJsonObject mi;
            mi.insert(QStringLiteral("externalName"), me->externalName);
            mi.insert(QStringLiteral("attributes"), me->attributeText());
            mi.insert(QStringLiteral("parsedAttributes"), attributes(me->attributes.list()));
            mi.insert(QStringLiteral("flags"), flagNames(me->flags));
            mi.insert(QStringLiteral("flagBits"), qint64(me->flags));
            jo.insert(QStringLiteral("methodInfo"), mi);
        } else {
            jo.insert(QStringLiteral("methodInfo"), QJsonValue());
        }
        QJsonArray pinfos;
        if (me)
            for (const auto &pe : me->params) pinfos.append(paramInfoJson(pe));
        jo.insert(QStringLiteral("paramInfos"), pinfos);
        ops.append(jo);
    }
    o.insert(QStringLiteral("operations"), ops);
    return o;
}

// Registry fields appear only for registered types, and scalar and multiRef only for those
// registered through XSClass. The part that depends on the kind follows: members for classes,
// itemType for lists, values for enumerations, carriedAs for aliases; built-ins get none.
QJsonObject typeJson(const soap::TypeInfo &t) {
    QJsonObject o;
    o.insert(QStringLiteral("kind"), QString::fromLatin1(typeKindText(t)));
    o.insert(QStringLiteral("class"), u8(t.name));
    const soap::TypeEntry *e = soap::RemTypeRegistry().find(t);
    o.insert(QStringLiteral("registered"), e != nullptr);
    if (e) {
        o.insert(QStringLiteral("registeredVia"), e->via == soap::TypeEntry::Via::XSClass ? QStringLiteral("RegisterXSClass")
                                                                                        : QStringLiteral("RegisterXSInfo"));
        o.insert(QStringLiteral("namespace"), e->ns);
        o.insert(QStringLiteral("registeredName"), e->name);
        o.insert(QStringLiteral("externalName"), e->externalName);
        o.insert(QStringLiteral("xmlName"), e->xmlName());
        if (e->via == soap::TypeEntry::Via::XSClass) {
            o.insert(QStringLiteral("scalar"), e->scalar);
            o.insert(QStringLiteral("multiRef"), QStringLiteral("default"));
        }
        QJsonArray props;
        for (const auto &p : e->propNames) {
            QJsonObject po;
            po.insert(QStringLiteral("member"), p.member);
            po.insert(QStringLiteral("externalName"), p.attributeText());
            po.insert(QStringLiteral("parsedAttributes"), attributes(p.attributes()));
            props.append(po);
        }
        o.insert(QStringLiteral("externalPropNames"), props);
    }
    if (t.parent) o.insert(QStringLiteral("derivesFrom"), u8(t.parent->name));
    if (t.typeKind == soap::TypeKind::Class) {
        QJsonArray members;
        for (int i = 0; i < t.memberCount; ++i) {
            const soap::MemberInfo &m = t.members[i];
            QJsonObject mo;
            mo.insert(QStringLiteral("name"), u8(m.name));
            mo.insert(QStringLiteral("kind"), QString::fromLatin1(kindText(m.kind)));
            mo.insert(QStringLiteral("type"), typeText(m.kind, m.type));
            mo.insert(QStringLiteral("flags"), flagNames(m.flags));
            mo.insert(QStringLiteral("flagBits"), qint64(m.flags));
            members.append(mo);
        }
        o.insert(QStringLiteral("members"), members);
    } else if (t.typeKind == soap::TypeKind::List) {
        o.insert(QStringLiteral("itemType"), typeText(t.itemKind, t.itemType));
    } else if (t.typeKind == soap::TypeKind::Enum) {
        QJsonArray values;
        for (int i = 0; i < t.enumCount; ++i) values.append(u8(t.enumValues[i]));
        o.insert(QStringLiteral("values"), values);
    } else if (t.typeKind == soap::TypeKind::Alias) {
        o.insert(QStringLiteral("carriedAs"), QString::fromLatin1(kindText(t.itemKind)));
    }
    return o;
}

// An empty UNIT matches every unit. With a name given, found stays false unless some unit's name
// matches, and then only the failure line is printed. The top-level settings object holds each
// soap setting by name next to the units.
int dump(const QStringList &args) {
    const QString unitName = args.value(0);
    QJsonArray units;
    bool found = unitName.isEmpty();
    for (const soap::UnitInfo *u : contracts::allUnits()) {
        if (!unitName.isEmpty() && unitName != u8(u->name)) continue;
        found = true;
        QJsonObject jo;
        jo.insert(QStringLiteral("unit"), u8(u->name));
        jo.insert(QStringLiteral("order"), u->order);
        const Counts c = countsOf(*u);
        QJsonObject counts;
        counts.insert(QStringLiteral("interfaces"), c.interfaces);
        counts.insert(QStringLiteral("operations"), c.operations);
        counts.insert(QStringLiteral("typeClasses"), c.typeClasses);
        counts.insert(QStringLiteral("elementClasses"), c.elementClasses);
        counts.insert(QStringLiteral("listTypes"), c.lists);
        counts.insert(QStringLiteral("enumerations"), c.enums);
        counts.insert(QStringLiteral("aliases"), c.aliases);
        jo.insert(QStringLiteral("counts"), counts);
        QJsonArray intfs;
        for (int i = 0; i < u->interfaceCount; ++i) intfs.append(interfaceJson(u->interfaces[i]));
        jo.insert(QStringLiteral("interfaces"), intfs);
        QJsonArray types;
        for (std::uint32_t i = 0; i < u->typeCount; ++i) types.append(typeJson(*u->types[i].type));
        jo.insert(QStringLiteral("types"), types);
        units.append(jo);
    }
    if (!found) return fail(QStringLiteral("no unit named %1").arg(unitName));
    QJsonObject root;
    QJsonObject settings;
    for (const QString &s : soap::settingNames()) settings.insert(s, soap::setting(s));
    root.insert(QStringLiteral("settings"), settings);
    root.insert(QStringLiteral("units"), units);
    QTextStream(stdout) << QJsonDocument(root).toJson(QJsonDocument::Indented);
    return 0;
}

// Compares type pointers, so a type belongs to a unit only if that exact object sits in the unit's
// table. Null means no unit holds it, which lookup prints as an XML Schema built-in.
const soap::UnitInfo *unitOf(const soap::TypeInfo &t) {
    for (const soap::UnitInfo *u : contracts::allUnits())
        for (std::uint32_t i = 0; i < u->typeCount; ++i)
            if (u->types[i].type == &t) return u;
    return nullptr;
}

// misuse() has already checked that args holds exactly two entries: the namespace and the XML
// name.
int lookup(const QStringList &args) {
    const soap::TypeEntry *e = soap::RemTypeRegistry().lookup(args[0], args[1]);
    if (!e) return fail(QStringLiteral("nothing registered as {%1}%2").arg(args[0], args[1]));
    const soap::UnitInfo *u = unitOf(*e->info);
    QTextStream(stdout) << e->name << " (" << typeKindText(*e->info) << ", unit "
                        << (u ? u8(u->name) : QStringLiteral("XML Schema built-in")) << ")\n";
    return 0;
}

// misuse() has already checked that rest holds exactly three entries: unit, interface and
// operation. A request or a response message is built and filled per --response. Only a request
// carries a SOAPAction, which is added as a comment.
int envelope(const QStringList &rest, bool response) {
    const soap::UnitInfo *u = contracts::findUnit(rest[0].toUtf8().constData());
    if (!u) return fail(QStringLiteral("no unit named %1").arg(rest[0]));
    const soap::InterfaceInfo *intf = nullptr;
    for (int i = 0; i < u->interfaceCount; ++i)
        if (rest[1] == u8(u->interfaces[i].name)) intf = &u->interfaces[i];
    if (!intf) return fail(QStringLiteral("unit %1 has no interface %2").arg(rest[0], rest[1]));
    auto msg = response ? soap::newResponse(*intf, rest[2]) : soap::newRequest(*intf, rest[2]);
    // Sample values only: a credential parameter shows a mask, never a value from anywhere.
    soap::fillSample(*msg);
    QString action;
    QByteArray xml = response ? soap::writeResponse(*msg) : soap::writeRequest(*msg, &action);
    if (!response) {
        // The comment goes right after the first line, the XML declaration, or at the very start
        // when the text has no line break. Each "--" in the action becomes "- -" because an XML
        // comment may not contain "--".
        const int eol = xml.indexOf('\n');
        const QByteArray comment = "<!-- SOAPAction: \"" + action.toUtf8().replace("--", "- -") + "\" -->\n";
        xml.insert(eol < 0 ? 0 : eol + 1, comment);
    }
    // As written: the bytes are in the encoding the declaration names.
    if (!xml.endsWith('\n')) xml += '\n';
    // A QFile on stdout writes the bytes unchanged. Both a short write and a failed flush are
    // caught, so a closed pipe ends in exit 2.
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(xml) != xml.size() || !out.flush())
        return fail(QStringLiteral("cannot write the envelope"));
    return 0;
}

// Null table pointers are skipped. Text mode prints a header per table, then one row per pair
// numbered from 1, with negative field widths padding left-aligned columns, "(empty)" for an empty
// key and "-" for an empty column name. JSON mode prints nothing per table and writes one array at
// the end.
int jsonTables(bool asJson) {
    QTextStream out(stdout);
    QJsonArray tables;
    for (json::TListaCampos *t : json::allTables()) {
        if (!t) continue;
        QJsonArray pairs;
        if (!asJson) out << t->name() << " (" << t->count() << " pairs)\n";
        for (int i = 0; i < t->count(); ++i) {
            const json::TDeDadosParaJSON *e = t->entry(i);
            if (asJson) {
                QJsonObject p;
                p.insert(QStringLiteral("key"), t->key(i));
                p.insert(QStringLiteral("NomeColunaDataSet"), e->NomeColunaDataSet());
                p.insert(QStringLiteral("NomeColunaAPI"), e->NomeColunaAPI());
                p.insert(QStringLiteral("TipoDoCampoJSON"), QString::fromLatin1(json::tipoCampoName(e->TipoDoCampoJSON())));
                pairs.append(p);
            } else {
                out << QStringLiteral("  %1  %2  %3  %4  %5\n")
                           .arg(i + 1, 2)
                           .arg(t->key(i).isEmpty() ? QStringLiteral("(empty)") : t->key(i), -30)
                           .arg(e->NomeColunaDataSet().isEmpty() ? QStringLiteral("-") : e->NomeColunaDataSet(), -30)
                           .arg(e->NomeColunaAPI().isEmpty() ? QStringLiteral("-") : e->NomeColunaAPI(), -32)
                           .arg(QString::fromLatin1(json::tipoCampoName(e->TipoDoCampoJSON())));
            }
        }
        if (asJson) {
            QJsonObject jt;
            jt.insert(QStringLiteral("table"), QString::fromLatin1(t->name()));
            jt.insert(QStringLiteral("pairs"), pairs);
            tables.append(jt);
        }
    }
    if (asJson) out << QJsonDocument(tables).toJson(QJsonDocument::Indented);
    return 0;
}

// Loads the vocabulary as the plug-in does at load, and frees it on the way out.
struct Loaded {
    Loaded() {
        contracts::initializeUnits();
        json::initialize();
    }
    // Finalization runs in the reverse order of initialization.
    ~Loaded() {
        json::finalize();
        contracts::finalizeUnits();
    }
};

// What each subcommand takes: its arguments (as the synopsis names them) and its switches, and
// what runs it with its arguments once the use is checked.
struct Subcommand {
    const char *name;
    // Bounds on the positional arguments after the subcommand's name, checked by misuse() before
    // run is called.
    int minArgs, maxArgs;
    const char *arguments;  // as the synopsis names them
    bool json, response;    // the switches it takes
    // run receives both switches, and each lambda in the table passes on only the ones its
    // subcommand uses.
    int (*run)(const QStringList &args, bool json, bool response);
};

// Only dump and json-tables take --json, and dump also requires it. envelope is the only
// subcommand that takes --response.
constexpr Subcommand kSubcommands[] = {
    {"units", 0, 0, "", false, false, [](const QStringList &, bool, bool) { return units(); }},
    {"dump", 0, 1, "at most one UNIT", true, false, [](const QStringList &args, bool, bool) { return dump(args); }},
    {"lookup", 2, 2, "NAMESPACE XMLNAME", false, false, [](const QStringList &args, bool, bool) { return lookup(args); }},
    {"envelope", 3, 3, "UNIT INTERFACE OPERATION", false, true,
     [](const QStringList &args, bool, bool response) { return envelope(args, response); }},
    {"json-tables", 0, 0, "", true, false, [](const QStringList &, bool json, bool) { return jsonTables(json); }},
};

// The one line that says what is wrong with the use of a subcommand; empty when nothing is.
QString misuse(const Subcommand &s, const QStringList &args, bool json, bool response) {
    const QString name = QString::fromLatin1(s.name);
    const QString takes = s.maxArgs == 0 ? QStringLiteral("%1 takes no arguments").arg(name)
                                         : QStringLiteral("%1 takes %2").arg(name, QString::fromLatin1(s.arguments));
    // Checks run in this order: too many arguments, too few, a switch the subcommand does not
    // take, then dump without --json. For example, "lookup a b c" gives "lookup takes NAMESPACE
    // XMLNAME: unexpected "c"".
    if (args.size() > s.maxArgs) return QStringLiteral("%1: unexpected \"%2\"").arg(takes, args.at(s.maxArgs));
    if (args.size() < s.minArgs) return QStringLiteral("%1 needs %2").arg(name, QString::fromLatin1(s.arguments));
    if (json && !s.json) return QStringLiteral("--json is not an option of %1").arg(name);
    if (response && !s.response) return QStringLiteral("--response is not an option of %1").arg(name);
    if (name == QLatin1String("dump") && !json) return QStringLiteral("dump prints JSON only: add --json");
    return {};
}

}  // namespace

// With no subcommand, the usage lines go to stderr. The switches are read before the subcommand is
// known, so misuse() decides whether they were allowed. Loaded lives inside the guarded work, so
// the vocabulary is finalized before the exit code returns, also when the run throws.
int runContractsCommand(const QStringList &args) {
    QCommandLineParser p;
    if (const auto rc = cli::parse(p, kCommand, args)) return *rc;
    QStringList rest = p.positionalArguments();
    if (rest.isEmpty()) return usage();
    const QString sub = rest.takeFirst();
    const bool json = p.isSet(QStringLiteral("json"));
    const bool response = p.isSet(QStringLiteral("response"));
    const Subcommand *s = nullptr;
    // The subcommand names in the table are distinct, so at most one entry matches.
    for (const Subcommand &c : kSubcommands)
        if (sub == QLatin1String(c.name)) s = &c;
    if (!s) return fail(QStringLiteral("unknown command \"%1\"").arg(sub));
    if (const QString wrong = misuse(*s, rest, json, response); !wrong.isEmpty()) return fail(wrong);
    return cli::guarded(kCommand, [&] {
        Loaded loaded;
        return s->run(rest, json, response);
    });
}
