#pragma once
// What LibLastError gives the host: "" after an entry that succeeded, else its message.

#include <QString>

namespace module {

void clearLastError();
void setLastError(const QString &message);
const char *lastError();

}  // namespace module
