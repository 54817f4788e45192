/*
 * Picks a statement's text for the query's database driver and loads it into the query, refusing
 * when that backend has no text.
 */
#include "datamodule/SessionStatements.h"

#include "db/Database.h"
#include "db/Query.h"

namespace session_sql {

QString text(const PerBackend &statement, db::Driver driver) {
    const char *t = nullptr;
    switch (driver) {
    case db::Driver::SQLite: t = statement.sqlite; break;
    case db::Driver::PostgreSQL: t = statement.postgresql; break;
    case db::Driver::None: break;
    }
    return t ? QString::fromUtf8(t) : QString();
}

db::Driver driverOf(db::Query &query) { return query.database()->dialect(); }

bool setStatement(db::Query &query, const PerBackend &statement) {
    const QString t = text(statement, driverOf(query));
    // With no text for the driver, including Driver::None, the query is left untouched.
    if (t.isEmpty()) return false;
    query.Close();
    query.SQL().setText(t);
    return true;
}

}  // namespace session_sql
