/*
 * Paints the label's text elided at the right to the contents width, and keeps QLabel's own
 * painting when the whole text fits. When the label has no tool tip of its own, it shows the full
 * text as one, but only while the text is cut.
 */
#include "controls/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace controls {

TElidedLabel::TElidedLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

QString TElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void TElidedLabel::paintEvent(QPaintEvent *e) {
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    style()->drawItemText(&p, contentsRect(), int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(), shown,
                          foregroundRole());
}

bool TElidedLabel::event(QEvent *e) {
    // An explicit tool tip wins; without one the label consumes the event whether or not it shows
    // anything.
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto *help = static_cast<QHelpEvent *>(e);
        if (shownText() != text()) QToolTip::showText(help->globalPos(), text(), this);
        else QToolTip::hideText();
        return true;
    }
    return QLabel::event(e);
}

}  // namespace controls
