// Raw connections for schema creation and bulk loading (the db layer's statements are too slow
// for a million rows and cannot COPY).

#include <QDir>
#include <QFileInfo>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "db/PgConnect.h"
#include "db/SqliteHook.h"
#include "db/Types.h"
#include "erpdb/ErpDb.h"
#include "erpdb/Internal.h"

namespace erpdb::detail {

void execSqlite(sqlite3 *conn, const QString &sql) {
    char *err = nullptr;
    if (sqlite3_exec(conn, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(conn));
        sqlite3_free(err);
        throw db::Error(msg);
    }
}

void execPostgres(pg_conn *conn, const QString &sql) {
    PGresult *r = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        throw db::Error(msg.isEmpty() ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : msg);
    }
    PQclear(r);
}

sqlite3 *openSqliteLayout(const QString &dirPath) {
    const QFileInfo info(dirPath);
    if (info.exists() && !info.isDir()) throw db::Error(QStringLiteral("\"%1\" is not a directory").arg(dirPath));
    if (!info.exists()) {
        const QFileInfo parent(info.absolutePath());
        if (!parent.isDir())
            throw db::Error(QStringLiteral("the directory \"%1\" does not exist").arg(parent.filePath()));
        if (!QDir().mkdir(info.absoluteFilePath()))
            throw db::Error(QStringLiteral("cannot create the directory \"%1\"").arg(info.absoluteFilePath()));
    }
    const QDir dir(info.absoluteFilePath());
    QStringList files;
    for (const QString &schema : schemaNames()) files << dir.absoluteFilePath(schema + QStringLiteral(".db"));
    return openSqliteFiles(files);
}

sqlite3 *openSqliteFiles(const QStringList &files) {
    sqlite3 *conn = nullptr;
    if (sqlite3_open_v2(":memory:", &conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(conn);
        throw db::Error(QStringLiteral("out of memory"));
    }
    sqlite3_busy_timeout(conn, db::kSqliteBusyTimeoutMs);
    const QStringList schemas = schemaNames();
    for (qsizetype i = 0; i < schemas.size(); ++i) {
        const QByteArray file = files.value(i).toUtf8();
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = "ATTACH DATABASE ?1 AS " + schemas[i].toLatin1();
        int rc = sqlite3_prepare_v2(conn, sql.constData(), -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(st, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE && rc != SQLITE_OK) {
            const QString msg = QStringLiteral("cannot open \"%1\": %2").arg(QString::fromUtf8(file), QString::fromUtf8(sqlite3_errmsg(conn)));
            sqlite3_close_v2(conn);
            throw db::Error(msg);
        }
    }
    return conn;
}

pg_conn *connectPostgres(const QString &conninfo) {
    // Schema work and bulk loads are no lock waits to give up on.
    PGconn *conn = db::connectPostgres(conninfo, {}, {}, 0);
    // Notices (CREATE ... IF NOT EXISTS "already exists, skipping") are of no use here.
    PQsetNoticeProcessor(conn, [](void *, const char *) {}, nullptr);
    return conn;
}

void closePostgres(pg_conn *conn) {
    if (conn) PQfinish(conn);
}

}  // namespace erpdb::detail
