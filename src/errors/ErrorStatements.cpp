/*
 * Maps each errors::Statement to its SQL text per dialect through a fixed table that statement()
 * searches in order. On SQLite the wording goes through the application-defined mensagem_erro
 * function, and the inconsistency routines become plain INSERT and DELETE statements. On
 * PostgreSQL they call package routines. The inconsistency window's listing is supplied as
 * separate lines.
 */
#include "ErrorStatements.h"

namespace errors {

namespace {

struct Row {
    Statement statement;
    db::PerDialect text;
};

// Each Statement value has one row here. A value without a row reaches the throw in statement(),
// and that happens only when the statement is used, not at load.
const Row kStatements[] = {
    {Statement::MensagemErro,
     {.sqlite = "select mensagem_erro(:1) mensagem",
      .postgresql = "select pkg_erro.mensagem_erro(:1) mensagem"}},
    {Statement::GravaInconsistencia,
     {.sqlite = "INSERT INTO orvel_fis.inconsistencia_contabilizacao SELECT codigo_empresa,data,chave,especie,"
                "documento,descricao_erro FROM orvel_fis.inconsistencia_pendente",
      .postgresql = "SELECT pkg_inconsistencia_contabil.grava_inconsistencia()"}},
    {Statement::ZeraInconsistencia,
     {.sqlite = "DELETE FROM orvel_fis.inconsistencia_pendente",
      .postgresql = "SELECT pkg_inconsistencia_contabil.zera_inconsistencia()"}},
    {Statement::ApagaInconsistencias,
     {.sqlite = "DELETE FROM orvel_fis.inconsistencia_contabilizacao",
      .postgresql = "DELETE FROM orvel_fis.inconsistencia_contabilizacao"}},
};

}  // namespace

// Returns a reference into the static table, so the texts stay valid for the whole run.
const db::PerDialect &statement(Statement s) {
    for (const Row &row : kStatements)
        if (row.statement == s) return row.text;
    // Reached only for a Statement missing from kStatements.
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
