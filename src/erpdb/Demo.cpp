// Writes the demo data set into SQLite (one transaction, prepared inserts, indexes after the load,
// built in a sibling directory that replaces the target at the end) or into PostgreSQL (COPY,
// one transaction), through the db layer's bulk loader.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

#include "base/Error.h"
#include "db/DirectConnection.h"
#include "db/Targets.h"
#include "db/Types.h"
#include "erpdb/DemoModel.h"
#include "erpdb/ErpDb.h"
#include "erpdb/Internal.h"
#include "files/OutputFile.h"

namespace erpdb {
namespace detail {
namespace {

// PRAGMA application_id of a demo's orvel_pec.db ("FDMO").
constexpr int kDemoApplicationId = 0x46444d4f;

// Hands the model's rows to a bulk load of the connection, counting them.
class LoadSink : public RowSink {
public:
    explicit LoadSink(db::DirectConnection &conn) : m_conn(conn) {}

    void beginTable(const TableDef &t) override {
        QStringList cols;
        for (const auto &c : t.columns) cols << QString::fromLatin1(c.name);
        m_conn.beginLoad(t.qualified(), cols);
    }
    void row(const Val *values, int count) override {
        m_conn.loadRow(values, count);
        ++rows;
    }
    void endTable() override { m_conn.endLoad(); }

    int64_t rows = 0;

private:
    db::DirectConnection &m_conn;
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

    const auto conn = openSqliteLayout(tempPath);
    for (const QString &s : schemaNames()) {
        conn->exec(QStringLiteral("PRAGMA %1.journal_mode = OFF").arg(s));
        conn->exec(QStringLiteral("PRAGMA %1.synchronous = OFF").arg(s));
        // Bounded caches and index sorts spilled to temporary files keep a large demo within a
        // few hundred MB; dirty pages spill to the file (no journal to keep them for).
        conn->exec(QStringLiteral("PRAGMA %1.cache_size = -%2").arg(s).arg(s == QLatin1String("orvel_pec") ? 65536 : 8192));
    }
    conn->exec(QStringLiteral("PRAGMA temp_store = FILE"));
    conn->exec(QStringLiteral("BEGIN"));
    conn->exec(sqliteTableDdl());
    LoadSink sink(*conn);
    loadTables(model, sink, progress);
    if (progress) progress(QStringLiteral("indexes"), 0, 0);
    conn->exec(sqliteIndexDdl());
    conn->exec(QStringLiteral("COMMIT"));
    // The mark that tells our demo from any other database in that place.
    conn->exec(QStringLiteral("PRAGMA orvel_pec.application_id = %1").arg(kDemoApplicationId));
    conn->exec(QStringLiteral("PRAGMA analysis_limit = 1000"));
    conn->exec(QStringLiteral("ANALYZE"));
    if (!conn->close()) throw db::Error(QStringLiteral("cannot close the new database files"));

    // rename(2) also replaces an empty directory, which keeps its mode.
    staging->publishAs(info.absoluteFilePath(), exists ? (existing.st_mode & 07777) : 0755);
    return sink.rows;
}

int64_t writePostgres(const QString &conninfo, DemoModel &model, const DemoProgress &progress) {
    const auto conn = db::DirectConnection::connectPostgres(conninfo);
    try {
        conn->exec(QStringLiteral("BEGIN"));
        conn->exec(QStringLiteral("SET LOCAL synchronous_commit = off"));
        conn->exec(postgresSchemaDdl());
        for (const char *t : DemoModel::tableOrder())
            if (!conn->rows(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(QString::fromLatin1(t))).empty())
                throw db::Error(QStringLiteral("the database already holds ERP data (%1 has rows): the demo needs an empty database")
                                    .arg(QString::fromLatin1(t)));
        LoadSink sink(*conn);
        loadTables(model, sink, progress);
        if (progress) progress(QStringLiteral("indexes"), 0, 0);
        conn->exec(postgresIndexDdl());
        conn->exec(QStringLiteral("ANALYZE"));
        conn->exec(QStringLiteral("COMMIT"));
        return sink.rows;
    } catch (...) {
        conn->rollback();
        throw;
    }
}

}  // namespace
}  // namespace detail

namespace {
QDate endOf(QDate until) { return until.isValid() ? until : QDate::currentDate(); }

// The rows of a query on one SQLite file of a database; empty when they cannot be read.
std::vector<std::vector<QVariant>> peek(const QString &file, const QString &query) {
    const auto conn = db::DirectConnection::openSqliteFileReadOnly(file);
    if (!conn) return {};
    try {
        return conn->rows(query);
    } catch (const db::Error &) {
        return {};
    }
}

// The companies of the SQLite database in `dir`, in code order; empty when they cannot be read.
std::vector<std::string> companyNamesIn(const QString &dir) {
    std::vector<std::string> names;
    for (const auto &row : peek(dir + QStringLiteral("/orvel_fis.db"), QStringLiteral("SELECT razao_social FROM empresa ORDER BY codigo_empresa")))
        names.push_back(row[0].toString().toStdString());
    return names;
}

// Whether the SQLite database in `dir` is a demo this program made (its mark), not just any
// database in that place. Demos made before the mark existed carry none; they are known by
// their companies, which no ERP database of a user shares.
bool isOurDemo(const QString &dir) {
    const auto id = peek(dir + QStringLiteral("/orvel_pec.db"), QStringLiteral("PRAGMA application_id"));
    const qint64 mark = id.empty() ? 0 : id[0][0].toLongLong();
    if (mark == detail::kDemoApplicationId) return true;
    return mark == 0 && companyNamesIn(dir) == detail::DemoModel::companyNames();
}

// The last slaughter date of a demo database, null when it cannot be read.
QDate lastSlaughterDate(const QString &dir) {
    const auto last = peek(dir + QStringLiteral("/orvel_pec.db"), QStringLiteral("SELECT max(data) FROM lote_abate"));
    if (last.empty() || last[0][0].typeId() != QMetaType::QString) return {};
    return QDate::fromString(last[0][0].toString(), Qt::ISODate);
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
