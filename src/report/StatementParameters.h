#pragma once
// What the user asked the freight statement for, turned into the report statement's parameters
// and the header's filter lines. The report window and `freight report` both go through here,
// so a filter rule cannot differ between them.

#include <QDate>
#include <QString>

#include "db/Types.h"
#include "report/FreightStatementLayout.h"
#include "report/ReportQueries.h"

namespace db {
class Query;
}

namespace report {

// One optional filter: its code (0: all) and the name shown beside it in the header.
struct FilterChoice {
    double code = 0;
    QString name = QStringLiteral("< Todas >");
};

struct FreightStatementChoice {
    QDate from, to;
    double line = 0;                              // id_linha_producao; 0 when none is chosen
    QString companyCode, companyName, lineDescription;  // the production line's row
    FilterChoice supplier, carrier, city;
};

// Takes company and description from the current row of the production-line query; an
// inactive or exhausted query leaves them empty.
void readLineRow(FreightStatementChoice &choice, db::Query &lines);

// Loads the report statement (whole, or its slice form) for the backend and binds every
// parameter from the choice.
void prepareRelatorio(db::Query &q, db::Driver driver, const FreightStatementChoice &choice,
                      RelatorioScope scope = RelatorioScope::Whole);

// The six filter lines of the page header: codes grouped as the code edits show them, the
// period in the module's short date format.
FreightStatementFilters filterLines(const FreightStatementChoice &choice);

}  // namespace report
