#pragma once
// Pieces shared by the form family and the print-form base: the white tool-bar strip, the
// form-first key handling (KeyPreview) with the Enter step, and the hourglass cursor.

#include <QChar>
#include <QString>
#include <functional>

class QEvent;
class QFrame;
class QObject;
class QWidget;

namespace framework {

// The strip at the top of the windows: Panel_ToolBar (height 37, white) holding the top spacer
// Panel_TopToolBar (5), ToolBar1 (at 5, height 30) and the bottom line Bevel_Panel (3).
struct ToolBarStrip {
    QFrame *Panel_ToolBar = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QFrame *ToolBar1 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QFrame *Panel_Separator_1 = nullptr;  // only the form family has it

    void build(QWidget *form, bool withSeparator);
    void layout(int width);  // the strip follows the window's width
};

// A tool-bar divider of the given width at `left`.
QFrame *makeDivider(QWidget *toolBar, const QString &name, int left, int width);

// True when `receiver` is where a key press for `form` goes first: the form's active control,
// or the form itself when no control has the focus.
bool isKeyPreviewTarget(const QWidget *form, const QObject *receiver);

// The form-first key press: when `e` is a key press bound for `form`'s active control, runs
// `formKeyPress` (behind the guard) with its character; true when the handler consumed it.
bool previewKeyPress(QWidget *form, const QObject *watched, QEvent *e,
                     const std::function<void(QChar &)> &formKeyPress);

// The Enter step of the forms' key press. Enter (13) in a grid selects the next column (column 0
// after the last) and passes on to the grid; in a multi-line text it passes on; anywhere else it
// is consumed (Key cleared) and the result says the focus must go to the next control.
bool EnterKeyStep(QWidget *form, QChar &Key);

// Hourglass for the lifetime of the object, restored on every way out.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
private:
    bool m_set = false;
};

// Places a window at the centre of its screen.
void centreOnScreen(QWidget *window);

}  // namespace framework
