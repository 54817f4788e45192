#pragma once
// Whether this process can open the windowing system that Qt would pick for it, asked before a
// QApplication is made: Qt ends the whole process when it cannot open one, and the process
// is a host's.

#include <QString>

namespace app {

// Empty when a window can be shown; else why not, as "no display: ...".
QString displayUnavailableReason();

}  // namespace app
