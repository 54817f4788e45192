#pragma once
// Bounds on the markup of an untrusted document, checked in one linear pass before the XML
// parser sees it: the parser's duplicate-attribute check is quadratic in the attributes of an
// element, and each prefix it resolves scans the namespace declarations in scope. Within these
// bounds its work stays linear in the document's size.

#include <QByteArray>
#include <QStringView>

namespace soap {

constexpr int kMaxAttributesPerElement = 256;
constexpr int kMaxNamespacesInScope = 64;

// Throws soap::Error (with line and column) at the first start tag beyond a bound.
void checkMarkupLimits(const QByteArray &xml);
void checkMarkupLimits(QStringView xml);

}  // namespace soap
