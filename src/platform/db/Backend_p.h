#pragma once
// What each database backend offers the Database/Query layer. Private to the db layer: code
// above it works through Database, Query and DirectConnection.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "db/SqlText.h"
#include "db/Types.h"

namespace db {

struct BoundParam {
    ParamType type = ParamType::Null;
    QVariant value;
};

// A result being read. Rows stream; column types may firm up as rows arrive
// (SQLite expression columns take the type of their first non-null value).
class ResultSet {
public:
    virtual ~ResultSet() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0;
    virtual FieldType columnType(int i) const = 0;
    // Reads the next row into `row` (one QVariant per column, null = QVariant()).
    // Dates come as QDate, date-times as QDateTime, blobs as QByteArray, integers as qint64,
    // floats as double, text as QString. False at the end, `row` left as it was.
    virtual bool next(std::vector<QVariant> &row) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual Driver driver() const = 0;
    virtual void *native() const = 0;
    virtual bool ownsConnection() const = 0;
    // Runs a statement whose parameters are already placeholders. Throws db::Error.
    virtual std::unique_ptr<ResultSet> run(const QString &sql, const std::vector<BoundParam> &params) = 0;
    virtual void exec(const QString &sql, const std::vector<BoundParam> &params) = 0;
    // Runs exactly one statement that only reads, or refuses it (db::Error) before it can
    // change the database, the connection's files or anything outside: the backend itself
    // enforces the reading (SQLite's read-only statement check and authorizer, a read-only
    // transaction on PostgreSQL). The text has passed readOnlyRefusal().
    virtual std::unique_ptr<ResultSet> runReadOnly(const QString &sql, const std::vector<BoundParam> &params) = 0;
    // Runs a statement that reads with planner settings ("name = value") for it alone; a backend
    // without such settings runs it as run() does.
    virtual std::unique_ptr<ResultSet> runWithSettings(const QString &sql, const std::vector<BoundParam> &params,
                                                       const QStringList &settings) {
        (void)settings;
        return run(sql, params);
    }
    // True while the native connection still answers (best effort, no statement run).
    virtual bool alive() const = 0;
};

// Backends over an open native connection (not owned) or a target they open themselves.
std::unique_ptr<Backend> adoptSqlite(void *sqlite3Handle);
std::unique_ptr<Backend> openSqliteDirectory(const QString &dir, const QString &user);
std::unique_ptr<Backend> adoptPostgres(void *pgconn);
std::unique_ptr<Backend> openPostgres(const QString &conninfo, const QString &user, const QString &password,
                                      int lockTimeoutSeconds);

// Opens a backend for a target string (directory → SQLite, postgresql:// or key=value → PostgreSQL).
// Throws db::Error naming the target when it is neither or cannot be opened.
// PostgreSQL: lockTimeoutSeconds > 0 bounds every wait on a lock.
std::unique_ptr<Backend> openTarget(const QString &target, const QString &user = {},
                                    const QString &password = {}, int lockTimeoutSeconds = 30);

// The refusal of a statement that is not one query that only reads, as every backend words it.
Error readOnlyError(const QString &why, Driver driver = Driver::None, const QString &code = {});

}  // namespace db
