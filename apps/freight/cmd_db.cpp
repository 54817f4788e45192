// freight db init TARGET
// freight db demo TARGET [--orders N] [--seed S]

#include <QLocale>
#include <QTextStream>
#include <functional>
#include <unistd.h>

#include "commands.h"
#include "db/Types.h"
#include "erpdb/ErpDb.h"

namespace {

constexpr qint64 kMaxOrders = 10'000'000;
constexpr int kProgressFromOrders = 10'000;  // smaller demos finish before a progress line helps

int usage() {
    QTextStream(stderr) << "usage: freight db init TARGET\n"
                           "       freight db demo TARGET [--orders N] [--seed S]\n"
                           "TARGET: a directory (SQLite) or a PostgreSQL connection string (postgresql://... or key=value)\n";
    return 2;
}

int failure(const QString &what, const QString &message) { return commandFailure(QStringLiteral("db ") + what, message); }

QString kindName(const QString &target) {
    return erpdb::targetKind(target) == erpdb::TargetKind::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

int runInit(const QStringList &args) {
    if (args.size() != 1) return usage();
    const QString target = args.first();
    if (erpdb::targetKind(target) == erpdb::TargetKind::Invalid) return failure(QStringLiteral("init"), QStringLiteral("no database named"));
    try {
        erpdb::createSchema(target);
    } catch (const db::Error &e) {
        return failure(QStringLiteral("init"), e.message());
    }
    QTextStream(stdout) << "ERP database ready in " << erpdb::displayTarget(target) << " (" << kindName(target) << "): schemas "
                        << erpdb::schemaNames().join(QLatin1String(", ")) << '\n';
    return 0;
}

class Progress {
public:
    explicit Progress(bool on) : m_on(on), m_tty(isatty(2)) {}
    ~Progress() { finishLine(); }

    void operator()(const QString &step, qint64 done, qint64 total) {
        if (!m_on) return;
        QTextStream err(stderr);
        if (step != m_step) {
            finishLine();
            m_step = step;
            m_percent = -1;
            if (!m_tty) err << "  " << step << "...\n";
        }
        if (!m_tty) return;
        const int percent = total > 0 ? int(done * 100 / total) : -1;
        if (percent == m_percent && done != 0) return;
        m_percent = percent;
        err << "\r  " << step;
        if (percent >= 0) err << ' ' << percent << '%';
        err << "   ";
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

int runDemo(const QStringList &args) {
    QString target;
    qint64 orders = erpdb::kDefaultDemoOrders;
    quint64 seed = erpdb::kDefaultDemoSeed;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--orders") || a == QLatin1String("--seed")) {
            if (i + 1 >= args.size()) return failure(QStringLiteral("demo"), a + QStringLiteral(" needs a value"));
            const QString v = args[++i];
            bool ok = false;
            if (a == QLatin1String("--orders")) {
                orders = v.toLongLong(&ok);
                if (!ok || orders < 0 || orders > kMaxOrders)
                    return failure(QStringLiteral("demo"),
                                   QStringLiteral("--orders needs a whole number from 0 to %1, not \"%2\"").arg(kMaxOrders).arg(v));
            } else {
                seed = v.toULongLong(&ok);
                if (!ok) return failure(QStringLiteral("demo"), QStringLiteral("--seed needs a whole number, not \"%1\"").arg(v));
            }
        } else if (a.startsWith(QLatin1String("--")) || !target.isEmpty()) {
            return usage();
        } else {
            target = a;
        }
    }
    if (target.isEmpty()) return usage();
    if (erpdb::targetKind(target) == erpdb::TargetKind::Invalid) return failure(QStringLiteral("demo"), QStringLiteral("no database named"));

    erpdb::DemoSummary s;
    try {
        Progress progress(orders >= kProgressFromOrders);
        s = erpdb::generateDemo(target, int(orders), seed, std::ref(progress));
    } catch (const db::Error &e) {
        return failure(QStringLiteral("demo"), e.message());
    }
    const QLocale c = QLocale::c();
    auto n = [&](qint64 v) { return QLocale(QLocale::English).toString(v); };
    QTextStream out(stdout);
    out << "demo database written to " << s.target << " (" << kindName(target) << ", seed " << seed << ")\n"
        << "  companies:           " << n(s.companies) << '\n'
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

}  // namespace

int runDbCommand(const QStringList &args) {
    if (args.isEmpty()) return usage();
    const QString sub = args.first();
    if (sub == QLatin1String("init")) return runInit(args.mid(1));
    if (sub == QLatin1String("demo")) return runDemo(args.mid(1));
    return usage();
}
