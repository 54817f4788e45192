#pragma once
// Link LiveObjects.cpp into a test program: its soap::countObject replaces the library's (the
// program's own object comes before the static library, which then leaves its ObjectCount out),
// and counts, for the leak and double-free checks.
#include "soap/ObjectCount.h"

namespace soap {

long liveObjects();  // objects alive now (contract objects, decimals, date-times)

}  // namespace soap
