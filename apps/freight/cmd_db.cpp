// freight db init TARGET
// freight db demo TARGET [--orders N] [--seed S] [--until YYYY-MM-DD]
// (full help: freight db init --help, freight db demo --help)

#include <QDate>
#include <QLocale>
#include <QTextStream>
#include <functional>
#include <unistd.h>
#include <vector>

#include "cli.h"
#include "commands.h"
#include "db/Types.h"
#include "db/Targets.h"
#include "erpdb/ErpDb.h"

namespace {

// Upper bound for --orders, checked in runDemo before the count is narrowed to int for
// generateDemo, so every accepted value fits in an int.
constexpr qint64 kMaxOrders = 10'000'000;
// Progress is switched on only when orders reach this and --quiet is absent, so --orders 9999
// never prints progress.
constexpr int kProgressFromOrders = 10'000;  // smaller demos finish before a progress line helps

// Appended to the descriptions of init, demo and the bare db command, so all three help texts
// describe TARGET the same way.
const QString kTargetHelp = QStringLiteral(
    "TARGET is a directory (SQLite: one <schema>.db file per schema) or a PostgreSQL connection string "
    "(postgresql://... or key=value). A password in it is never printed.");

const cli::Command kInit{
    QStringLiteral("db init"),
    QStringLiteral("create the ERP schema the module reads"),
    QStringLiteral("TARGET"),
    QStringLiteral("Creates whatever is missing of the ERP schemas, tables, indexes and routines the freight "
                   "statement reads; rows already there are kept.\n") + kTargetHelp,
    {},
    {QStringLiteral("freight db init /srv/erp"), QStringLiteral("freight db init postgresql://freight@db1/erp")},
};

const cli::Command kDemo{
    QStringLiteral("db demo"),
    QStringLiteral("a new ERP database filled with demo data"),
    QStringLiteral("TARGET [--orders N] [--seed S] [--until YYYY-MM-DD] [--quiet]"),
    QStringLiteral("Creates the schema in an empty TARGET and fills it with a made-up but consistent data set: "
                   "four companies, their production lines, cattle purchase orders with lots, producer invoices and "
                   "about 2.5 freight invoices per order. The slaughter dates spread over the two months ending on "
                   "the --until day; the same orders, seed and end date always give the same rows. Large sets are "
                   "written in a stream with progress on standard error.\n") + kTargetHelp,
    {
        {{QStringLiteral("orders")}, QStringLiteral("N"),
         QStringLiteral("Cattle purchase orders to make, 0 to 10000000. Default: %1.").arg(erpdb::kDefaultDemoOrders)},
        {{QStringLiteral("seed")}, QStringLiteral("S"), QStringLiteral("Seed of the made-up data, a whole number. Default: %1.").arg(erpdb::kDefaultDemoSeed)},
        {{QStringLiteral("until")}, QStringLiteral("YYYY-MM-DD"),
         QStringLiteral("Last slaughter date; the period is the two months ending on it. Default: today.")},
        {{QStringLiteral("quiet")}, {},
         QStringLiteral("No progress on standard error, and only the first line of the summary (where it was written).")},
    },
    {QStringLiteral("freight db demo ~/erp-demo"), QStringLiteral("freight db demo /tmp/big --orders 400000 --until 2026-11-30")},
};


// Only PostgreSQL is detected here and everything else is named SQLite, so callers use it only
// after refusing Invalid targets.
QString kindName(const QString &target) {
    return erpdb::targetKind(target) == erpdb::TargetKind::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

// Order matters: parse, demand exactly one TARGET, refuse an invalid one before anything is
// created, then create inside cli::guarded and print the summary only when that returned 0.
int runInit(const QStringList &args) {
    QCommandLineParser p;
    // A value from cli::parse means it already finished the command (help or a parse error) and
    // that status is returned; an empty optional means go on.
    if (const auto rc = cli::parse(p, kInit, args)) return *rc;
    if (p.positionalArguments().size() != 1) return cli::usage(kInit);
    const QString target = p.positionalArguments().first();
    if (erpdb::targetKind(target) == erpdb::TargetKind::Invalid) return cli::fail(kInit, db::targetRefusal(target));
    // cli::guarded hands back the lambda's 0 on success; any other status means the failure was
    // already reported, so the summary is skipped.
    if (const int rc = cli::guarded(kInit, [&] {
            erpdb::createSchema(target);
            return 0;
        }))
        return rc;
    // The target is printed through displayTarget, not as given, which keeps the help's promise
    // that a password in it is never printed.
    QTextStream(stdout) << "ERP database ready in " << erpdb::displayTarget(target) << " (" << kindName(target) << "): schemas "
                        << erpdb::schemaNames().join(QLatin1String(", ")) << '\n';
    return 0;
}

// Callable handed to generateDemo as (step, done, total); on a terminal it redraws one line per
// step with a carriage return and a percentage, otherwise it writes one plain line per new step
// name and no percentages.
class Progress {
public:
    // isatty(2) tests standard error, the stream every progress write goes to.
    explicit Progress(bool on) : m_on(on), m_tty(isatty(2)) {}
    // Ends an unfinished progress line so later output does not continue on the same terminal
    // line.
    ~Progress() { finishLine(); }

    void operator()(const QString &step, qint64 done, qint64 total) {
        if (!m_on) return;
        QTextStream err(stderr);
        // A new step closes the previous line and resets the percentage to -1, so the new step's
        // first report is always drawn.
        if (step != m_step) {
            finishLine();
            m_step = step;
            m_percent = -1;
            if (!m_tty) err << "  " << step << "...\n";
        }
        if (!m_tty) return;
        // Integer percentage, for example done 37500 of total 150000 gives 25; a total of 0 or
        // less gives -1, which draws the step name alone.
        const int percent = total > 0 ? int(done * 100 / total) : -1;
        // Redraws only when the whole percentage changes, about 101 writes per step however many
        // rows, except that a report with done 0 always draws.
        if (percent == m_percent && done != 0) return;
        m_percent = percent;
        err << "\r  " << step;
        if (percent >= 0) err << ' ' << percent << '%';
        // Trailing spaces cover characters left over from a longer earlier draw of this line.
        err << "   ";
        // Records that the cursor sits on an unfinished line, which finishLine closes with a
        // newline.
        m_open = true;
    }

private:
    void finishLine() {
        if (m_open) QTextStream(stderr) << '\n';
        m_open = false;
    }
    bool m_on, m_tty;
    bool m_open = false;
    QString m_step;
    int m_percent = -1;
};

// Each option keeps its default unless given; repeats, bad numbers and bad dates are refused
// before TARGET is looked at, then the data is generated inside cli::guarded and a summary
// printed.
int runDemo(const QStringList &args) {
    QCommandLineParser p;
    if (const auto rc = cli::parse(p, kDemo, args)) return *rc;
    // QCommandLineParser::value returns just one of several repeated values, so repeats are
    // refused instead of silently dropping one.
    for (const char *name : {"orders", "seed", "until"})
        if (p.values(QString::fromLatin1(name)).size() > 1)
            return cli::fail(kDemo, QStringLiteral("--%1 is given more than once").arg(QString::fromLatin1(name)));
    qint64 orders = erpdb::kDefaultDemoOrders;
    quint64 seed = erpdb::kDefaultDemoSeed;
    QDate until = QDate::currentDate();
    bool ok = false;
    if (p.isSet(QStringLiteral("orders"))) {
        const QString v = p.value(QStringLiteral("orders"));
        // Read as a 64-bit number so values too large for int fail the range check instead of
        // wrapping.
        orders = v.toLongLong(&ok);
        if (!ok || orders < 0 || orders > kMaxOrders)
            return cli::fail(kDemo, QStringLiteral("--orders needs a whole number from 0 to %1, not \"%2\"").arg(kMaxOrders).arg(v));
    }
    if (p.isSet(QStringLiteral("seed"))) {
        const QString v = p.value(QStringLiteral("seed"));
        seed = v.toULongLong(&ok);
        if (!ok) return cli::fail(kDemo, QStringLiteral("--seed needs a whole number, not \"%1\"").arg(v));
    }
    if (p.isSet(QStringLiteral("until"))) {
        const QString v = p.value(QStringLiteral("until"));
        // Exact format match; a malformed or impossible day such as 2026-02-30 gives an invalid
        // date and is refused.
        until = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
        if (!until.isValid()) return cli::fail(kDemo, QStringLiteral("--until needs a date as YYYY-MM-DD, not \"%1\"").arg(v));
    }
    // Checked after the options, so a bad option value reports its own message rather than the
    // usage text.
    if (p.positionalArguments().size() != 1) return cli::usage(kDemo);
    const QString target = p.positionalArguments().first();
    if (erpdb::targetKind(target) == erpdb::TargetKind::Invalid) return cli::fail(kDemo, db::targetRefusal(target));
    const bool quiet = p.isSet(QStringLiteral("quiet"));

    erpdb::DemoSummary s;
    if (const int rc = cli::guarded(kDemo, [&] {
            // Living inside the lambda, the Progress object is destroyed, closing its line, before
            // guarded returns, also when generateDemo throws.
            Progress progress(orders >= kProgressFromOrders && !quiet);
            // std::ref passes this one Progress object, so its step and percentage state carry
            // from call to call.
            s = erpdb::generateDemo(target, int(orders), seed, until, std::ref(progress));
            return 0;
        }))
        return rc;
    // The C locale fixes the date format and the English locale the number grouping, so 1234567
    // prints as 1,234,567 whatever the system locale.
    const QLocale c = QLocale::c();
    auto n = [&](qint64 v) { return QLocale(QLocale::English).toString(v); };
    QTextStream out(stdout);
    out << "demo database written to " << s.target << " (" << kindName(target) << ", seed " << seed << ")\n";
    // With --quiet only the line saying where the data went is printed.
    if (quiet) return 0;
    out << "  companies:           " << n(s.companies) << '\n'
        << "  production lines:    " << n(s.productionLines) << '\n'
        << "  purchase orders:     " << n(s.orders) << '\n'
        << "  freight invoices:    " << n(s.freightInvoices) << " (" << n(s.complementaryInvoices) << " complementary)\n"
        << "  period covered:      "
        << (s.first.isValid() ? c.toString(s.first, QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" .. ") +
                                    c.toString(s.last, QStringLiteral("yyyy-MM-dd"))
                              : QStringLiteral("none (no orders)"))
        << '\n'
        << "  rows written:        " << n(s.rows) << '\n';
    return 0;
}

// Name, synopsis and handler of each subcommand; used both to dispatch in runDbCommand and to
// build the db synopsis.
const std::vector<cli::Subcommand> kSubcommands{
    {QStringLiteral("init"), kInit.synopsis, runInit},
    {QStringLiteral("demo"), kDemo.synopsis, runDemo},
};

const cli::Command kDb{
    QStringLiteral("db"),
    QStringLiteral("create the ERP database, empty or with demo data"),
    cli::synopsisOf(kSubcommands),
    QStringLiteral("init creates the ERP schema the module reads; demo creates it and fills it with demo data. "
                   "freight db init --help and freight db demo --help tell more.\n") + kTargetHelp,
    {},
    {QStringLiteral("freight db demo ~/erp-demo --orders 1000")},
};

}  // namespace

// A known subcommand gets the remaining arguments; otherwise the arguments are parsed as the db
// command itself, so --help works, a word not starting with a dash is reported as unknown and
// anything else shows the usage.
int runDbCommand(const QStringList &args) {
    const QString sub = args.value(0);
    if (const cli::Subcommand *s = cli::find(kSubcommands, sub)) return s->run(args.mid(1));
    QCommandLineParser p;
    if (const auto rc = cli::parse(p, kDb, args)) return *rc;
    if (!sub.isEmpty() && !sub.startsWith(QLatin1Char('-'))) return cli::fail(kDb, QStringLiteral("unknown command \"%1\"").arg(sub));
    return cli::usage(kDb);
}
