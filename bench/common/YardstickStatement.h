#pragma once
// The report statement the benchmarks measure the current one against.

#include <QStringList>

#include "db/Types.h"

namespace bench {

QStringList yardstickStatement(db::Driver driver);

}  // namespace bench
