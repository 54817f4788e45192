/*
 * Opens the database connection that the host side of the freight view hands to the plug-in. The
 * target's kind picks one of two shapes: an in-memory SQLite connection with each ERP schema file
 * attached under its schema name, or a PostgreSQL connection owned by a db::DirectConnection.
 * handle() describes whichever connection is open as an ErpDatabaseHandle. run() executes one
 * statement on it, and whether m_lite is set decides between the SQLite text and the PostgreSQL
 * text. close() releases both sides and runs from the destructor as well as from a constructor
 * that throws.
 */
#include "HostConnection.h"

#include <QDir>
#include <QFileInfo>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

#include "db/DirectConnection.h"
#include "db/SqliteHook.h"
#include "db/Targets.h"
#include "db/Types.h"
#include "erpdb/ErpDb.h"

// Any kind other than SQLite or PostgreSQL is refused. The error carries db::targetRefusal's
// reason when it gives one, else a generic message that quotes the displayed form of the target.
HostConnection::HostConnection(const QString &target) {
    try {
        switch (erpdb::targetKind(target)) {
        case erpdb::TargetKind::SQLite: openSqlite(target); break;
        case erpdb::TargetKind::PostgreSQL: openPostgres(target); break;
        default: {
            const QString why = db::targetRefusal(target);
            throw HostError{why.isEmpty() ? QStringLiteral("not a database target: \"%1\"").arg(erpdb::displayTarget(target)) : why};
        }
        }
    } catch (...) {
        close();  // no destructor runs for a constructor that throws
        throw;
    }
}

HostConnection::~HostConnection() { close(); }

// Every member is cleared after release, so a second call finds nothing to release. m_pg is only
// nulled here, not closed, because m_pgConnection owns it and is reset on the last line.
void HostConnection::close() {
    if (m_lite) sqlite3_close(m_lite);
    m_lite = nullptr;
    m_pg = nullptr;
    m_pgConnection.reset();
}

// The driver is SQLite whenever m_lite is set and PostgreSQL otherwise, and native is the matching
// raw connection pointer. size carries sizeof the struct as this build sees it.
ErpDatabaseHandle HostConnection::handle() const {
    ErpDatabaseHandle h;
    h.size = sizeof h;
    h.driver = m_lite ? ERP_DRIVER_SQLITE : ERP_DRIVER_POSTGRESQL;
    h.native = m_lite ? static_cast<void *>(m_lite) : static_cast<void *>(m_pg);
    return h;
}

// Parameters bind positionally (?1, ?2 ... for SQLite; $1, $2 ... for PostgreSQL), and the
// statement runs once. Only the first column of the first row comes back; a statement with no row,
// or with a null in that cell, returns a null QString.
QString HostConnection::run(const char *sqlite, const char *postgres, const QStringList &params) {
    if (m_lite) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_lite, sqlite, -1, &st, nullptr) != SQLITE_OK) throw HostError{liteError()};
        // keep holds each UTF-8 copy while it is bound. SQLITE_TRANSIENT makes SQLite take its own
        // copy, so the buffers need not outlive the statement.
        std::vector<QByteArray> keep;
        for (int i = 0; i < params.size(); ++i) {
            if (params[i].isNull()) {
                sqlite3_bind_null(st, i + 1);
            } else {
                keep.push_back(params[i].toUtf8());
                sqlite3_bind_text(st, i + 1, keep.back().constData(), int(keep.back().size()), SQLITE_TRANSIENT);
            }
        }
        // Only one step is taken, so later rows are never read. The cell text is copied into a
        // QString before finalize frees the statement.
        const int rc = sqlite3_step(st);
        QString first;
        if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
            first = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        // Finalize runs before the status check, so the statement is released on the error path as
        // well.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw HostError{liteError()};
        return first;
    }
    // Every parameter is converted before any pointer is taken, so values only points into a
    // complete keep. A null QString becomes a null pointer, which PQexecParams sends as SQL null.
    std::vector<QByteArray> keep;
    std::vector<const char *> values;
    for (const QString &p : params) keep.push_back(p.toUtf8());
    for (int i = 0; i < params.size(); ++i) values.push_back(params[i].isNull() ? nullptr : keep[size_t(i)].constData());
    // With null types, lengths and formats every parameter goes as text, and the final 0 asks for
    // text results.
    PGresult *r = PQexecParams(m_pg, postgres, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType s = PQresultStatus(r);
    QString first;
    if (s == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
        first = QString::fromUtf8(PQgetvalue(r, 0, 0));
    // The message is copied before PQclear frees the result. Both TUPLES_OK (rows) and COMMAND_OK
    // (no rows) count as success.
    const QString error = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) throw HostError{error};
    return first;
}

// The connection itself is an empty in-memory database. Each ERP schema lives in its own file
// <dir>/<schema>.db, attached under the schema's name, so its tables are addressed as
// schema.table.
void HostConnection::openSqlite(const QString &dir) {
    if (sqlite3_open(":memory:", &m_lite) != SQLITE_OK) throw HostError{QStringLiteral("cannot open SQLite")};
    // The module works on this connection: it waits for other hosts' locks as its own do.
    sqlite3_busy_timeout(m_lite, db::kSqliteBusyTimeoutMs);
    // A missing file for any schema stops the open, and the constructor's close() then releases
    // the schemas already attached.
    for (const QString &schema : erpdb::schemaNames()) {
        const QString file = QDir(dir).absoluteFilePath(schema + QStringLiteral(".db"));
        if (!QFileInfo::exists(file)) throw HostError{QStringLiteral("%1: no ERP database here (missing %2.db)").arg(dir, schema)};
        // The schema names are our own fixed words; the file name is bound.
        const QByteArray sql = QStringLiteral("ATTACH ?1 AS %1").arg(schema).toUtf8();
        // The PostgreSQL text can be null here because m_lite is already set, so run() takes the
        // SQLite path.
        run(sql.constData(), nullptr, {file});
    }
    // The ERP routines the module's statements call; the database user is the OS user.
    erpdb::registerSqliteRoutines(m_lite, QString());
}

// A db::Error is rethrown as a HostError with the displayed target in front of its message,
// keeping its code.
void HostConnection::openPostgres(const QString &target) {
    try {
        // The host's connection: its lock waits are the host's business.
        m_pgConnection = db::DirectConnection::connectPostgres(target);
        m_pg = static_cast<PGconn *>(m_pgConnection->handle().native);
    } catch (const db::Error &e) {
        throw HostError(QStringLiteral("cannot connect to %1: %2").arg(erpdb::displayTarget(target), e.message()), e.code());
    }
}

QString HostConnection::liteError() const { return QString::fromUtf8(sqlite3_errmsg(m_lite)); }
