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
#include "db/Database.h"
#include "db/Query.h"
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

// A connection of the db layer, opened as the module opens its own (the target and user as
// its parameters) or adopting a host's handle.
class Conn {
public:
    explicit Conn(const QString &target, const QString &user = {}) {
        name();
        m_db.Params().setValues(QStringLiteral("SERVER NAME"), target);
        if (!user.isEmpty()) m_db.Params().setValues(QStringLiteral("USER NAME"), user);
        m_db.Open();
    }
    explicit Conn(const db::NativeHandle &host) {
        name();
        m_db.setHandle(host);
    }
    const QString &databaseName() const { return m_name; }

private:
    void name() {
        static int count = 0;
        m_name = QStringLiteral("erpdb_test_%1").arg(++count);
        m_db.setDatabaseName(m_name);
    }
    db::Database m_db;
    QString m_name;
};

inline std::unique_ptr<Conn> openConn(const QString &target, const QString &user = {}) {
    return std::make_unique<Conn>(target, user);
}

// A statement with :1, :2 ... parameters on the connection.
inline void prepare(db::Query &q, Conn &c, const QString &text, const std::vector<QVariant> &params) {
    q.setDatabaseName(c.databaseName());
    q.setUniDirectional(true);
    q.SQL().Add(text);
    for (int i = 0; i < q.ParamCount(); ++i) {
        db::Param &p = q.Params(i);
        const QVariant &v = params.at(size_t(p.Name().toInt() - 1));
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong: p.setAsInteger(v.toLongLong()); break;
        case QMetaType::Double: p.setAsFloat(v.toDouble()); break;
        case QMetaType::QDate: p.setAsDate(v.toDate()); break;
        case QMetaType::QString: p.setAsString(v.toString()); break;
        default: p.Clear();
        }
    }
}

// Rows of a statement with :1, :2 ... parameters.
inline std::vector<std::vector<QVariant>> rows(Conn &c, const QString &text, const std::vector<QVariant> &params = {}) {
    db::Query q;
    prepare(q, c, text, params);
    q.Open();
    std::vector<std::vector<QVariant>> out;
    for (; !q.Eof(); q.Next()) {
        std::vector<QVariant> row;
        for (int i = 0; i < q.FieldCount(); ++i) row.push_back(q.value(i));
        out.push_back(std::move(row));
    }
    return out;
}

inline QVariant value(Conn &c, const QString &text, const std::vector<QVariant> &params = {}) {
    const auto r = rows(c, text, params);
    if (r.size() != 1 || r[0].size() != 1) throw db::Error(QStringLiteral("expected one value from: ") + text);
    return r[0][0];
}

inline void exec(Conn &c, const QString &text, const std::vector<QVariant> &params = {}) {
    db::Query q;
    prepare(q, c, text, params);
    q.ExecSQL();
}

// A null QVariant for parameters and expectations.
inline QVariant null() { return QVariant(); }
