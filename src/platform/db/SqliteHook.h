#pragma once
// Lets the ERP layer register its SQL functions on every SQLite connection this layer opens
// or adopts.

#include <QString>
#include <functional>

struct sqlite3;

namespace db {

// Called once per connection: right after the layer opened its own connection (user = the
// "USER NAME" parameter, else the operating-system user), or when it adopts a host's handle
// (user empty: the host already registered what it needed; keep that user if there is one).
// An exception from the hook fails the open/adopt. Pass an empty function to remove it.
void setSqliteConnectionHook(std::function<void(sqlite3 *, const QString &user)> hook);

}  // namespace db
