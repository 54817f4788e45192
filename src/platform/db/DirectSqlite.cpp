// DirectConnection on SQLite: sqlite3_exec for scripts, one persistent prepared insert per
// loaded table.

#include <sqlite3.h>

#include <QDate>
#include <QFile>
#include <array>
#include <cstdio>

#include "db/Database.h"
#include "db/DirectConnection.h"

namespace db {
namespace {

// A Dec value's divisor is kPow10[scale], so scale must stay within 0..6.
constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// `out` must hold 11 bytes: ten for YYYY-MM-DD plus the terminating NUL.
void formatDate(int64_t julianDay, char out[11]) {
    int y = 0, m = 0, d = 0;
    QDate::fromJulianDay(julianDay).getDate(&y, &m, &d);
    std::snprintf(out, 11, "%04d-%02d-%02d", y, m, d);
}

class DirectSqlite : public DirectConnection {
public:
    explicit DirectSqlite(sqlite3 *conn) : m_db(conn) {}
    // Rollback finalizes any prepared insert before the close. sqlite3_close_v2 defers the close
    // while statements remain.
    ~DirectSqlite() override {
        rollback();
        if (m_db) sqlite3_close_v2(m_db);
    }

    Driver driver() const override { return Driver::SQLite; }
    NativeHandle handle() const override { return {Driver::SQLite, m_db}; }

    // sqlite3_exec runs each statement of the script in turn and stops at the first failure. Its
    // message is allocated by SQLite and must be freed with sqlite3_free.
    void exec(const QString &script) override {
        char *err = nullptr;
        if (sqlite3_exec(m_db, script.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(m_db));
            sqlite3_free(err);
            throw failure(msg);
        }
    }

    // Only the first statement in `query` is compiled; any text after it is not run.
    std::vector<std::vector<QVariant>> rows(const QString &query) override {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, query.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            throw failure(QString::fromUtf8(sqlite3_errmsg(m_db)));
        }
        std::vector<std::vector<QVariant>> out;
        int rc;
        // Stepping ends on SQLITE_DONE for a complete result. Any other code is an error, thrown
        // after the statement is finalized.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::vector<QVariant> row;
            for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) row.push_back(value(st, c));
            out.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw failure(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return out;
    }

    // Builds one placeholder per column; columns (a, b) give "INSERT INTO t (a, b) VALUES (?, ?)".
    // A previous insert is finalized first. m_dates gets one slot per column.
    void beginLoad(const QString &table, const QStringList &columns) override {
        QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(table, columns.join(QLatin1String(", ")));
        for (qsizetype i = 0; i < columns.size(); ++i) sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
        sql += QLatin1Char(')');
        sqlite3_finalize(m_insert);
        m_insert = nullptr;
        m_dates.resize(size_t(columns.size()));
        if (sqlite3_prepare_v3(m_db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &m_insert, nullptr) != SQLITE_OK)
            throw failure(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    void loadRow(const BulkValue *v, int n) override {
        // More values than columns is refused. With fewer, the trailing parameters keep whatever
        // they were last bound to.
        if (size_t(n) > m_dates.size()) throw Error(QStringLiteral("a row of %1 values for %2 columns").arg(n).arg(m_dates.size()));
        for (int i = 0; i < n; ++i) {
            const int c = i + 1;
            switch (v[i].kind) {
            case BulkValue::Null: sqlite3_bind_null(m_insert, c); break;
            case BulkValue::Int: sqlite3_bind_int64(m_insert, c, v[i].i); break;
            // Decimals are stored as doubles: 12345 with scale 2 becomes 123.45.
            case BulkValue::Dec: sqlite3_bind_double(m_insert, c, double(v[i].i) / double(kPow10[v[i].scale])); break;
            // SQLITE_STATIC binds without copying, so the caller's bytes must stay valid until the
            // step below.
            case BulkValue::Text: sqlite3_bind_text(m_insert, c, v[i].p, v[i].n, SQLITE_STATIC); break;
            case BulkValue::Date:
                // Each date is formatted into its own column's slot, so it outlives the bind until
                // the step.
                formatDate(v[i].i, m_dates[size_t(i)].data());
                sqlite3_bind_text(m_insert, c, m_dates[size_t(i)].data(), 10, SQLITE_STATIC);
                break;
            case BulkValue::Blob: sqlite3_bind_blob(m_insert, c, v[i].p, v[i].n, SQLITE_STATIC); break;
            }
        }
        // The message is read before the reset, and the reset runs on both paths so the statement
        // can be stepped again for the next row.
        if (sqlite3_step(m_insert) != SQLITE_DONE) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_reset(m_insert);
            throw failure(msg);
        }
        sqlite3_reset(m_insert);
    }

    // Finalizes the insert and commits nothing. The rows belong to whatever transaction the caller
    // opened, or each row committed on its own.
    void endLoad() override {
        sqlite3_finalize(m_insert);
        m_insert = nullptr;
    }

    void rollback() noexcept override {
        sqlite3_finalize(m_insert);
        m_insert = nullptr;
        // sqlite3_get_autocommit is false only inside an open transaction.
        if (m_db && !sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    // sqlite3_close fails while the connection is still busy. sqlite3_close_v2 then closes it as
    // soon as its last statement is finalized, and false is returned.
    bool close() override {
        sqlite3_finalize(m_insert);
        m_insert = nullptr;
        sqlite3 *conn = m_db;
        m_db = nullptr;
        if (!conn || sqlite3_close(conn) == SQLITE_OK) return true;
        sqlite3_close_v2(conn);
        return false;
    }

private:
    Error failure(const QString &msg) const {
        // The extended error code becomes the error's code as a decimal number.
        return Error(msg, Driver::SQLite, QString::number(sqlite3_extended_errcode(m_db)));
    }

    // Maps a column by the storage class of this row's value, not by the declared column type.
    static QVariant value(sqlite3_stmt *st, int c) {
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER: return qint64(sqlite3_column_int64(st, c));
        case SQLITE_FLOAT: return sqlite3_column_double(st, c);
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
        default: return QVariant();
        }
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_insert = nullptr;
    std::vector<std::array<char, 11>> m_dates;  // the row's dates as text, bound without a copy
};

}  // namespace

// The main database lives in memory; each attached file becomes a schema of it.
std::unique_ptr<DirectConnection> DirectConnection::openSqliteFiles(const QStringList &schemas, const QStringList &files,
                                                                    const SqliteFunctions &functions) {
    sqlite3 *conn = nullptr;
    if (sqlite3_open_v2(":memory:", &conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(conn);
        throw Error(QStringLiteral("out of memory"));
    }
    // From here, `out` owns conn, so every throw below closes it through the destructor.
    auto out = std::make_unique<DirectSqlite>(conn);  // closes on every failure below
    sqlite3_busy_timeout(conn, kSqliteBusyTimeoutMs);
    for (qsizetype i = 0; i < schemas.size(); ++i) {
        const QByteArray file = files.value(i).toUtf8();
        sqlite3_stmt *st = nullptr;
        // The schema name is placed in the SQL text, while the file name is bound as a parameter
        // and copied with SQLITE_TRANSIENT. A schema without a matching entry in `files` gets an
        // empty string.
        const QByteArray sql = "ATTACH DATABASE ?1 AS " + schemas[i].toLatin1();
        int rc = sqlite3_prepare_v2(conn, sql.constData(), -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(st, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
        }
        sqlite3_finalize(st);
        // A successful ATTACH steps to SQLITE_DONE; SQLITE_OK is also accepted.
        if (rc != SQLITE_DONE && rc != SQLITE_OK)
            throw Error(QStringLiteral("cannot open \"%1\": %2").arg(QString::fromUtf8(file), QString::fromUtf8(sqlite3_errmsg(conn))));
    }
    // Runs only after every file is attached, with the connection and the OS user name.
    if (functions) functions(conn, osUserName());
    return out;
}

std::unique_ptr<DirectConnection> DirectConnection::openSqliteFileReadOnly(const QString &file) {
    sqlite3 *conn = nullptr;
    // Without SQLITE_OPEN_CREATE, a missing file fails here rather than being created. The handle
    // may be allocated even on failure, hence the close.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &conn, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(conn);
        return nullptr;
    }
    return std::make_unique<DirectSqlite>(conn);
}

}  // namespace db
