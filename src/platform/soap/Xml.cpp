/*
 * Converts objects described by TypeInfo/MemberInfo tables to XML and back, and wraps operation
 * parameters in SOAP envelopes. Writer walks an object's members in table order and emits one
 * element per value, adding xsi:type and SOAP array attributes only in rpc/encoded mode. Reader
 * pulls tokens from a QXmlStreamReader after size and markup-limit checks, and matches child
 * elements to members in table order with a forward cursor. Operation messages build a TypeInfo at
 * run time from an interface's operation description, so requests and responses use the same
 * object paths inside the Envelope and Body. fillSample fills objects with placeholder values.
 */
#include "soap/Xml.h"

#include <QBuffer>
#include <QHash>
#include <QLocale>
#include <QVariant>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <limits>
#include <vector>

#include "soap/MarkupLimits.h"
#include "soap/Registry.h"

namespace soap {

const char *const kSoapEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
const char *const kSoapEncodingNs = "http://schemas.xmlsoap.org/soap/encoding/";
const char *const kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";

namespace {

// A null pointer gives an empty string, so description fields left null read as empty.
QString u8(const char *s) { return QString::fromUtf8(s ? s : ""); }

QString xsiNs() { return u8(kXsiNs); }
QString xsdNs() { return u8(kXmlSchemaNs); }
QString soapEncNs() { return u8(kSoapEncodingNs); }

// Namespace and XML name of a type as registered; the description's own when unregistered.
struct Names {
    QString ns, xml;
};

// A registry entry, when registries exist, overrides the description. Otherwise builtins are
// placed in the XML Schema namespace, and other types use their own namespace after
// expandSettings.
Names namesOf(const TypeInfo &t) {
    if (registriesExist()) {
        if (const TypeEntry *e = RemTypeRegistry().find(t)) return {e->ns, e->xmlName()};
    }
    if (t.typeKind == TypeKind::Builtin) return {xsdNs(), u8(t.xmlName)};
    return {expandSettings(t.ns), u8(t.xmlName)};
}

// Returns null when no registries exist, so callers fall back to the description's own data.
const TypeEntry *entryOf(const TypeInfo &t) { return registriesExist() ? RemTypeRegistry().find(t) : nullptr; }

QString primitiveXmlName(Kind k) { return u8(builtinType(k).xmlName); }

// Uses the XML Schema spellings NaN, INF and -INF, which real() reads back. Finite values use the
// shortest form that round-trips, so 0.1 is written as "0.1" and not with seventeen digits.
QString formatDouble(double d) {
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// Builds "Owner.member" for error messages, from the C names in the tables.
QString memberPath(const TypeInfo &owner, const MemberInfo &m) { return u8(owner.name) + u'.' + u8(m.name); }

// The element name of one item of a list member, and the namespace of wrapped items.
QString itemNameOf(const TRemotable &owner, int member);

// Gives type names for integer range errors only; every other kind reads as "value".
const char *kindName(Kind k) {
    switch (k) {
    case Kind::Int8U: return "unsignedByte";
    case Kind::Int16: return "short";
    case Kind::Int32: return "int";
    case Kind::Int64: return "long";
    default: return "value";
    }
}

// ------------------------------------------------------------------ writing

class Writer {
public:
    // The writer can target a device (writeXml) or a string (writeEnvelope); indent turns on
    // QXmlStreamWriter auto-formatting.
    explicit Writer(QIODevice *device, bool indent) : w(device) { w.setAutoFormatting(indent); }
    explicit Writer(QString *text, bool indent) : w(text) { w.setAutoFormatting(indent); }

    // rpc/encoded: every value element carries its type (xsi:type), lists are SOAP arrays.
    bool encoded = false;
    // When false, an Any value declares the xsd prefix on its own element before it uses it.
    bool xsdInScope = false;  // the root declares the prefix xsd

    // Elements are opened and closed here, so the type prefixes declared on them go with them.
    void start(const QString &ns, const QString &name) {
        // Every start() must be paired with end(): the scope pushed here records prefixes declared
        // on this element, and end() drops them together with the element.
        w.writeStartElement(ns, name);
        m_scopes.emplace_back();
    }
    void end() {
        w.writeEndElement();
        m_scopes.pop_back();
    }

    // Writes the object as one element named by the caller, with each member as a child.
    void object(const TRemotable &obj, const QString &ns, const QString &name) {
        start(ns, name);
        members(obj);
        end();
    }

    void members(const TRemotable &obj) {
        const TypeInfo &t = obj.soapType();
        // The namespace comes from the object's runtime type, so qualified members take the
        // namespace of the class that is actually written.
        const QString ownerNs = namesOf(t).ns;
        for (int i = 0; i < t.memberCount; ++i) member(obj, i, ownerNs);
    }

    QXmlStreamWriter w;

private:
    // This counter is never reset, so each new prefix (t1, t2, …) is unique in the document even
    // after the element that declared an earlier one has closed.
    int m_prefixes = 0;
    std::vector<QHash<QString, QString>> m_scopes;  // per open element: namespace -> prefix we declared

    // An xsi:type value for a type. A namespace not yet declared by an open element is declared
    // on the current one under a prefix never used before, so it shadows no prefix in scope.
    QString typeName(const QString &ns, const QString &local) {
        // A type without a namespace is written as a bare local name.
        if (ns.isEmpty()) return local;
        // The xsd prefix is used without a lookup, so it must already be declared on the root or
        // on an enclosing element.
        if (ns == xsdNs()) return QStringLiteral("xsd:") + local;
        // Scopes are searched from the outermost open element inward, and a prefix still in scope
        // is reused. Two sibling members of a type in the same namespace therefore each declare
        // their own prefix (t1, then t2), because the first prefix closes with the first element.
        for (const auto &scope : m_scopes)
            if (const auto it = scope.find(ns); it != scope.end()) return *it + u':' + local;
        const QString prefix = QStringLiteral("t%1").arg(++m_prefixes);
        w.writeNamespace(ns, prefix);
        m_scopes.back().insert(ns, prefix);
        return prefix + u':' + local;
    }
    QString typeName(Kind kind, const TypeInfo *type) {
        // Objects, enums and lists use their registered or described names; every other kind maps
        // to a builtin XML Schema name.
        if (kind == Kind::Object || kind == Kind::Enum || kind == Kind::List) {
            const Names n = namesOf(*type);
            return typeName(n.ns, n.xml);
        }
        return typeName(xsdNs(), primitiveXmlName(kind));
    }
    void typed(Kind kind, const TypeInfo *type) {
        // In document/literal mode no type attribute is written, so readers rely on the schema and
        // not on the instance.
        if (encoded) w.writeAttribute(xsiNs(), QStringLiteral("type"), typeName(kind, type));
    }

    void member(const TRemotable &obj, int i, const QString &ownerNs) {
        const TypeInfo &t = obj.soapType();
        const MemberInfo &m = t.members[i];
        const Slot &s = obj.slotAt(i);
        // An optional member whose slot is not marked specified is left out entirely, not written
        // as nil.
        if ((m.flags & IS_OPTN) && !s.specified) return;
        // Unqualified members, such as rpc parameters, are written in no namespace.
        const QString ns = (m.flags & IS_UNQL) ? QString() : ownerNs;
        const QString name = u8(m.name);
        // Kept XML held by reference is inlined directly into the owner with no element of its
        // own, which matches how objectContent finds it by an xsd:schema element.
        if (m.kind == Kind::Xml && (m.flags & IS_REF)) {
            rawXml(s.s);
            return;
        }
        if (m.kind == Kind::List) {
            const QString item = itemNameOf(obj, i);
            const TypeInfo &list = *m.type;
            const ListData *l = listIfAny(s);
            // An unbounded list has no wrapper: each item appears directly in the owner under the
            // item name and takes the member's own flags. An empty or absent list writes nothing.
            if (m.flags & IS_UNBD) {
                if (l)
                    for (const Slot &it : *l) value(it, list.itemKind, list.itemType, ns, item, m.flags, t, m);
                return;
            }
            // A wrapped list always writes its wrapper element, even with no list data, so an
            // absent list shows up as an empty element.
            start(ns, name);
            if (encoded) {
                typed(Kind::List, &list);
                // With three items the arrayType value is the item's type name followed by "[3]";
                // a missing list gives "[0]".
                w.writeAttribute(soapEncNs(), QStringLiteral("arrayType"),
                                 typeName(list.itemKind, list.itemType) + QStringLiteral("[%1]").arg(l ? l->size() : 0));
            }
            const QString itemNs = namesOf(list).ns;
            if (l)
                for (const Slot &it : *l) value(it, list.itemKind, list.itemType, itemNs, item, IS_NLBL, t, m);
            end();
            return;
        }
        value(s, m.kind, m.type, ns, name, m.flags, t, m);
    }

    // Writes an empty element carrying xsi:nil="true"; the xsi prefix is declared on the root by
    // both writeXml and writeEnvelope.
    void nil(const QString &ns, const QString &name) {
        start(ns, name);
        w.writeAttribute(xsiNs(), QStringLiteral("nil"), QStringLiteral("true"));
        end();
    }

    // Writes one value under the given element name. The owner and member are passed only to name
    // the member in errors.
    void value(const Slot &s, Kind kind, const TypeInfo *type, const QString &ns, const QString &name, quint32 flags,
               const TypeInfo &owner, const MemberInfo &m) {
        auto text = [&](const QString &v) {
            start(ns, name);
            typed(kind, type);
            w.writeCharacters(v);
            end();
        };
        // Only pointer-held kinds (decimal, dateTime, object) can be missing. A nillable one is
        // written as nil; otherwise the write fails and no value is chosen in its place.
        auto missing = [&] {
            if (flags & IS_NLBL) nil(ns, name);
            else throw Error(QStringLiteral("%1 has no value and is not nillable").arg(memberPath(owner, m)));
        };
        switch (kind) {
        case Kind::Text:
        case Kind::WText: text(s.s); break;
        case Kind::Int8U:
        case Kind::Int16:
        case Kind::Int32:
        case Kind::Int64: text(QString::number(s.i)); break;
        case Kind::Bool: text(s.i ? QStringLiteral("true") : QStringLiteral("false")); break;
        case Kind::Double: text(formatDouble(s.d)); break;
        case Kind::Decimal:
            if (!s.p) return missing();
            text(static_cast<const TXSDecimal *>(s.p)->text());
            break;
        case Kind::DateTime:
            if (!s.p) return missing();
            text(static_cast<const TXSDateTime *>(s.p)->text());
            break;
        case Kind::Enum:
            // The enum index is range-checked against the type's value table before it is used as
            // an index.
            if (s.i < 0 || s.i >= type->enumCount)
                throw Error(QStringLiteral("%1 holds %2, not a value of %3").arg(memberPath(owner, m)).arg(s.i).arg(u8(type->name)));
            text(u8(type->enumValues[s.i]));
            break;
        case Kind::Object: {
            if (!s.p) return missing();
            const auto &child = *static_cast<const TRemotable *>(s.p);
            start(ns, name);
            typed(kind, &child.soapType());  // the object's own class, which may derive from the member's
            members(child);
            end();
            break;
        }
        // A variant is always typed, even in document mode, because the reader can only recover
        // its type from xsi:type. Int and LongLong both become long, Double and Bool get their own
        // types, and any other type is written as its string form typed string.
        case Kind::Any: {
            const QVariant v = anyOf(s);
            if (!v.isValid() || v.isNull()) return nil(ns, name);  // a variant always may be nil
            start(ns, name);
            QString xsType = QStringLiteral("string");
            QString body = v.toString();
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong: xsType = QStringLiteral("long"); break;
            case QMetaType::Double: xsType = QStringLiteral("double"); body = formatDouble(v.toDouble()); break;
            case QMetaType::Bool: xsType = QStringLiteral("boolean"); body = v.toBool() ? QStringLiteral("true") : QStringLiteral("false"); break;
            default: break;
            }
            if (!xsdInScope) w.writeNamespace(xsdNs(), QStringLiteral("xsd"));
            w.writeAttribute(xsiNs(), QStringLiteral("type"), QStringLiteral("xsd:") + xsType);
            w.writeCharacters(body);
            end();
            break;
        }
        // Binary data is written as base64 text, which the reader decodes strictly.
        case Kind::Bytes: text(QString::fromLatin1(bytesOf(s).toBase64())); break;
        case Kind::Xml:
            start(ns, name);
            rawXml(s.s);
            end();
            break;
        // Lists of lists cannot be expressed, since a list item has no member of its own to wrap
        // it.
        case Kind::List: throw Error(QStringLiteral("%1: a list of lists").arg(memberPath(owner, m)));
        }
    }

    // Copies kept XML (a schema and what follows it) into the output as written, prefixes
    // included; it is checked first, so the output stays well-formed whatever the text holds.
    void rawXml(const QString &xml) {
        // Empty kept XML writes nothing.
        if (xml.isEmpty()) return;
        // The wrapper element makes a sequence of sibling elements (a schema and what follows it)
        // parse as one document.
        const QString wrapped = QStringLiteral("<r>") + xml + QStringLiteral("</r>");
        try {
            // Markup limits are checked on the wrapped text before parsing. Their error is
            // rethrown with a prefix that says it came from kept XML.
            checkMarkupLimits(QStringView(wrapped));
        } catch (const Error &e) {
            throw Error(QStringLiteral("kept XML: %1").arg(e.message()));
        }
        // The first pass parses with namespace processing, so text with an undeclared prefix or
        // broken markup throws before anything is written. The second pass copies qualified names
        // and attributes exactly as they appear.
        for (bool copy : {false, true}) {
            QXmlStreamReader r(wrapped);
            r.setNamespaceProcessing(!copy);
            int depth = 0;
            while (!r.atEnd()) {
                switch (r.readNext()) {
                case QXmlStreamReader::StartElement:
                    if (++depth > kMaxDepth) throw Error(QStringLiteral("kept XML nested too deeply"));
                    // Depth 1 is the wrapper itself, which is never copied.
                    if (!copy || depth == 1) break;
                    w.writeStartElement(r.qualifiedName().toString());
                    for (const auto &a : r.attributes()) w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
                    break;
                case QXmlStreamReader::EndElement:
                    // The wrapper's own end element, which brings depth back to 0, is likewise not
                    // written.
                    if (--depth > 0 && copy) w.writeEndElement();
                    break;
                case QXmlStreamReader::Characters:
                    // Only text inside a kept element is copied; text lying directly in the
                    // wrapper is dropped.
                    if (copy && depth > 1) w.writeCharacters(r.text().toString());
                    break;
                case QXmlStreamReader::DTD:
                case QXmlStreamReader::EntityReference: throw Error(QStringLiteral("kept XML holds a DTD or an entity"));
                default: break;
                }
            }
            if (r.hasError()) throw Error(QStringLiteral("kept XML is not well-formed: %1").arg(r.errorString()));
        }
    }
};

// An item name is chosen in this order: an operation message's per-parameter item name, then a
// name registered for the owner type's member, then the item type's XML name, then the builtin
// name of a primitive item kind.
QString itemNameOf(const TRemotable &owner, int member) {
    const MemberInfo &m = owner.soapType().members[member];
    if (auto *msg = dynamic_cast<const OperationMessage *>(&owner)) {
        const QString n = msg->itemName(member);
        if (!n.isEmpty()) return n;
    } else if (const TypeEntry *e = entryOf(owner.soapType())) {
        const QString n = e->itemName(u8(m.name));
        if (!n.isEmpty()) return n;
    }
    const TypeInfo &list = *m.type;
    if (list.itemType) return namesOf(*list.itemType).xml;
    return primitiveXmlName(list.itemKind);
}

// ------------------------------------------------------------------ reading

class Reader {
public:
    // Documents over kMaxDocumentBytes and documents beyond the markup limits are rejected before
    // any parsing. Entity expansion is also capped, although DTDs and entity references are
    // refused later anyway.
    explicit Reader(const QByteArray &xml) {
        if (xml.size() > kMaxDocumentBytes)
            throw Error(QStringLiteral("document larger than %1 bytes").arg(kMaxDocumentBytes));
        checkMarkupLimits(xml);
        r.addData(xml);
        r.setNamespaceProcessing(true);
        r.setEntityExpansionLimit(1024);
    }

    // Marked noreturn, so value readers such as isNil and boolean can end on a fail() call with no
    // return. The position is sent both in the message and as separate fields.
    [[noreturn]] void fail(const QString &why) {
        throw Error(QStringLiteral("line %1, column %2: %3").arg(r.lineNumber()).arg(r.columnNumber()).arg(why),
                    r.lineNumber(), r.columnNumber());
    }

    // Next token that matters: a start or end element. Text between elements must be blank.
    QXmlStreamReader::TokenType next() {
        for (;;) {
            const auto t = r.readNext();
            switch (t) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
            case QXmlStreamReader::EndDocument: return t;
            case QXmlStreamReader::Characters:
                if (!r.isWhitespace()) fail(QStringLiteral("unexpected text \"%1\"").arg(r.text().left(40).toString()));
                break;
            case QXmlStreamReader::DTD: fail(QStringLiteral("a DTD is not allowed"));
            case QXmlStreamReader::EntityReference: fail(QStringLiteral("entity references are not allowed"));
            case QXmlStreamReader::Invalid: fail(r.errorString());
            default: break;  // declaration, comments, processing instructions
            }
        }
    }

    // The first significant token must be a start element; an end element or the end of the
    // document fails at once.
    void root() {
        for (;;) {
            const auto t = next();
            if (t == QXmlStreamReader::StartElement) return;
            fail(QStringLiteral("no root element"));
        }
    }

    // After the root's end element, only the end of the document may follow.
    void finish() {
        while (!r.atEnd()) {
            const auto t = next();
            if (t == QXmlStreamReader::EndDocument) break;
            fail(QStringLiteral("content after the root element"));
        }
        if (r.hasError()) fail(r.errorString());
    }

    // Uses {namespace}local notation for error messages, or the bare local name when there is no
    // namespace.
    QString elementName() const {
        const QString ns = r.namespaceUri().toString();
        return ns.isEmpty() ? r.name().toString() : u'{' + ns + u'}' + r.name().toString();
    }

    // One depth counter is shared by objects, lists, envelopes and kept XML, so nesting of any mix
    // is limited by kMaxDepth.
    void enter() {
        if (++depth > kMaxDepth) fail(QStringLiteral("elements nested deeper than %1").arg(kMaxDepth));
    }
    void leave() { --depth; }

    // An absent or empty attribute means not nil. Otherwise only the XML Schema boolean forms are
    // accepted: "yes" fails instead of reading as false.
    bool isNil() {
        const QStringView v = r.attributes().value(xsiNs(), QStringLiteral("nil"));
        if (v.isEmpty()) return false;
        if (v == u"true" || v == u"1") return true;
        if (v == u"false" || v == u"0") return false;
        fail(QStringLiteral("xsi:nil must be true or false"));
    }

    // Current token: the object's start element; consumes through its end element.
    void objectContent(TRemotable &obj) {
        enter();
        const TypeInfo &t = obj.soapType();
        const QString ownerNs = namesOf(t).ns;
        int cursor = 0;
        for (;;) {
            const auto tok = next();
            if (tok == QXmlStreamReader::EndElement) break;
            if (tok != QXmlStreamReader::StartElement) fail(QStringLiteral("unexpected end of document"));
            const QStringView ns = r.namespaceUri(), name = r.name();
            int found = -1;
            for (int j = cursor; j < t.memberCount; ++j) {
                const MemberInfo &m = t.members[j];
                const QString mns = (m.flags & IS_UNQL) ? QString() : ownerNs;
                if (m.kind == Kind::Xml && (m.flags & IS_REF)) {
                    // A referenced kept-XML member is matched by an xsd:schema element, whatever
                    // the member's own name.
                    if (name == u"schema" && ns == xsdNs()) {
                        found = j;
                        break;
                    }
                } else {
                    // An unbounded list is matched by its item name, because it has no wrapper
                    // element.
                    const QString ename = (m.kind == Kind::List && (m.flags & IS_UNBD)) ? itemNameOf(obj, j) : u8(m.name);
                    if (name == ename && ns == mns) {
                        found = j;
                        break;
                    }
                }
                if (!(m.flags & IS_OPTN) && !(m.flags & IS_UNBD) && !obj.slotAt(j).specified) {
                    // A required member whose local name matches but whose namespace does not gets
                    // a more precise message.
                    if (name == u8(m.name))
                        fail(QStringLiteral("%1 is in the wrong namespace (expected \"%2\")").arg(elementName(), mns));
                    fail(QStringLiteral("%1 expected before %2").arg(u8(m.name), elementName()));
                }
            }
            if (found < 0) fail(QStringLiteral("unexpected element %1 in %2").arg(elementName(), u8(t.xmlName)));
            const MemberInfo &m = t.members[found];
            Slot &s = obj.slotAt(found);
            // Kept XML takes in the rest of the siblings and the object's end element, so the
            // object is complete here. Members after it are not checked for presence.
            if (m.kind == Kind::Xml && (m.flags & IS_REF)) {
                s.s = keepRest(true);
                s.specified = true;
                leave();
                return;
            }
            const bool repeated = m.kind == Kind::List && (m.flags & IS_UNBD);
            if (!repeated && found < cursor) fail(QStringLiteral("%1 repeated").arg(elementName()));
            // A repeated list keeps the cursor on itself so that its next item matches again;
            // every other member moves the cursor past itself.
            cursor = repeated ? found : found + 1;
            if (repeated) {
                ListData &l = listOf(s);
                l.emplace_back();
                // Each repeated item is appended and read as nillable, in addition to the member's
                // own flags.
                valueInto(l.back(), m.type->itemKind, m.type->itemType, m.flags | IS_NLBL, m);
            } else if (m.kind == Kind::List) {
                listContent(obj, found);
            } else {
                valueInto(s, m.kind, m.type, m.flags, m);
            }
            // A member read as nil is still marked specified, and its slot keeps whatever value it
            // held before.
            s.specified = true;
        }
        // Members at or beyond the cursor were never reached. Required ones among them are
        // reported as missing; those before the cursor were either read or allowed to be skipped.
        for (int j = cursor; j < t.memberCount; ++j) {
            const MemberInfo &m = t.members[j];
            if (!(m.flags & IS_OPTN) && !(m.flags & IS_UNBD) && !obj.slotAt(j).specified)
                fail(QStringLiteral("%1 missing in %2").arg(u8(m.name), u8(t.xmlName)));
        }
        leave();
    }

    // Current token: a list member's wrapper element.
    void listContent(TRemotable &obj, int member) {
        const MemberInfo &m = obj.soapType().members[member];
        if (isNil()) {
            if (!(m.flags & IS_NLBL)) fail(QStringLiteral("%1 is not nillable").arg(u8(m.name)));
            if (next() != QXmlStreamReader::EndElement) fail(QStringLiteral("a nil element must be empty"));
            return;
        }
        enter();
        const TypeInfo &list = *m.type;
        const QString item = itemNameOf(obj, member);
        const QString itemNs = namesOf(list).ns;
        ListData &l = listOf(obj.slotAt(member));
        for (;;) {
            const auto tok = next();
            if (tok == QXmlStreamReader::EndElement) break;
            if (tok != QXmlStreamReader::StartElement) fail(QStringLiteral("unexpected end of document"));
            // Every child must have the item name and the list type's namespace; unlike
            // objectContent, no other element is allowed.
            if (r.name() != item || r.namespaceUri() != itemNs)
                fail(QStringLiteral("unexpected element %1 in list %2").arg(elementName(), u8(m.name)));
            l.emplace_back();
            valueInto(l.back(), list.itemKind, list.itemType, IS_NLBL, m);
        }
        leave();
    }

    // Joins all text pieces up to the element's end and consumes that end; comments are skipped.
    // Whitespace is kept here, and callers that parse numbers trim it themselves.
    QString text() {
        QString v;
        for (;;) {
            const auto t = r.readNext();
            if (t == QXmlStreamReader::Characters) {
                v += r.text();
            } else if (t == QXmlStreamReader::EndElement) {
                return v;
            } else if (t == QXmlStreamReader::StartElement) {
                fail(QStringLiteral("element %1 where a value was expected").arg(elementName()));
            } else if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) {
                fail(QStringLiteral("entity references are not allowed"));
            } else if (t == QXmlStreamReader::Invalid) {
                fail(r.errorString());
            }
        }
    }

    // Parses as a base-10 64-bit value, then checks the range of the kind. For Int8U, "256" and
    // "-1" both fail; for Int16, "40000" fails. For Int64, "9223372036854775808" fails because the
    // conversion itself reports overflow.
    qint64 integer(Kind k) {
        const QString t = text().trimmed();
        bool ok = false;
        const qint64 v = t.toLongLong(&ok, 10);
        qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
        if (k == Kind::Int32) lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
        if (k == Kind::Int16) lo = std::numeric_limits<qint16>::min(), hi = std::numeric_limits<qint16>::max();
        if (k == Kind::Int8U) lo = 0, hi = 255;
        if (!ok || v < lo || v > hi)
            fail(QStringLiteral("\"%1\" is not a valid %2").arg(t.left(40), QLatin1String(kindName(k))));
        return v;
    }

    // Accepts the four XML Schema lexical forms after trimming; anything else fails.
    int boolean() {
        const QString t = text().trimmed();
        if (t == u"true" || t == u"1") return 1;
        if (t == u"false" || t == u"0") return 0;
        fail(QStringLiteral("\"%1\" is not a boolean").arg(t.left(40)));
    }

    // Only the exact spellings INF, -INF and NaN produce non-finite values. Any other text that
    // converts to infinity or NaN, including an overflowing literal such as "1e999", is rejected.
    double real() {
        const QString t = text().trimmed();
        bool ok = false;
        double d = 0;
        if (t == u"INF") d = std::numeric_limits<double>::infinity(), ok = true;
        else if (t == u"-INF") d = -std::numeric_limits<double>::infinity(), ok = true;
        else if (t == u"NaN") d = std::numeric_limits<double>::quiet_NaN(), ok = true;
        else d = t.toDouble(&ok), ok = ok && std::isfinite(d);
        if (!ok) fail(QStringLiteral("\"%1\" is not a double").arg(t.left(40)));
        return d;
    }

    // A value the slot owns, read from its text. text() throws on broken markup: the new value
    // must not be lost then.
    template <class Value>
    void replaceOwned(Slot &s) {
        auto v = std::make_unique<Value>();
        QString error;
        if (!v->setText(text(), &error)) fail(error);
        delete static_cast<Value *>(s.p);
        s.p = v.release();
    }

    // Matching is exact and case-sensitive after trimming. If the table held the same text twice,
    // the last index would win.
    int enumIndex(const TypeInfo *type) {
        const QString t = text().trimmed();
        int found = -1;
        for (int i = 0; i < type->enumCount; ++i)
            if (t == u8(type->enumValues[i])) found = i;
        if (found < 0) fail(QStringLiteral("\"%1\" is not a value of %2").arg(t.left(40), u8(type->xmlName)));
        return found;
    }

    // An untyped value: its xsi:type picks the variant's type, text by default.
    QVariant anyValue() {
        const QString xsType = r.attributes().value(xsiNs(), QStringLiteral("type")).toString();
        const QString t = text();
        const QString local = xsType.mid(xsType.indexOf(u':') + 1);
        QVariant v = t;
        // The three integer types all become a 64-bit value, with no range check for int or short.
        if (local == u"int" || local == u"long" || local == u"short") {
            bool ok = false;
            v = t.trimmed().toLongLong(&ok);
            if (!ok) fail(QStringLiteral("\"%1\" is not a valid %2").arg(t.left(40), local));
        } else if (local == u"double") {
            bool ok = false;
            v = t.trimmed().toDouble(&ok);
            if (!ok) fail(QStringLiteral("\"%1\" is not a double").arg(t.left(40)));
        } else if (local == u"boolean") {
            // A boolean is not validated: any text other than "true" or "1" reads as false.
            v = t.trimmed() == u"true" || t.trimmed() == u"1";
        }
        return v;
    }

    // Current token: the value's start element; consumes through its end element.
    void valueInto(Slot &s, Kind kind, const TypeInfo *type, quint32 flags, const MemberInfo &m) {
        if (isNil()) {
            if (!(flags & IS_NLBL)) fail(QStringLiteral("%1 is not nillable").arg(u8(m.name)));
            if (next() != QXmlStreamReader::EndElement) fail(QStringLiteral("a nil element must be empty"));
            return;
        }
        switch (kind) {
        case Kind::Text:
        case Kind::WText: s.s = text(); break;
        case Kind::Int8U:
        case Kind::Int16:
        case Kind::Int32:
        case Kind::Int64: s.i = integer(kind); break;
        case Kind::Bool: s.i = boolean(); break;
        case Kind::Double: s.d = real(); break;
        case Kind::Decimal: replaceOwned<TXSDecimal>(s); break;
        case Kind::DateTime: replaceOwned<TXSDateTime>(s); break;
        case Kind::Enum: s.i = enumIndex(type); break;
        case Kind::Object: {
            // The child is built and read completely before the old object is deleted, so a
            // failure inside it leaves the slot's previous object in place.
            std::unique_ptr<TRemotable> child(type->create());
            objectContent(*child);
            delete static_cast<TRemotable *>(s.p);
            s.p = child.release();
            break;
        }
        case Kind::Any: setAny(s, anyValue()); break;
        case Kind::Bytes: {
            // Surrounding whitespace is trimmed, and any other character outside the base64
            // alphabet aborts decoding.
            const auto res = QByteArray::fromBase64Encoding(text().trimmed().toLatin1(),
                                                             QByteArray::AbortOnBase64DecodingErrors);
            if (!res) fail(QStringLiteral("not base64 data"));
            setBytes(s, *res);
            break;
        }
        // A non-referenced kept-XML member stores the element's children as text, not the element
        // itself.
        case Kind::Xml: s.s = keepRest(false); break;
        case Kind::List: fail(QStringLiteral("a list of lists"));
        }
    }

    // Keeps elements as XML text: from the current element (first = true: with its following
    // siblings, up to the parent's end) or the current element's children (first = false).
    QString keepRest(bool withCurrent) {
        QString out;
        QXmlStreamWriter w(&out);
        int level = 0;
        // Prefixes as written; a prefix declared on an ancestor outside the kept part is
        // declared again on the element that uses it.
        std::vector<std::vector<QString>> declared;
        // Searches every open copied element, so a prefix declared by a kept ancestor is never
        // declared again below it.
        auto isDeclared = [&](const QString &prefix) {
            for (const auto &level : declared)
                for (const auto &p : level)
                    if (p == prefix) return true;
            return false;
        };
        auto copyStart = [&] {
            enter();
            w.writeStartElement(r.qualifiedName().toString());
            declared.emplace_back();
            auto declare = [&](const QString &prefix, const QString &uri) {
                w.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + prefix, uri);
                declared.back().push_back(prefix);
            };
            // Declarations the element makes itself are always copied.
            for (const auto &d : r.namespaceDeclarations()) declare(d.prefix().toString(), d.namespaceUri().toString());
            auto ensure = [&](const QString &prefix, const QString &uri) {
                // The xml prefix is implicit, and an element in no namespace with no default
                // declaration needs none. Anything else not yet declared in the copy is declared
                // here: for example, an element <a:x> whose prefix was declared on the envelope
                // gets xmlns:a on x.
                if (prefix == u"xml" || (prefix.isEmpty() && uri.isEmpty()) || isDeclared(prefix)) return;
                declare(prefix, uri);
            };
            ensure(r.prefix().toString(), r.namespaceUri().toString());
            for (const auto &a : r.attributes()) {
                if (!a.prefix().isEmpty()) ensure(a.prefix().toString(), a.namespaceUri().toString());
                w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            }
        };
        if (withCurrent) {
            copyStart();
            ++level;
        }
        for (;;) {
            const auto t = r.readNext();
            switch (t) {
            case QXmlStreamReader::StartElement:
                copyStart();
                ++level;
                break;
            case QXmlStreamReader::EndElement:
                if (level == 0) return out;  // the parent's end: consumed
                w.writeEndElement();
                declared.pop_back();
                leave();
                --level;
                break;
            case QXmlStreamReader::Characters:
                if (level > 0) w.writeCharacters(r.text().toString());
                else if (!r.isWhitespace()) fail(QStringLiteral("unexpected text"));
                break;
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference: fail(QStringLiteral("entity references are not allowed"));
            case QXmlStreamReader::Invalid: fail(r.errorString());
            case QXmlStreamReader::EndDocument: fail(QStringLiteral("unexpected end of document"));
            default: break;
            }
        }
    }

    // Public so that readRoot and readEnvelope can inspect the current element's name and
    // namespace directly.
    QXmlStreamReader r;
    // Current nesting depth, raised by enter() and lowered by leave().
    int depth = 0;
};

}  // namespace

// Writes in document style (no xsi:type except for variants) through a QBuffer into a byte array.
// The xsi prefix is declared on the root because nil may appear at any depth.
QByteArray writeXml(const TRemotable &object, bool indent) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    Writer w(&buf, indent);
    w.w.writeStartDocument();
    const Names n = namesOf(object.soapType());
    w.w.writeNamespace(xsiNs(), QStringLiteral("xsi"));
    w.object(object, n.ns, n.xml);
    w.w.writeEndDocument();
    return out;
}

// Without an expected type, the root's name selects a registered class; enums and other registered
// kinds do not qualify. With one, the root must carry exactly the expected type's namespace and
// name, and that type is used even if the registry maps the name elsewhere.
static std::unique_ptr<TRemotable> readRoot(Reader &rd, const TypeInfo *expected) {
    rd.root();
    const QString ns = rd.r.namespaceUri().toString(), name = rd.r.name().toString();
    const TypeInfo *type = nullptr;
    if (registriesExist())
        if (const TypeEntry *e = RemTypeRegistry().lookup(ns, name))
            if (e->info->typeKind == TypeKind::Class) type = e->info;
    if (expected) {
        const Names n = namesOf(*expected);
        if (n.ns != ns || n.xml != name)
            rd.fail(QStringLiteral("root element %1 where {%2}%3 was expected").arg(rd.elementName(), n.ns, n.xml));
        type = expected;
    }
    if (!type) rd.fail(QStringLiteral("no class is registered for %1").arg(rd.elementName()));
    // A nil root cannot be turned into an object and is rejected.
    if (rd.isNil()) rd.fail(QStringLiteral("the root element is nil"));
    std::unique_ptr<TRemotable> obj(type->create());
    rd.objectContent(*obj);
    // Confirms that nothing but the end of the document follows the root.
    rd.finish();
    return obj;
}

// Returns an object of whatever registered class the root element names.
std::unique_ptr<TRemotable> readXml(const QByteArray &xml) {
    Reader rd(xml);
    return readRoot(rd, nullptr);
}

// Returns an object of the expected type, or fails if the root names another.
std::unique_ptr<TRemotable> readXml(const QByteArray &xml, const TypeInfo &expected) {
    Reader rd(xml);
    return readRoot(rd, &expected);
}

// ------------------------------------------------------------------ operation messages

struct MessageShape {
    // Storage that the message's TypeInfo points into: members, namespace and XML name are
    // referenced by pointer. These vectors are therefore never changed after makeMessage sets the
    // pointers.
    std::vector<MemberInfo> members;
    std::vector<QString> itemNames;
    std::vector<QByteArray> names;  // keeps the member names' bytes alive
    QByteArray ns;
    QByteArray xmlName;
    // TypeInfo built by makeMessage from the fields above.
    TypeInfo type{};
};

// Takes ownership of the shape, which shapeType() reads from.
MessageShapeHolder::MessageShapeHolder(std::unique_ptr<MessageShape> shape) : m_shape(std::move(shape)) {}
MessageShapeHolder::~MessageShapeHolder() = default;
// Returns the TypeInfo stored inside the held shape.
const TypeInfo &MessageShapeHolder::shapeType() const { return m_shape->type; }

// The message's type is the TypeInfo held inside its own shape, so the shape lives exactly as long
// as the message.
OperationMessage::OperationMessage(std::unique_ptr<MessageShape> shape, const InterfaceInfo &intf,
                                   const OperationDesc &op, bool response)
    : MessageShapeHolder(std::move(shape)), Message(shapeType()), m_intf(&intf), m_op(&op), m_response(response) {}

OperationMessage::~OperationMessage() = default;

// Linear search by member name; the first match wins, and -1 means absent.
int OperationMessage::indexOf(const QString &name) const {
    const TypeInfo &t = soapType();
    for (int i = 0; i < t.memberCount; ++i)
        if (name == u8(t.members[i].name)) return i;
    return -1;
}

// An empty string means there is no per-parameter item name, so itemNameOf falls back to the
// registry or the item type.
QString OperationMessage::itemName(int member) const { return m_shape->itemNames[std::size_t(member)]; }

// The first operation with a matching name wins. An unknown name throws, so no empty message is
// ever built.
static const OperationDesc &findOperation(const InterfaceInfo &intf, const QString &operation) {
    for (int i = 0; i < intf.operationCount; ++i)
        if (operation == u8(intf.operations[i].name)) return intf.operations[i];
    throw Error(QStringLiteral("%1 has no operation %2").arg(u8(intf.name), operation));
}

// The result's element name comes first from a registered method's returnName attribute, then from
// the description. Failing both, a document operation GetQuote gets "GetQuoteResult", and an rpc
// one gets "return".
static QString returnNameOf(const InterfaceInfo &intf, const OperationDesc &op, const MethodEntry *me) {
    if (me && me->hasInfo) {
        const QString n = me->attributes.returnName.value_or(QString());
        if (!n.isEmpty()) return n;
    }
    if (op.returnName) return u8(op.returnName);
    return intf.document ? u8(op.name) + QStringLiteral("Result") : QStringLiteral("return");
}

// Registration overrides the description for style and namespace. In a response, the result comes
// first, followed by out parameters; a request holds only in parameters, in declaration order.
std::unique_ptr<OperationMessage> makeMessage(const InterfaceInfo &intf, const QString &operation, bool response) {
    const OperationDesc &op = findOperation(intf, operation);
    const InterfaceEntry *ie = registriesExist() ? InvRegistry().find(intf) : nullptr;
    const MethodEntry *me = ie ? ie->method(operation) : nullptr;
    const bool document = ie ? ie->options == InvokeOption::ioDocument : intf.document;
    auto shape = std::make_unique<MessageShape>();
    // Flags and item names come from the registered parameter entry, looked up by element name;
    // for the result this is the return name.
    auto add = [&](const ParamDesc &p, const QString &name) {
        quint32 flags = 0;
        QString item;
        if (me)
            if (const ParamEntry *pe = me->param(name)) {
                flags = pe->flags;
                item = pe->attributes.itemName.value_or(QString());
            }
        // In rpc style every part is unqualified, whatever flags were registered.
        if (!document) flags |= IS_UNQL;  // rpc: parameter elements carry no namespace
        shape->names.push_back(name.toUtf8());
        shape->members.push_back({nullptr, p.kind, p.type, flags});
        shape->itemNames.push_back(item);
    };
    if (response && op.hasResult) add(op.result, returnNameOf(intf, op, me));
    for (int i = 0; i < op.paramCount; ++i) {
        const ParamDesc &p = op.params[i];
        // Direction 0 appears only in requests, 2 only in responses, and any other value in both.
        const bool in = p.direction != 2, out = p.direction != 0;
        if (response ? out : in) add(p, u8(p.name));
    }
    // The name pointers are set only once every member has been added, and point into the bytes
    // kept in names.
    for (std::size_t i = 0; i < shape->members.size(); ++i) shape->members[i].name = shape->names[i].constData();
    shape->ns = (ie ? ie->ns : expandSettings(intf.ns)).toUtf8();
    // Operation GetQuote gives element GetQuote for the request and GetQuoteResponse for the
    // response.
    shape->xmlName = (u8(op.name) + (response ? QStringLiteral("Response") : QString())).toUtf8();
    TypeInfo &t = shape->type;
    t.typeKind = TypeKind::Class;
    t.name = shape->xmlName.constData();
    t.xmlName = shape->xmlName.constData();
    t.ns = shape->ns.constData();
    t.members = shape->members.data();
    t.memberCount = std::uint16_t(shape->members.size());
    t.itemKind = Kind::Object;
    return std::unique_ptr<OperationMessage>(new OperationMessage(std::move(shape), intf, op, response));
}

std::unique_ptr<OperationMessage> newRequest(const InterfaceInfo &intf, const QString &operation) {
    return makeMessage(intf, operation, false);
}

std::unique_ptr<OperationMessage> newResponse(const InterfaceInfo &intf, const QString &operation) {
    return makeMessage(intf, operation, true);
}

namespace {

enum class Charset { Utf8, Latin1 };

// The character set of an interface's envelopes: the one it is registered with (UTF-8 when
// none is). The declaration names it, and the bytes are written in it.
Charset charsetOf(const QString &encoding) {
    const QString e = encoding.trimmed().toUpper();
    if (e.isEmpty() || e == u"UTF-8" || e == u"UTF8") return Charset::Utf8;
    if (e == u"ISO-8859-1" || e == u"ISO8859-1" || e == u"ISO_8859-1" || e == u"LATIN1" || e == u"LATIN-1")
        return Charset::Latin1;
    throw Error(QStringLiteral("cannot write envelopes in the encoding \"%1\"").arg(encoding));
}

// The document in Latin-1: a character beyond it becomes a character reference, which is
// allowed only in text and attribute values; in a name it cannot be written at all.
QByteArray toLatin1Document(const QString &xml) {
    QByteArray out;
    out.reserve(xml.size());
    bool markup = false;
    QChar quote;
    for (qsizetype i = 0; i < xml.size(); ++i) {
        const QChar c = xml[i];
        if (markup) {
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                markup = false;
            }
        } else if (c == u'<') {
            markup = true;
        }
        if (c.unicode() < 0x100) {
            out += char(c.unicode());
            continue;
        }
        if (markup && quote.isNull())
            throw Error(QStringLiteral("a name with \"%1\" cannot be written in ISO-8859-1").arg(c));
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < xml.size() && xml[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, xml[++i]);
        out += "&#" + QByteArray::number(quint32(code)) + ';';
    }
    return out;
}

}  // namespace

// Style and charset come from the registry entry when there is one, or from the description
// otherwise. rpc style turns on encoded output. The Envelope declares soap, xsi and xsd (plus
// soapenc in rpc), which is why xsdInScope is set.
static QByteArray writeEnvelope(const OperationMessage &msg) {
    const InterfaceInfo &intf = msg.interfaceInfo();
    const InterfaceEntry *ie = registriesExist() ? InvRegistry().find(intf) : nullptr;
    const bool document = ie ? ie->options == InvokeOption::ioDocument : intf.document;
    const Charset charset = charsetOf(ie ? ie->encoding : u8(intf.encoding));
    QString text;
    Writer w(&text, true);
    w.encoded = !document;
    w.xsdInScope = true;
    w.w.writeStartDocument();
    w.w.writeNamespace(u8(kSoapEnvelopeNs), QStringLiteral("soap"));
    w.w.writeNamespace(xsiNs(), QStringLiteral("xsi"));
    w.w.writeNamespace(xsdNs(), QStringLiteral("xsd"));
    if (w.encoded) w.w.writeNamespace(soapEncNs(), QStringLiteral("soapenc"));
    w.w.writeStartElement(u8(kSoapEnvelopeNs), QStringLiteral("Envelope"));
    w.w.writeStartElement(u8(kSoapEnvelopeNs), QStringLiteral("Body"));
    const TypeInfo &t = msg.soapType();
    // The message namespace is declared as m on the message element; when it is empty no
    // declaration is made and the element has no namespace.
    if (*t.ns) w.w.writeNamespace(u8(t.ns), QStringLiteral("m"));
    // The message element goes through start()/end() so that type prefixes declared on it are
    // scoped correctly.
    w.start(u8(t.ns), u8(t.xmlName));
    if (w.encoded) w.w.writeAttribute(u8(kSoapEnvelopeNs), QStringLiteral("encodingStyle"), soapEncNs());
    w.members(msg);
    w.end();
    w.w.writeEndElement();
    w.w.writeEndElement();
    w.w.writeEndDocument();
    // A writer on a string declares no encoding: the declaration is ours to write.
    const QString plain = QStringLiteral("<?xml version=\"1.0\"?>");
    // The writer's own declaration must match exactly; it is removed and replaced by one that
    // names the charset the bytes are actually encoded in.
    if (!text.startsWith(plain)) throw Error(QStringLiteral("unexpected XML declaration"));
    text.remove(0, plain.size());
    if (charset == Charset::Latin1)
        return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + toLatin1Document(text);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + text.toUtf8();
}

// The SOAP action comes from the registered interface; it is empty when the interface is not
// registered.
QByteArray writeRequest(const OperationMessage &request, QString *soapAction) {
    if (soapAction) {
        const InterfaceEntry *ie = registriesExist() ? InvRegistry().find(request.interfaceInfo()) : nullptr;
        *soapAction = ie ? ie->actionFor(u8(request.operation().name)) : QString();
    }
    return writeEnvelope(request);
}

QByteArray writeResponse(const OperationMessage &response) { return writeEnvelope(response); }

// The expected shape is Envelope, an optional Header whose content is read and discarded, then
// Body holding exactly one element with the message's name and namespace. Only the end of the
// document may follow the Envelope's end.
static std::unique_ptr<OperationMessage> readEnvelope(std::unique_ptr<OperationMessage> msg, const QByteArray &xml) {
    Reader rd(xml);
    rd.root();
    const QString env = u8(kSoapEnvelopeNs);
    if (rd.r.name() != u"Envelope" || rd.r.namespaceUri() != env) rd.fail(QStringLiteral("not a SOAP envelope"));
    rd.enter();
    auto tok = rd.next();
    if (tok == QXmlStreamReader::StartElement && rd.r.name() == u"Header" && rd.r.namespaceUri() == env) {
        // Copies the Header's children into a discarded string and consumes the Header's end, so
        // the next token is whatever follows the Header.
        rd.keepRest(false);
        tok = rd.next();
    }
    if (tok != QXmlStreamReader::StartElement || rd.r.name() != u"Body" || rd.r.namespaceUri() != env)
        rd.fail(QStringLiteral("expected the SOAP Body"));
    rd.enter();
    if (rd.next() != QXmlStreamReader::StartElement) rd.fail(QStringLiteral("empty SOAP Body"));
    const TypeInfo &t = msg->soapType();
    if (rd.r.name() != u8(t.xmlName) || rd.r.namespaceUri() != u8(t.ns))
        rd.fail(QStringLiteral("%1 where {%2}%3 was expected").arg(rd.elementName(), u8(t.ns), u8(t.xmlName)));
    rd.objectContent(*msg);
    // The two end elements expected in turn are those of Body and Envelope.
    if (rd.next() != QXmlStreamReader::EndElement) rd.fail(QStringLiteral("more than one element in the SOAP Body"));
    if (rd.next() != QXmlStreamReader::EndElement) rd.fail(QStringLiteral("content after the SOAP Body"));
    rd.finish();
    return msg;
}

// Builds an empty request shape for the operation and fills it from the envelope.
std::unique_ptr<OperationMessage> readRequest(const InterfaceInfo &intf, const QString &operation, const QByteArray &xml) {
    return readEnvelope(newRequest(intf, operation), xml);
}

// Builds an empty response shape for the operation and fills it from the envelope.
std::unique_ptr<OperationMessage> readResponse(const InterfaceInfo &intf, const QString &operation,
                                               const QByteArray &xml) {
    return readEnvelope(newResponse(intf, operation), xml);
}

// ------------------------------------------------------------------ samples

bool isCredentialName(const QString &name) {
    static const char *const kNames[] = {"senha", "password", "phashaut", "seacaut", "senhacertificado"};
    const QString n = name.toLower();
    for (const char *k : kNames)
        if (n == QLatin1String(k)) return true;
    return false;
}

namespace {
// Deeper than this only what is required is filled, so recursive types stay finite.
constexpr int kSampleDepth = 4;
}

// Writes a fixed placeholder for each kind. A list gets one item, which keeps the member's name,
// so a list of credential strings is masked too.
static void sampleValue(Slot &s, Kind kind, const TypeInfo *type, const QString &name, int depth) {
    switch (kind) {
    case Kind::Text:
    case Kind::WText: s.s = isCredentialName(name) ? QStringLiteral("********") : QStringLiteral("texto"); break;
    case Kind::Int8U:
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64: s.i = 1; break;
    case Kind::Bool: s.i = 1; break;
    case Kind::Double: s.d = 1.5; break;
    case Kind::Decimal: s.p = new TXSDecimal(QStringLiteral("123.45")); break;
    case Kind::DateTime: s.p = new TXSDateTime(QStringLiteral("2024-01-31T08:30:00-03:00")); break;
    case Kind::Enum: s.i = 0; break;
    case Kind::Object: {
        // Required objects are still filled below kSampleDepth. A type that requires itself
        // therefore recurses until depth passes kMaxDepth/4, and then this throws instead of
        // recursing further.
        if (depth > kMaxDepth / 4) throw Error(QStringLiteral("%1 requires itself").arg(u8(type->name)));
        TRemotable *o = type->create();
        s.p = o;
        fillSample(*o, depth + 1);
        break;
    }
    case Kind::Any: setAny(s, QStringLiteral("valor")); break;
    case Kind::Bytes: setBytes(s, QByteArray("bytes")); break;
    case Kind::Xml: s.s = QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>"); break;
    case Kind::List: {
        ListData &l = listOf(s);
        l.emplace_back();
        sampleValue(l.back(), type->itemKind, type->itemType, name, depth + 1);
        break;
    }
    }
}

// Whatever the slot held is released first, so a filled object can be filled again. Primitives are
// always set and marked specified.
void fillSample(TRemotable &object, int depth) {
    const TypeInfo &t = object.soapType();
    for (int i = 0; i < t.memberCount; ++i) {
        const MemberInfo &m = t.members[i];
        Slot &s = object.slotAt(i);
        releaseSlot(s, m.kind, m.type ? m.type->itemKind : Kind::Text);
        const bool composite = m.kind == Kind::Object || m.kind == Kind::List;
        // From depth 4 on, lists and object members that are optional, nillable or unbounded are
        // skipped. Required objects continue down, with the depth guard in sampleValue as the
        // limit.
        if (depth >= kSampleDepth && composite && (m.flags & (IS_OPTN | IS_NLBL | IS_UNBD) || m.kind == Kind::List)) {
            s.specified = false;  // optional: left out; nillable: written as nil
            continue;
        }
        sampleValue(s, m.kind, m.type, u8(m.name), depth);
        s.specified = true;
    }
}

}  // namespace soap
