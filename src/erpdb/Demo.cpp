// Writes the demo data set into SQLite (raw C API, one transaction, prepared inserts, indexes
// after the load, built in a sibling directory that replaces the target at the end) or into
// PostgreSQL (COPY, one transaction).

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "base/Error.h"
#include "db/Types.h"
#include "erpdb/DemoModel.h"
#include "files/OutputFile.h"
#include "db/PgConnect.h"
#include "erpdb/ErpDb.h"
#include "erpdb/Internal.h"

namespace erpdb {
namespace detail {
namespace {

// PRAGMA application_id of a demo's orvel_pec.db ("FDMO").
constexpr int kDemoApplicationId = 0x46444d4f;

constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

void formatDate(int64_t julianDay, char out[11]) {
    int y = 0, m = 0, d = 0;
    QDate::fromJulianDay(julianDay).getDate(&y, &m, &d);
    std::snprintf(out, 11, "%04d-%02d-%02d", y, m, d);
}

class SqliteSink : public RowSink {
public:
    explicit SqliteSink(sqlite3 *db) : m_db(db) {}
    ~SqliteSink() override { sqlite3_finalize(m_st); }

    void beginTable(const TableDef &t) override {
        QString sql = QStringLiteral("INSERT INTO %1 VALUES (").arg(t.qualified());
        for (size_t i = 0; i < t.columns.size(); ++i) sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
        sql += QLatin1Char(')');
        if (sqlite3_prepare_v3(m_db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &m_st, nullptr) != SQLITE_OK)
            throw db::Error(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    void row(const Val *v, int n) override {
        char dates[16][11];
        for (int i = 0; i < n; ++i) {
            const int c = i + 1;
            switch (v[i].kind) {
            case Val::Null: sqlite3_bind_null(m_st, c); break;
            case Val::Int: sqlite3_bind_int64(m_st, c, v[i].i); break;
            case Val::Dec: sqlite3_bind_double(m_st, c, double(v[i].i) / double(kPow10[v[i].scale])); break;
            case Val::Text: sqlite3_bind_text(m_st, c, v[i].p, v[i].n, SQLITE_STATIC); break;
            case Val::Date:
                formatDate(v[i].i, dates[i]);
                sqlite3_bind_text(m_st, c, dates[i], 10, SQLITE_STATIC);
                break;
            case Val::Blob: sqlite3_bind_blob(m_st, c, v[i].p, v[i].n, SQLITE_STATIC); break;
            }
        }
        if (sqlite3_step(m_st) != SQLITE_DONE) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_reset(m_st);
            throw db::Error(msg);
        }
        sqlite3_reset(m_st);
        ++rows;
    }

    void endTable() override {
        sqlite3_finalize(m_st);
        m_st = nullptr;
    }

    int64_t rows = 0;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_st = nullptr;
};

class PostgresSink : public RowSink {
public:
    explicit PostgresSink(PGconn *conn) : m_conn(conn) { m_buf.reserve(1 << 20); }

    void beginTable(const TableDef &t) override {
        QStringList cols;
        for (const auto &c : t.columns) cols << QString::fromLatin1(c.name);
        const QString sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(t.qualified(), cols.join(QLatin1String(", ")));
        PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        const QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        if (!ok) throw db::Error(msg);
    }

    void row(const Val *v, int n) override {
        char tmp[32];
        for (int i = 0; i < n; ++i) {
            if (i) m_buf += '\t';
            switch (v[i].kind) {
            case Val::Null: m_buf += "\\N"; break;
            case Val::Int: m_buf += std::to_string(v[i].i); break;
            case Val::Dec: {
                const int64_t p = kPow10[v[i].scale];
                const int64_t a = v[i].i < 0 ? -v[i].i : v[i].i;
                if (v[i].i < 0) m_buf += '-';
                m_buf += std::to_string(a / p);
                if (v[i].scale) {
                    m_buf += '.';
                    int64_t frac = a % p;
                    for (int64_t d = p / 10; d > 0; d /= 10) {
                        m_buf += char('0' + frac / d);
                        frac %= d;
                    }
                }
                break;
            }
            case Val::Text:
                for (int k = 0; k < v[i].n; ++k) {
                    const char ch = v[i].p[k];
                    switch (ch) {
                    case '\\': m_buf += "\\\\"; break;
                    case '\t': m_buf += "\\t"; break;
                    case '\n': m_buf += "\\n"; break;
                    case '\r': m_buf += "\\r"; break;
                    default: m_buf += ch;
                    }
                }
                break;
            case Val::Date:
                formatDate(v[i].i, tmp);
                m_buf += tmp;
                break;
            case Val::Blob: {
                static const char hex[] = "0123456789abcdef";
                m_buf += "\\\\x";
                for (int k = 0; k < v[i].n; ++k) {
                    const auto b = static_cast<unsigned char>(v[i].p[k]);
                    m_buf += hex[b >> 4];
                    m_buf += hex[b & 15];
                }
                break;
            }
            }
        }
        m_buf += '\n';
        ++rows;
        if (m_buf.size() >= (1 << 20)) flush();
    }

    void endTable() override {
        flush();
        if (PQputCopyEnd(m_conn, nullptr) != 1) throw db::Error(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        QString msg;
        while (PGresult *r = PQgetResult(m_conn)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK && msg.isEmpty()) msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            PQclear(r);
        }
        if (!msg.isEmpty()) throw db::Error(msg);
    }

    int64_t rows = 0;

private:
    void flush() {
        if (m_buf.empty()) return;
        if (PQputCopyData(m_conn, m_buf.data(), int(m_buf.size())) != 1)
            throw db::Error(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        m_buf.clear();
    }

    PGconn *m_conn;
    std::string m_buf;
};

void loadTables(DemoModel &model, RowSink &sink, const DemoProgress &progress) {
    for (const char *t : DemoModel::tableOrder()) {
        const QString step = QString::fromLatin1(t);
        if (progress) progress(step, 0, 0);
        model.writeTable(t, sink, [&](int64_t done, int64_t total) {
            if (progress) progress(step, done, total);
        });
    }
}

int64_t writeSqlite(const QString &path, DemoModel &model, const DemoProgress &progress) {
    const QFileInfo given(path);
    if (given.isSymLink() && !given.exists()) throw db::Error(QStringLiteral("\"%1\" is a link to nothing").arg(path));
    // A link to a folder stays a link: the folder it names becomes the database.
    const QFileInfo info(given.isSymLink() ? given.canonicalFilePath() : given.absoluteFilePath());
    if (info.exists() && !info.isDir()) throw db::Error(QStringLiteral("\"%1\" is not a directory").arg(path));
    if (info.exists() && !QDir(info.filePath()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        throw db::Error(QStringLiteral("\"%1\" is not empty: the demo database needs a new or empty directory").arg(path));
    struct stat existing {};
    const bool exists = ::stat(QFile::encodeName(info.filePath()).constData(), &existing) == 0;
    // The empty folder is replaced by the new one: only when it could take the files itself.
    if (exists && files::isReadOnly(info.filePath()))
        throw db::Error(QStringLiteral("\"%1\" is read-only").arg(path));
    const QString parent = info.absolutePath();
    if (!QFileInfo(parent).isDir()) throw db::Error(QStringLiteral("the directory \"%1\" does not exist").arg(parent));

    // Built beside the target and moved into place only when complete.
    // A private folder, removed on failure and on a terminating signal.
    auto staging = std::make_unique<files::StagingDir>(info.absoluteFilePath());
    const QString tempPath = staging->path();

    sqlite3 *conn = openSqliteLayout(tempPath);
    int64_t rows = 0;
    try {
        for (const QString &s : schemaNames()) {
            execSqlite(conn, QStringLiteral("PRAGMA %1.journal_mode = OFF").arg(s));
            execSqlite(conn, QStringLiteral("PRAGMA %1.synchronous = OFF").arg(s));
            // Bounded caches and index sorts spilled to temporary files keep a large demo within a
            // few hundred MB; dirty pages spill to the file (no journal to keep them for).
            execSqlite(conn, QStringLiteral("PRAGMA %1.cache_size = -%2").arg(s).arg(s == QLatin1String("orvel_pec") ? 65536 : 8192));
        }
        execSqlite(conn, QStringLiteral("PRAGMA temp_store = FILE"));
        execSqlite(conn, QStringLiteral("BEGIN"));
        for (const QString &s : sqliteTableDdl()) execSqlite(conn, s);
        SqliteSink sink(conn);
        loadTables(model, sink, progress);
        rows = sink.rows;
        if (progress) progress(QStringLiteral("indexes"), 0, 0);
        for (const QString &s : sqliteIndexDdl()) execSqlite(conn, s);
        execSqlite(conn, QStringLiteral("COMMIT"));
        // The mark that tells our demo from any other database in that place.
        execSqlite(conn, QStringLiteral("PRAGMA orvel_pec.application_id = %1").arg(kDemoApplicationId));
        execSqlite(conn, QStringLiteral("PRAGMA analysis_limit = 1000"));
        execSqlite(conn, QStringLiteral("ANALYZE"));
    } catch (...) {
        sqlite3_close_v2(conn);
        throw;
    }
    if (sqlite3_close(conn) != SQLITE_OK) throw db::Error(QStringLiteral("cannot close the new database files"));

    // rename(2) also replaces an empty directory, which keeps its mode.
    staging->publishAs(info.absoluteFilePath(), exists ? (existing.st_mode & 07777) : 0755);
    return rows;
}

int64_t writePostgres(const QString &conninfo, DemoModel &model, const DemoProgress &progress) {
    PGconn *conn = connectPostgres(conninfo);
    int64_t rows = 0;
    try {
        execPostgres(conn, QStringLiteral("BEGIN"));
        execPostgres(conn, QStringLiteral("SET LOCAL synchronous_commit = off"));
        for (const QString &s : postgresSchemaDdl()) execPostgres(conn, s);
        for (const char *t : DemoModel::tableOrder()) {
            const QByteArray sql = QByteArray("SELECT 1 FROM ") + t + " LIMIT 1";
            PGresult *r = PQexec(conn, sql.constData());
            const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
            const bool filled = ok && PQntuples(r) > 0;
            const QString msg = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            PQclear(r);
            if (!ok) throw db::Error(msg);
            if (filled)
                throw db::Error(QStringLiteral("the database already holds ERP data (%1 has rows): the demo needs an empty database")
                                    .arg(QString::fromLatin1(t)));
        }
        PostgresSink sink(conn);
        loadTables(model, sink, progress);
        rows = sink.rows;
        if (progress) progress(QStringLiteral("indexes"), 0, 0);
        for (const QString &s : postgresIndexDdl()) execPostgres(conn, s);
        execPostgres(conn, QStringLiteral("ANALYZE"));
        execPostgres(conn, QStringLiteral("COMMIT"));
    } catch (...) {
        if (PQstatus(conn) == CONNECTION_OK) {
            // A COPY in progress must be ended before the transaction can be rolled back.
            PQputCopyEnd(conn, "demo load failed");
            while (PGresult *r = PQgetResult(conn)) PQclear(r);
            PQclear(PQexec(conn, "ROLLBACK"));
        }
        closePostgres(conn);
        throw;
    }
    closePostgres(conn);
    return rows;
}

}  // namespace
}  // namespace detail

namespace {
QDate endOf(QDate until) { return until.isValid() ? until : QDate::currentDate(); }

// The companies of the SQLite database in `dir`, in code order; empty when they cannot be read.
std::vector<std::string> companyNamesIn(const QString &dir) {
    std::vector<std::string> names;
    sqlite3 *conn = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(dir + QStringLiteral("/orvel_fis.db")).constData(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(conn, "SELECT razao_social FROM empresa ORDER BY codigo_empresa", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                const unsigned char *text = sqlite3_column_text(st, 0);
                names.emplace_back(text ? reinterpret_cast<const char *>(text) : "");
            }
        sqlite3_finalize(st);
    }
    sqlite3_close(conn);
    return names;
}

// Whether the SQLite database in `dir` is a demo this program made (its mark), not just any
// database in that place. Demos made before the mark existed carry none; they are known by
// their companies, which no ERP database of a user shares.
bool isOurDemo(const QString &dir) {
    sqlite3 *conn = nullptr;
    int id = 0;
    if (sqlite3_open_v2(QFile::encodeName(dir + QStringLiteral("/orvel_pec.db")).constData(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(conn, "PRAGMA application_id", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            id = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(conn);
    if (id == detail::kDemoApplicationId) return true;
    return id == 0 && companyNamesIn(dir) == detail::DemoModel::companyNames();
}

// The last slaughter date of a demo database, null when it cannot be read.
QDate lastSlaughterDate(const QString &dir) {
    sqlite3 *conn = nullptr;
    QDate last;
    if (sqlite3_open_v2(QFile::encodeName(dir + QStringLiteral("/orvel_pec.db")).constData(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(conn, "SELECT max(data) FROM lote_abate", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
            sqlite3_column_type(st, 0) == SQLITE_TEXT)
            last = QDate::fromString(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))), Qt::ISODate);
        sqlite3_finalize(st);
    }
    sqlite3_close(conn);
    return last;
}
}  // namespace

QDate demoPeriodFirst(QDate until) { return QDate::fromJulianDay(detail::DemoModel::firstDayFor(endOf(until).toJulianDay())); }
QDate demoPeriodLast(QDate until) { return endOf(until); }

DemoSummary generateDemo(const QString &target, int orders, quint64 seed, QDate until, const DemoProgress &progress) {
    const QString shown = displayTarget(target);
    const QString lead = QStringLiteral("Cannot create the demo database in \"%1\": ").arg(shown);
    if (orders < 0) throw db::Error(lead + QStringLiteral("the number of orders cannot be negative"));
    detail::DemoModel model(orders, seed, endOf(until).toJulianDay());
    DemoSummary s;
    s.target = shown;
    detail::withLead(lead, [&] {
        switch (targetKind(target)) {
        case TargetKind::Invalid: throw db::Error(db::targetRefusal(target));
        case TargetKind::SQLite: s.rows = detail::writeSqlite(target.trimmed(), model, progress); break;
        case TargetKind::PostgreSQL: s.rows = detail::writePostgres(target.trimmed(), model, progress); break;
        }
    });
    const detail::DemoCounts c = model.counts();
    s.companies = c.companies;
    s.productionLines = c.productionLines;
    s.orders = c.orders;
    s.lots = c.lots;
    s.freightInvoices = c.freightInvoices;
    s.complementaryInvoices = c.complementary;
    if (c.orders > 0) {
        s.first = QDate::fromJulianDay(c.firstDay);
        s.last = QDate::fromJulianDay(c.lastDay);
    }
    return s;
}

QString defaultDemoDatabase() {
    QString path = qEnvironmentVariable("FREIGHT_DEMO_DB");
    const bool named = !path.isEmpty();
    if (!named) {
        QString base = qEnvironmentVariable("XDG_DATA_HOME");
        if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
        path = base + QStringLiteral("/freight/demo-db");
    }
    const QString shown = named ? QStringLiteral("FREIGHT_DEMO_DB (%1)").arg(displayTarget(path)) : path;
    if (targetKind(path) != TargetKind::SQLite)
        throw db::Error(QStringLiteral("%1 must name a folder for the demo database").arg(shown));
    const QString marker = path + QStringLiteral("/orvel_pec.db");
    const QDate today = QDate::currentDate();
    if (QFileInfo::exists(marker)) {
        // Someone else's database is never brought up to date, replaced or reported from as demo.
        if (!isOurDemo(path))
            throw db::Error(QStringLiteral("%1 holds a database that is not a demo made by freight; it is left as it "
                                           "is (name it with --database to use it)")
                                .arg(shown));
        const QDate last = lastSlaughterDate(path);
        if (!last.isValid() || last >= today) return path;
        // An older demo ends before today: built anew beside it, then swapped in.
        const QFileInfo info(path);
        QTemporaryDir fresh(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".new-XXXXXX"));
        QTemporaryDir old(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".old-XXXXXX"));
        if (!fresh.isValid() || !old.isValid()) return path;
        try {
            generateDemo(fresh.path(), kDefaultDemoOrders, kDefaultDemoSeed, today);
        } catch (const base::Error &) {
            return path;  // the older demo still opens
        }
        // rename(2) replaces the empty directories the temporaries hold.
        if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(old.path()).constData()) == 0 &&
            std::rename(QFile::encodeName(fresh.path()).constData(), QFile::encodeName(path).constData()) != 0)
            std::rename(QFile::encodeName(old.path()).constData(), QFile::encodeName(path).constData());
        return path;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        generateDemo(path, kDefaultDemoOrders, kDefaultDemoSeed, today);
    } catch (const base::Error &) {
        if (!QFileInfo::exists(marker)) throw;  // else another process created it meanwhile
    }
    return path;
}

}  // namespace erpdb
