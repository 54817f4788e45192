#include <QCoreApplication>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "cli.h"
#include "commands.h"
#include "files/Cleanup.h"
#include "files/OutputFile.h"

namespace {

const cli::Command kFreight{
    {},
    QStringLiteral("the freight statement of raw-material purchases, from the command line"),
    QStringLiteral("view [--database TARGET] [--language 1|2|3] [--company N] [--modeless]\n"
                   "report [--database TARGET] --from YYYY-MM-DD --to YYYY-MM-DD ... (--pdf FILE | --xlsx FILE | --csv FILE | --png DIR)\n"
                   "pick [--database TARGET] [--variant 1|2|5] [--result N] [--search] [--language 1|2|3] --sql STATEMENT\n"
                   "db init TARGET\n"
                   "db demo TARGET [--orders N] [--seed S] [--until YYYY-MM-DD]\n"
                   "contracts units|dump|lookup|envelope|json-tables ..."),
    QStringLiteral("view opens the statement window as the ERP host does; report writes the statement to a PDF, "
                   "PNG, spreadsheet or CSV file; pick asks for one row of a statement in a pick-list; db creates the ERP database, empty or with demo data; contracts "
                   "lists and prints the service contracts the plug-in carries.\n"
                   "freight COMMAND --help shows the manual of each command. Exit status: 0 success, 2 bad input or "
                   "a failure the user must act on (one line on standard error)."),
    {},
    {QStringLiteral("freight view"), QStringLiteral("freight report --from 2026-10-01 --to 2026-11-30 --pdf statement.pdf"),
     QStringLiteral("freight db demo ~/erp-demo --orders 1000")},
};

}  // namespace

// args: everything after the program name, the command first.
static int dispatch(const QStringList &args) {
    const QString cmd = args.value(0);
    // Windows need a QApplication, created by the subcommands that show them.
    if (cmd == QLatin1String("db")) return runDbCommand(args.mid(1));
    if (cmd == QLatin1String("report")) return runReportCommand(args.mid(1));
    if (cmd == QLatin1String("view")) return runViewCommand(args.mid(1));
    if (cmd == QLatin1String("contracts")) return runContractsCommand(args.mid(1));
    if (cmd == QLatin1String("pick")) return runPickCommand(args.mid(1));
    QCommandLineParser p;
    if (const auto rc = cli::parse(p, kFreight, args)) return *rc;
    if (!cmd.isEmpty()) return cli::fail(kFreight, QStringLiteral("unknown command \"%1\"").arg(cmd));
    return cli::usage(kFreight);
}

int main(int argc, char **argv) {
    // What the files we write name as the program that made them.
    QCoreApplication::setApplicationName(QStringLiteral("freight"));
    QCoreApplication::setApplicationVersion(cli::version());
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    files::installSignalCleanup();
    files::guardStandardStreams();
    int rc = dispatch(args);
    // What a script reads from us must have arrived (a full disk, a closed file).
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const char *why = files::standardStreamWasClosed(STDOUT_FILENO) ? "it is closed" : std::strerror(errno);
        std::fprintf(stderr, "freight%s%s: cannot write to standard output: %s\n", argc > 1 ? " " : "", argc > 1 ? argv[1] : "", why);
        if (rc == 0) rc = 2;
    }
    return rc;
}
