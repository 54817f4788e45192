// The named-parameter scanner: any statement text, however broken its quotes and comments,
// gives the same names to both entry points and placeholders only for those names.

#include <QString>
#include <cstdint>
#include <cstdlib>

#include "db/SqlText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::vector<QString> names = db::parameterNames(sql);
    std::vector<QString> bound;
    const QString rewritten = db::bindNamedParameters(sql, db::Driver::PostgreSQL, &bound);
    if (names.size() != bound.size()) std::abort();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].isEmpty() || names[i].toLower() != bound[i]) std::abort();
        if (!rewritten.contains(QStringLiteral("$%1").arg(i + 1))) std::abort();
    }
    // Nothing to bind: the text comes back as it was.
    if (names.empty() && rewritten != sql) std::abort();
    // The read-only check is total too, and agrees with its own count of statements.
    const db::StatementShape shape = db::statementShape(sql);
    if (shape.statements < 0) std::abort();
    if (shape.statements != 1 && db::readOnlyRefusal(sql).isEmpty()) std::abort();
    return 0;
}
