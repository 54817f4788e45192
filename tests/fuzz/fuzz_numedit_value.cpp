// The numeric edit's text-to-value rules: any text reads as a finite number, and the edit's own
// texts of that number read back to it (grouped or not).

#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "controls/NumEdit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const int decimals = data[0] % 20;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const double v = controls::TNumEdit::ValorDoTexto(text);
    if (!std::isfinite(v)) std::abort();
    const QString fixed = controls::TNumEdit::FixedText(v, decimals);
    const QString grouped = controls::TNumEdit::GroupedText(v, decimals);
    const double back = controls::TNumEdit::ValorDoTexto(fixed);
    if (!std::isfinite(back)) std::abort();
    // Group separators are only for the eye.
    if (controls::TNumEdit::ValorDoTexto(grouped) != back) std::abort();
    // Formatting is stable: the text of what was read is the text itself.
    if (controls::TNumEdit::FixedText(back, decimals) != fixed) std::abort();
    return 0;
}
