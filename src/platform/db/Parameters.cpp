// Named parameters (:name, :1) found by one scanner that skips literals (also E'..' with
// backslash escapes and $tag$..$tag$ bodies), quoted identifiers, comments, :: casts and the
// colon of array slices.

#include <QHash>
#include <QStringList>

#include "db/SqlText.h"
#include "db/Backend_p.h"

namespace db {
namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Length of the dollar-quote tag ("$$", "$body$") starting at i, or 0 when there is none. A
// "$" inside a name (x$y) or before a digit ($1) starts no tag.
int dollarTag(const QString &sql, int i) {
    const int n = int(sql.size());
    if (i > 0 && (isNameChar(sql[i - 1]) || sql[i - 1] == QLatin1Char('$'))) return 0;
    int j = i + 1;
    if (j < n && (sql[j].isLetter() || sql[j] == QLatin1Char('_'))) {
        while (j < n && isNameChar(sql[j])) ++j;
    }
    return j < n && sql[j] == QLatin1Char('$') ? j - i + 1 : 0;
}

// Calls onParam(start, length, name) for each parameter occurrence, and onCode(i) for each
// character outside comments that does not sit inside a literal, quoted identifier or dollar
// body (the opening quote itself counts).
template <typename F, typename G>
void scan(const QString &sql, F onParam, G onCode) {
    const int n = int(sql.size());
    int i = 0;
    int brackets = 0;  // depth of [ ], where a:b is a slice
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            continue;
        }
        onCode(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Literal or quoted identifier; a doubled quote stays inside. E'..' also escapes
            // with a backslash.
            const bool escapes = c == QLatin1Char('\'') && i > 0 && sql[i - 1].toLower() == QLatin1Char('e') &&
                                 (i < 2 || !isNameChar(sql[i - 2]));
            ++i;
            while (i < n) {
                if (escapes && sql[i] == QLatin1Char('\\')) { i += 2; continue; }
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) { i += 2; continue; }
                    break;
                }
                ++i;
            }
            ++i;
        } else if (c == QLatin1Char('$') && dollarTag(sql, i) > 0) {
            const int tag = dollarTag(sql, i);
            const int end = int(sql.indexOf(QStringView(sql).mid(i, tag), i + tag));
            i = end < 0 ? n : end + tag;
        } else if (c == QLatin1Char('[')) {
            ++brackets;
            ++i;
        } else if (c == QLatin1Char(']')) {
            if (brackets > 0) --brackets;
            ++i;
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {  // cast
                i += 2;
                while (i < n && sql[i] == QLatin1Char(':')) ++i;
                continue;
            }
            if (brackets > 0 && i > 0 && isNameChar(sql[i - 1])) {  // arr[1:2]: a slice bound
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < n && isNameChar(sql[j])) ++j;
            if (j > i + 1) onParam(i, j - i, sql.mid(i + 1, j - i - 1));
            i = j;
        } else {
            ++i;
        }
    }
}

}  // namespace

std::vector<QString> parameterNames(const QString &sql) {
    std::vector<QString> names;
    QHash<QString, bool> seen;
    scan(sql, [&](int, int, const QString &name) {
        const QString key = name.toLower();
        if (!seen.contains(key)) { seen.insert(key, true); names.push_back(name); }
    }, [](int) {});
    return names;
}

QString bindNamedParameters(const QString &sql, Driver dialect, std::vector<QString> *names) {
    const QLatin1Char mark(dialect == Driver::PostgreSQL ? '$' : '?');
    QString out;
    out.reserve(sql.size() + 16);
    QHash<QString, int> index;
    std::vector<QString> order;
    int last = 0;
    scan(sql, [&](int start, int length, const QString &name) {
        const QString key = name.toLower();
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, int(order.size()) + 1);
            order.push_back(key);
        }
        out += QStringView(sql).mid(last, start - last);
        out += mark;
        out += QString::number(it.value());
        last = start + length;
    }, [](int) {});
    out += QStringView(sql).mid(last);
    if (names) *names = std::move(order);
    return out;
}

StatementShape statementShape(const QString &sql) {
    StatementShape shape;
    bool content = false;      // the statement being read has something in it
    bool keywordDone = false;
    scan(sql, [](int, int, const QString &) {}, [&](int i) {
        const QChar c = sql[i];
        if (c == QLatin1Char(';')) {
            if (content) ++shape.statements;
            content = false;
            keywordDone = keywordDone || !shape.firstKeyword.isEmpty();
            return;
        }
        if (c.isSpace()) {
            keywordDone = keywordDone || !shape.firstKeyword.isEmpty();
            return;
        }
        content = true;
        if (keywordDone) return;
        if (isNameChar(c)) shape.firstKeyword += c.toUpper();
        else if (c != QLatin1Char('(') || !shape.firstKeyword.isEmpty()) keywordDone = true;
    });
    if (content) ++shape.statements;
    return shape;
}

Error readOnlyError(const QString &why, Driver driver, const QString &code) {
    return Error(QStringLiteral("Refused: only one statement that reads data (a SELECT) may run here; %1").arg(why),
                 driver, code);
}

QString readOnlyRefusal(const QString &sql) {
    const StatementShape shape = statementShape(sql);
    if (shape.statements == 0) return QStringLiteral("the text holds no statement");
    if (shape.statements > 1) return QStringLiteral("the text holds %1 statements").arg(shape.statements);
    static const QStringList queries{QStringLiteral("SELECT"), QStringLiteral("WITH"), QStringLiteral("VALUES"),
                                     QStringLiteral("TABLE")};
    if (!queries.contains(shape.firstKeyword))
        return QStringLiteral("\"%1\" is not a query").arg(shape.firstKeyword.left(40));
    return {};
}

}  // namespace db
