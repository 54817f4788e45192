/*
 * Runs the `freight` command: it turns the arguments into a QStringList and installs a Qt message
 * filter, signal cleanup and standard-stream guards. It then hands the arguments to dispatch,
 * which runs a subcommand from kCommands or answers from the top-level description kFreight. After
 * the command returns, it flushes standard output and turns a write failure into exit status 2
 * when the command itself had succeeded. The message handler must be installed before anything
 * logs, because g_qtMessages keeps the previous handler that qtMessage forwards to.
 */
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "files/Cleanup.h"
#include "files/OutputFile.h"

namespace {

// A pointer to runViewCommand would still take two parameters, since a default argument is not
// part of a function's type; this wrapper gives the one-argument form that dispatch calls, with an
// empty setUp.
int runView(const QStringList &args) { return runViewCommand(args); }

// The commands, in the order the usage shows them. Each makes the application object it needs
// (windows need a QApplication) once its options are read.
const std::vector<cli::Subcommand> kCommands{
    {QStringLiteral("view"), QStringLiteral("[--database TARGET] [--language 1|2|3] [--company N] [--modeless]"), runView},
    {QStringLiteral("report"), QStringLiteral("[--database TARGET] [--company N] --from YYYY-MM-DD --to YYYY-MM-DD ... (--pdf FILE | --xlsx FILE | --csv FILE | --png DIR)"),
     runReportCommand},
    {QStringLiteral("pick"), QStringLiteral("[--database TARGET] [--variant 1|2|5] [--result N] [--search] [--language 1|2|3] --sql STATEMENT"), runPickCommand},
    {QStringLiteral("db"), QStringLiteral("init TARGET\ndemo TARGET [--orders N] [--seed S] [--until YYYY-MM-DD] [--quiet]"), runDbCommand},
    {QStringLiteral("codes"), QStringLiteral("lines|suppliers|carriers|cities [--database TARGET] [--company N] [--language 1|2|3]"), runCodesCommand},
    {QStringLiteral("contracts"), QStringLiteral("units|dump|lookup|envelope|json-tables ..."), runContractsCommand},
};

// Describes the program as a whole for cli::parse, cli::fail and cli::usage; its synopsis is built
// from kCommands, so the usage lists the commands in that vector's order.
const cli::Command kFreight{
    {},
    QStringLiteral("the freight statement of raw-material purchases, from the command line"),
    cli::synopsisOf(kCommands),
    QStringLiteral("view opens the statement window as the ERP host does; report writes the statement to a PDF, "
                   "PNG, spreadsheet or CSV file; pick asks for one row of a statement in a pick-list; codes lists the codes the filters take (lines, suppliers, carriers, cities) as CSV; db creates the ERP database, empty or with demo data; contracts "
                   "lists and prints the service contracts the plug-in carries.\n"
                   "freight COMMAND --help shows the manual of each command. Exit status: 0 success, 2 bad input or "
                   "a failure the user must act on (one line on standard error)."),
    {},
    {QStringLiteral("freight view"), QStringLiteral("freight report --from 2026-10-01 --to 2026-11-30 --pdf statement.pdf"),
     QStringLiteral("freight db demo ~/erp-demo --orders 1000")},
    {
        {QStringLiteral("FREIGHT_DATABASE"),
         QStringLiteral("The ERP database when --database is not given (view, report, pick), as the plug-in reads it "
                        "before a host hands over its connection; wins over the settings file.")},
        {QStringLiteral("FREIGHT_DB_USER, FREIGHT_DB_PASSWORD"),
         QStringLiteral("The database account of the connection the command opens itself (report, pick); win over the "
                        "settings file. The password is never printed.")},
        {QStringLiteral("FREIGHT_ROLE_PASSWORD, FREIGHT_LOCK_TIMEOUT"),
         QStringLiteral("The module role's password; seconds a PostgreSQL statement waits for a lock (default 30).")},
        {QStringLiteral("FREIGHT_CONFIG"), QStringLiteral("The settings file to read instead of connection.ini (see FILES).")},
        {QStringLiteral("FREIGHT_DEMO_DB"),
         QStringLiteral("The folder of the demo database used when no database is named anywhere. A database there that "
                        "is not a demo made by freight is refused, never rebuilt.")},
        {QStringLiteral("XDG_CONFIG_HOME, XDG_DATA_HOME, HOME"),
         QStringLiteral("Where the settings file and the demo database are looked for (see FILES).")},
        {QStringLiteral("FREIGHT_PLUGIN"),
         QStringLiteral("view: the plug-in library to load instead of the one in the library folder beside freight's.")},
        {QStringLiteral("DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM"),
         QStringLiteral("The display of the windows (view, pick); view without any writes the statement to a PDF instead.")},
        {QStringLiteral("PGHOST, PGPORT, PGUSER, PGPASSWORD, PGPASSFILE ..."),
         QStringLiteral("libpq's own variables fill what a PostgreSQL target leaves out.")},
        {QStringLiteral("RPT_FONT_DIR"), QStringLiteral("The folder of the Liberation fonts the pages are drawn with.")},
        {QStringLiteral("TERM"), QStringLiteral("Progress goes to standard error only when it is a terminal; it uses no escape sequences.")},
    },
    {
        {QStringLiteral("$XDG_CONFIG_HOME/freight/connection.ini"),
         QStringLiteral("(~/.config/freight/connection.ini without XDG_CONFIG_HOME) Section [connection], keys "
                        "database, user, password, role_password, lock_timeout: the settings of the connection, read "
                        "as the plug-in reads them; the environment wins.")},
        {QStringLiteral("$XDG_DATA_HOME/freight/demo-db"),
         QStringLiteral("(~/.local/share/freight/demo-db without XDG_DATA_HOME) The demo database, made on first use "
                        "and brought up to today when it ends before.")},
        {QStringLiteral("libfreightplugin.so"), QStringLiteral("The plug-in that view loads, from the library folder beside freight's.")},
        {QStringLiteral("traducaodevexpress.ini beside freight"),
         QStringLiteral("Optional translations of the controls' own texts.")},
    },
};

}  // namespace

// The handler Qt had before qtMessage, as returned by qInstallMessageHandler in main; when it is
// null, qtMessage formats and prints the message itself.
static QtMessageHandler g_qtMessages = nullptr;

// Qt's remarks about the session it starts in (no runtime folder, its permissions) say nothing
// to someone running a command; every other message goes on as Qt would show it.
static void qtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    // Only warnings whose text begins with "QStandardPaths: " are dropped; other warnings and
    // every other message type pass through.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: "))) return;
    if (g_qtMessages) {
        g_qtMessages(type, context, message);
    } else {
        // qFormatLogMessage applies Qt's message pattern, so the line looks as Qt's own output
        // would.
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

// args: everything after the program name, the command first.
static int dispatch(const QStringList &args) {
    // With no arguments, value(0) yields an empty string rather than reading past the end of the
    // list.
    const QString cmd = args.value(0);
    // A known command gets only the words after its name and reads its own options from them.
    if (const cli::Subcommand *c = cli::find(kCommands, cmd)) return c->run(args.mid(1));
    QCommandLineParser p;
    // When the first word names no command, the arguments are parsed against the top-level
    // description; a returned value is the exit code to end with at once.
    if (const auto rc = cli::parse(p, kFreight, args)) return *rc;
    // A first word that parsing accepted but that matches no command is reported through
    // cli::fail.
    if (!cmd.isEmpty()) return cli::fail(kFreight, QStringLiteral("unknown command \"%1\"").arg(cmd));
    // With no arguments at all, the usage is shown.
    return cli::usage(kFreight);
}

int main(int argc, char **argv) {
    // What the files we write name as the program that made them.
    QCoreApplication::setApplicationName(QStringLiteral("freight"));
    QCoreApplication::setApplicationVersion(cli::version());
    // Installed before any other work, so every later Qt message goes through the filter.
    g_qtMessages = qInstallMessageHandler(qtMessage);
    QStringList args;
    // Arguments are decoded from the locale's encoding, skipping argv[0].
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    // Both are set up before dispatch, so they are in place for every command.
    files::installSignalCleanup();
    files::guardStandardStreams();
    int rc = dispatch(args);
    // What a script reads from us must have arrived (a full disk, a closed file).
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        // A stream the guard found closed gets its own reason; otherwise errno from the failed
        // flush or write explains it.
        const char *why = files::standardStreamWasClosed(STDOUT_FILENO) ? "it is closed" : std::strerror(errno);
        // The message names the command word when there was one: "freight report: cannot write..."
        // with arguments, "freight: cannot write..." without.
        std::fprintf(stderr, "freight%s%s: cannot write to standard output: %s\n", argc > 1 ? " " : "", argc > 1 ? argv[1] : "", why);
        // A failing command keeps its own exit code; only a success is turned into 2.
        if (rc == 0) rc = 2;
    }
    return rc;
}
