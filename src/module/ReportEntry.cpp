#include "module/ReportEntry.h"

#include "module/LastError.h"

void openFreightStatement(bool) {
    module::setLastError(QStringLiteral("report window not available"));
}
