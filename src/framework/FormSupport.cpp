/*
 * Builds and places the white tool-bar strip and its dividers, sends key presses to a form before
 * its focused control, performs the Enter-to-next-field step, and sets the busy cursor and centres
 * windows. build creates the strip once and ends with layout. layout can be called again with a
 * new width, and it does nothing until build has run. previewKeyPress uses isKeyPreviewTarget to
 * pick one receiver per key, so the form's handler runs once for each key. EnterKeyStep works on
 * the QChar that such a handler receives.
 */
#include "framework/FormSupport.h"

#include <QAbstractItemModel>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>
#include <QTextEdit>

#include "app/Guard.h"
#include "controls/KeyChar.h"

namespace framework {

namespace {

// A white frame with no border. autoFillBackground makes the frame paint its own palette's Window
// colour over its whole area.
QFrame *whitePanel(QWidget *parent, const QString &name) {
    auto *p = new QFrame(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::NoFrame);
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, Qt::white);
    p->setPalette(pal);
    return p;
}

}  // namespace

void ToolBarStrip::build(QWidget *form, bool withSeparator) {
    Panel_ToolBar = whitePanel(form, QStringLiteral("Panel_ToolBar"));
    Panel_TopToolBar = whitePanel(Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    ToolBar1 = whitePanel(Panel_ToolBar, QStringLiteral("ToolBar1"));
    // The bevel is a sunken horizontal line, not a white panel, so the strip ends in a visible
    // rule.
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    if (withSeparator) Panel_Separator_1 = whitePanel(ToolBar1, QStringLiteral("Panel_Separator_1"));
    // The strip is sized to the form's width at the moment of building.
    layout(form->width());
}

void ToolBarStrip::layout(int width) {
    // Before build, every pointer is null and there is nothing to place.
    if (!Panel_ToolBar) return;
    // Fixed rows: the spacer spans 0–5, the tool bar 5–35 and the bevel 34–37. The bevel overlaps
    // the tool bar's last pixel row, so raise() keeps it drawn on top.
    Panel_ToolBar->setGeometry(0, 0, width, 37);
    Panel_TopToolBar->setGeometry(0, 0, width, 5);
    ToolBar1->setGeometry(0, 5, width, 30);
    Bevel_Panel->setGeometry(0, 34, width, 3);
    Bevel_Panel->raise();
    // The separator sits at y 29 inside ToolBar1, which is that bar's last pixel row.
    if (Panel_Separator_1) Panel_Separator_1->setGeometry(0, 29, width, 1);
}

QFrame *makeDivider(QWidget *toolBar, const QString &name, int left, int width) {
    auto *d = new QFrame(toolBar);
    d->setObjectName(name);
    d->setFrameShape(QFrame::VLine);
    d->setFrameShadow(QFrame::Sunken);
    // Starts 2 px down and is 26 px high, inside the 30-px tool bar.
    d->setGeometry(left, 2, width, 26);
    return d;
}

bool isKeyPreviewTarget(const QWidget *form, const QObject *receiver) {
    // Null and non-widget receivers never count.
    if (!receiver || !receiver->isWidgetType()) return false;
    const auto *w = static_cast<const QWidget *>(receiver);
    // Keys bound for other top-level windows are ignored.
    if (w->window() != form) return false;
    const QWidget *active = form->focusWidget();
    // Exactly one widget per form qualifies: the focus widget, or the form itself when nothing
    // inside has the focus. So a key event passed on to parents is previewed only once.
    return active ? w == active : w == form;
}

bool previewKeyPress(QWidget *form, const QObject *watched, QEvent *e,
                     const std::function<void(QChar &)> &formKeyPress) {
    if (e->type() != QEvent::KeyPress || !isKeyPreviewTarget(form, watched)) return false;
    QChar key = controls::keyChar(static_cast<QKeyEvent *>(e));
    // Keys that controls::keyChar gives no character for pass through untouched.
    if (key.isNull()) return false;
    bool consumed = false;
    // The handler marks a key as consumed by clearing it to null. If the handler throws, consumed
    // stays false and the key reaches the control.
    app::guarded([&] {
        formKeyPress(key);
        consumed = key.isNull();
    });
    return consumed;
}

bool EnterKeyStep(QWidget *form, QChar &Key) {
    if (Key != QChar(13)) return false;
    QWidget *active = form->focusWidget();
    if (auto *grid = qobject_cast<QTableView *>(active)) {
        if (QAbstractItemModel *model = grid->model()) {
            const QModelIndex current = grid->currentIndex();
            const int column = current.isValid() ? current.column() : 0;
            // In a 3-column grid with the current cell in column 2 (the last), next is 0 on the
            // same row. An invalid current index goes to row 0, column 1. An empty model moves
            // nothing.
            const int next = column < model->columnCount() - 1 ? column + 1 : 0;
            const int row = current.isValid() ? current.row() : 0;
            if (model->rowCount() > 0) grid->setCurrentIndex(model->index(row, next));
        }
        return false;  // the grid gets the Enter as well
    }
    // Multi-line editors keep Enter for new lines. Key is left as it is, and the result is false.
    if (qobject_cast<QPlainTextEdit *>(active) || qobject_cast<QTextEdit *>(active)) return false;
    Key = QChar();
    return true;
}

WaitCursor::WaitCursor() {
    // Only a GUI application has a cursor. In a core application nothing is set, and m_set stops
    // the destructor from restoring a cursor that was never set.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_set = true;
    }
}

WaitCursor::~WaitCursor() {
    if (m_set) QGuiApplication::restoreOverrideCursor();
}

void centreOnScreen(QWidget *window) {
    QScreen *screen = window->screen();
    // A window not yet on a screen falls back to the primary screen. With no screen at all, the
    // window is not moved.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize frame = window->frameGeometry().size();
    // Centres the outer frame, decorations included, on the screen's available area.
    window->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

}  // namespace framework
