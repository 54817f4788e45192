#pragma once
// The statements of the error dialog and the inconsistency listing. Where the dialects spell
// a routine differently, both texts stand side by side here.

#include <QString>
#include <QStringList>

#include "db/Dialect.h"

namespace errors {

enum class Statement {
    MensagemErro,            // wording of a raw error text, parameter :1, column "mensagem"
    GravaInconsistencia,     // records the pending accounting inconsistencies
    ZeraInconsistencia,      // resets the pending state
    ApagaInconsistencias,    // empties the recorded inconsistencies
};

// The statement's text in each dialect (the same where they agree), for db::setStatement.
const db::PerDialect &statement(Statement s);

// The clearing block: reset the pending state, then empty the recorded table, in this order.
inline QList<Statement> clearingBlock() {
    return {Statement::ZeraInconsistencia, Statement::ApagaInconsistencias};
}

// Listing statement of the inconsistency window (runs unchanged on every backend).
QStringList inconsistencyListingLines();

}  // namespace errors
