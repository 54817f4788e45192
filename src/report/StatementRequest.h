#pragma once
// What the user asks the freight statement for, whoever gathers it (the report window or
// `freight report`): the filters, how a filter's code is looked up and named, the period's
// check, which form of the statement to run, and the binding of its parameters. Both callers
// go through here, so a rule cannot differ between them. No widgets.

#include <QDate>
#include <QImage>
#include <QString>
#include <optional>

#include "db/Types.h"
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

enum class Filter { Supplier, Carrier, City };

// Where a filter's code is named: the name column of the table whose key column holds it.
struct FilterLookup {
    QString table, field, key;
    QString what;  // "supplier", "carrier", "city": the command line's word for it
};
const FilterLookup &filterLookup(Filter f);

// What a filter's lookup lists besides the rows: its two column titles and the name of the
// "all" row.
struct LookupTexts {
    QString codigo = QStringLiteral("Código");
    QString nome = QStringLiteral("Nome");
    QString todos = QStringLiteral("<Todos>");
};

// The statement of a filter's lookup: the code and name columns titled as given, the extra row
// 0 / "all", ordered by the name.
QString lookupStatement(Filter f, const LookupTexts &texts = {});

// The filter's name for a code (not 0), read from its table; none when no record has it.
std::optional<QString> filterName(Filter f, double code);

// What a filter's name label holds: never touched, "all" (code 0 or an unknown code), or a
// record's name.
enum class FilterState { Initial, All, Named };

// The name the header prints for a filter in that state. The supplier's first caption is
// translated (language 1 Portuguese, 2 Spanish, 3 English); the others and "<Todos>" print as
// the layout defines them, whatever the screen shows.
QString printedFilterName(Filter f, FilterState state, const QString &name, int language);

// The period's fault as the window's message key (translate with statementMessage or the
// window's translator); none when the period is sound.
std::optional<QString> periodFault(const QDate &from, const QDate &to);

// How the report's rows are read: shown while other statements may run (preview, printer), or
// read once front to back (an export, a file). Shown rows come in slices, so page 1 shows while
// the rest is read and a statement run meanwhile never holds a whole period's rows waiting.
enum class StatementUse { Shown, ReadThrough };
RelatorioScope relatorioScope(StatementUse use);

// The company's logo, for a report whose whole statement is about to open: read first, since on
// PostgreSQL a statement run while the rows stream makes all of them wait in memory. A missing
// or unreadable logo prints none.
QImage logoBeforeTheRows();

// Takes company and description from the current row of the production-line query; an
// inactive or exhausted query leaves them empty.
void readLineRow(FreightStatementChoice &choice, db::Query &lines);

// Binds the report statement's six filter parameters from the choice.
void bindChoice(db::Query &q, const FreightStatementChoice &choice);

// Loads the report statement (whole, or its slice form) for the backend and binds every
// parameter from the choice.
void prepareRelatorio(db::Query &q, db::Driver driver, const FreightStatementChoice &choice,
                      RelatorioScope scope = RelatorioScope::Whole);

}  // namespace report
