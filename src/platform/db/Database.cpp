/*
 * Keeps a process-wide registry of Database objects for lookup by name, and opens, adopts and
 * closes each one's backend. Open reads the target, user, password and lock timeout from Params,
 * hands them to openTarget, which picks SQLite or PostgreSQL through driverOfTarget and rewords
 * failures with the password masked, and then runs AfterConnect. Queries register with their
 * database, so Close can close them before it drops the backend. backend() connects on demand for
 * queries.
 */
#include "db/Database.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include <pwd.h>
#include <unistd.h>

#include "db/Backend_p.h"
#include "db/Targets.h"
#include "db/Query.h"
#include "db/Values_p.h"

namespace db {
namespace {

// A function-local static, so it exists before the first Database registers; the order in the
// vector is the lookup priority, newest last.
std::vector<Database *> &registry() {
    static std::vector<Database *> all;
    return all;
}

}  // namespace

Driver driverOfTarget(const QString &target) {
    const QString t = target.trimmed();
    if (t.isEmpty()) return Driver::None;
    if (t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
        t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        return Driver::PostgreSQL;
    // Checked before the key=value pattern, so an existing directory wins even when its name looks
    // like "a=b".
    if (QFileInfo(t).isDir()) return Driver::SQLite;
    // A leading keyword and '=', e.g. "host=db dbname=x"; a path that does not exist, such as
    // "/tmp/x", matches neither and gives None.
    static const QRegularExpression kv(QStringLiteral("^[A-Za-z_]+\\s*="));
    if (kv.match(t).hasMatch()) return Driver::PostgreSQL;
    return Driver::None;
}

std::unique_ptr<Backend> openTarget(const QString &target, const QString &user, const QString &password,
                                    int lockTimeoutSeconds) {
    const QString shown = displayTarget(target);
    // Builds the error without throwing it; the message names the target as displayTarget shows
    // it, and maskSecrets is given the password to hide.
    auto fail = [&](const QString &why, const Error &cause = Error(QString())) {
        return cause.reworded(
            maskSecrets(QStringLiteral("Cannot open database \"%1\": %2").arg(shown, why), target, {password}));
    };
    switch (driverOfTarget(target)) {
    case Driver::SQLite:
        try {
            return openSqliteDirectory(target.trimmed(), user);
        } catch (const Error &e) {
            // The backend's own message becomes the reason after the colon.
            throw fail(e.message(), e);
        }
    case Driver::PostgreSQL:
        try {
            return openPostgres(target.trimmed(), user, password, lockTimeoutSeconds);
        } catch (const Error &e) {
            throw fail(e.message(), e);
        }
    case Driver::None: break;
    }
    // Reached only for Driver::None; an empty target gets its own message rather than the generic
    // one.
    if (target.trimmed().isEmpty()) throw Error(QStringLiteral("No database named: the server name is empty"));
    if (isMistypedUri(target)) throw Error(QStringLiteral("Cannot open database: %1").arg(targetRefusal(target)));
    throw fail(QStringLiteral("neither an existing directory nor a PostgreSQL connection string"));
}

QString osUserName() {
    // The passwd entry comes first; $USER, then $LOGNAME, are read only when it is missing, and
    // both may be empty.
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("LOGNAME") : user;
}

// Registered with an empty name, which find never matches, so it cannot be found until it is
// named.
Database::Database(QObject *owner) : QObject(owner) { registry().push_back(this); }

Database::~Database() {
    // Whatever Close throws is swallowed, so unregistering below still happens.
    try {
        Close();
    } catch (...) {
    }
    auto &all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Database::setDatabaseName(const QString &name) {
    // An unchanged name keeps its place, so setting the same name again does not raise its
    // priority.
    if (name == m_name) return;
    m_name = name;
    // The most recently named database wins a lookup when two share a name.
    auto &all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    all.push_back(this);
}

Database *Database::find(const QString &name) {
    if (name.isEmpty()) return nullptr;
    const auto &all = registry();
    // Searched newest first: with databases named "Main" and then "MAIN", find("main") returns the
    // later one.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->m_name.compare(name, Qt::CaseInsensitive) == 0) return *it;
    return nullptr;
}

bool Database::Connected() const { return m_backend != nullptr; }

void Database::Open() {
    // Already connected, own or adopted: nothing happens and AfterConnect does not run again.
    if (m_backend) return;
    bool ok = false;
    int lockTimeout = m_params.Values(QStringLiteral("LOCK TIMEOUT")).trimmed().toInt(&ok);
    // A missing, non-numeric or negative value, e.g. "abc" or "-5", falls back to
    // kDefaultLockTimeoutSeconds; "0" is kept.
    if (!ok || lockTimeout < 0) lockTimeout = kDefaultLockTimeoutSeconds;
    m_backend = openTarget(m_params.Values(QStringLiteral("SERVER NAME")), m_params.Values(QStringLiteral("USER NAME")),
                           m_params.Values(QStringLiteral("PASSWORD")), lockTimeout);
    if (AfterConnect) {
        try {
            AfterConnect(this);
        } catch (...) {
            // A half-prepared connection (no role, no company) must not be used: close it so the
            // next attempt starts over.
            Close();
            // Close has reset m_backend, so Connected() is false and the next Open starts over.
            throw;
        }
    }
}

void Database::CloseDataSets() {
    // Closing a query unregisters it; work on a copy.
    const std::vector<Query *> open = m_queries;
    for (Query *q : open) q->closeInternal();
    m_queries.clear();
}

void Database::Close() {
    CloseDataSets();
    m_backend.reset();  // an adopted connection is only let go
}

NativeHandle Database::Handle() const {
    if (!m_backend) return {};
    return NativeHandle{m_backend->driver(), m_backend->native()};
}

void Database::setHandle(const NativeHandle &h) {
    // The previous connection and its queries are closed first; a null native handle stops here,
    // leaving the database disconnected.
    Close();
    if (!h.native) return;
    switch (h.driver) {
    case Driver::SQLite: m_backend = adoptSqlite(h.native); break;
    case Driver::PostgreSQL: m_backend = adoptPostgres(h.native); break;
    case Driver::None: throw Error(QStringLiteral("The connection handle names no database driver"));
    }
}

Driver Database::driver() const { return m_backend ? m_backend->driver() : Driver::None; }

// Unlike driver(), this connects through backend() when needed, and can throw whatever Open
// throws.
Driver Database::dialect() { return backend()->driver(); }

Backend *Database::backend() {
    if (!m_backend) Open();
    return m_backend.get();
}

void Database::registerQuery(Query *q) {
    // A query already listed is not added again, so CloseDataSets closes it once.
    if (std::find(m_queries.begin(), m_queries.end(), q) == m_queries.end()) m_queries.push_back(q);
}

void Database::unregisterQuery(Query *q) {
    m_queries.erase(std::remove(m_queries.begin(), m_queries.end(), q), m_queries.end());
}

}  // namespace db
