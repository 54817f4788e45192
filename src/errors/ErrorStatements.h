#pragma once
// The statements of the error dialog and the inconsistency listing. Where the backends spell
// a routine differently, both texts stand side by side here.

#include <QString>
#include <QStringList>

#include "db/Types.h"

namespace errors {

enum class Statement {
    MensagemErro,            // wording of a raw error text, parameter :1, column "mensagem"
    GravaInconsistencia,     // records the pending accounting inconsistencies
    ZeraInconsistencia,      // resets the pending state
    ApagaInconsistencias,    // empties the recorded inconsistencies
};

// Statement lines for the backend; the same text on every backend where they agree.
QStringList statementLines(Statement s, db::Driver driver);

// The clearing block: reset the pending state, then empty the recorded table, in this order.
inline QList<Statement> clearingBlock() {
    return {Statement::ZeraInconsistencia, Statement::ApagaInconsistencias};
}

// Listing statement of the inconsistency window (runs unchanged on every backend).
QStringList inconsistencyListingLines();

}  // namespace errors
