#pragma once
// The demo data set as a stream of rows per table. Every table is produced by its own pass over
// the orders, so writers can load one table at a time (SQLite in key order, PostgreSQL by COPY)
// and nothing is held in memory. Each pass recomputes the same structure from the seed.

#include <QByteArray>
#include <QDate>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "db/DirectConnection.h"
#include "erpdb/Internal.h"

namespace erpdb::detail {

// One value of a row, as the db layer's bulk loads take it.
using Val = db::BulkValue;

class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void beginTable(const TableDef &table) = 0;
    virtual void row(const Val *values, int count) = 0;
    virtual void endTable() = 0;
};

struct DemoCounts {
    int64_t companies = 0, productionLines = 0, orders = 0, lots = 0, freightInvoices = 0, complementary = 0;
    int64_t firstDay = 0, lastDay = 0;  // Julian days of the slaughter dates covered
};

class DemoModel {
public:
    // Slaughter dates fall in the two months ending on lastDay (a Julian day).
    DemoModel(int orders, uint64_t seed, int64_t lastDay);

    // Tables the demo fills, in loading order ("orvel_pec.lote_abate").
    static const std::vector<const char *> &tableOrder();
    // Writes every row of one table. progress(done, total) counts orders for the large tables.
    void writeTable(const char *table, RowSink &sink, const std::function<void(int64_t, int64_t)> &progress = {});
    // Counts of the whole set (runs a structure pass; cheap).
    DemoCounts counts();

    static int64_t firstDayFor(int64_t lastDay);
    // The companies' names (orvel_fis.empresa.razao_social) in code order.
    static std::vector<std::string> companyNames();

private:
    struct Impl;
    int m_orders;
    uint64_t m_seed;
    int64_t m_lastDay;
};

}  // namespace erpdb::detail
