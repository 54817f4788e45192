#include <QCoreApplication>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "files/Cleanup.h"

static int usage() {
    QTextStream(stderr) << "usage: freight view [--database TARGET] [--language 1|2|3] [--company N] [--modeless]\n"
                           "       freight report --database TARGET ... (--pdf FILE | --xlsx FILE | --csv FILE | --png DIR)\n"
                           "       freight pick [--database TARGET] [--variant 1|2|5] [--result N] [--search] --sql STATEMENT\n"
                           "       freight db init TARGET\n"
                           "       freight db demo TARGET [--orders N] [--seed S]\n"
                           "       freight contracts units|dump [UNIT] --json|lookup NS NAME|envelope UNIT INTF OP|json-tables\n";
    return 2;
}

static int dispatch(const QString &cmd, const QStringList &args) {
    // Windows need a QApplication, created by the subcommands that show them.
    if (cmd == QLatin1String("db")) return runDbCommand(args);
    if (cmd == QLatin1String("report")) return runReportCommand(args);
    if (cmd == QLatin1String("view")) return runViewCommand(args);
    if (cmd == QLatin1String("contracts")) return runContractsCommand(args);
    if (cmd == QLatin1String("pick")) return runPickCommand(args);
    return usage();
}

int main(int argc, char **argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty()) return usage();
    const QString cmd = args.takeFirst();
    files::installSignalCleanup();
    int rc = dispatch(cmd, args);
    // What a script reads from us must have arrived (a full disk, a closed file).
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "freight %s: cannot write to standard output: %s\n", argv[1], std::strerror(errno));
        if (rc == 0) rc = 2;
    }
    return rc;
}
