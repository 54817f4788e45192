// freight view [--database TARGET] [--language 1|2|3] [--company N] [--modeless]
//
// The ERP host's side of the plug-in, done the way a host does it: open the database with the
// native client library, make the company current, leave the connection parameters in the
// session table, load libfreightplugin.so and call its entries in their documented order.
//
// Without a display the window cannot open: the statement of the first production line over
// the demo period is written to a PDF instead, by the same code as `freight report`.
//
// Hooks for screenshots and unattended runs (environment):
//   FREIGHT_SCREENSHOT_DIR   each top-level window is saved as <objectName>-<language>.png
//                            once it has painted
//   FREIGHT_VIEW_AUTORUN=1   prints the production line the filter window shows, sets the
//                            demo period, previews the statement, closes the preview, then
//                            closes the window
//   FREIGHT_PLUGIN           the plug-in to load instead of the one beside the executable

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <optional>
#include <sqlite3.h>

#include "commands.h"
#include "db/Database.h"
#include "erp_plugin.h"
#include "db/PgConnect.h"
#include "db/Types.h"
#include "erpdb/ErpDb.h"

namespace {

int failure(const QString &message) { return commandFailure(QStringLiteral("view"), message); }

int usage() {
    QTextStream(stderr) << "usage: freight view [--database TARGET] [--language 1|2|3] [--company N] [--modeless]\n"
                           "TARGET: a directory (SQLite) or a PostgreSQL connection string; default: the demo database\n";
    return 2;
}

struct Options {
    QString database;
    int language = 1;
    qint64 company = 1;
    bool modeless = false;
};

Options parse(const QStringList &args) {
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--modeless")) {
            o.modeless = true;
            continue;
        }
        if (a != QLatin1String("--database") && a != QLatin1String("--language") && a != QLatin1String("--company"))
            throw BadInput{QStringLiteral("unknown argument \"%1\"").arg(a)};
        if (i + 1 >= args.size()) throw BadInput{a + QStringLiteral(" needs a value")};
        const QString v = args[++i];
        if (a == QLatin1String("--database")) {
            if (v.trimmed().isEmpty()) throw BadInput{QStringLiteral("--database needs a target")};
            o.database = v;
        } else {
            bool ok = false;
            const qint64 n = v.trimmed().toLongLong(&ok);
            if (a == QLatin1String("--language")) {
                if (!ok || n < 1 || n > 3) throw BadInput{QStringLiteral("--language needs 1, 2 or 3, not \"%1\"").arg(v)};
                o.language = int(n);
            } else {
                if (!ok || n < 1 || n > 999'999'999) throw BadInput{QStringLiteral("--company needs a company code, not \"%1\"").arg(v)};
                o.company = n;
            }
        }
    }
    return o;
}

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// Where the statement goes without a display: the working folder, else the user's documents.
QString pdfPath() {
    const QString name = QStringLiteral("freight-statement.pdf");
    if (QFileInfo(QDir::currentPath()).isWritable()) return QDir::current().absoluteFilePath(name);
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    QDir().mkpath(dir);
    return QDir(dir).absoluteFilePath(name);
}

int writePdfInstead(const Options &o) {
    const QString path = pdfPath();
    QTextStream(stdout) << "freight view: no display; writing the freight statement of the demo period instead\n";
    QStringList args{QStringLiteral("--from"), erpdb::demoPeriodFirst().toString(Qt::ISODate), QStringLiteral("--to"),
                     erpdb::demoPeriodLast().toString(Qt::ISODate), QStringLiteral("--language"),
                     QString::number(o.language), QStringLiteral("--pdf"), path};
    if (!o.database.isEmpty()) args << QStringLiteral("--database") << o.database;
    const int rc = runReportCommand(args);
    if (rc == 0) QTextStream(stdout) << path << '\n';
    return rc;
}

// ---- the host's own connection ----

struct HostError {
    QString message;
};

class HostConnection {
public:
    explicit HostConnection(const QString &target) {
        try {
            switch (erpdb::targetKind(target)) {
            case erpdb::TargetKind::SQLite: openSqlite(target); break;
            case erpdb::TargetKind::PostgreSQL: openPostgres(target); break;
            default: throw HostError{QStringLiteral("not a database target: \"%1\"").arg(target)};
            }
        } catch (...) {
            close();  // no destructor runs for a constructor that throws
            throw;
        }
    }
    ~HostConnection() { close(); }
    HostConnection(const HostConnection &) = delete;
    HostConnection &operator=(const HostConnection &) = delete;

    ErpDatabaseHandle handle() const {
        ErpDatabaseHandle h;
        h.size = sizeof h;
        h.driver = m_lite ? ERP_DRIVER_SQLITE : ERP_DRIVER_POSTGRESQL;
        h.native = m_lite ? static_cast<void *>(m_lite) : static_cast<void *>(m_pg);
        return h;
    }

    // Runs a statement with text parameters (a null QString binds SQL null); returns the first
    // column of the first row as text.
    QString run(const char *sqlite, const char *postgres, const QStringList &params = {}) {
        if (m_lite) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(m_lite, sqlite, -1, &st, nullptr) != SQLITE_OK) throw HostError{liteError()};
            std::vector<QByteArray> keep;
            for (int i = 0; i < params.size(); ++i) {
                if (params[i].isNull()) {
                    sqlite3_bind_null(st, i + 1);
                } else {
                    keep.push_back(params[i].toUtf8());
                    sqlite3_bind_text(st, i + 1, keep.back().constData(), int(keep.back().size()), SQLITE_TRANSIENT);
                }
            }
            const int rc = sqlite3_step(st);
            QString first;
            if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
                first = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw HostError{liteError()};
            return first;
        }
        std::vector<QByteArray> keep;
        std::vector<const char *> values;
        for (const QString &p : params) keep.push_back(p.toUtf8());
        for (int i = 0; i < params.size(); ++i) values.push_back(params[i].isNull() ? nullptr : keep[size_t(i)].constData());
        PGresult *r = PQexecParams(m_pg, postgres, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
        const ExecStatusType s = PQresultStatus(r);
        QString first;
        if (s == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
            first = QString::fromUtf8(PQgetvalue(r, 0, 0));
        const QString error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) throw HostError{error};
        return first;
    }

private:
    void openSqlite(const QString &dir) {
        if (sqlite3_open(":memory:", &m_lite) != SQLITE_OK) throw HostError{QStringLiteral("cannot open SQLite")};
        for (const QString &schema : erpdb::schemaNames()) {
            const QString file = QDir(dir).absoluteFilePath(schema + QStringLiteral(".db"));
            if (!QFileInfo::exists(file)) throw HostError{QStringLiteral("%1: no ERP database here (missing %2.db)").arg(dir, schema)};
            // The schema names are our own fixed words; the file name is bound.
            const QByteArray sql = QStringLiteral("ATTACH ?1 AS %1").arg(schema).toUtf8();
            run(sql.constData(), nullptr, {file});
        }
        // The ERP routines the module's statements call; the database user is the OS user.
        erpdb::registerSqliteRoutines(m_lite, QString());
    }
    void openPostgres(const QString &target) {
        try {
            // The host's connection: its lock waits are the host's business.
            m_pg = db::connectPostgres(target, {}, {}, 0);
        } catch (const db::Error &e) {
            throw HostError{QStringLiteral("cannot connect to %1: %2").arg(erpdb::displayTarget(target), e.message())};
        }
    }
    void close() {
        if (m_lite) sqlite3_close(m_lite);
        if (m_pg) PQfinish(m_pg);
        m_lite = nullptr;
        m_pg = nullptr;
    }
    QString liteError() const { return QString::fromUtf8(sqlite3_errmsg(m_lite)); }

    sqlite3 *m_lite = nullptr;
    PGconn *m_pg = nullptr;
};

// ---- the plug-in ----

using DBSyncFn = void (*)(int32_t, const ErpDatabaseHandle *, int32_t);
using ReportFn = void (*)(int32_t, bool);
using ExitFn = void (*)();
using LastErrorFn = const char *(*)();

class Plugin {
public:
    explicit Plugin(const QString &path) {
        m_lib = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m_lib) throw HostError{QStringLiteral("cannot load the plug-in: %1").arg(QString::fromLocal8Bit(dlerror()))};
        DBSync = reinterpret_cast<DBSyncFn>(dlsym(m_lib, "DBSync"));
        Ex_F_RDemonstrativoFreteCompraMateriaPrima =
            reinterpret_cast<ReportFn>(dlsym(m_lib, "Ex_F_RDemonstrativoFreteCompraMateriaPrima"));
        LibExit = reinterpret_cast<ExitFn>(dlsym(m_lib, "LibExit"));
        LibLastError = reinterpret_cast<LastErrorFn>(dlsym(m_lib, "LibLastError"));
        if (!DBSync || !Ex_F_RDemonstrativoFreteCompraMateriaPrima || !LibExit || !LibLastError) {
            dlclose(m_lib);
            throw HostError{QStringLiteral("%1 does not export the plug-in entries").arg(path)};
        }
    }
    ~Plugin() { dlclose(m_lib); }
    Plugin(const Plugin &) = delete;
    Plugin &operator=(const Plugin &) = delete;

    // The last entry's failure, or an empty text.
    QString lastError() const {
        const char *e = LibLastError();
        return e ? QString::fromUtf8(e) : QString();
    }

    DBSyncFn DBSync = nullptr;
    ReportFn Ex_F_RDemonstrativoFreteCompraMateriaPrima = nullptr;
    ExitFn LibExit = nullptr;
    LastErrorFn LibLastError = nullptr;

private:
    void *m_lib = nullptr;
};

QString pluginPath() {
    const QString env = qEnvironmentVariable("FREIGHT_PLUGIN");
    if (!env.isEmpty()) return env;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("libfreightplugin.so"));
}

// The parameters the module reads at DBSync: one row each, in n_value order. No password:
// the module works on this very connection.
void writeSessionRows(HostConnection &conn, const QString &target, const Options &o) {
    conn.run("DELETE FROM orvel.orvel_session WHERE substr(name, 1, 5) = '*BDE*'",
             "DELETE FROM orvel.orvel_session WHERE substr(name, 1, 5) = '*BDE*'");
    const QString user = erpdb::targetKind(target) == erpdb::TargetKind::PostgreSQL
                             ? conn.run(nullptr, "SELECT session_user")
                             : db::osUserName();
    const QList<QPair<QString, QString>> rows{
        {QStringLiteral("SERVER NAME"), erpdb::displayTarget(target)},
        {QStringLiteral("USER NAME"), user},
        {QStringLiteral("LANGUAGE"), QString::number(o.language)},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(o.company)},
        {QStringLiteral("SQLQRYMODE"), QStringLiteral("SERVER")},
    };
    int order = 0;
    for (const auto &row : rows) {
        conn.run("INSERT INTO orvel.orvel_session (name, c_value, n_value) VALUES (?1, ?2, ?3)",
                 "INSERT INTO orvel.orvel_session (name, c_value, n_value) VALUES ($1, $2, $3::numeric)",
                 {QStringLiteral("*BDE*") + row.first, row.second, QString::number(++order)});
    }
}

// ---- screenshots and unattended runs ----

class ViewHooks : public QObject {
public:
    ViewHooks(int language, QObject *parent) : QObject(parent), m_language(language) {
        m_dir = qEnvironmentVariable("FREIGHT_SCREENSHOT_DIR");
        m_autorun = qEnvironmentVariable("FREIGHT_VIEW_AUTORUN") == QLatin1String("1");
        if (!m_dir.isEmpty()) QDir().mkpath(m_dir);
        if (active()) qApp->installEventFilter(this);
    }
    bool active() const { return !m_dir.isEmpty() || m_autorun; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        if (e->type() == QEvent::Show) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && w->isWindow() && !m_seen.contains(w->objectName())) {
                m_seen << w->objectName();
                QPointer<QWidget> window(w);
                // Let the window lay out and paint (the preview its first page) first.
                const int delay = w->objectName() == QLatin1String("F_Preview") ? 1500 : 400;
                QTimer::singleShot(delay, this, [this, window] {
                    if (window) shown(window);
                });
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    void shown(QWidget *w) {
        if (!m_dir.isEmpty()) {
            const QString name = QStringLiteral("%1-%2.png").arg(w->objectName()).arg(m_language);
            w->grab().save(QDir(m_dir).absoluteFilePath(name));
        }
        if (!m_autorun) return;
        const QString name = w->objectName();
        if (name == QLatin1String("F_RDemonstrativoFreteCompraMateriaPrima")) {
            m_form = w;
            if (auto *line = w->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox1")))
                QTextStream(stdout) << "line: " << line->currentText() << Qt::endl;
            // By name and property: the plug-in's control classes are its own copies.
            auto *from = w->findChild<QWidget *>(QStringLiteral("cxDateEdit1"));
            auto *to = w->findChild<QWidget *>(QStringLiteral("cxDateEdit2"));
            auto *view = w->findChild<QToolButton *>(QStringLiteral("B_Visualiza"));
            if (from && to) {
                from->setProperty("date", erpdb::demoPeriodFirst());
                to->setProperty("date", erpdb::demoPeriodLast());
            }
            if (view) {
                view->click();  // returns when the preview has closed
            }
            if (m_form) m_form->close();
        } else if (name == QLatin1String("F_Preview")) {
            w->close();
        } else {
            w->close();  // a message box: OK
        }
    }

    int m_language;
    QString m_dir;
    bool m_autorun = false;
    QStringList m_seen;
    QPointer<QWidget> m_form;
};

int runHost(const Options &o) {
    const QString target = o.database.isEmpty() ? erpdb::defaultDemoDatabase() : o.database;
    erpdb::installSqliteRoutines();

    int argc = 1;
    char name[] = "freight";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    ViewHooks hooks(o.language, &app);

    HostConnection conn(target);
    conn.run("SELECT set_empresa(?1)", "SELECT pkg_orvel.set_empresa($1::double precision)", {QString::number(o.company)});
    writeSessionRows(conn, target, o);

    Plugin plugin(pluginPath());
    const ErpDatabaseHandle handle = conn.handle();
    plugin.DBSync(0, &handle, 0);
    QString error = plugin.lastError();
    if (error.isEmpty()) {
        plugin.Ex_F_RDemonstrativoFreteCompraMateriaPrima(0, !o.modeless);
        error = plugin.lastError();
        if (error.isEmpty() && o.modeless) {
            // The host's own loop, until no window of the module is open any more.
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &app, [&app] {
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    if (w->isVisible()) return;
                }
                app.quit();
            });
            poll.start(200);
            app.exec();
        }
    }
    plugin.LibExit();
    if (error.isEmpty()) error = plugin.lastError();
    if (!error.isEmpty()) return failure(error);
    return 0;
}

}  // namespace

int runViewCommand(const QStringList &args) {
    Options o;
    try {
        o = parse(args);
    } catch (const BadInput &e) {
        failure(e.message);
        return usage();
    }
    if (!hasDisplay()) return writePdfInstead(o);
    try {
        return runHost(o);
    } catch (const HostError &e) {
        return failure(e.message);
    } catch (const std::exception &e) {
        return failure(QString::fromLocal8Bit(e.what()));
    }
}
