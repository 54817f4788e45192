#include <QTextStream>

#include "commands.h"

int runDbCommand(const QStringList &) {
    QTextStream(stderr) << "freight db: not available yet\n";
    return 2;
}
