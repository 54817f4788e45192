#pragma once
// The report statement the benchmarks and the differential test measure the current one against:
// the freight statement's report query before its shape was rewritten. Same parameters, same
// rows, same order.

#include <QStringList>

#include "db/Types.h"

namespace yardstick {

QStringList statement(db::Driver driver);

}  // namespace yardstick
