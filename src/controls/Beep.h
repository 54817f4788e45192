#pragma once
// The default message beep of refused keys and failed range checks. Counted, so that a test
// can tell a refused key from an accepted one.

namespace controls {

void MessageBeep();
int beepCount();

}  // namespace controls
