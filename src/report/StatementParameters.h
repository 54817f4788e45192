#pragma once
// The header's filter lines of what the user asked the freight statement for (the request
// itself and its binding: StatementRequest.h).

#include "report/FreightStatementLayout.h"
#include "report/StatementRequest.h"

namespace report {

// The six filter lines of the page header: codes grouped as the code edits show them, the
// period in the module's short date format.
FreightStatementFilters filterLines(const FreightStatementChoice &choice);

}  // namespace report
