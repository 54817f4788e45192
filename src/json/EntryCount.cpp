#include "json/EntryCount.h"

namespace json {

void countEntry(int) {}

}  // namespace json
