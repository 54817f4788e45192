/*
 * Scans markup in one pass, over bytes or UTF-16 units, counting the attributes of each start tag
 * and the namespace declarations open at it, and throws an Error with line and column at the first
 * start tag beyond kMaxAttributesPerElement or kMaxNamespacesInScope. Comments, CDATA sections,
 * processing instructions and other "<!" constructs are skipped whole, so a '<' inside them never
 * opens a tag. A stack holds the declarations each still-open element added; an end tag pops the
 * top entry, and self-closing tags never push. Byte input in a UTF-16 form is decoded first and
 * checked as text.
 */
#include "soap/MarkupLimits.h"

#include <QStringDecoder>
#include <vector>

#include "soap/Remotable.h"

namespace soap {
namespace {

// True when the NUL-terminated lit occurs at s[i]; a match that would run past n fails.
template <typename Ch>
bool at(const Ch *s, qsizetype n, qsizetype i, const char *lit) {
    for (qsizetype k = 0; lit[k]; ++k)
        if (i + k >= n || s[i + k] != Ch(lit[k])) return false;
    return true;
}

// Position of `lit` from i on, or n.
template <typename Ch>
qsizetype find(const Ch *s, qsizetype n, qsizetype i, const char *lit) {
    // When lit is absent the callers add its length to the n returned here, which puts i past n
    // and ends the scan.
    for (; i < n; ++i)
        if (s[i] == Ch(lit[0]) && at(s, n, i, lit)) return i;
    return n;
}

template <typename Ch>
bool isNameChar(Ch c) {
    // Every unit above 0x7f counts as a name character, so non-ASCII names in either encoding are
    // stepped over whole.
    return (c >= Ch('a') && c <= Ch('z')) || (c >= Ch('A') && c <= Ch('Z')) || (c >= Ch('0') && c <= Ch('9')) ||
           c == Ch('_') || c == Ch('-') || c == Ch('.') || c == Ch(':') || c > Ch(0x7f);
}

template <typename Ch>
bool isSpace(Ch c) {
    return c == Ch(' ') || c == Ch('\t') || c == Ch('\n') || c == Ch('\r');
}

// The attribute name ending before the "=" at `eq` is a namespace declaration.
template <typename Ch>
bool declaresNamespace(const Ch *s, qsizetype eq) {
    // Walks back from the '=' over blanks, then over name characters; the name declares a
    // namespace when it is exactly "xmlns" or is "xmlns:" plus at least one character, e.g.
    // "xmlns:a" gives e - b == 7 with s[b + 5] == ':'.
    qsizetype e = eq;
    while (e > 0 && isSpace(s[e - 1])) --e;
    qsizetype b = e;
    while (b > 0 && isNameChar(s[b - 1])) --b;
    return (e - b == 5 || (e - b > 6 && s[b + 5] == Ch(':'))) && at(s, e, b, "xmlns");
}

template <typename Ch>
[[noreturn]] void refuse(const Ch *s, qsizetype pos, const QString &why) {
    // Line and column are 1-based and counted from the start up to pos; a '\r' counts as a column,
    // and the '\n' after it resets the column.
    qint64 line = 1, column = 1;
    for (qsizetype i = 0; i < pos; ++i) {
        if (s[i] == Ch('\n')) { ++line; column = 1; }
        else ++column;
    }
    throw Error(QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(why), line, column);
}

template <typename Ch>
void check(const Ch *s, qsizetype n) {
    std::vector<int> declared;  // namespace declarations of each open element
    // inScope is always the sum of the entries in declared: the declarations visible to the next
    // start tag.
    int inScope = 0;
    qsizetype i = 0;
    while (i < n) {
        if (s[i] != Ch('<')) { ++i; continue; }
        if (at(s, n, i, "<!--")) { i = find(s, n, i + 4, "-->") + 3; continue; }
        if (at(s, n, i, "<![CDATA[")) { i = find(s, n, i + 9, "]]>") + 3; continue; }
        if (at(s, n, i, "<?")) { i = find(s, n, i + 2, "?>") + 2; continue; }
        if (at(s, n, i, "<!")) { i = find(s, n, i + 2, ">") + 1; continue; }  // a DTD, refused by the reader
        // An end tag closes the innermost open element; one with nothing open only skips to its
        // '>'.
        if (at(s, n, i, "</")) {
            if (!declared.empty()) {
                inScope -= declared.back();
                declared.pop_back();
            }
            i = find(s, n, i + 2, ">") + 1;
            continue;
        }
        const qsizetype tag = i;
        int attributes = 0, namespaces = 0;
        // Quotes are tracked so an '=' or '>' inside a value is neither counted nor taken as the
        // tag's end; e.g. a="x=y" counts one attribute.
        Ch quote = 0;
        bool selfClosing = false;
        for (++i; i < n; ++i) {
            const Ch c = s[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == Ch('"') || c == Ch('\'')) {
                quote = c;
            } else if (c == Ch('=')) {
                ++attributes;
                if (declaresNamespace(s, i)) ++namespaces;
            } else if (c == Ch('>')) {
                // "/>" marks an empty element, whose declarations must not stay in scope for its
                // siblings.
                selfClosing = s[i - 1] == Ch('/');
                ++i;
                break;
            }
        }
        // Errors point at the tag's '<', not at the attribute that crossed the bound.
        if (attributes > kMaxAttributesPerElement)
            refuse(s, tag, QStringLiteral("an element with more than %1 attributes").arg(kMaxAttributesPerElement));
        // The tag's own declarations count with those inherited, so 64 in scope plus one here is
        // refused.
        if (inScope + namespaces > kMaxNamespacesInScope)
            refuse(s, tag, QStringLiteral("more than %1 namespace declarations in scope").arg(kMaxNamespacesInScope));
        if (!selfClosing) {
            declared.push_back(namespaces);
            inScope += namespaces;
        }
    }
}

}  // namespace

void checkMarkupLimits(QStringView xml) { check(xml.utf16(), xml.size()); }

void checkMarkupLimits(const QByteArray &xml) {
    // Encodings that are not ASCII-compatible are decoded first, as the parser would.
    const auto *b = reinterpret_cast<const unsigned char *>(xml.constData());
    const qsizetype n = xml.size();
    // Input counts as wide when it starts with a UTF-16 byte-order mark or either of its first two
    // bytes is zero, as it is for a '<' encoded in UTF-16.
    const bool wide = n >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE) ||
                                 (b[0] == 0 || b[1] == 0));
    if (wide) {
        auto encoding = QStringConverter::encodingForData(xml);
        // Without a mark, a leading zero byte means big-endian, otherwise little-endian: '<' as 00
        // 3C is big-endian, as 3C 00 little-endian.
        if (!encoding) encoding = b[0] == 0 ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
        QStringDecoder decode(*encoding);
        const QString text = decode(xml);
        checkMarkupLimits(QStringView(text));
        return;
    }
    // Every delimiter the scan looks for is ASCII, so any other encoding is scanned as raw bytes.
    check(xml.constData(), n);
}

}  // namespace soap
