// The named-parameter scanner: any statement text, however broken its quotes and comments,
// gives the same names to both entry points and placeholders only for those names.

#include <QString>
#include <cstdint>
#include <cstdlib>

#include "db/Backend.h"

namespace {

struct Numbered : db::Backend {
    db::Driver driver() const override { return db::Driver::PostgreSQL; }
    void *native() const override { return nullptr; }
    bool ownsConnection() const override { return false; }
    QString placeholder(int n) const override { return QStringLiteral("$%1").arg(n); }
    std::unique_ptr<db::ResultSet> run(const QString &, const std::vector<db::BoundParam> &) override { return {}; }
    void exec(const QString &, const std::vector<db::BoundParam> &) override {}
    std::unique_ptr<db::ResultSet> runReadOnly(const QString &, const std::vector<db::BoundParam> &) override { return {}; }
    bool alive() const override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::vector<QString> names = db::parameterNames(sql);
    std::vector<QString> bound;
    Numbered backend;
    const QString rewritten = db::bindNamedParameters(sql, &backend, &bound);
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
