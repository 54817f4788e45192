/*
 * Implements the command-line conventions shared by every freight command. It adds help and
 * version switches to each command, builds a manual-style help page, and rewrites Qt's parse
 * errors to name options as typed. It also provides readers for the common --database, --language
 * and --company options. A command calls parse() first and then the readers; any BadInput they
 * throw becomes one fail() line and exit code 2. It further resolves which database a command uses
 * and opens and deletes the module's shared data module around the command's work.
 */
#include "cli.h"

#include <QRegularExpression>
#include <QTextStream>

#include "datamodule/ConnectionSettings.h"
#include "datamodule/U_Datamodule_Library.h"
#include "erpdb/ErpDb.h"

namespace cli {
namespace {

// parse() tests help by its last name and version by its first. Either name works because
// QCommandLineParser treats an option's names as aliases.
const QStringList kHelp{QStringLiteral("h"), QStringLiteral("help")};
const QStringList kVersion{QStringLiteral("version")};

// Greedy word wrap: each '\n' starts a paragraph, and empty words from repeated spaces are
// dropped. A word moves to a new line when indent + line + 1 + word would exceed width; with
// indent 4 and width 78, that leaves 74 columns of text. A longer word still sits alone on its
// line, and an empty paragraph yields a line of padding only.
QString wrap(const QString &text, int indent, int width = 78) {
    QString out;
    const QString pad(indent, QLatin1Char(' '));
    for (const QString &para : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &word : para.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && indent + line.size() + 1 + word.size() > width) {
                out += pad + line + QLatin1Char('\n');
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        out += pad + line + QLatin1Char('\n');
    }
    return out;
}

QString commandName(const Command &c) { return c.name.isEmpty() ? QStringLiteral("freight") : QStringLiteral("freight ") + c.name; }

// One-letter names become short options and longer ones long options: "h" gives "-h", "help" gives
// "--help".
QString optionName(const QString &n) { return (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n; }

// Each '\n'-separated form gets its own line behind lead; an empty form gives the bare command
// name.
QString synopsisLines(const Command &c, const QString &lead) {
    QString out;
    for (const QString &form : c.synopsis.split(QLatin1Char('\n')))
        out += lead + commandName(c) + (form.isEmpty() ? QString() : QStringLiteral(" ") + form) + QLatin1Char('\n');
    return out;
}

// Help and version are appended to every command's own options, so the help page lists them last
// and parse() registers them for every command.
std::vector<Option> allOptions(const Command &c) {
    std::vector<Option> all = c.options;
    all.push_back({kHelp, {}, QStringLiteral("Show this help and exit.")});
    all.push_back({kVersion, {}, QStringLiteral("Show the version and exit.")});
    return all;
}

// Qt's messages quote the option without dashes; ours name it as it is typed.
QString errorLine(const QCommandLineParser &p) {
    QString e = p.errorText();
    // Takes the first quoted name in Qt's message. A name that already starts with '-' is kept;
    // otherwise optionName adds the dashes, so 'x' shows as "-x". Messages of other kinds pass
    // through with only a trailing period dropped.
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    const QRegularExpressionMatch m = quoted.match(e);
    const QString name = m.hasMatch() ? m.captured(1) : QString();
    const QString shown = name.startsWith(QLatin1Char('-')) ? name : optionName(name);
    if (e.startsWith(QLatin1String("Unknown option")) || e.startsWith(QLatin1String("Unknown options")))
        return QStringLiteral("unknown option %1").arg(shown);
    if (e.startsWith(QLatin1String("Missing value after"))) return QStringLiteral("%1 needs a value").arg(shown);
    if (e.startsWith(QLatin1String("Unexpected value after"))) return QStringLiteral("%1 takes no value").arg(shown);
    if (e.endsWith(QLatin1Char('.'))) e.chop(1);
    return e;
}

}  // namespace

QString version() { return QStringLiteral(FREIGHT_VERSION); }

// Sections follow manual-page order. ENVIRONMENT, FILES and EXAMPLES appear only when the command
// has entries for them, and the heading reads EXAMPLE for a single example.
QString helpText(const Command &c) {
    QString out;
    out += QStringLiteral("NAME\n    %1 - %2\n\n").arg(commandName(c), c.summary);
    out += QStringLiteral("SYNOPSIS\n") + synopsisLines(c, QStringLiteral("    ")) + QLatin1Char('\n');
    out += QStringLiteral("DESCRIPTION\n") + wrap(c.description, 4) + QLatin1Char('\n');
    out += QStringLiteral("OPTIONS\n");
    for (const Option &o : allOptions(c)) {
        QStringList names;
        for (const QString &n : o.names) names << optionName(n);
        out += QStringLiteral("    ") + names.join(QStringLiteral(", "));
        if (!o.valueName.isEmpty()) out += QLatin1Char(' ') + o.valueName;
        out += QLatin1Char('\n') + wrap(o.description, 8);
    }
    const auto entries = [&out](const char *heading, const std::vector<Entry> &list) {
        if (list.empty()) return;
        out += QLatin1Char('\n') + QLatin1String(heading) + QLatin1Char('\n');
        for (const Entry &e : list) out += QStringLiteral("    ") + e.name + QLatin1Char('\n') + wrap(e.description, 8);
    };
    entries("ENVIRONMENT", c.environment);
    entries("FILES", c.files);
    if (!c.examples.isEmpty()) {
        out += c.examples.size() > 1 ? QStringLiteral("\nEXAMPLES\n") : QStringLiteral("\nEXAMPLE\n");
        for (const QString &e : c.examples) out += QStringLiteral("    ") + e + QLatin1Char('\n');
    }
    return out;
}

std::optional<int> parse(QCommandLineParser &p, const Command &c, const QStringList &args) {
    // "-name" is read as "--name". Options after positional arguments still count as options, so
    // "freight codes lines --company 2" parses.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    p.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (const Option &o : allOptions(c)) {
        QCommandLineOption opt(o.names, o.description);
        if (!o.valueName.isEmpty()) opt.setValueName(o.valueName);
        p.addOption(opt);
    }
    // A program name is put in front because QCommandLineParser::parse skips the first element as
    // the executable.
    if (!p.parse(QStringList{QStringLiteral("freight")} + args)) return fail(c, errorLine(p));
    // Help is checked first, so when both switches are given, help wins.
    if (p.isSet(kHelp.last())) {
        QTextStream(stdout) << helpText(c);
        return 0;
    }
    if (p.isSet(kVersion.first())) {
        QTextStream(stdout) << "freight " << version() << '\n';
        return 0;
    }
    return std::nullopt;
}

int fail(const Command &c, const QString &message) { return fail(c.name, message); }

// Line breaks fold to spaces and simplified() collapses whitespace runs, so a multi-line error
// still prints as one line. An empty command name leaves just "freight: message".
int fail(const QString &commandName, const QString &message) {
    QString m = message;
    m.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextStream(stderr) << "freight" << (commandName.isEmpty() ? QString() : QLatin1Char(' ') + commandName) << ": "
                        << m.simplified() << '\n';
    return 2;
}

int usage(const Command &c) {
    // The lead is seven spaces; replacing the first six with "usage:" gives "usage: freight ..."
    // on the first line. Later forms keep all seven spaces and so line up under it.
    QString lines = synopsisLines(c, QStringLiteral("       "));
    lines.replace(0, 6, QStringLiteral("usage:"));
    QTextStream(stderr) << lines << '(' << commandName(c) << " --help tells more)\n";
    return 2;
}

// Each table entry contributes one line per synopsis form, each line starting with the entry's
// name.
QString synopsisOf(const std::vector<Subcommand> &table) {
    QStringList lines;
    for (const Subcommand &s : table)
        for (const QString &form : s.synopsis.split(QLatin1Char('\n')))
            lines << s.name + (form.isEmpty() ? QString() : QLatin1Char(' ') + form);
    return lines.join(QLatin1Char('\n'));
}

const Subcommand *find(const std::vector<Subcommand> &table, const QString &name) {
    for (const Subcommand &s : table)
        if (name == s.name) return &s;
    return nullptr;
}

Option databaseOption(const QString &description) { return {{QStringLiteral("database")}, QStringLiteral("TARGET"), description}; }

Option languageOption(const QString &what) {
    return {{QStringLiteral("language")}, QStringLiteral("1|2|3"),
            QStringLiteral("Language of %1: 1 Portuguese (default), 2 Spanish, 3 English.").arg(what)};
}

Option companyOption(const QString &description) { return {{QStringLiteral("company")}, QStringLiteral("N"), description}; }

// Repeating an option is refused rather than picking one of its values.
std::optional<QString> singleValue(const QCommandLineParser &p, const QString &name) {
    const QStringList v = p.values(name);
    if (v.size() > 1) throw BadInput{QStringLiteral("--%1 is given more than once").arg(name)};
    return v.isEmpty() ? std::optional<QString>() : std::optional<QString>(v.first());
}

// The value is trimmed before conversion, but the message quotes it as typed. For example,
// --language 4 against the range 1 to 3 throws "--language needs 1, 2 or 3, not "4"". Non-numeric
// text or a number out of qint64 range fails toLongLong and gets the same message.
std::optional<qint64> wholeNumber(const QCommandLineParser &p, const QString &name, qint64 low, qint64 high,
                                  const QString &needs) {
    const auto v = singleValue(p, name);
    if (!v) return std::nullopt;
    bool ok = false;
    const qint64 n = v->trimmed().toLongLong(&ok);
    if (!ok || n < low || n > high) throw BadInput{QStringLiteral("--%1 needs %2, not \"%3\"").arg(name, needs, *v)};
    return n;
}

void refuseArguments(const QCommandLineParser &p) {
    if (!p.positionalArguments().isEmpty())
        throw BadInput{QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().first())};
}

// An absent option stays nullopt; only a given but blank value is refused.
std::optional<QString> database(const QCommandLineParser &p) {
    auto v = singleValue(p, QStringLiteral("database"));
    if (v && v->trimmed().isEmpty()) throw BadInput{QStringLiteral("--database needs a target")};
    return v;
}

int language(const QCommandLineParser &p) {
    return int(wholeNumber(p, QStringLiteral("language"), 1, 3, QStringLiteral("1, 2 or 3")).value_or(1));
}

qint64 company(const QCommandLineParser &p) {
    return wholeNumber(p, QStringLiteral("company"), 1, 999'999'999, QStringLiteral("a company code")).value_or(1);
}

// Only an empty option falls through. A configured value with any non-space text is returned as
// stored, untrimmed. The demo path is announced on stderr, so stdout output such as CSV stays
// clean.
QString databaseTarget(const QString &command, const QString &option) {
    if (!option.isEmpty()) return option;
    const QString configured = datamodule::loadConnectionSettings().database;
    if (!configured.trimmed().isEmpty()) return configured;
    const QString demo = erpdb::defaultDemoDatabase();
    QTextStream(stderr) << "freight " << command << ": using the demo database at " << demo << '\n';
    return demo;
}

// Qt keeps both for the application's life.
int &applicationArgc() {
    // Both are static, so they outlive every application object built from them. argc is 1 to
    // match the single name in argv, and the trailing null ends the list.
    static int argc = 1;
    return argc;
}

char **applicationArgv() {
    static char name[] = "freight";
    static char *argv[] = {name, nullptr};
    return argv;
}

// The global is set as soon as the module exists and before Open(), so if Open() throws,
// closeModuleDatabase() can still delete it. The language is applied before the connection opens.
TDataModule_Library *openModuleDatabase(QObject *owner, const QString &target, int language,
                                        std::optional<qint64> company) {
    auto *dm = new TDataModule_Library(owner);
    DataModule_Library = dm;
    dm->siLangDispatcher_Main->setActiveLanguage(language);
    dm->Database1->Params().setValues(QStringLiteral("SERVER NAME"), target);
    if (company) dm->Database1->Params().setValues(QStringLiteral("DEFAULT COMPANY"), QString::number(*company));
    dm->Database1->Open();
    return dm;
}

// Deleting a null pointer does nothing, so this may run when no module was opened, for example
// after the target lookup failed.
void closeModuleDatabase() {
    delete DataModule_Library;
    DataModule_Library = nullptr;
}

}  // namespace cli
