/*
 * Keeps one atomic live-object total: countObject adds deltas, liveObjects reads it.
 */
#include "soap/LiveObjects.h"

#include <atomic>

namespace soap {

namespace {
std::atomic<long> g_live{0};
}

void countObject(int delta) { g_live += delta; }
long liveObjects() { return g_live.load(); }

}  // namespace soap
