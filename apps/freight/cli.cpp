#include "cli.h"

#include "commands.h"

#include <QRegularExpression>
#include <QTextStream>

namespace cli {
namespace {

const QStringList kHelp{QStringLiteral("h"), QStringLiteral("help")};
const QStringList kVersion{QStringLiteral("version")};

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

QString optionName(const QString &n) { return (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n; }

QString synopsisLines(const Command &c, const QString &lead) {
    QString out;
    for (const QString &form : c.synopsis.split(QLatin1Char('\n')))
        out += lead + commandName(c) + (form.isEmpty() ? QString() : QStringLiteral(" ") + form) + QLatin1Char('\n');
    return out;
}

std::vector<Option> allOptions(const Command &c) {
    std::vector<Option> all = c.options;
    all.push_back({kHelp, {}, QStringLiteral("Show this help and exit.")});
    all.push_back({kVersion, {}, QStringLiteral("Show the version and exit.")});
    return all;
}

// Qt's messages quote the option without dashes; ours name it as it is typed.
QString errorLine(const QCommandLineParser &p) {
    QString e = p.errorText();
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
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    p.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (const Option &o : allOptions(c)) {
        QCommandLineOption opt(o.names, o.description);
        if (!o.valueName.isEmpty()) opt.setValueName(o.valueName);
        p.addOption(opt);
    }
    if (!p.parse(QStringList{QStringLiteral("freight")} + args)) return fail(c, errorLine(p));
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

int fail(const Command &c, const QString &message) { return commandFailure(c.name, message); }

int usage(const Command &c) {
    QString lines = synopsisLines(c, QStringLiteral("       "));
    lines.replace(0, 6, QStringLiteral("usage:"));
    QTextStream(stderr) << lines << '(' << commandName(c) << " --help tells more)\n";
    return 2;
}

}  // namespace cli
