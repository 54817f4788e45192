// The pick-lists' statement rewriters on any statement, field name and condition: they never
// fail, keep what they must keep, and a title-click sort read back toggles its direction; a pick
// list's statement keeps the caller's statement whole.
// Input: field name, condition and statement, separated by 0x1f (missing parts are empty).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "db/Types.h"
#include "search/SearchStatements.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

qsizetype lastLineWith(const QStringList &lines, const QString &marker) {
    qsizetype found = 0;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(marker)) found = i;
    return found;
}

void checkQuotedName(const QString &name) {
    const QString q = search::quotedName(name);
    check(q.size() >= 2 && q.startsWith(u'"') && q.endsWith(u'"'));
    QString back = q.mid(1, q.size() - 2);
    back.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    check(back == name);
}

void checkComparison(const QString &op, const QString &value) {
    const search::Comparison c = search::comparison(op, value, QStringLiteral("p"));
    check(c.Comparacao.endsWith(QStringLiteral(":p")));
    check(c.Valor.contains(search::trimmedControls(value)));
}

void checkMarkerLines(const QStringList &lines, const QString &field, const QString &condition) {
    const qsizetype where = lastLineWith(lines, search::whereMarker());
    const qsizetype order = lastLineWith(lines, search::orderByMarker());
    const QStringList searched = search::withCondition(lines, condition);
    check(searched.size() >= where + 2);
    check(searched.mid(0, where) == lines.mid(0, where));
    check(searched[where] == search::whereMarker() && searched[where + 1] == condition);
    // The sort lines stay; an earlier condition goes.
    check(searched.mid(where + 2) == lines.mid(order > where ? order : where));

    const QStringList sorted = search::withOrder(lines, field);
    check(sorted.size() == order + 2);
    check(sorted.mid(0, order) == lines.mid(0, order));
    check(sorted[order] == search::orderByMarker());
    check(sorted[order + 1] == QStringLiteral("ORDER BY ") + search::quotedName(field));
}

void checkToggledOrder(const QString &statement, const QString &field) {
    const QString quoted = search::quotedName(field);
    const QString ascending = quoted + search::ascendingMark(), descending = quoted + search::descendingMark();
    std::optional<QString> current = search::toggledOrder(statement, field);
    if (!current) return;
    const bool wasAscending = statement.contains(QStringLiteral(" order by ") + ascending);
    check(current->endsWith(wasAscending ? descending : ascending));
    // A name that holds a keyword itself would be cut the next time round.
    const QString lowered = search::asciiLower(field);
    if (lowered.contains(QStringLiteral("where")) || lowered.contains(QStringLiteral("order by"))) return;
    // Read back, each click turns the direction.
    for (int click = 0; click < 2; ++click) {
        const bool ascendingNow = current->endsWith(ascending);
        current = search::toggledOrder(*current, field);
        check(current.has_value());
        check(current->endsWith(ascendingNow ? descending : ascending));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList parts = input.split(QChar(0x1f));
    const QString field = parts.value(0), condition = parts.value(1), statement = parts.value(2);

    checkQuotedName(field);
    checkComparison(field, condition);
    for (const QString &s : {field, condition, statement}) {
        check(search::asciiUpper(s).size() == s.size() && search::asciiLower(search::asciiUpper(s)) == search::asciiLower(s));
        const QString t = search::trimmedControls(s);
        check(search::trimmedControls(t) == t);
    }
    checkMarkerLines(statement.split(u'\n'), field, condition);
    for (const db::Driver dialect : {db::Driver::SQLite, db::Driver::PostgreSQL}) {
        const QStringList listed = search::listStatement(statement, dialect, field);
        check(listed.size() >= 5 && listed[1] == statement);
        checkMarkerLines(listed, field, condition);
    }
    checkToggledOrder(statement, field);
    return 0;
}
