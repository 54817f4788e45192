/*
 * Takes the text of a PerDialect statement for a connection's dialect and loads it into a query.
 * text() selects the field for the driver, refusing Driver::None and a missing text with a
 * db::Error that quotes the other dialect's text. setStatement gets the dialect through the
 * query's database, which may connect it, and replaces the SQL only when the text is non-empty.
 */
#include "db/Dialect.h"

#include "db/Database.h"
#include "db/Query.h"

namespace db {

namespace {

// Any driver other than PostgreSQL is named SQLite here; text() calls it only for SQLite or
// PostgreSQL.
const char *dialectName(Driver d) { return d == Driver::PostgreSQL ? "PostgreSQL" : "SQLite"; }

}  // namespace

QString text(const PerDialect &statement, Driver dialect) {
    const char *t = nullptr;
    const char *other = nullptr;
    switch (dialect) {
    case Driver::SQLite: t = statement.sqlite; other = statement.postgresql; break;
    case Driver::PostgreSQL: t = statement.postgresql; other = statement.sqlite; break;
    case Driver::None: throw Error(QStringLiteral("No SQL dialect to write a statement in: no database connection"));
    }
    // Only a null text is refused; "" passes and reaches setStatement as nothing to run.
    if (!t)
        throw Error(QStringLiteral("The statement has no %1 text: %2")
                        .arg(QLatin1String(dialectName(dialect)),
                             other ? QString::fromUtf8(other) : QStringLiteral("(none in any dialect)")));
    return QString::fromUtf8(t);
}

Driver dialectOf(Query &query) { return query.database()->dialect(); }

bool setStatement(Query &query, const PerDialect &statement) {
    const QString t = text(statement, dialectOf(query));
    // Tested before Close, so an empty text leaves the query open with its old SQL.
    if (t.isEmpty()) return false;
    query.Close();
    query.SQL().setText(t);
    return true;
}

}  // namespace db
