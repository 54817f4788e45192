#include <QCoreApplication>
#include <QTextStream>

#include "commands.h"

static int usage() {
    QTextStream(stderr) << "usage: freight view [--database TARGET] [--language 1|2|3] [--company N] [--modeless]\n"
                           "       freight report --database TARGET ... (--pdf FILE | --xlsx FILE | --csv FILE | --png DIR)\n"
                           "       freight pick [--database TARGET] [--variant 1|2|5] [--result N] [--search] --sql STATEMENT\n"
                           "       freight db init TARGET\n"
                           "       freight db demo TARGET [--orders N] [--seed S]\n"
                           "       freight contracts units|dump [UNIT] --json|lookup NS NAME|envelope UNIT INTF OP|json-tables\n";
    return 2;
}

int main(int argc, char **argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty()) return usage();
    const QString cmd = args.takeFirst();
    // Windows need a QApplication, created by the subcommands that show them.
    if (cmd == QLatin1String("db")) return runDbCommand(args);
    if (cmd == QLatin1String("report")) return runReportCommand(args);
    if (cmd == QLatin1String("view")) return runViewCommand(args);
    if (cmd == QLatin1String("contracts")) return runContractsCommand(args);
    if (cmd == QLatin1String("pick")) return runPickCommand(args);
    return usage();
}
