/*
 * Places windows relative to their owner and the screen, hands the keyboard back to a window after
 * a dialog closes, and spreads table columns over a view's width. The functions are independent
 * and keep no state.
 */
#include "framework/WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QWidget>
#include <algorithm>

#include "framework/FormSupport.h"

namespace framework {

void centreOnOwner(QWidget *window, const QWidget *owner) {
    // A missing or hidden owner gives no frame to centre on, so the window is centred on the
    // screen instead.
    if (!owner || !owner->isVisible()) {
        centreOnScreen(window);
        return;
    }
    const QRect o = owner->frameGeometry();
    const QSize size = window->frameGeometry().size();
    QPoint at = o.center() - QPoint(size.width() / 2, size.height() / 2);
    if (QScreen *screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        // The position is kept inside the available area. For example, an 800 px wide window
        // centred at x 1500 on a screen spanning x 0 to 1919 moves to x 1120. The max keeps the
        // left edge on screen when the window is wider than the area.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    }
    window->move(at);
}

void returnFocus(QWidget *window, QWidget *control) {
    if (!window || !window->isVisible()) return;
    if (!window->isActiveWindow()) {
        window->raise();
        window->activateWindow();
        QApplication::setActiveWindow(window);
    }
    const auto usable = [window](QWidget *w) {
        return w && w->window() == window && w->isVisible() && w->isEnabled();
    };
    // The control asked for first: activating a window without a focused control focuses its
    // first tab stop, which is not where the user was.
    QWidget *target = usable(control) ? control : window->focusWidget();
    if (!usable(target)) {  // the first tab stop
        target = nullptr;
        // The loop walks the focus chain once around, starting after the window itself. It takes
        // the first enabled, visible control of this window that accepts Tab focus; if none is
        // found, target stays null and the focus is unchanged.
        for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && usable(w)) {
                target = w;
                break;
            }
        }
    }
    if (target && !target->hasFocus()) target->setFocus(Qt::ActiveWindowFocusReason);
}

void showFocusFromStart(QWidget *window) { window->setAttribute(Qt::WA_KeyboardFocusChange, true); }

void fitColumns(QTableView *grid) {
    QAbstractItemModel *model = grid->model();
    if (!model) return;
    QHeaderView *header = grid->horizontalHeader();
    int last = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (!grid->isColumnHidden(c)) last = c;
    if (last < 0) return;
    // A viewport width of 0 falls back to the grid's own width.
    const int width = grid->viewport()->width() > 0 ? grid->viewport()->width() : grid->width();
    for (int c = 0; c < last; ++c) {
        if (grid->isColumnHidden(c)) continue;
        const QAbstractItemView *view = grid;  // the public face of the size hint
        const int content = std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c));
        // For example, a 600 px view caps each column at 300 px. The 40 px floor only matters when
        // the view is narrower than 80 px.
        header->resizeSection(c, std::min(content, std::max(width / 2, 40)));
    }
    header->setStretchLastSection(true);  // the last column takes the rest, and follows the width
}

}  // namespace framework
