#pragma once
// One command-line style for every subcommand: QCommandLineParser underneath; --help/-h prints
// the manual page on stdout and exits 0; --version likewise; an unknown option, a missing or a bad
// value prints one line naming the option on stderr and exits 2.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "base/Error.h"

class TDataModule_Library;
class QObject;

namespace cli {

struct Option {
    QStringList names;    // {"database"}; single letters are short options
    QString valueName;    // empty: a switch
    QString description;  // one paragraph, wrapped when printed
};

// A variable or file the command reads, for the ENVIRONMENT and FILES sections.
struct Entry {
    QString name;
    QString description;  // one paragraph, wrapped when printed
};

struct Command {
    QString name;         // "report", "db demo"
    QString summary;      // one line: what it does
    QString synopsis;     // what follows "freight NAME" in the usage line(s), '\n' between forms
    QString description;  // paragraphs separated by '\n'
    std::vector<Option> options;
    QStringList examples;
    std::vector<Entry> environment = {};
    std::vector<Entry> files = {};
};

// One command under a command word ("db" → "init", "demo"; "freight" → "view", ...): what it
// takes, as the usage line of the word above shows it, and what runs it with the arguments after
// its name. The word's usage is made from its table, so a command is named once.
struct Subcommand {
    QString name;
    QString synopsis;  // what follows the name in the usage line(s), '\n' between forms
    int (*run)(const QStringList &args);
};

// The usage lines of a table, for the synopsis of the command word above it.
QString synopsisOf(const std::vector<Subcommand> &table);
// The entry named `name`; null when none is.
const Subcommand *find(const std::vector<Subcommand> &table, const QString &name);

QString version();
QString helpText(const Command &c);

// nullopt: parsed, go on; otherwise the exit code to return (0 after --help or --version, 2 after
// an error already reported).
std::optional<int> parse(QCommandLineParser &p, const Command &c, const QStringList &args);

// "freight NAME: message" as one line on stderr (line breaks folded); returns 2.
int fail(const Command &c, const QString &message);
int fail(const QString &commandName, const QString &message);
// The usage line(s) and where the help is, on stderr; returns 2.
int usage(const Command &c);

// Bad command-line input found while reading the options; its message goes to fail().
class BadInput : public base::Error {
public:
    using base::Error::Error;
};

// Runs a command's work and turns what it throws into its one line on stderr (exit 2): our own
// failures (base::Error, BadInput among them) and the run-time's alike.
template <class Work>
int guarded(const Command &c, Work &&work) {
    try {
        return work();
    } catch (const std::exception &e) {
        return fail(c, QString::fromUtf8(e.what()));
    }
}

// Parses the command line, then reads the command's options with `read(parser)`: the options, or
// the exit code to return (after --help or --version, or a refusal already reported).
template <class Options, class Read>
std::variant<Options, int> readOptions(QCommandLineParser &p, const Command &c, const QStringList &args, Read &&read) {
    if (const auto rc = parse(p, c, args)) return *rc;
    try {
        return read(p);
    } catch (const BadInput &e) {
        return fail(c, e.message());
    }
}

// The options several commands take: one name, value name and wording for each. The reader of
// each throws BadInput naming the option.
// --database TARGET, described as the command uses it.
Option databaseOption(const QString &description);
// --language 1|2|3: "Language of <what>: 1 Portuguese (default), 2 Spanish, 3 English."
Option languageOption(const QString &what);
// --company N, described as the command uses it.
Option companyOption(const QString &description);

// The value of an option given at most once.
std::optional<QString> singleValue(const QCommandLineParser &p, const QString &name);
// A whole number from `low` to `high`; outside them: "--NAME needs NEEDS, not "VALUE"".
std::optional<qint64> wholeNumber(const QCommandLineParser &p, const QString &name, qint64 low, qint64 high,
                                  const QString &needs);
// The subcommands that take no positional arguments refuse any.
void refuseArguments(const QCommandLineParser &p);
// --database, refused when empty: an empty target must not quietly mean the demo database.
std::optional<QString> database(const QCommandLineParser &p);
// --language, 1 when not given.
int language(const QCommandLineParser &p);
// --company, 1 when not given.
qint64 company(const QCommandLineParser &p);

// The database a command works on: --database when given, else the one the plug-in's own
// connection settings name (FREIGHT_DATABASE, else the settings file), else the demo database,
// which is then said in one line on stderr. Throws db::Error or files::FileError when the demo cannot be used.
// `option`: the --database value, empty when not given.
QString databaseTarget(const QString &command, const QString &option);

// The module's shared data module (DataModule_Library), owned by `owner`, in the language asked
// for, its connection pointed at `target` and opened; account and password stay those of the
// settings; without `company` the settings' default company stays. closeModuleDatabase() deletes it.
TDataModule_Library *openModuleDatabase(QObject *owner, const QString &target, int language,
                                        std::optional<qint64> company = std::nullopt);
void closeModuleDatabase();

// The application object a command needs (QCoreApplication, QGuiApplication, QApplication), made
// as the command line makes it: with the program's name as its only argument.
int &applicationArgc();
char **applicationArgv();
template <class App>
std::unique_ptr<App> application() {
    return std::make_unique<App>(applicationArgc(), applicationArgv());
}

}  // namespace cli
