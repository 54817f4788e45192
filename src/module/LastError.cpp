/*
 * Keeps the last entry's message in one function-local string; lastError's pointer stays valid
 * until the next clear or set.
 */
#include "module/LastError.h"

#include <string>

namespace module {

namespace {
std::string &storage() {
    static std::string s;
    return s;
}
}  // namespace

void clearLastError() { storage().clear(); }

void setLastError(const QString &message) { storage() = message.toStdString(); }

const char *lastError() { return storage().c_str(); }

}  // namespace module
