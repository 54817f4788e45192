/*
 * Sounds the application's beep through QApplication.
 */
#include "controls/Beep.h"

#include <QApplication>

namespace controls {

void MessageBeep() { QApplication::beep(); }

}  // namespace controls
