#pragma once
// The modal run of a MessageDlg box, built and captioned: the user's answer, or NoButton when
// the box is closed without one. Tests link their own definition, which answers for the user
// (tests/app/BoxAnswer.h), in place of this one.
#include <QMessageBox>

namespace app {

QMessageBox::StandardButton runMessageBox(QMessageBox &box);

}  // namespace app
