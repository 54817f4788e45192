#pragma once
// Database component: one named connection that queries find by name (any letter case).
// It either opens its own connection from Params or adopts a host's native handle.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "db/StringList.h"
#include "db/Types.h"

namespace db {

class Backend;
class Query;

// A host's open native connection: sqlite3* or PGconn*. The host keeps owning it.
struct NativeHandle {
    Driver driver = Driver::None;
    void *native = nullptr;
};

class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject *owner = nullptr);
    ~Database() override;

    QString DatabaseName() const { return m_name; }
    void setDatabaseName(const QString &name);
    QString DriverName() const { return m_driverName; }
    void setDriverName(const QString &name) { m_driverName = name; }
    bool LoginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(bool v) { m_loginPrompt = v; }

    // name=value lines. The connection target is "SERVER NAME": a directory (SQLite layout)
    // or a libpq URI / key=value string (PostgreSQL). "USER NAME" and "PASSWORD" complete it;
    // "LOCK TIMEOUT" (seconds, 0: none) bounds lock waits on PostgreSQL, 30 when not set.
    StringList &Params() { return m_params; }
    const StringList &Params() const { return m_params; }

    bool Connected() const;
    void Open();                  // opens its own connection from Params, then AfterConnect
    void Close();                 // closes its queries, then the connection (an adopted one is only let go)
    void CloseDataSets();         // closes every open query on this database

    // Adopts the host's connection (no AfterConnect); a null/empty handle lets go of it
    // without closing it.
    NativeHandle Handle() const;
    void setHandle(const NativeHandle &h);
    void setHandle(std::nullptr_t) { setHandle(NativeHandle{}); }

    Driver driver() const;  // of the live connection; None when not connected
    // The SQL dialect statements must be written in: the connection's driver, connecting on
    // demand (own connection) when not connected yet.
    Driver dialect();
    std::function<void(Database *sender)> AfterConnect;

    // The database registered under this name (case-insensitive), or nullptr.
    static Database *find(const QString &name);

private:
    // For Query: the backend (connecting on demand, own connection, when not connected) and the
    // open queries this database closes.
    friend class Query;
    Backend *backend();
    void registerQuery(Query *q);
    void unregisterQuery(Query *q);

    QString m_name;
    QString m_driverName;
    bool m_loginPrompt = false;
    StringList m_params;
    std::unique_ptr<Backend> m_backend;
    std::vector<Query *> m_queries;
};

// Which backend a target string names (directory → SQLite, postgresql:// or key=value → PostgreSQL).
Driver driverOfTarget(const QString &target);  // None when the target names neither backend

// The operating-system account the process runs as (its passwd entry, else $USER, else
// $LOGNAME): the database user of SQLite connections, which have no users of their own.
QString osUserName();

}  // namespace db
