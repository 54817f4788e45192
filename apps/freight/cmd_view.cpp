#include <QTextStream>

#include "commands.h"

int runViewCommand(const QStringList &) {
    QTextStream(stderr) << "freight view: not available yet\n";
    return 2;
}
