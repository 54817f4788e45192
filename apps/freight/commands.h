#pragma once
// Subcommands of the `freight` command. Each returns the process exit code
// (0 success, 2 bad input or a failure the user must act on).
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QApplication;
class QCommandLineParser;

// Bad command-line input found while parsing; its message goes to commandFailure.
struct BadInput {
    QString message;
};

// One line on stderr, "freight <command>: <message>" with line breaks folded; returns exit code 2.
int commandFailure(const QString &command, const QString &message);

// Option readers shared by the subcommands; each throws BadInput naming the option.
// The value of an option given at most once.
std::optional<QString> singleValue(const QCommandLineParser &p, const QString &name);
// The subcommands that take no positional arguments refuse any.
void refuseArguments(const QCommandLineParser &p);
// --database, refused when empty: an empty target must not quietly mean the demo database.
std::optional<QString> databaseOption(const QCommandLineParser &p);
// The database a command works on: --database when given, else the one the plug-in's own
// connection settings name (FREIGHT_DATABASE, else the settings file), else the demo database,
// which is then said in one line on stderr. Throws db::Error when the demo cannot be used.
// `option`: the --database value, empty when not given.
QString databaseTarget(const QString &command, const QString &option);

int runDbCommand(const QStringList &args);      // freight db init|demo ...
int runReportCommand(const QStringList &args);  // freight report ...
// freight view ...; `setUp` runs once the application exists, before the plug-in loads (tests
// watch and drive the windows from there).
using ViewSetUp = std::function<void(QApplication &app, int language)>;
int runViewCommand(const QStringList &args, const ViewSetUp &setUp = {});
int runContractsCommand(const QStringList &args);  // freight contracts units|dump|lookup|envelope|json-tables
int runPickCommand(const QStringList &args);    // freight pick ...
int runCodesCommand(const QStringList &args);   // freight codes lines|suppliers|carriers|cities ...
