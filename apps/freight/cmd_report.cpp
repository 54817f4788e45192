#include <QTextStream>

#include "commands.h"

int runReportCommand(const QStringList &) {
    QTextStream(stderr) << "freight report: not available yet\n";
    return 2;
}
