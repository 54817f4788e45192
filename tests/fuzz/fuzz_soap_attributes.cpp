// The attribute-string parser: any text either parses or fails with soap::Error, and what it
// parsed, written again, parses to the same keys and values.

#include <QString>
#include <cstdint>
#include <cstdlib>

#include "soap/Registry.h"
#include "soap/Remotable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    std::vector<soap::Attribute> parsed;
    try {
        parsed = soap::parseAttributeString(text);
    } catch (const soap::Error &) {
        return 0;
    }
    for (const auto &a : parsed)
        if (a.key.isEmpty() || a.value.contains(u'"')) std::abort();
    const QString written = soap::makeAttributeString(parsed);
    std::vector<soap::Attribute> again;
    try {
        again = soap::parseAttributeString(written);
    } catch (const soap::Error &) {
        // Only the length limit may refuse what the parser itself produced.
        if (written.size() <= text.size()) std::abort();
        return 0;
    }
    if (again.size() != parsed.size()) std::abort();
    for (size_t i = 0; i < parsed.size(); ++i)
        if (again[i].key != parsed[i].key || again[i].value != parsed[i].value) std::abort();
    return 0;
}
