#include "ErrorStatements.h"

#include "db/Types.h"

namespace errors {

namespace {

struct Spelling {
    Statement statement;
    const char *sqlite;
    const char *postgres;
};

// One row per statement: SQLite, PostgreSQL.
const Spelling kSpellings[] = {
    {Statement::MensagemErro,
     "select mensagem_erro(:1) mensagem",
     "select pkg_erro.mensagem_erro(:1) mensagem"},
    {Statement::GravaInconsistencia,
     "INSERT INTO orvel_fis.inconsistencia_contabilizacao SELECT codigo_empresa,data,chave,especie,"
     "documento,descricao_erro FROM orvel_fis.inconsistencia_pendente",
     "SELECT pkg_inconsistencia_contabil.grava_inconsistencia()"},
    {Statement::ZeraInconsistencia,
     "DELETE FROM orvel_fis.inconsistencia_pendente",
     "SELECT pkg_inconsistencia_contabil.zera_inconsistencia()"},
    {Statement::ApagaInconsistencias,
     "DELETE FROM orvel_fis.inconsistencia_contabilizacao",
     "DELETE FROM orvel_fis.inconsistencia_contabilizacao"},
};

}  // namespace

QStringList statementLines(Statement s, db::Driver driver) {
    for (const Spelling &sp : kSpellings) {
        if (sp.statement != s) continue;
        switch (driver) {
        case db::Driver::PostgreSQL: return {QString::fromUtf8(sp.postgres)};
        case db::Driver::SQLite: return {QString::fromUtf8(sp.sqlite)};
        case db::Driver::None: break;
        }
        throw db::Error(QStringLiteral("Banco de dados sem conexão"));
    }
    throw db::Error(QStringLiteral("Comando desconhecido"));
}

QStringList inconsistencyListingLines() {
    return {
        QStringLiteral("select i.*,"),
        QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
        QStringLiteral("  from orvel_fis.inconsistencia_contabilizacao i"),
        QStringLiteral("order by i.data,"),
        QStringLiteral("         i.especie"),
        QStringLiteral(" "),
    };
}

}  // namespace errors
