#pragma once
// Statement texts that differ per SQL dialect, written side by side: one PerDialect per statement
// (or per fragment a statement is built from), and one way to take the text for a connection.
// The dialect is the connection's `Database::dialect()`.

#include <QString>

#include "db/Types.h"

namespace db {

class Query;

// The same statement in each dialect, e.g. {.sqlite = "select get_empresa()",
// .postgresql = "select pkg_orvel.get_empresa()"}. An empty text means there is nothing to run
// (or to add) in that dialect; a dialect left out has no text and is refused.
struct PerDialect {
    const char *sqlite = nullptr;
    const char *postgresql = nullptr;
};

// The statement's text (UTF-8) in the dialect. Throws db::Error when the statement has no text
// for it, and for Driver::None (no connection to write for).
QString text(const PerDialect &statement, Driver dialect);

// The dialect of the query's database, connecting it when needed.
Driver dialectOf(Query &query);

// Replaces the query's statement by its text in the dialect of the query's database (closing
// the query first; lines split at line breaks). False, the query left as it was, when the text
// is empty: nothing to run there.
bool setStatement(Query &query, const PerDialect &statement);

}  // namespace db
