// Times the freight statement's report query on a demo database: every production line over
// the whole demo period, all other filters 0. Not a test: run it by hand on a quiet machine.
//
//   reportquery_bench TARGET [ORDERS]
//
// TARGET is a SQLite directory or a PostgreSQL conninfo. With ORDERS, a database without ERP
// rows is first filled with that many demo purchase orders (e.g. 40000).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>
#include <exception>
#include <vector>

#include "db/Database.h"
#include "db/Query.h"
#include "erpdb/ErpDb.h"
#include "report/ReportQueries.h"

namespace {

double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TARGET [ORDERS]\n", argv[0]);
        return 2;
    }
    try {
        const QString target = QString::fromLocal8Bit(argv[1]);
        erpdb::installSqliteRoutines();
        if (argc > 2) {
            QElapsedTimer t;
            t.start();
            const erpdb::DemoSummary s = erpdb::generateDemo(target, std::atoi(argv[2]));
            std::printf("demo: %lld orders, %lld lots, %lld freight invoices in %.1f s\n", s.orders, s.lots,
                        s.freightInvoices, t.elapsed() / 1000.0);
        }

        db::Database database;
        database.setDatabaseName(QStringLiteral("Bench"));
        database.Params().setValues(QStringLiteral("SERVER NAME"), target);
        database.Open();

        db::Query lines;
        lines.setDatabaseName(database.DatabaseName());
        lines.SQL().Add(QStringLiteral("select id_linha_producao from orvel_pcp.linha_producao order by 1"));
        lines.Open();
        std::vector<double> ids;
        for (; !lines.Eof(); lines.Next()) ids.push_back(lines.value(0).toDouble());
        lines.Close();

        db::Query q;
        q.setDatabaseName(database.DatabaseName());
        q.setUniDirectional(true);
        setRelatorioStatement(q, database.driver());
        long total = 0;
        QElapsedTimer all;
        all.start();
        const double cpu0 = cpuSeconds();
        for (double id : ids) {
            q.Close();
            q.ParamByName(QStringLiteral("data_abate_inicial")).setAsDate(erpdb::demoPeriodFirst());
            q.ParamByName(QStringLiteral("data_abate_final")).setAsDate(erpdb::demoPeriodLast());
            q.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(id);
            q.ParamByName(QStringLiteral("codigo_fornecedor")).setAsFloat(0);
            q.ParamByName(QStringLiteral("codigo_transportador")).setAsFloat(0);
            q.ParamByName(QStringLiteral("id_cidade")).setAsFloat(0);
            QElapsedTimer t;
            t.start();
            long n = 0;
            for (q.Open(); !q.Eof(); q.Next()) ++n;
            std::printf("line %g: %ld rows in %.2f s\n", id, n, t.elapsed() / 1000.0);
            total += n;
        }
        q.Close();
        std::printf("all lines: %ld rows in %.2f s (this process's cpu %.2f s)\n", total, all.elapsed() / 1000.0,
                    cpuSeconds() - cpu0);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
