#pragma once
// The one way this layer opens a libpq connection of its own. Private to the db layer: code
// above it connects through Database or DirectConnection.

#include <QString>

#include "db/Targets.h"

struct pg_conn;

namespace db {

// Connects to `target` (URI or key=value; `user`/`password` override the target's own) with
// UTF-8 and ISO dates; lockTimeoutSeconds > 0 bounds every wait on a lock. Throws db::Error
// with the reason only (callers name displayTarget(target)); it never holds a password.
pg_conn *connectPostgres(const QString &target, const QString &user = {}, const QString &password = {},
                         int lockTimeoutSeconds = kDefaultLockTimeoutSeconds);

}  // namespace db
