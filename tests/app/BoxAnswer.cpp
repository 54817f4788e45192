/*
 * Lets tests answer message boxes: when a hook is set it picks the button; otherwise the box runs
 * modally as usual.
 */
#include "app/BoxAnswer.h"

#include "app/ModalKeys.h"

namespace app {

namespace {
std::function<QMessageBox::StandardButton(QMessageBox &)> g_boxHook;
}

void setMessageBoxHook(std::function<QMessageBox::StandardButton(QMessageBox &)> hook) { g_boxHook = std::move(hook); }

QMessageBox::StandardButton runMessageBox(QMessageBox &box) {
    if (g_boxHook) return g_boxHook(box);
    execHoldingKeys(box);
    QAbstractButton *clicked = box.clickedButton();
    // The clicked button's standard role, or NoButton when no button was clicked.
    return clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
}

}  // namespace app
