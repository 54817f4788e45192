#pragma once
// The run-time's two registries: invokable interfaces and remotable types. Both come into
// being on first use (which registers the XML Schema built-in types) and live until
// freeRegistries(); each serialises its operations with a lock of its own.

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "soap/TypeInfo.h"

namespace soap {

// ---- settings: namespaces and provider addresses are settings, not literals
QString setting(const QString &name);
void setSetting(const QString &name, const QString &value);
void resetSettings();
QStringList settingNames();
// Replaces each {name} by the setting's value.
QString expandSettings(const char *text);

// ---- attribute strings: [Key="value", Key2="value"]
// The registries keep attributes as fields; the text form is only for showing them.
struct Attribute {
    QString key;
    QString value;
};
// Throws soap::Error on a malformed string. An empty string is no attributes.
std::vector<Attribute> parseAttributeString(const QString &text);
QString attributeValue(const std::vector<Attribute> &attrs, const QString &key);
QString makeAttributeString(const std::vector<Attribute> &attrs);

enum class InvokeOption { ioDefault, ioDocument };
enum class MultiRef { Default, True, False };

// A parameter's attributes: an unset field is not registered at all.
struct ParamAttributes {
    std::optional<QString> ns;        // Namespace
    std::optional<QString> itemName;  // ArrayItemName
    std::vector<Attribute> list() const;
};

// A method's attributes.
struct MethodAttributes {
    std::optional<QString> returnName;  // ReturnName
    std::vector<Attribute> list() const;
};

struct ParamEntry {
    QString name, externalName;
    ParamAttributes attributes;
    quint32 flags = 0;
    QString attributeText() const { return makeAttributeString(attributes.list()); }
};

struct MethodEntry {
    QString name, externalName;
    MethodAttributes attributes;
    quint32 flags = 0;
    bool hasInfo = false;
    std::vector<ParamEntry> params;
    const ParamEntry *param(const QString &name) const;
    QString attributeText() const { return makeAttributeString(attributes.list()); }
};

struct InterfaceEntry {
    const InterfaceInfo *info = nullptr;
    QString name, ns, encoding, documentation, externalName;
    QString soapAction;
    bool hasSoapAction = false;
    InvokeOption options = InvokeOption::ioDefault;
    bool hasOptions = false;
    std::vector<MethodEntry> methods;
    const MethodEntry *method(const QString &name) const;
    // The SOAP action of one call: the pattern with the operation's name in place.
    QString actionFor(const QString &operation) const;
};

class InvokableRegistry {
public:
    void RegisterInterface(const InterfaceInfo &intf, const QString &ns, const QString &encoding,
                           const QString &doc = {}, const QString &extName = {});
    void RegisterDefaultSOAPAction(const InterfaceInfo &intf, const QString &action);
    void RegisterInvokeOptions(const InterfaceInfo &intf, InvokeOption option);
    // Both throw soap::Error on an attribute the text form cannot carry.
    void RegisterMethodInfo(const InterfaceInfo &intf, const QString &method, const QString &extName,
                            const MethodAttributes &attributes, quint32 flags);
    void RegisterParamInfo(const InterfaceInfo &intf, const QString &method, const QString &param,
                           const QString &extName, const ParamAttributes &attributes, quint32 flags);

    const InterfaceEntry *find(const InterfaceInfo &intf) const;
    const InterfaceEntry *find(const QString &name) const;  // first of that name
    std::vector<const InterfaceEntry *> entries() const;    // registration order

private:
    InterfaceEntry *entryFor(const InterfaceInfo &intf);
    MethodEntry &methodFor(InterfaceEntry &e, const QString &method);
    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<InterfaceEntry>> m_entries;
    std::unordered_map<const InterfaceInfo *, InterfaceEntry *> m_byInfo;
};

struct TypeEntry {
    enum class Via { XSClass, XSInfo };
    const TypeInfo *info = nullptr;
    Via via = Via::XSClass;
    QString ns, name, externalName;
    bool scalar = false;
    MultiRef multiRef = MultiRef::Default;
    bool builtin = false;
    struct PropName {
        QString member, itemName;  // itemName: the member's ArrayItemName
        std::vector<Attribute> attributes() const;
        QString attributeText() const { return makeAttributeString(attributes()); }
    };
    std::vector<PropName> propNames;
    QString xmlName() const { return externalName.isEmpty() ? name : externalName; }
    // ArrayItemName registered for a member, or empty.
    QString itemName(const QString &member) const;
};

class RemotableRegistry {
public:
    void RegisterXSClass(const TypeInfo &cls, const QString &ns, const QString &name, const QString &extName,
                         bool scalar = false, MultiRef multiRef = MultiRef::Default);
    void RegisterXSInfo(const TypeInfo &type, const QString &ns, const QString &name, const QString &extName);
    // Throws soap::Error on an unregistered type, an empty member or item name, or an item name
    // the text form cannot carry.
    void RegisterExternalPropName(const TypeInfo &type, const QString &member, const QString &itemName);

    // The first entry registered with this namespace and XML name.
    const TypeEntry *lookup(const QString &ns, const QString &xmlName) const;
    const TypeEntry *find(const TypeInfo &type) const;
    std::vector<const TypeEntry *> entries() const;  // registration order, built-ins first

private:
    void add(const TypeInfo &type, TypeEntry::Via via, const QString &ns, const QString &name,
             const QString &extName, bool scalar, MultiRef multiRef, bool builtin);
    friend RemotableRegistry &RemTypeRegistry();
    friend class RegistryAccess;
    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<TypeEntry>> m_entries;
    std::unordered_map<const TypeInfo *, TypeEntry *> m_byInfo;
    std::unordered_map<std::u16string, TypeEntry *> m_byName;
};

InvokableRegistry &InvRegistry();
RemotableRegistry &RemTypeRegistry();
bool registriesExist();
// Frees both registries with every entry; the next use creates them afresh.
void freeRegistries();

extern const char *const kXmlSchemaNs;
// The built-in type of a primitive kind (registered in the XML Schema namespace).
const TypeInfo &builtinType(Kind kind);

// Registers one contract unit: its interfaces, then its types in order.
void registerUnit(const UnitInfo &unit);

}  // namespace soap
