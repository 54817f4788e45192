/*
 * Provides the flat tool button that never takes the focus, whose clicked signal reaches OnClick
 * through app::guarded. makeToolButton gives it the forms' tool-bar geometry, bold font and navy
 * text, and lupa paints the magnifier pixmap.
 */
#include "controls/SpeedButton.h"

#include <QPainter>

#include "app/Guard.h"
#include "controls/DesignFont.h"

namespace controls {

TSpeedButton::TSpeedButton(QWidget *parent, const QString &name) : QToolButton(parent) {
    if (!name.isEmpty()) setObjectName(name);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Only user clicks go through the guard; Click() from code calls OnClick directly.
    connect(this, &QToolButton::clicked, this, [this] { app::guarded([this] { Click(); }); });
}

void TSpeedButton::Click() {
    if (OnClick) OnClick(this);
}

TSpeedButton *makeToolButton(QWidget *toolBar, const QString &name, int left, const QString &caption,
                             const QString &hint, bool visible) {
    auto *b = new TSpeedButton(toolBar, name);
    // Fixed at y 2 and 65 x 26 inside the tool bar; only the left edge varies.
    b->setGeometry(left, 2, 65, 26);
    b->setText(caption);
    b->setHint(hint);
    b->setFont(DesignFont(8, true));
    QPalette pal = b->palette();
    pal.setColor(QPalette::ButtonText, QColor(0, 0, 128));  // navy
    b->setPalette(pal);
    b->setVisible(visible);
    return b;
}

QPixmap lupa() {
    QPixmap pm(16, 16);
    // The background is transparent, so only the lens and the handle show on the button.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1.6));
    p.setBrush(QColor(210, 230, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(QColor(90, 60, 20), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    return pm;
}

}  // namespace controls
