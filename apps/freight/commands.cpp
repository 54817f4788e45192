#include "commands.h"

#include <QTextStream>

int commandFailure(const QString &command, const QString &message) {
    QString m = message;
    m.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextStream(stderr) << "freight" << (command.isEmpty() ? QString() : QLatin1Char(' ') + command) << ": " << m.simplified() << '\n';
    return 2;
}
