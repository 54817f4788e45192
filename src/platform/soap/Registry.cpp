/*
 * Keeps process-wide settings and the two registries of SOAP metadata: the invokable registry of
 * interfaces with their methods and parameters, and the remotable registry of types, found by
 * TypeInfo address or by namespace plus XML name. A setting resolves from a value set at run time,
 * then an environment variable, then a built-in default, and braces in descriptor strings expand
 * through it. Both registries are created together on first use, seeded with the XML Schema
 * built-ins, each guarded by its own mutex, and deleted by freeRegistries. registerUnit feeds a
 * unit's static descriptors into them; a repeated registration keeps the first entry.
 */
#include "soap/Registry.h"

#include <QHash>
#include <QStringList>

#include "soap/Remotable.h"

namespace soap {

// The namespace given to each built-in type when ensureRegistries seeds them.
const char *const kXmlSchemaNs = "http://www.w3.org/2001/XMLSchema";

// ------------------------------------------------------------------ settings

namespace {

// One setting name with its default; the same table gives settingNames its list.
struct SettingDefault {
    const char *name;
    const char *value;
};

// Public well-known namespaces keep their values; provider addresses that are not public
// default to reserved .invalid hosts, to be set by whoever calls the services.
const SettingDefault kDefaults[] = {
    {"dotnet", "http://tempuri.org/"},
    {"datacontract", "http://schemas.datacontract.org/2004/07/"},
    {"arrays", "http://schemas.microsoft.com/2003/10/Serialization/Arrays"},
    {"message", "http://schemas.microsoft.com/Message"},
    {"tracking", "http://tracking.invalid/sivirafull/Service.asmx"},
    {"freightpayment", "http://freightpayment.invalid"},
    {"meattrace", "http://meattrace.invalid/"},
};

// Guards only the table of run-time values; the environment and the defaults are read without it.
std::mutex g_settingsLock;
// Function-local: settings may be read while the plug-in's statics are being initialised.
QHash<QString, QString> &settingsTable() {
    // A function-local static is built on its first call, so it exists whenever the first caller
    // runs, whatever the order of static initialisation.
    static QHash<QString, QString> table;
    return table;
}

// Upper-cases the name and turns '.' and '-' into '_', e.g. "ab.c-d" becomes FREIGHT_SOAP_AB_C_D.
QString envName(const QString &name) {
    QString n = name.toUpper();
    n.replace(u'.', u'_').replace(u'-', u'_');
    return QStringLiteral("FREIGHT_SOAP_") + n;
}

}  // namespace

// The lock is released before the environment is read, so only the table lookup is serialised; a
// name found nowhere gives an empty string.
QString setting(const QString &name) {
    {
        std::lock_guard<std::mutex> g(g_settingsLock);
        const auto &table = settingsTable();
        auto it = table.constFind(name);
        if (it != table.constEnd()) return *it;
    }
    // A variable that is set but empty falls through to the default.
    const QByteArray env = qgetenv(envName(name).toLocal8Bit().constData());
    if (!env.isEmpty()) return QString::fromUtf8(env);
    for (const auto &d : kDefaults)
        if (name == QLatin1String(d.name)) return QString::fromUtf8(d.value);
    return {};
}

// Overrides the environment and the default for later calls only; text expanded earlier, e.g.
// namespaces stored by registerUnit, keeps its old value.
void setSetting(const QString &name, const QString &value) {
    std::lock_guard<std::mutex> g(g_settingsLock);
    settingsTable().insert(name, value);
}

// After a clear, environment variables and defaults show through again.
void resetSettings() {
    std::lock_guard<std::mutex> g(g_settingsLock);
    settingsTable().clear();
}

// Lists only the names with defaults, not names added with setSetting.
QStringList settingNames() {
    QStringList out;
    for (const auto &d : kDefaults) out << QString::fromUtf8(d.name);
    return out;
}

// Replaces each {name} with setting(name): with a setting "ns" of "X", "a{ns}b" gives "aXb". An
// unknown name yields nothing, a '{' with no later '}' stays literally with the rest, and "{a{b}"
// looks up "a{b". Null text gives an empty string.
QString expandSettings(const char *text) {
    const QString in = QString::fromUtf8(text ? text : "");
    QString out;
    int i = 0;
    while (i < in.size()) {
        const int open = in.indexOf(u'{', i);
        if (open < 0) break;
        const int close = in.indexOf(u'}', open);
        if (close < 0) break;
        out += in.mid(i, open - i);
        out += setting(in.mid(open + 1, close - open - 1));
        i = close + 1;
    }
    out += in.mid(i);
    return out;
}

// ------------------------------------------------------------------ attribute strings

namespace {
// Bound on the length of a whole attribute string and on each single value.
constexpr qsizetype kMaxAttributeString = 64 * 1024;
}

// Parses [Key="value", ...] into pairs in order; blank text or "[ ]" gives none. Keys are letters,
// digits and '_'; a value runs to the next quote, with no escapes. Error positions are 1-based in
// the trimmed text.
std::vector<Attribute> parseAttributeString(const QString &text) {
    std::vector<Attribute> out;
    if (text.size() > kMaxAttributeString) throw Error(QStringLiteral("attribute string too long"));
    const QString t = text.trimmed();
    if (t.isEmpty()) return out;
    auto fail = [&](qsizetype pos, const char *why) -> Error {
        return Error(QStringLiteral("attribute string, position %1: %2").arg(pos + 1).arg(QLatin1String(why)));
    };
    if (!t.startsWith(u'[') || !t.endsWith(u']')) throw fail(0, "expected [ ... ]");
    qsizetype i = 1;
    // end is the index of the closing ']', so every scan below stops before it.
    const qsizetype end = t.size() - 1;
    auto skipBlanks = [&] {
        while (i < end && t[i].isSpace()) ++i;
    };
    skipBlanks();
    if (i == end) return out;
    for (;;) {
        skipBlanks();
        const qsizetype keyStart = i;
        while (i < end && (t[i].isLetterOrNumber() || t[i] == u'_')) ++i;
        if (i == keyStart) throw fail(i, "expected a key");
        Attribute a;
        a.key = t.mid(keyStart, i - keyStart);
        skipBlanks();
        if (i >= end || t[i] != u'=') throw fail(i, "expected =");
        ++i;
        skipBlanks();
        if (i >= end || t[i] != u'"') throw fail(i, "expected a quoted value");
        ++i;
        const qsizetype valueStart = i;
        while (i < end && t[i] != u'"') ++i;
        // A value with no closing quote before the ']' is refused.
        if (i >= end) throw fail(i, "unterminated value");
        a.value = t.mid(valueStart, i - valueStart);
        ++i;
        out.push_back(std::move(a));
        skipBlanks();
        if (i == end) return out;
        // After a ',' the loop wants another key, so a trailing comma as in [a="1",] fails with
        // "expected a key".
        if (t[i] != u',') throw fail(i, "expected , or ]");
        ++i;
    }
}

// The first pair with the key wins; an absent key and an empty value both give an empty string.
QString attributeValue(const std::vector<Attribute> &attrs, const QString &key) {
    for (const auto &a : attrs)
        if (a.key == key) return a.value;
    return {};
}

// Writes the form parseAttributeString reads; an empty list gives an empty string, which parses
// back to no pairs, and values holding quotes are refused at registration so that text read back
// matches.
QString makeAttributeString(const std::vector<Attribute> &attrs) {
    if (attrs.empty()) return {};
    QStringList parts;
    for (const auto &a : attrs) parts << a.key + QStringLiteral("=\"") + a.value + u'"';
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

namespace {

// The text form has no escapes: a value with a quote could not be shown or read back.
void checkAttributeValue(const char *key, const std::optional<QString> &value) {
    // An unset option passes; a set but empty one is checked and allowed.
    if (!value) return;
    if (value->size() > kMaxAttributeString)
        throw Error(QStringLiteral("attribute %1: value too long").arg(QLatin1String(key)));
    if (value->contains(u'"'))
        throw Error(QStringLiteral("attribute %1: value holds a quote: %2").arg(QLatin1String(key), *value));
}

void addAttribute(std::vector<Attribute> &out, const char *key, const std::optional<QString> &value) {
    // Only set options are listed, so a set but empty one appears as Key="".
    if (value) out.push_back({QLatin1String(key), *value});
}

}  // namespace

// Namespace always comes before ArrayItemName in the list.
std::vector<Attribute> ParamAttributes::list() const {
    std::vector<Attribute> out;
    addAttribute(out, "Namespace", ns);
    addAttribute(out, "ArrayItemName", itemName);
    return out;
}

std::vector<Attribute> MethodAttributes::list() const {
    std::vector<Attribute> out;
    addAttribute(out, "ReturnName", returnName);
    return out;
}

// ------------------------------------------------------------------ invokable registry

const ParamEntry *MethodEntry::param(const QString &n) const {
    for (const auto &p : params)
        if (p.name == n) return &p;
    return nullptr;
}

const MethodEntry *InterfaceEntry::method(const QString &n) const {
    for (const auto &m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

QString InterfaceEntry::actionFor(const QString &operation) const {
    QString a = soapAction;
    a.replace(QStringLiteral("%operationName%"), operation);
    return a;
}

// Callers already hold m_lock. Throws for an interface not yet registered, so actions, options,
// methods and parameters all need RegisterInterface first.
InterfaceEntry *InvokableRegistry::entryFor(const InterfaceInfo &intf) {
    auto it = m_byInfo.find(&intf);
    if (it == m_byInfo.end())
        throw Error(QStringLiteral("interface %1 is not registered").arg(QString::fromUtf8(intf.name)));
    return it->second;
}

// Finds the method by name or appends an empty one, so method and parameter info may arrive in
// either order.
MethodEntry &InvokableRegistry::methodFor(InterfaceEntry &e, const QString &method) {
    for (auto &m : e.methods)
        if (m.name == method) return m;
    e.methods.emplace_back();
    e.methods.back().name = method;
    return e.methods.back();
}

void InvokableRegistry::RegisterInterface(const InterfaceInfo &intf, const QString &ns, const QString &encoding,
                                          const QString &doc, const QString &extName) {
    std::lock_guard<std::mutex> g(m_lock);
    // A later registration with another namespace or encoding is ignored without an error.
    if (m_byInfo.count(&intf)) return;  // the first registration stays
    auto e = std::make_unique<InterfaceEntry>();
    e->info = &intf;
    e->name = QString::fromUtf8(intf.name);
    e->ns = ns;
    e->encoding = encoding;
    e->documentation = doc;
    e->externalName = extName;
    // The map points into entries owned by m_entries; each unique_ptr keeps its entry at one
    // address while the vector grows.
    m_byInfo[&intf] = e.get();
    m_entries.push_back(std::move(e));
}

void InvokableRegistry::RegisterDefaultSOAPAction(const InterfaceInfo &intf, const QString &action) {
    std::lock_guard<std::mutex> g(m_lock);
    InterfaceEntry *e = entryFor(intf);
    // A later call overwrites the action; hasSoapAction separates an unset action from an empty
    // one.
    e->soapAction = action;
    e->hasSoapAction = true;
}

void InvokableRegistry::RegisterInvokeOptions(const InterfaceInfo &intf, InvokeOption option) {
    std::lock_guard<std::mutex> g(m_lock);
    InterfaceEntry *e = entryFor(intf);
    e->options = option;
    e->hasOptions = true;
}

void InvokableRegistry::RegisterMethodInfo(const InterfaceInfo &intf, const QString &method, const QString &extName,
                                           const MethodAttributes &attributes, quint32 flags) {
    // Checked before the lock is taken; a quote in the value throws and nothing is stored.
    checkAttributeValue("ReturnName", attributes.returnName);
    std::lock_guard<std::mutex> g(m_lock);
    MethodEntry &m = methodFor(*entryFor(intf), method);
    // Each call replaces the method's earlier info, unlike parameters and interfaces, where the
    // first stays.
    m.externalName = extName;
    m.attributes = attributes;
    m.flags = flags;
    m.hasInfo = true;
}

void InvokableRegistry::RegisterParamInfo(const InterfaceInfo &intf, const QString &method, const QString &param,
                                          const QString &extName, const ParamAttributes &attributes,
                                          quint32 flags) {
    checkAttributeValue("Namespace", attributes.ns);
    checkAttributeValue("ArrayItemName", attributes.itemName);
    std::lock_guard<std::mutex> g(m_lock);
    MethodEntry &m = methodFor(*entryFor(intf), method);
    // A parameter already registered keeps its first name, attributes and flags.
    for (const auto &p : m.params)
        if (p.name == param) return;  // the first registration stays
    ParamEntry p;
    p.name = param;
    p.externalName = extName;
    p.attributes = attributes;
    p.flags = flags;
    m.params.push_back(std::move(p));
}

const InterfaceEntry *InvokableRegistry::find(const InterfaceInfo &intf) const {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_byInfo.find(&intf);
    return it == m_byInfo.end() ? nullptr : it->second;
}

const InterfaceEntry *InvokableRegistry::find(const QString &name) const {
    std::lock_guard<std::mutex> g(m_lock);
    for (const auto &e : m_entries)
        if (e->name == name) return e.get();
    return nullptr;
}

std::vector<const InterfaceEntry *> InvokableRegistry::entries() const {
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<const InterfaceEntry *> out;
    for (const auto &e : m_entries) out.push_back(e.get());
    return out;
}

// ------------------------------------------------------------------ remotable registry

std::vector<Attribute> TypeEntry::PropName::attributes() const {
    return {{QStringLiteral("ArrayItemName"), itemName}};
}

QString TypeEntry::itemName(const QString &member) const {
    for (const auto &p : propNames)
        if (p.member == member) return p.itemName;
    return {};
}

// Joins namespace and name with a newline, so distinct pairs give distinct keys unless a part
// itself holds one.
static std::u16string nameKey(const QString &ns, const QString &xml) {
    const QString k = ns + QChar(u'\n') + xml;
    return std::u16string(reinterpret_cast<const char16_t *>(k.utf16()), std::size_t(k.size()));
}

void RemotableRegistry::add(const TypeInfo &type, TypeEntry::Via via, const QString &ns, const QString &name,
                            const QString &extName, bool scalar, MultiRef multiRef, bool builtin) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_byInfo.count(&type)) return;  // registering a class again leaves its first entry
    auto e = std::make_unique<TypeEntry>();
    e->info = &type;
    e->via = via;
    e->ns = ns;
    e->name = name;
    e->externalName = extName;
    e->scalar = scalar;
    e->multiRef = multiRef;
    e->builtin = builtin;
    m_byInfo[&type] = e.get();
    // emplace leaves an existing key alone, so when two types share namespace and XML name, lookup
    // returns the one registered first.
    m_byName.emplace(nameKey(ns, e->xmlName()), e.get());  // the first of a pair wins
    m_entries.push_back(std::move(e));
}

void RemotableRegistry::RegisterXSClass(const TypeInfo &cls, const QString &ns, const QString &name,
                                        const QString &extName, bool scalar, MultiRef multiRef) {
    add(cls, TypeEntry::Via::XSClass, ns, name, extName, scalar, multiRef, false);
}

void RemotableRegistry::RegisterXSInfo(const TypeInfo &type, const QString &ns, const QString &name,
                                       const QString &extName) {
    // XSInfo types are always registered as non-scalar with the default MultiRef.
    add(type, TypeEntry::Via::XSInfo, ns, name, extName, false, MultiRef::Default, false);
}

void RemotableRegistry::RegisterExternalPropName(const TypeInfo &type, const QString &member,
                                                 const QString &itemName) {
    const QString typeName = QString::fromUtf8(type.name);
    // Arguments are checked before the lock; the type must already be registered.
    if (member.isEmpty()) throw Error(QStringLiteral("type %1: a renamed member without a name").arg(typeName));
    if (itemName.isEmpty())
        throw Error(QStringLiteral("type %1, member %2: no item name").arg(typeName, member));
    checkAttributeValue("ArrayItemName", itemName);
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_byInfo.find(&type);
    if (it == m_byInfo.end()) throw Error(QStringLiteral("type %1 is not registered").arg(typeName));
    // A member renamed twice keeps its first item name.
    for (const auto &p : it->second->propNames)
        if (p.member == member) return;
    it->second->propNames.push_back({member, itemName});
}

const TypeEntry *RemotableRegistry::lookup(const QString &ns, const QString &xmlName) const {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_byName.find(nameKey(ns, xmlName));
    return it == m_byName.end() ? nullptr : it->second;
}

const TypeEntry *RemotableRegistry::find(const TypeInfo &type) const {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_byInfo.find(&type);
    return it == m_byInfo.end() ? nullptr : it->second;
}

std::vector<const TypeEntry *> RemotableRegistry::entries() const {
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<const TypeEntry *> out;
    for (const auto &e : m_entries) out.push_back(e.get());
    return out;
}

// ------------------------------------------------------------------ built-ins and lifetime

namespace {

// Each built-in is a static TypeInfo in the schema namespace, named by its schema type.
#define FREIGHT_SOAP_BUILTIN(sym, xml, kind) \
    const TypeInfo sym = {TypeKind::Builtin, xml, xml, kXmlSchemaNs, nullptr, nullptr, 0, Kind::kind, nullptr, nullptr, 0, nullptr};
FREIGHT_SOAP_BUILTIN(bString, "string", Text)
FREIGHT_SOAP_BUILTIN(bInt, "int", Int32)
FREIGHT_SOAP_BUILTIN(bShort, "short", Int16)
FREIGHT_SOAP_BUILTIN(bByte, "unsignedByte", Int8U)
FREIGHT_SOAP_BUILTIN(bLong, "long", Int64)
FREIGHT_SOAP_BUILTIN(bBool, "boolean", Bool)
FREIGHT_SOAP_BUILTIN(bDouble, "double", Double)
FREIGHT_SOAP_BUILTIN(bDecimal, "decimal", Decimal)
FREIGHT_SOAP_BUILTIN(bDateTime, "dateTime", DateTime)
FREIGHT_SOAP_BUILTIN(bAny, "anyType", Any)
FREIGHT_SOAP_BUILTIN(bBytes, "base64Binary", Bytes)
FREIGHT_SOAP_BUILTIN(bSchema, "schema", Xml)
#undef FREIGHT_SOAP_BUILTIN

const TypeInfo *const kBuiltins[] = {&bString, &bInt, &bShort, &bByte, &bLong, &bBool,
                                     &bDouble, &bDecimal, &bDateTime, &bAny, &bBytes, &bSchema};

// g_lifetimeLock guards both pointers; they are created and deleted together, so a non-null g_inv
// means g_rem exists too.
std::mutex g_lifetimeLock;
InvokableRegistry *g_inv = nullptr;
RemotableRegistry *g_rem = nullptr;

// The first caller creates both registries and seeds the built-ins while holding the lifetime
// lock; each seeding call takes the remotable registry's own lock inside it.
void ensureRegistries() {
    std::lock_guard<std::mutex> g(g_lifetimeLock);
    if (g_inv) return;
    g_inv = new InvokableRegistry;
    g_rem = new RemotableRegistry;
    for (const TypeInfo *b : kBuiltins)
        g_rem->RegisterXSInfo(*b, QString::fromUtf8(kXmlSchemaNs), QString::fromUtf8(b->name), {});
}

}  // namespace

// Text and WText both map to the string type; any kind without a case falls back to anyType.
const TypeInfo &builtinType(Kind kind) {
    switch (kind) {
    case Kind::Text:
    case Kind::WText: return bString;
    case Kind::Int32: return bInt;
    case Kind::Int16: return bShort;
    case Kind::Int8U: return bByte;
    case Kind::Int64: return bLong;
    case Kind::Bool: return bBool;
    case Kind::Double: return bDouble;
    case Kind::Decimal: return bDecimal;
    case Kind::DateTime: return bDateTime;
    case Kind::Any: return bAny;
    case Kind::Bytes: return bBytes;
    case Kind::Xml: return bSchema;
    default: return bAny;
    }
}

// References returned before freeRegistries point to deleted objects afterwards; the next call
// builds new registries.
InvokableRegistry &InvRegistry() {
    ensureRegistries();
    return *g_inv;
}

RemotableRegistry &RemTypeRegistry() {
    ensureRegistries();
    return *g_rem;
}

// Reports without creating, unlike InvRegistry and RemTypeRegistry.
bool registriesExist() {
    std::lock_guard<std::mutex> g(g_lifetimeLock);
    return g_inv != nullptr;
}

// The next access rebuilds both registries holding only the built-ins, so every unit must be
// registered again.
void freeRegistries() {
    std::lock_guard<std::mutex> g(g_lifetimeLock);
    delete g_inv;
    delete g_rem;
    g_inv = nullptr;
    g_rem = nullptr;
}

// ------------------------------------------------------------------ unit registration

static ParamAttributes paramAttributes(const ParamDesc &p) {
    // The namespace expands through settings, the item name is taken literally, and a null pointer
    // leaves its option unset.
    ParamAttributes a;
    if (p.ns) a.ns = expandSettings(p.ns);
    if (p.itemName) a.itemName = QString::fromUtf8(p.itemName);
    return a;
}

// Order matters: each interface is registered before its action, options, methods and parameters,
// which throw for an unknown interface, and each type before its renames.
void registerUnit(const UnitInfo &unit) {
    InvokableRegistry &inv = InvRegistry();
    RemotableRegistry &rem = RemTypeRegistry();
    for (int i = 0; i < unit.interfaceCount; ++i) {
        const InterfaceInfo &intf = unit.interfaces[i];
        const QString ns = expandSettings(intf.ns);
        inv.RegisterInterface(intf, ns, QString::fromUtf8(intf.encoding), {}, {});
        QString action = QString::fromUtf8(intf.action);
        // {ns} is replaced by the interface's expanded namespace first, then other braces expand
        // as settings; with ns "urn:a/", "{ns}Get" becomes "urn:a/Get".
        action.replace(QStringLiteral("{ns}"), ns);
        inv.RegisterDefaultSOAPAction(intf, expandSettings(action.toUtf8().constData()));
        // Interfaces that are not document-style leave their options unset.
        if (intf.document) inv.RegisterInvokeOptions(intf, InvokeOption::ioDocument);
        for (int o = 0; o < intf.operationCount; ++o) {
            const OperationDesc &op = intf.operations[o];
            const QString name = QString::fromUtf8(op.name);
            if (op.hasInfo) {
                MethodAttributes attrs;
                // A null return name is still stored as a set but empty option, so the method's
                // attributes list ReturnName="".
                attrs.returnName = QString::fromUtf8(op.returnName ? op.returnName : "");
                inv.RegisterMethodInfo(intf, name, {}, attrs, op.flags);
            }
            for (int p = 0; p < op.paramCount; ++p) {
                const ParamDesc &pd = op.params[p];
                if (pd.hasInfo)
                    inv.RegisterParamInfo(intf, name, QString::fromUtf8(pd.name), {}, paramAttributes(pd), pd.flags);
            }
            // The result is registered as one more parameter under its own name, only when the
            // operation has one with info.
            if (op.hasResult && op.result.hasInfo)
                inv.RegisterParamInfo(intf, name, QString::fromUtf8(op.result.name), {}, paramAttributes(op.result),
                                      op.result.flags);
        }
    }
    for (std::uint32_t i = 0; i < unit.typeCount; ++i) {
        const TypeReg &r = unit.types[i];
        const TypeInfo &t = *r.type;
        const QString name = QString::fromUtf8(t.name);
        const QString xml = QString::fromUtf8(t.xmlName);
        // The external name is kept only when the XML name differs from the type name: "Foo" with
        // XML name "foo" gets "foo", otherwise none.
        const QString ext = name == xml ? QString() : xml;
        const QString ns = expandSettings(t.ns);
        // Only class types go through RegisterXSClass, always non-scalar with the default
        // MultiRef; every other kind is registered as XSInfo.
        if (t.typeKind == TypeKind::Class) rem.RegisterXSClass(t, ns, name, ext, false, MultiRef::Default);
        else rem.RegisterXSInfo(t, ns, name, ext);
        for (int k = 0; k < r.renameCount; ++k)
            rem.RegisterExternalPropName(t, QString::fromUtf8(r.renames[k].member),
                                         QString::fromUtf8(r.renames[k].itemName));
    }
}

}  // namespace soap
