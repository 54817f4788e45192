#pragma once
// One command-line style for every subcommand: QCommandLineParser underneath; --help/-h prints
// the manual page on stdout and exits 0; --version likewise; an unknown option, a missing or a bad
// value prints one line naming the option on stderr and exits 2.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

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

QString version();
QString helpText(const Command &c);

// nullopt: parsed, go on; otherwise the exit code to return (0 after --help or --version, 2 after
// an error already reported).
std::optional<int> parse(QCommandLineParser &p, const Command &c, const QStringList &args);

// "freight NAME: message" as one line on stderr; returns 2.
int fail(const Command &c, const QString &message);
// The usage line(s) and where the help is, on stderr; returns 2.
int usage(const Command &c);

}  // namespace cli
