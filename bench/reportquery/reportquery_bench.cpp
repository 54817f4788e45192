// Times the freight statement's report query beside the statement it replaced (the yardstick),
// on one database, run after run in turn so that both see the same machine load. Not a test:
// run it by hand.
//
//   reportquery_bench TARGET [--line ID] [--from YYYY-MM-DD --to YYYY-MM-DD] [--runs N] [--orders N]
//
// TARGET is a SQLite directory or a PostgreSQL conninfo. Without --line, every production line;
// without dates, the whole demo period; all other filters 0. With --orders, a database without
// ERP rows is first filled with that many demo purchase orders. Prints, per statement, rows and
// the best wall time of the runs, and the yardstick's time over the current one. The rows of the
// two must be equal, value by value and in order; a difference is reported and fails the run.

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "db/Database.h"
#include "db/Query.h"
#include "erpdb/ErpDb.h"
#include "report/ReportQueries.h"
#include "yardstick/YardstickStatement.h"

namespace {

// The fixed period the figures are measured over.
const QDate kDemoUntil(2026, 11, 30);

struct Run {
    double seconds = 1e300;
    long rows = 0;
    size_t hash = 0;
};

// Opens the statement with the filters, reads every row and folds the values into a hash.
void runOnce(db::Query &q, const QStringList &statement, const QDate &from, const QDate &to, double line, Run &r) {
    q.Close();
    q.SQL().Assign(statement);
    q.ParamByName(QStringLiteral("data_abate_inicial")).setAsDate(from);
    q.ParamByName(QStringLiteral("data_abate_final")).setAsDate(to);
    q.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(line);
    q.ParamByName(QStringLiteral("codigo_fornecedor")).setAsFloat(0);
    q.ParamByName(QStringLiteral("codigo_transportador")).setAsFloat(0);
    q.ParamByName(QStringLiteral("id_cidade")).setAsFloat(0);
    QElapsedTimer t;
    t.start();
    long n = 0;
    size_t h = 0;
    for (q.Open(); !q.Eof(); q.Next()) {
        ++n;
        for (int i = 0; i < q.FieldCount(); ++i) {
            const QVariant v = q.value(i);
            // Numbers to 9 significant digits: the backends' last binary digits may differ.
            const QString text = v.isNull() ? QStringLiteral("<null>")
                                 : (v.typeId() == QMetaType::Double) ? QString::number(v.toDouble(), 'g', 9)
                                                                      : v.toString();
            h = h * 1000003u ^ qHash(text);
        }
    }
    const double s = t.elapsed() / 1000.0;
    q.Close();
    r.seconds = std::min(r.seconds, s);
    r.rows = n;
    r.hash = h;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s TARGET [--line ID] [--from YYYY-MM-DD --to YYYY-MM-DD] [--runs N] [--orders N]\n",
                     argv[0]);
        return 2;
    }
    try {
        const QString target = QString::fromLocal8Bit(argv[1]);
        std::vector<double> ids;
        QDate from = erpdb::demoPeriodFirst(kDemoUntil), to = erpdb::demoPeriodLast(kDemoUntil);
        int runs = 3, orders = 0;
        for (int i = 2; i + 1 < argc; i += 2) {
            const QString v = QString::fromLocal8Bit(argv[i + 1]);
            if (!std::strcmp(argv[i], "--line")) ids.push_back(v.toDouble());
            else if (!std::strcmp(argv[i], "--from")) from = QDate::fromString(v, Qt::ISODate);
            else if (!std::strcmp(argv[i], "--to")) to = QDate::fromString(v, Qt::ISODate);
            else if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, v.toInt());
            else if (!std::strcmp(argv[i], "--orders")) orders = v.toInt();
            else {
                std::fprintf(stderr, "unknown option %s\n", argv[i]);
                return 2;
            }
        }
        erpdb::installSqliteRoutines();
        if (orders > 0) {
            QElapsedTimer t;
            t.start();
            const erpdb::DemoSummary s = erpdb::generateDemo(target, orders, erpdb::kDefaultDemoSeed, kDemoUntil);
            std::printf("demo: %lld orders, %lld lots, %lld freight invoices in %.1f s\n", s.orders, s.lots,
                        s.freightInvoices, t.elapsed() / 1000.0);
        }

        db::Database database;
        database.setDatabaseName(QStringLiteral("Bench"));
        database.Params().setValues(QStringLiteral("SERVER NAME"), target);
        database.Open();
        if (ids.empty()) {
            db::Query lines;
            lines.setDatabaseName(database.DatabaseName());
            lines.SQL().Add(QStringLiteral("select id_linha_producao from orvel_pcp.linha_producao order by 1"));
            for (lines.Open(); !lines.Eof(); lines.Next()) ids.push_back(lines.value(0).toDouble());
            lines.Close();
        }

        const QStringList current = relatorioStatement(database.driver());
        const QStringList reference = yardstick::statement(database.driver());
        db::Query q;
        q.setDatabaseName(database.DatabaseName());
        q.setUniDirectional(true);
        std::printf("%-6s %9s %12s %12s %7s\n", "line", "rows", "current_s", "yardstick_s", "ratio");
        double sumCurrent = 0, sumYard = 0;
        bool same = true;
        for (double id : ids) {
            Run c, y;
            for (int i = 0; i < runs; ++i) {
                runOnce(q, current, from, to, id, c);
                runOnce(q, reference, from, to, id, y);
            }
            if (c.rows != y.rows || c.hash != y.hash) {
                same = false;
                std::printf("line %g: the rows differ (%ld against %ld)\n", id, c.rows, y.rows);
            }
            std::printf("%-6g %9ld %12.3f %12.3f %7.2f\n", id, c.rows, c.seconds, y.seconds,
                        c.seconds > 0 ? y.seconds / c.seconds : 0.0);
            sumCurrent += c.seconds;
            sumYard += y.seconds;
        }
        std::printf("%-6s %9s %12.3f %12.3f %7.2f\n", "all", "", sumCurrent, sumYard,
                    sumCurrent > 0 ? sumYard / sumCurrent : 0.0);
        if (!same) return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
