/*
 * Keeps an atomic running total of countEntry deltas, read by liveEntries.
 */
#include "json/LiveEntries.h"

#include <atomic>

namespace json {

namespace {
std::atomic<long> g_live{0};
}

void countEntry(int delta) { g_live += delta; }
long liveEntries() { return g_live.load(); }

}  // namespace json
