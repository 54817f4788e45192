/*
 * Shared command-line helpers: a failure printed as one line with exit status 2, options read at
 * most once, stray arguments refused, and the database target taken from the option, else the
 * settings file, else the demo database.
 */
#include "commands.h"

#include <QCommandLineParser>
#include <QTextStream>

#include "datamodule/ConnectionSettings.h"
#include "erpdb/ErpDb.h"

int commandFailure(const QString &command, const QString &message) {
    QString m = message;
    // Newlines become spaces and simplified() collapses runs of blanks, so a multi-line message
    // still prints as one line, e.g. "freight report: --from is required".
    m.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextStream(stderr) << "freight" << (command.isEmpty() ? QString() : QLatin1Char(' ') + command) << ": " << m.simplified() << '\n';
    return 2;
}

std::optional<QString> singleValue(const QCommandLineParser &p, const QString &name) {
    const QStringList v = p.values(name);
    // A repeated option is refused rather than resolved to its first or last value.
    if (v.size() > 1) throw BadInput{QStringLiteral("--%1 is given more than once").arg(name)};
    return v.isEmpty() ? std::optional<QString>() : std::optional<QString>(v.first());
}

void refuseArguments(const QCommandLineParser &p) {
    if (!p.positionalArguments().isEmpty())
        throw BadInput{QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().first())};
}

std::optional<QString> databaseOption(const QCommandLineParser &p) {
    auto v = singleValue(p, QStringLiteral("database"));
    if (v && v->trimmed().isEmpty()) throw BadInput{QStringLiteral("--database needs a target")};
    return v;
}

QString databaseTarget(const QString &command, const QString &option) {
    if (!option.isEmpty()) return option;
    const QString configured = datamodule::loadConnectionSettings().database;
    // A setting of only blanks counts as none.
    if (!configured.trimmed().isEmpty()) return configured;
    const QString demo = erpdb::defaultDemoDatabase();
    QTextStream(stderr) << "freight " << command << ": using the demo database at " << demo << '\n';
    return demo;
}
