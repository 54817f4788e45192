#pragma once
// The default message beep of refused keys and failed range checks. Tests link their own
// definition, which counts (tests/controls/BeepCount.h), in place of this one.

namespace controls {

void MessageBeep();

}  // namespace controls
