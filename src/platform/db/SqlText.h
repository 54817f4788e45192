#pragma once
// What a statement text holds outside its literals and comments: its named parameters and its
// statements.

#include <QString>
#include <vector>

#include "db/Types.h"

namespace db {

// Rewrites :name / :1 parameters into the placeholders of `dialect` ("$n" on PostgreSQL, "?n"
// on SQLite), leaving string literals, quoted identifiers, comments and :: casts alone. `names`
// receives the distinct names in order of first occurrence (lower case); the n-th distinct name
// becomes placeholder n.
QString bindNamedParameters(const QString &sql, Driver dialect, std::vector<QString> *names);
// Distinct parameter names of a statement, in order of first occurrence, as written.
std::vector<QString> parameterNames(const QString &sql);

// How many statements a text holds (separated by ";") and the first keyword of the first one
// (upper case, leading "(" skipped).
struct StatementShape {
    int statements = 0;
    QString firstKeyword;
};
StatementShape statementShape(const QString &sql);
// Why a text is not one query (SELECT, WITH, VALUES, TABLE); empty when it is one.
QString readOnlyRefusal(const QString &sql);

}  // namespace db
