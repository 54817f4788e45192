// The numeric edit's text-to-value rules: any text reads as a finite number, and the edit's own
// texts of that number read back to it (grouped or not).

#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "controls/NumberText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const int decimals = data[0] % 20;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const double v = controls::ValorDoTexto(text);
    if (!std::isfinite(v)) std::abort();
    const QString fixed = controls::FixedText(v, decimals);
    const QString grouped = controls::GroupedText(v, decimals);
    const double back = controls::ValorDoTexto(fixed);
    if (!std::isfinite(back)) std::abort();
    // Group separators are only for the eye.
    if (controls::ValorDoTexto(grouped) != back) std::abort();
    // Formatting is stable: the text of what was read is the text itself.
    if (controls::FixedText(back, decimals) != fixed) std::abort();
    return 0;
}
