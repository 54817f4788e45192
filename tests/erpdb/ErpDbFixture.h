#pragma once
// One ERP database on the backend this test binary is built for (ERPDB_TEST_POSTGRES: a fresh
// database on the test cluster; else a temporary SQLite directory), with small query helpers.

#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <vector>

#include "../pg/PgTestDb.h"
#include "db/Backend.h"
#include "db/Database.h"
#include "db/Types.h"
#include "erpdb/ErpDb.h"

#ifdef ERPDB_TEST_POSTGRES
constexpr bool kPostgres = true;
#else
constexpr bool kPostgres = false;
#endif

// The statement text of this backend.
inline QString sql(const char *sqlite, const char *postgres) { return QString::fromUtf8(kPostgres ? postgres : sqlite); }

class ErpTarget {
public:
    ErpTarget() {
        erpdb::installSqliteRoutines();
        if (kPostgres) {
            m_pg = std::make_unique<PgTestDb>();
            m_target = m_pg->available() ? m_pg->conninfo() : QString();
        } else {
            m_target = m_dir.path() + QStringLiteral("/erp");
        }
    }
    bool available() const { return !m_target.isEmpty(); }
    QString skipReason() const { return m_pg ? m_pg->skipReason() : QString(); }
    const QString &target() const { return m_target; }
    PgTestDb *pg() const { return m_pg.get(); }
    QString scratch() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PgTestDb> m_pg;
    QString m_target;
};

inline db::BoundParam bound(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: return {db::ParamType::Integer, v};
    case QMetaType::Double: return {db::ParamType::Float, v};
    case QMetaType::QDate: return {db::ParamType::Date, v};
    case QMetaType::QString: return {db::ParamType::Text, v};
    default: return {db::ParamType::Null, QVariant()};
    }
}

// Rows of a statement with :1, :2 ... parameters.
inline std::vector<std::vector<QVariant>> rows(db::Backend &b, const QString &text, const std::vector<QVariant> &params = {}) {
    std::vector<QString> names;
    const QString bound_sql = db::bindNamedParameters(text, &b, &names);
    std::vector<db::BoundParam> ps;
    for (const QString &n : names) ps.push_back(bound(params.at(size_t(n.toInt() - 1))));
    auto rs = b.run(bound_sql, ps);
    std::vector<std::vector<QVariant>> out;
    std::vector<QVariant> row;
    while (rs->next(row)) out.push_back(row);
    return out;
}

inline QVariant value(db::Backend &b, const QString &text, const std::vector<QVariant> &params = {}) {
    const auto r = rows(b, text, params);
    if (r.size() != 1 || r[0].size() != 1) throw db::Error(QStringLiteral("expected one value from: ") + text);
    return r[0][0];
}

inline void exec(db::Backend &b, const QString &text, const std::vector<QVariant> &params = {}) {
    std::vector<QString> names;
    const QString s = db::bindNamedParameters(text, &b, &names);
    std::vector<db::BoundParam> ps;
    for (const QString &n : names) ps.push_back(bound(params.at(size_t(n.toInt() - 1))));
    b.exec(s, ps);
}

// A null QVariant for parameters and expectations.
inline QVariant null() { return QVariant(); }
