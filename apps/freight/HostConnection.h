#pragma once
// The ERP host's own database connection in `freight view`, opened with the native client
// library the way a host opens it; the plug-in adopts its handle.

#include <QString>
#include <QStringList>
#include <memory>

#include "base/Error.h"
#include "erp_plugin.h"

struct sqlite3;
struct pg_conn;

namespace db {
class DirectConnection;
}

// A failure on the host's side: the command reports it and exits.
using HostError = base::Error;

class HostConnection {
public:
    explicit HostConnection(const QString &target);
    ~HostConnection();
    HostConnection(const HostConnection &) = delete;
    HostConnection &operator=(const HostConnection &) = delete;

    ErpDatabaseHandle handle() const;

    // Runs a statement with text parameters (a null QString binds SQL null); returns the first
    // column of the first row as text.
    QString run(const char *sqlite, const char *postgres, const QStringList &params = {});

private:
    void openSqlite(const QString &dir);
    void openPostgres(const QString &target);
    void close();
    QString liteError() const;

    sqlite3 *m_lite = nullptr;
    pg_conn *m_pg = nullptr;  // owned by m_pgConnection
    std::unique_ptr<db::DirectConnection> m_pgConnection;
};
