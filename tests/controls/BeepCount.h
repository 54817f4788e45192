#pragma once
// Link BeepCount.cpp into a test program: its controls::MessageBeep replaces the library's (the
// program's own object comes before the static library, which then leaves its Beep out), and
// counts, so that a test can tell a refused key from an accepted one.
#include "controls/Beep.h"

namespace controls {

int beepCount();

}  // namespace controls
