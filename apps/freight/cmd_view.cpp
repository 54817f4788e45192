// freight view [--database TARGET] [--language 1|2|3] [--company N] [--modeless]
//
// The ERP host's side of the plug-in, done the way a host does it: open the database with the
// native client library, make the company current, leave the connection parameters in the
// session table, load libfreightplugin.so and call its entries in their documented order.
//
// Without a display (none named, or none answering) the window cannot open: the statement of the
// first production line over the demo period is written to a PDF instead, by the same code as
// `freight report`.
//
// FREIGHT_PLUGIN names the plug-in to load instead of the installed one (lib/ in the build). Tests
// drive the windows through a set-up of their own (runViewCommand's second argument).

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include "HostConnection.h"
#include "PluginLoader.h"
#include "app/DisplayProbe.h"
#include "cli.h"
#include "commands.h"
#include "db/Database.h"
#include "erp_plugin.h"
#include "erpdb/ErpDb.h"

namespace {

const cli::Command kCommand{
    QStringLiteral("view"),
    QStringLiteral("the freight statement window, opened the way the ERP host opens it"),
    QStringLiteral("[--database TARGET] [--language 1|2|3] [--company N] [--modeless]"),
    QStringLiteral("Acts as the ERP host: opens the database with its native client library, makes the company "
                   "current, leaves the connection parameters in the session table, loads the plug-in "
                   "(libfreightplugin.so.1 from the library folder of this installation) and opens the statement window. Set the filters, "
                   "then View shows the preview, Print prints it.\n"
                   "Without a display (none set, or none answering) the window cannot open: the statement of the demo period is written to "
                   "freight-statement.pdf in the working folder (else in the documents folder) and its path is printed."),
    {
        cli::databaseOption(QStringLiteral("The ERP database: a directory (SQLite) or a PostgreSQL connection string. Default: the one "
                                           "FREIGHT_DATABASE or the settings file names, as for the plug-in; else the demo database, made "
                                           "(or brought up to today) when needed, and said on standard error.")),
        cli::languageOption(QStringLiteral("the windows")),
        cli::companyOption(QStringLiteral("The company made current before the window opens. Default: 1.")),
        {{QStringLiteral("modeless")}, {},
         QStringLiteral("Open the window without blocking the host; the command returns when the last window closes.")},
    },
    {QStringLiteral("freight view --language 3"), QStringLiteral("freight view --database postgresql://erp@db1/erp --company 2")},
};

int failure(const QString &message) { return cli::fail(kCommand, message); }

struct Options {
    QString database;
    int language = 1;
    qint64 company = 1;
    bool modeless = false;
};

Options parse(const QCommandLineParser &p) {
    Options o;
    cli::refuseArguments(p);
    o.modeless = p.isSet(QStringLiteral("modeless"));
    if (auto v = cli::database(p)) o.database = *v;
    o.language = cli::language(p);
    o.company = cli::company(p);
    return o;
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

int writePdfInstead(const Options &o, const QString &noDisplay) {
    const QString path = pdfPath();
    // A display was named but cannot be reached: say so, or the PDF looks like a fault of ours.
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        QTextStream(stderr) << "freight view: " << noDisplay << '\n';
    QTextStream(stdout) << "freight view: no display; writing the freight statement of the demo period instead\n";
    QString target;
    if (const int rc = cli::guarded(kCommand, [&] {
            target = cli::databaseTarget(QStringLiteral("view"), o.database);
            return 0;
        }))
        return rc;
    const QStringList args{QStringLiteral("--database"), target, QStringLiteral("--company"), QString::number(o.company),
                           QStringLiteral("--from"), erpdb::demoPeriodFirst().toString(Qt::ISODate), QStringLiteral("--to"),
                           erpdb::demoPeriodLast().toString(Qt::ISODate), QStringLiteral("--language"),
                           QString::number(o.language), QStringLiteral("--pdf"), path};
    const int rc = runReportCommand(args);
    if (rc == 0) QTextStream(stdout) << path << '\n';
    return rc;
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

int runHost(const Options &o, const ViewSetUp &setUp) {
    const QString target = cli::databaseTarget(QStringLiteral("view"), o.database);
    erpdb::installSqliteRoutines();

    const auto application = cli::application<QApplication>();
    QApplication &app = *application;
    app.setQuitOnLastWindowClosed(false);
    if (setUp) setUp(app, o.language);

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

int runViewCommand(const QStringList &args, const ViewSetUp &setUp) {
    QCommandLineParser parser;
    auto parsed = cli::readOptions<Options>(parser, kCommand, args, parse);
    if (const int *rc = std::get_if<int>(&parsed)) return *rc;
    Options &o = std::get<Options>(parsed);
    // Asked as the plug-in asks it: Qt ends the process when the display it picks cannot be opened.
    if (const QString noDisplay = app::displayUnavailableReason(); !noDisplay.isEmpty()) return writePdfInstead(o, noDisplay);
    return cli::guarded(kCommand, [&] { return runHost(o, setUp); });
}
