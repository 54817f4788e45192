#pragma once
// Reading the freight statement's rows on a test backend and comparing them value by value:
// shared by the hand-worked fixture test and the randomized comparison of statements.

#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "db/Database.h"
#include "db/Query.h"
#include "erpdb/ErpDb.h"
#include "pg/PgTestDb.h"
#include "report/ReportQueries.h"
#include "report/SlicedReportRows.h"
#include "report/StatementRequest.h"

namespace rqtest {

using Row = std::vector<QVariant>;
using Rows = std::vector<Row>;

inline const QVariant Null;

// One test backend, reached through a named database as the module reaches it.
struct Backend {
    QString label;
    db::Driver driver;
    std::unique_ptr<db::Database> database;

    void exec(const QString &sql, const QVariantList &numbers = {}) {
        db::Query q;
        q.setDatabaseName(database->DatabaseName());
        q.SQL().Add(sql);
        for (int i = 0; i < numbers.size(); ++i) {
            if (numbers[i].typeId() == QMetaType::QString) q.Params(i).setAsString(numbers[i].toString());
            else q.Params(i).setAsFloat(numbers[i].toDouble());
        }
        q.ExecSQL();
    }
    QVariant scalar(const QString &sql, const QVariantList &numbers = {}) {
        db::Query q;
        q.setDatabaseName(database->DatabaseName());
        q.SQL().Add(sql);
        for (int i = 0; i < numbers.size(); ++i) q.Params(i).setAsFloat(numbers[i].toDouble());
        q.Open();
        return q.value(0);
    }
};

// A fresh ERP schema at `target`, opened as the module opens its database: `name` + the label.
inline Backend openBackend(db::Driver driver, const QString &target, const QString &name) {
    erpdb::createSchema(target);
    Backend b;
    b.driver = driver;
    b.label = driver == db::Driver::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
    b.database = std::make_unique<db::Database>();
    b.database->setDatabaseName(name + b.label);
    b.database->Params().setValues(QStringLiteral("SERVER NAME"), target);
    if (driver == db::Driver::SQLite) b.database->Params().setValues(QStringLiteral("USER NAME"), QStringLiteral("tester"));
    b.database->Open();
    return b;
}

// A suite's backends: a fresh schema on SQLite, and on PostgreSQL when the test cluster is up,
// opened once per suite and closed after it.
template <typename Suite>
class BackendsTest : public ::testing::Test {
protected:
    static void openBackends(const QString &name) {
        erpdb::installSqliteRoutines();
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        s_pg = std::make_unique<PgTestDb>();
        std::vector<std::pair<db::Driver, QString>> targets{{db::Driver::SQLite, s_dir->filePath(QStringLiteral("erp"))}};
        if (s_pg->available()) targets.push_back({db::Driver::PostgreSQL, s_pg->conninfo()});
        for (const auto &[driver, target] : targets) {
            s_backends.push_back(openBackend(driver, target, name));
            ASSERT_EQ(s_backends.back().database->driver(), driver);
        }
    }
    static void TearDownTestSuite() {
        s_backends.clear();
        s_pg.reset();
        s_dir.reset();
    }
    void SetUp() override {
        // Run by hand without the test cluster, only SQLite is checked.
        if (!s_pg->available()) std::cerr << "PostgreSQL not checked: " << s_pg->skipReason().toStdString() << "\n";
    }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline std::unique_ptr<PgTestDb> s_pg;
    static inline std::vector<Backend> s_backends;
};

struct Filters {
    QDate first{2024, 3, 1}, last{2024, 3, 31};
    double linha = 10, fornecedor = 0, transportador = 0, cidade = 0;
};

struct Result {
    QStringList columns;
    std::vector<db::FieldType> types;
    Rows rows;
};

inline Result readAll(db::Query &q) {
    Result r;
    q.Open();
    for (int i = 0; i < q.FieldCount(); ++i) r.columns << q.Fields(i).FieldName();
    while (!q.Eof()) {
        Row row;
        for (int i = 0; i < q.FieldCount(); ++i) row.push_back(q.value(i));
        r.rows.push_back(row);
        q.Next();
    }
    for (int i = 0; i < q.FieldCount(); ++i) r.types.push_back(q.fieldType(i));
    q.Close();
    return r;
}

// Bound by the module's own binder, so a filter it binds wrongly fails here too.
inline void bindFilters(db::Query &q, const Filters &f) {
    report::FreightStatementChoice c;
    c.from = f.first;
    c.to = f.last;
    c.line = f.linha;
    c.supplier.code = f.fornecedor;
    c.carrier.code = f.transportador;
    c.city.code = f.cidade;
    report::bindChoice(q, c);
}

// Any statement taking the report's six parameters.
inline Result runStatement(Backend &b, const QStringList &statement, const Filters &f) {
    db::Query q;
    q.setDatabaseName(b.database->DatabaseName());
    q.SQL().Assign(statement);
    bindFilters(q, f);
    return readAll(q);
}

inline Result runRelatorio(Backend &b, const Filters &f) { return runStatement(b, relatorioStatement(b.driver), f); }

// The same report read slice by slice; `slices` gets the statements run; slices of at least
// `largeLots` lots may be planned as large ones (SlicedReportRows::setLargeSliceLots).
inline Rows runRelatorioSliced(Backend &b, const Filters &f, int firstLots, int mostLots, int *slices = nullptr,
                               int largeLots = 4096) {
    db::Query q;
    q.setDatabaseName(b.database->DatabaseName());
    q.setUniDirectional(true);
    setRelatorioStatement(q, b.driver, RelatorioScope::Slice);
    bindFilters(q, f);
    report::SlicedReportRows source(q);
    source.setSliceLots(firstLots, mostLots);
    source.setLargeSliceLots(largeLots);
    // Fields are resolved before the first slice is read, as the layout does.
    std::vector<int> index;
    for (const QString &c : relatorioColumnNames()) index.push_back(source.fieldIndex(c.toUpper()));
    Rows rows;
    for (source.first(); !source.eof(); source.next()) {
        Row row;
        for (int i : index) row.push_back(source.value(i));
        rows.push_back(row);
    }
    if (slices) *slices = source.slicesRead();
    return rows;
}

inline Result runLinhaProducao(Backend &b) {
    db::Query q;
    q.setDatabaseName(b.database->DatabaseName());
    setLinhaProducaoStatement(q, b.driver);
    return readAll(q);
}

inline bool isNumber(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::LongLong:
    case QMetaType::UInt: case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Equal values: numbers within a small tolerance (whether a backend calls them integer or
// float), dates as dates, text exactly, null only with null.
inline ::testing::AssertionResult sameValue(const QVariant &a, const QVariant &b) {
    if (a.isNull() || b.isNull()) {
        if (a.isNull() && b.isNull()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "null against " << (a.isNull() ? b : a).toString().toStdString();
    }
    if (isNumber(a) && isNumber(b)) {
        if (std::fabs(a.toDouble() - b.toDouble()) <= 1e-6 * std::max(1.0, std::fabs(a.toDouble())))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << a.toDouble() << " != " << b.toDouble();
    }
    if (a.typeId() != b.typeId())
        return ::testing::AssertionFailure() << a.typeName() << " " << a.toString().toStdString() << " against "
                                             << b.typeName() << " " << b.toString().toStdString();
    if (a == b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.toString().toStdString() << " != " << b.toString().toStdString();
}

inline void expectSameRows(const Rows &actual, const Rows &expected, const QStringList &columns, const std::string &what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t r = 0; r < actual.size(); ++r) {
        ASSERT_EQ(actual[r].size(), expected[r].size()) << what << " row " << r;
        for (size_t c = 0; c < actual[r].size(); ++c)
            EXPECT_TRUE(sameValue(actual[r][c], expected[r][c]))
                << what << " row " << r << " column " << columns.value(int(c)).toStdString();
    }
}

}  // namespace rqtest
