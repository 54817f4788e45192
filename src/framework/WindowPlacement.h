#pragma once
// Where windows open, where the keyboard goes when a dialog closes, and how grid columns share
// a dialog's width.

class QTableView;
class QWidget;

namespace framework {

// Centres `window` over `owner` (its frame over the owner's frame), kept on the owner's
// screen; no owner: the centre of the screen.
void centreOnOwner(QWidget *window, const QWidget *owner);

// After a modal dialog or a second window closed: makes `window` the active window again and
// gives the keyboard to `control`, else to the window's focused control, else to its first tab
// stop (a window manager would activate the window; without one nobody does).
void returnFocus(QWidget *window, QWidget *control = nullptr);

// Shows the focus from the start, not only after the first Tab.
void showFocusFromStart(QWidget *window);

// Every visible column but the last sized to its contents (title included), at most half the
// view's width; the last one takes the rest of the width.
void fitColumns(QTableView *grid);

}  // namespace framework
