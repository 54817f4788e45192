/*
 * Builds the page's plain text from its text commands in drawing order, skipping empty runs;
 * baselines within 0.05 mm join with a space, others with a newline.
 */
#include "reporting/Page.h"

namespace rpt {

QString Page::text() const {
    QString out;
    bool first = true;
    double lastBaseline = 0;
    for (const Command &c : commands) {
        const TextCmd *t = std::get_if<TextCmd>(&c);
        if (!t || t->text.isEmpty()) continue;
        if (!first) out += (std::abs(t->baseline - lastBaseline) < 0.05) ? u' ' : u'\n';
        out += t->text;
        lastBaseline = t->baseline;
        first = false;
    }
    return out;
}

}  // namespace rpt
