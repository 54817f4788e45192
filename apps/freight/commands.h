#pragma once
// Subcommands of the `freight` command. Each returns the process exit code
// (0 success, 2 bad input or a failure the user must act on).
#include <QStringList>
#include <functional>

class QApplication;

int runDbCommand(const QStringList &args);      // freight db init|demo ...
int runReportCommand(const QStringList &args);  // freight report ...
// freight view ...; `setUp` runs once the application exists, before the plug-in loads (tests
// watch and drive the windows from there).
using ViewSetUp = std::function<void(QApplication &app, int language)>;
int runViewCommand(const QStringList &args, const ViewSetUp &setUp = {});
int runContractsCommand(const QStringList &args);  // freight contracts units|dump|lookup|envelope|json-tables
int runPickCommand(const QStringList &args);    // freight pick ...
int runCodesCommand(const QStringList &args);   // freight codes lines|suppliers|carriers|cities ...
