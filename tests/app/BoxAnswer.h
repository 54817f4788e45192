#pragma once
// Link BoxAnswer.cpp into a test program: its app::runMessageBox replaces the library's (the
// program's own object comes before the static library, which then leaves its BoxRun out) and
// hands every MessageDlg box (warnings too, when no warning hook is set), titles and buttons
// set, to the hook, which answers for the user. Without a hook the box runs as in the product.
#include <QMessageBox>
#include <functional>

#include "app/BoxRun.h"

namespace app {

void setMessageBoxHook(std::function<QMessageBox::StandardButton(QMessageBox &box)> hook);

}  // namespace app
