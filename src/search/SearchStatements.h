#pragma once
// The pick-lists' statement rewriters and search values, as pure functions of their inputs:
// no connection, no widgets, total on any text (so they can be fuzzed).

#include <QString>
#include <QStringList>
#include <optional>

#include "db/Types.h"

namespace search {

// Marker lines after which the search condition and the sort line sit.
inline QString whereMarker() { return QStringLiteral("/* Clausula WHERE */"); }
inline QString orderByMarker() { return QStringLiteral("/* Clausula ORDER BY */"); }

// The statement a pick list opens: the caller's statement wrapped as a sub-query in the
// dialect's form, the marker lines, and the sort by `orderField` when one is given. Throws
// db::Error for Driver::None.
QStringList listStatement(const QString &sql, db::Driver dialect, const QString &orderField);

// A caller's column name pasted as an identifier: double quotes, inner quotes doubled.
QString quotedName(const QString &name);

// Only a to z / A to Z change case; accented letters keep the case typed.
QString asciiUpper(const QString &s);
QString asciiLower(const QString &s);

// Trims blanks and control characters at both ends.
QString trimmedControls(const QString &s);

// The comparison of a search condition: operator and placeholder (":" + paramName), and the
// value to bind. "Iniciado", "Finalizado" and "Contendo" are LIKE with the wildcard after,
// before and around the trimmed value; any other caption is the relational operator itself.
struct Comparison {
    QString Comparacao;
    QString Valor;
};
Comparison comparison(const QString &operador, const QString &valor, const QString &paramName);

// Marker-line search: replaces the condition line after the WHERE marker (the last one) by
// `condition`, keeping the sort lines from the ORDER BY marker on.
QStringList withCondition(const QStringList &lines, const QString &condition);

// Marker-line sort: replaces everything from the last ORDER BY marker on by the marker and
// "ORDER BY" the quoted field name.
QStringList withOrder(const QStringList &lines, const QString &fieldName);

// Ordering comments that mark a title-click sort and its direction.
inline QString ascendingMark() { return QStringLiteral(" ASC /* ORDER ASC */"); }
inline QString descendingMark() { return QStringLiteral(" DESC /* ORDER DESC */"); }

// Title-click sort of a whole statement (its lines, each ended by a line break): cuts it at the
// first "where" and the first "order by" (any letter case, wherever they occur), keeps the
// condition and orders by the quoted field, ascending, or descending when the statement already
// orders ascending by it. Empty when the cut would drop part of the statement (an "order by"
// before the first "where", as in a sub-query).
std::optional<QString> toggledOrder(const QString &statement, const QString &fieldName);

}  // namespace search
