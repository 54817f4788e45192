#pragma once
// Link LiveEntries.cpp into a test program: its json::countEntry replaces the library's (the
// program's own object comes before the static library, which then leaves its EntryCount out),
// and counts, for the leak and double-free checks.
#include "json/EntryCount.h"

namespace json {

long liveEntries();  // table entries alive now

}  // namespace json
