// report_sql [--yardstick | --slice D1 O1 D2 O2] (--sqlite DB_DIR | --postgres) FROM TO LINE
// Prints a client script that runs the freight statement (or, with --yardstick, the statement
// it replaced) with those filters (supplier, carrier and city: all) and writes CSV with a
// header: the client-alone side of bench/report/run.sh. For SQLite a sqlite3 script on the
// database directory; for PostgreSQL a psql script (run it with psql --csv on the database).
// The clients have none of the SQLite connection's routines, so their calls become the
// sub-queries the routines run.
#include <QStringList>
#include <QTextStream>
#include <cstring>

#include "db/Types.h"
#include "erpdb/ErpDb.h"
#include "report/ReportQueries.h"
#include "yardstick/YardstickStatement.h"

int main(int argc, char **argv) {
    QTextStream out(stdout), err(stderr);
    int a = 1;
    const bool printYardstick = a < argc && std::strcmp(argv[a], "--yardstick") == 0;
    if (printYardstick) ++a;
    // One slice of the statement: (slaughter date, order) keys from D1 O1 to D2 O2.
    const char *slice[4] = {};
    const bool sliced = !printYardstick && a + 4 < argc && std::strcmp(argv[a], "--slice") == 0;
    if (sliced) {
        for (int i = 0; i < 4; ++i) slice[i] = argv[a + 1 + i];
        a += 5;
    }
    const bool pg = a < argc && std::strcmp(argv[a], "--postgres") == 0;
    const bool lite = a < argc && std::strcmp(argv[a], "--sqlite") == 0;
    if (!pg && !lite) {
        err << "usage: report_sql [--yardstick | --slice D1 O1 D2 O2] (--sqlite DB_DIR | --postgres) FROM TO LINE\n";
        return 2;
    }
    ++a;
    if (argc - a != (lite ? 4 : 3)) {
        err << "usage: report_sql [--yardstick | --slice D1 O1 D2 O2] (--sqlite DB_DIR | --postgres) FROM TO LINE\n";
        return 2;
    }
    const db::Driver driver = pg ? db::Driver::PostgreSQL : db::Driver::SQLite;
    if (lite) {
        const QString dir = QString::fromLocal8Bit(argv[a++]);
        for (const QString &schema : erpdb::schemaNames())
            out << "ATTACH '" << dir << '/' << schema << ".db' AS " << schema << ";\n";
        out << ".parameter init\n"
            << ".parameter set :data_abate_inicial \"'" << argv[a] << "'\"\n"
            << ".parameter set :data_abate_final \"'" << argv[a + 1] << "'\"\n"
            << ".parameter set :id_linha_producao " << argv[a + 2] << "\n"
            << ".parameter set :codigo_fornecedor 0\n"
            << ".parameter set :codigo_transportador 0\n"
            << ".parameter set :id_cidade 0\n";
        if (sliced)
            out << ".parameter set :fatia_data_inicial \"'" << slice[0] << "'\"\n"
                << ".parameter set :fatia_ordem_inicial " << slice[1] << "\n"
                << ".parameter set :fatia_data_final \"'" << slice[2] << "'\"\n"
                << ".parameter set :fatia_ordem_final " << slice[3] << "\n";
        out << ".headers on\n.mode csv\n";
    } else {
        // psql puts each variable's text in place of :name.
        out << "\\set data_abate_inicial '''" << argv[a] << "'''\n"
            << "\\set data_abate_final '''" << argv[a + 1] << "'''\n"
            << "\\set id_linha_producao " << argv[a + 2] << "\n"
            << "\\set codigo_fornecedor 0\n\\set codigo_transportador 0\n\\set id_cidade 0\n";
        if (sliced)
            out << "\\set fatia_data_inicial '''" << slice[0] << "'''\n"
                << "\\set fatia_ordem_inicial " << slice[1] << "\n"
                << "\\set fatia_data_final '''" << slice[2] << "'''\n"
                << "\\set fatia_ordem_final " << slice[3] << "\n";
    }
    QString sql = (printYardstick ? yardstick::statement(driver)
                             : relatorioStatement(driver, sliced ? RelatorioScope::Slice : RelatorioScope::Whole)).join(QLatin1Char('\n'));
    if (printYardstick && lite) {
        const QStringList routines[] = {
            {"peso_vivo_lote(l.id_lote_abate, e.sexo)",
             "(select sum(a.peso_vivo) from orvel_pec.animal_lote_abate a where a.id_lote_abate = l.id_lote_abate and a.sexo = e.sexo)"},
            {"peso_carcaca_lote(l.id_lote_abate, e.sexo)",
             "(select sum(a.peso_carcaca) from orvel_pec.animal_lote_abate a where a.id_lote_abate = l.id_lote_abate and a.sexo = e.sexo)"},
        };
        for (const QStringList &r : routines) {
            if (!sql.contains(r[0])) {
                err << "report_sql: the yardstick no longer calls " << r[0] << '\n';
                return 1;
            }
            sql.replace(r[0], r[1]);
        }
    }
    // The settings the module runs the statement with, for it alone (psql runs in autocommit).
    const QStringList settings = printYardstick ? QStringList() : relatorioPlannerSettings(driver);
    if (!settings.isEmpty()) {
        out << "begin;\n";
        for (const QString &s : settings) out << "set local " << s << ";\n";
    }
    out << sql << ";\n";
    if (!settings.isEmpty()) out << "commit;\n";
    return 0;
}
