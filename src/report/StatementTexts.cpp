/*
 * Keeps the trilingual message table and the supplier caption as function-local statics built on
 * first use. statementMessage finds a message by its exact Portuguese text and returns the
 * requested translation, or returns its input unchanged when no entry matches.
 */
#include "report/StatementTexts.h"

namespace report {

// Language 2 gives Spanish and 3 gives English. Any other number, such as 1, 0 or 4, falls back to
// Portuguese.
QString StatementText::in(int language) const {
    return QString::fromUtf8(language == 2 ? spanish : language == 3 ? english : portuguese);
}

const std::vector<StatementText> &statementMessages() {
    static const std::vector<StatementText> texts{
        {"<Todos>", "<Todos>", "<All>"},
        {"Demonstrativo Fretes - Compra Matéria-Prima", "Demostrativo Fletes - Compra Materia Prima",
         "Freight Statement - Raw-Material Purchases"},
        {"Data inválida: %1", "Fecha inválida: %1", "Invalid date: %1"},
        {"A Data inicial não pode ser maior que a final!", "¡La fecha inicial no puede ser posterior a la final!",
         "The start date cannot be later than the end date!"},
        {"Não foi possível imprimir: %1", "No fue posible imprimir: %1", "Could not print: %1"},
    };
    return texts;
}

const StatementText &supplierAllCaption() {
    static const StatementText text{"< Todas >", "< Todo >", "< All >"};
    return text;
}

// This is a linear search with an exact comparison. A message with a placeholder, such as "Data
// inválida: %1", must be looked up before arg() fills it in.
QString statementMessage(const QString &portuguese, int language) {
    for (const StatementText &t : statementMessages())
        if (portuguese == QString::fromUtf8(t.portuguese)) return t.in(language);
    return portuguese;
}

}  // namespace report
