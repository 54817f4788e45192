// report_sql DB_DIR FROM TO LINE
// Prints a sqlite3 client script that runs the freight statement's own SQLite statement on the
// database directory with those filters (supplier, carrier and city: all) and writes CSV with
// a header: the client-alone side of bench/report/run.sh. The client has none of the
// connection's routines, so their calls become the sub-queries the routines run.
#include <QStringList>
#include <QTextStream>

#include "db/Types.h"
#include "erpdb/ErpDb.h"
#include "report/ReportQueries.h"

int main(int argc, char **argv) {
    QTextStream out(stdout), err(stderr);
    if (argc != 5) {
        err << "usage: report_sql DB_DIR FROM TO LINE\n";
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    for (const QString &schema : erpdb::schemaNames())
        out << "ATTACH '" << dir << '/' << schema << ".db' AS " << schema << ";\n";
    out << ".parameter init\n"
        << ".parameter set :data_abate_inicial \"'" << argv[2] << "'\"\n"
        << ".parameter set :data_abate_final \"'" << argv[3] << "'\"\n"
        << ".parameter set :id_linha_producao " << argv[4] << "\n"
        << ".parameter set :codigo_fornecedor 0\n"
        << ".parameter set :codigo_transportador 0\n"
        << ".parameter set :id_cidade 0\n"
        << ".headers on\n.mode csv\n";
    QString sql = relatorioStatement(db::Driver::SQLite).join(QLatin1Char('\n'));
    const QStringList routines[] = {
        {"peso_vivo_lote(l.id_lote_abate, e.sexo)",
         "(select sum(a.peso_vivo) from orvel_pec.animal_lote_abate a where a.id_lote_abate = l.id_lote_abate and a.sexo = e.sexo)"},
        {"peso_carcaca_lote(l.id_lote_abate, e.sexo)",
         "(select sum(a.peso_carcaca) from orvel_pec.animal_lote_abate a where a.id_lote_abate = l.id_lote_abate and a.sexo = e.sexo)"},
    };
    for (const QStringList &r : routines) {
        if (!sql.contains(r[0])) {
            err << "report_sql: the statement no longer calls " << r[0] << '\n';
            return 1;
        }
        sql.replace(r[0], r[1]);
    }
    out << sql << ";\n";
    return 0;
}
