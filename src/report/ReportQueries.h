#pragma once
// Statements of the freight statement's two queries: Q_Relatorio (the report rows) and
// Q_LinhaProducao (the production lines offered in the filter).

#include <QStringList>

#include "db/Types.h"

namespace db {
class Query;
}

// Loads the report statement for the backend into q's statement lines. Parameters, bound by
// name: data_abate_inicial, data_abate_final (dates); id_linha_producao, codigo_fornecedor,
// codigo_transportador, id_cidade (numbers; 0 means all for the last three).
// A slice of the report: only the rows whose (data_abate, id_ordem_compra_gado) lies between
// (fatia_data_inicial, fatia_ordem_inicial) and (fatia_data_final, fatia_ordem_final), both
// included, as the whole statement gives them. Slices taken in key order and put end to end
// give the whole report's rows.
enum class RelatorioScope { Whole, Slice };

void setRelatorioStatement(db::Query &q, db::Driver driver, RelatorioScope scope = RelatorioScope::Whole);

// Where a slice ends: the (data, id_ordem_compra_gado) key of the slaughter lot `lotes` lots
// after the key (fatia_data_inicial, fatia_ordem_inicial), up to data_abate_final; no row when
// the period ends first.
void setRelatorioSliceBoundStatement(db::Query &q, db::Driver driver);

// How many slaughter lots with an order the database holds, all periods: one row, one column.
void setRelatorioAllLotsStatement(db::Query &q, db::Driver driver);

// Loads the production-line statement: id_linha_producao, codigo_empresa, razao_social,
// descricao, campo_ordem; the current company's lines first.
void setLinhaProducaoStatement(db::Query &q, db::Driver driver);

// The 25 result columns of the report statement, in order, lower case.
QStringList relatorioColumnNames();

// Planner settings the report statement runs with, for it alone (see db::Query::setPlannerSettings).
QStringList relatorioPlannerSettings(db::Driver driver);
// Those of a slice; `large`: the slice holds a large share of all the database's lots. Equal for both
// when the backend plans every slice alike.
QStringList relatorioSlicePlannerSettings(db::Driver driver, bool large);

// The statement lines themselves (what the setters load).
QStringList relatorioStatement(db::Driver driver, RelatorioScope scope = RelatorioScope::Whole);
QStringList relatorioSliceBoundStatement(db::Driver driver);
QStringList relatorioAllLotsStatement(db::Driver driver);
QStringList linhaProducaoStatement(db::Driver driver);
