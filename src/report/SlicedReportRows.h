#pragma once
// The report's rows read in slices of (slaughter date, order) keys, front to back: the first
// slice is small, so the first page is laid out while the rest of the period is still to be
// read; each next slice is twice as large, so a long report runs few statements (each slice
// costs more per row than the whole statement: at 100,000 lines a cap of 16,384 lots made the
// last page about 0.3 s later on either backend).
//
//   setRelatorioStatement(q, driver, RelatorioScope::Slice);
//   ... bind the six filter parameters of the report statement on q ...
//   report::SlicedReportRows rows(q);
//   report.setRowSource(&rows);     // rows.first() opens the first slice
//
// The rows are those of the whole statement, in the same order.

#include <QDate>
#include <algorithm>
#include <memory>

#include "reporting/Report.h"

namespace db {
class Query;
}

namespace report {

class SlicedReportRows : public rpt::RowSource {
public:
    // `query`: the slice statement with its filters bound (not owned, opened and closed here).
    explicit SlicedReportRows(db::Query &query);
    ~SlicedReportRows() override;

    // Slice size in slaughter lots: the first slice's, then doubled per slice up to `most`
    // (no limit by default).
    void setSliceLots(int first, int most);
    // A slice of at least a fifth of all the database's lots may be planned apart (see
    // relatorioSlicePlannerSettings); never one under `least` lots (4,096 by default), so that
    // short reports do not count the lots at all.
    void setLargeSliceLots(int least) { m_largeLots = std::max(1, least); }

    // Back to the first row. Right after a first() (no row read yet) it reruns nothing, so a
    // caller may open the first slice ahead of the layout and see a failure at once.
    void first() override;
    bool eof() const override;
    void next() override;
    int fieldIndex(const QString &name) const override;
    QVariant value(int index) const override;

    int slicesRead() const { return m_slices; }  // statements run since first()

private:
    bool openSlice();  // the next slice with rows; false when none is left
    bool largeSlice();  // the next slice holds a large share of the period's lots
    db::Query &m_query;
    std::unique_ptr<db::Query> m_bounds;
    int m_firstLots = 64, m_mostLots = 1 << 30, m_lots = 64;
    QDate m_fromDate;
    qint64 m_fromOrder = 0;
    qint64 m_lotsBefore = 0;   // lots asked for by the slices read so far
    qint64 m_allLots = -1;  // all the database's lots; counted once, when a slice may be large
    int m_largeLots = 4096;
    bool m_more = false;  // slices left after the open one
    bool m_fresh = false;  // on the first row of the last first()
    int m_slices = 0;
};

}  // namespace report
