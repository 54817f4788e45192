#pragma once
// Connection targets: how they are shown and how their secrets are masked. A target's password
// never appears in a message: targets are shown rebuilt from their parsed options, and libpq's
// own texts, which may echo a target, are never passed on for a target libpq cannot read.

#include <QString>
#include <QStringList>

namespace db {

// Default limit on waiting for a lock on the module's own PostgreSQL connections.
constexpr int kDefaultLockTimeoutSeconds = 30;

// The target as it may be shown or stored: a directory as given; a PostgreSQL URI or key=value
// string rebuilt as key=value options from libpq's parse, the password shown as ***; a string
// libpq cannot parse as a placeholder that says so.
QString displayTarget(const QString &target);

// Every secret a target carries however it is written: the password options libpq reads (also
// inside a database name that is itself a connection string), and whatever stands as the
// password of a URI's user:password@ or of a password=value pair, as written and decoded.
QStringList targetSecrets(const QString &target);

// The one masking of every text that may carry a target (shown targets, libpq's and the
// server's messages, our errors): each secret of `target` and `more` (three letters or more)
// becomes ***, and so does anything shaped like a URI password or a password=value pair.
QString maskSecrets(const QString &text, const QString &target = {}, const QStringList &more = {});

// A target meant as a PostgreSQL URI but mistyped (postgresql:/u:p@h/db, postgresql//u:p@h/db,
// pgsql://...): never taken for a directory.
bool isMistypedUri(const QString &target);
// Why a target cannot be used at all (empty, a mistyped URI), its secrets masked; empty when
// it can.
QString targetRefusal(const QString &target);
// The kind of fault when libpq cannot parse a PostgreSQL target; empty when it can.
QString targetParseFault(const QString &target);

}  // namespace db
