#include "app/BoxRun.h"

#include "app/ModalKeys.h"

namespace app {

QMessageBox::StandardButton runMessageBox(QMessageBox &box) {
    execHoldingKeys(box);  // the key that answers the box never reaches the window below
    // Closed without a button (Esc, the close box): the escape button's answer.
    QAbstractButton *clicked = box.clickedButton();
    return clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
}

}  // namespace app
