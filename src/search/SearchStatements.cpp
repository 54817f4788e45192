#include "search/SearchStatements.h"

#include "db/Dialect.h"

namespace search {

namespace {

// The line that closes the wrapped statement. PostgreSQL (before 16) wants an alias on a
// sub-query in FROM; SQLite takes none.
constexpr db::PerDialect kSubqueryEnd{.sqlite = ")", .postgresql = ") pesq"};

}  // namespace

QStringList listStatement(const QString &sql, db::Driver dialect, const QString &orderField)
{
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql, db::text(kSubqueryEnd, dialect), whereMarker(),
                      orderByMarker()};
    if (!orderField.isEmpty()) lines << QStringLiteral("ORDER BY ") + quotedName(orderField.trimmed());
    return lines;
}

QString quotedName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString asciiUpper(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return r;
}

QString asciiLower(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return r;
}

QString trimmedControls(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20) ++b;
    while (e > b && s[e - 1].unicode() <= 0x20) --e;
    return s.mid(b, e - b);
}

Comparison comparison(const QString &operador, const QString &valor, const QString &paramName)
{
    const QString v = trimmedControls(valor);
    const QString placeholder = QLatin1Char(':') + paramName;
    const QString percent = QStringLiteral("%");
    if (operador == QLatin1String("Iniciado")) return {QStringLiteral("LIKE ") + placeholder, v + percent};
    if (operador == QLatin1String("Finalizado")) return {QStringLiteral("LIKE ") + placeholder, percent + v};
    if (operador == QLatin1String("Contendo")) return {QStringLiteral("LIKE ") + placeholder, percent + v + percent};
    return {operador + QLatin1Char(' ') + placeholder, v};
}

namespace {

// Index of the last line holding the marker; 0 when none.
qsizetype lastLineWith(const QStringList &lines, const QString &marker)
{
    qsizetype found = 0;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(marker)) found = i;
    return found;
}

}  // namespace

QStringList withCondition(const QStringList &lines, const QString &condition)
{
    QStringList out = lines;
    const qsizetype whereIdx = lastLineWith(out, whereMarker());
    const qsizetype orderIdx = lastLineWith(out, orderByMarker());
    // Drops the WHERE marker and any earlier condition; the sort lines stay.
    if (orderIdx > whereIdx) out.remove(whereIdx, orderIdx - whereIdx);
    out.insert(whereIdx, whereMarker());
    out.insert(whereIdx + 1, condition);
    return out;
}

QStringList withOrder(const QStringList &lines, const QString &fieldName)
{
    QStringList out = lines;
    out.resize(lastLineWith(out, orderByMarker()));
    out << orderByMarker() << QStringLiteral("ORDER BY ") + quotedName(fieldName);
    return out;
}

std::optional<QString> toggledOrder(const QString &statement, const QString &fieldName)
{
    const QString &s = statement;
    const QString lower = asciiLower(s);
    const qsizetype w = lower.indexOf(QLatin1String("where"));
    const qsizetype o = lower.indexOf(QLatin1String("order by"));
    // The statement's final line break is not part of a condition or an ordering.
    qsizetype end = s.size();
    if (end > 0 && s[end - 1] == QLatin1Char('\n')) --end;
    if (end > 0 && s[end - 1] == QLatin1Char('\r')) --end;
    // The text from `from` up to (not including) `to`, empty when that range is empty.
    auto slice = [&](qsizetype from, qsizetype to) {
        from = qMin(from, s.size());
        return to > from ? s.mid(from, to - from) : QString();
    };

    QString head = s, condition;
    if (w >= 0 && o >= 0 && o < w) return std::nullopt;  // the condition would be lost
    if (w >= 0) {
        head = s.left(w);
        // The keyword and the one character after it are skipped.
        condition = slice(w + 6, o >= 0 ? o : end);
    } else if (o >= 0) {
        head = s.left(o);
    }

    QString out = head;
    const QString kept = trimmedControls(condition);
    if (!kept.isEmpty()) out += QStringLiteral(" where ") + kept;
    const QString quoted = quotedName(fieldName);
    const bool ascendingNow = s.contains(QStringLiteral(" order by ") + quoted + ascendingMark());
    // Also when the caller's own ordering is this column: the click sorts by it, ascending
    // first, so the list never loses its order.
    out += QStringLiteral(" order by ") + quoted + (ascendingNow ? descendingMark() : ascendingMark());
    return out;
}

}  // namespace search
