#pragma once
// PostgreSQL targets: how they are shown, and the one way this project opens a libpq connection
// of its own. A target's password never appears in a message: targets are shown rebuilt from
// their parsed options, and libpq's own texts, which may echo a target, are never passed on
// for a target libpq cannot read.

#include <QString>

struct pg_conn;

namespace db {

// Default limit on waiting for a lock on the module's own PostgreSQL connections.
constexpr int kDefaultLockTimeoutSeconds = 30;

// The target as it may be shown or stored: a directory as given; a PostgreSQL URI or key=value
// string rebuilt as key=value options from libpq's parse, the password shown as ***; a string
// libpq cannot parse as a placeholder that says so.
QString displayTarget(const QString &target);

// Connects to `target` (URI or key=value; `user`/`password` override the target's own) with
// UTF-8 and ISO dates; lockTimeoutSeconds > 0 bounds every wait on a lock. Throws db::Error
// with the reason only (callers name displayTarget(target)); it never holds a password.
pg_conn *connectPostgres(const QString &target, const QString &user = {}, const QString &password = {},
                         int lockTimeoutSeconds = kDefaultLockTimeoutSeconds);

}  // namespace db
