/*
 * Counts every MessageBeep call atomically before sounding Qt's beep; beepCount reads the total.
 */
#include "controls/BeepCount.h"

#include <QApplication>
#include <atomic>

namespace controls {

namespace {
std::atomic<int> g_beeps{0};
}

void MessageBeep() {
    ++g_beeps;
    QApplication::beep();
}

int beepCount() { return g_beeps.load(); }

}  // namespace controls
