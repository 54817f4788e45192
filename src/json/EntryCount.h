#pragma once
// Called as each table entry is made (+1) and freed (-1). The library's definition does
// nothing; tests link their own, which counts (tests/json/LiveEntries.h), in place of it.

namespace json {

void countEntry(int delta);

}  // namespace json
