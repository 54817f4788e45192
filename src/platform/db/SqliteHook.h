#pragma once
// Lets the ERP layer register its SQL functions on every SQLite connection this layer opens
// or adopts, and name the schemas of its directory layout. SQL functions are written against
// SQLite's own interface: this is where they meet this layer.

#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

namespace db {

// How long a statement on any SQLite connection of ours (the module's, the demo's, the host's
// that `freight view` opens) waits for another process's lock before it fails as "database is
// locked": several windows and reports started at once take their turns.
constexpr int kSqliteBusyTimeoutMs = 5000;

// Registers SQL functions on a connection just opened or adopted; `user` is its database user.
// An exception fails the open/adopt.
using SqliteFunctions = std::function<void(sqlite3 *, const QString &user)>;

// Called once per connection: right after the layer opened its own connection (user = the
// "USER NAME" parameter, else the operating-system user), or when it adopts a host's handle
// (user empty: the host already registered what it needed; keep that user if there is one).
// An exception from the hook fails the open/adopt. Pass an empty function to remove it.
void setSqliteConnectionHook(SqliteFunctions hook);

// Schemas every directory connection attaches, one "<schema>.db" file each. All of them must be
// there (this layer never creates one) and no other file is attached. `missing` words the
// refusal when one is absent (%1 the directory, %2 the file); empty keeps the current wording.
void setSqliteDirectorySchemas(const QStringList &schemas, const QString &missing = QString());

}  // namespace db
