/*
 * Reads the report's rows slice by slice. first() resets the cursor and opens the first slice.
 * next() steps the borrowed query, and at a slice's end openSlice() asks the owned bounds query
 * where the next slice ends, then reruns the report query for that key range. Both queries use the
 * same database. The lot count is run at most once per first(), and only when a slice may be
 * large.
 */
#include "report/SlicedReportRows.h"

#include <algorithm>
#include <limits>

#include "db/Dialect.h"
#include "db/Query.h"
#include "report/ReportQueries.h"

namespace report {

SlicedReportRows::SlicedReportRows(db::Query &query) : m_query(query), m_bounds(std::make_unique<db::Query>()) {}

SlicedReportRows::~SlicedReportRows() = default;

void SlicedReportRows::setSliceLots(int first, int most) {
    m_firstLots = std::max(1, first);
    // most is raised to at least first, so the doubling always reaches it.
    m_mostLots = std::max(m_firstLots, most);
}

void SlicedReportRows::first() {
    // A first() after another with no row read keeps the open slice.
    if (m_fresh && m_query.Active()) return;
    m_query.Close();
    m_bounds->Close();
    m_bounds->setDatabaseName(m_query.DatabaseName());
    setRelatorioSliceBoundStatement(*m_bounds, db::dialectOf(m_query));
    m_fromDate = m_query.ParamByName(QStringLiteral("data_abate_inicial")).Value().toDate();
    // The smallest order makes the first slice take every order of the start date.
    m_fromOrder = std::numeric_limits<qint64>::min();
    m_lots = m_firstLots;
    m_lotsBefore = 0;
    m_allLots = -1;
    m_more = true;
    m_slices = 0;
    openSlice();
    m_fresh = true;
}

bool SlicedReportRows::openSlice() {
    const QDate last = m_query.ParamByName(QStringLiteral("data_abate_final")).Value().toDate();
    while (m_more) {
        // The slice ends at the key `m_lots` lots on; all lots of that key fall in it.
        QDate toDate = last;
        qint64 toOrder = std::numeric_limits<qint64>::max();
        m_bounds->ParamByName(QStringLiteral("fatia_data_inicial")).setAsDate(m_fromDate);
        m_bounds->ParamByName(QStringLiteral("fatia_ordem_inicial")).setAsInteger(m_fromOrder);
        m_bounds->ParamByName(QStringLiteral("data_abate_final")).setAsDate(last);
        m_bounds->ParamByName(QStringLiteral("lotes")).setAsInteger(m_lots - 1);
        m_bounds->Open();
        // A bound whose order is the largest qint64 counts as no bound: the slice then runs to
        // data_abate_final.
        m_more = !m_bounds->Eof() && m_bounds->Fields(1).AsInteger() < std::numeric_limits<qint64>::max();
        if (m_more) {
            toDate = m_bounds->Fields(0).AsDate();
            toOrder = m_bounds->Fields(1).AsInteger();
        }
        m_bounds->Close();

        m_query.Close();
        m_query.ParamByName(QStringLiteral("fatia_data_inicial")).setAsDate(m_fromDate);
        m_query.ParamByName(QStringLiteral("fatia_ordem_inicial")).setAsInteger(m_fromOrder);
        m_query.ParamByName(QStringLiteral("fatia_data_final")).setAsDate(toDate);
        m_query.ParamByName(QStringLiteral("fatia_ordem_final")).setAsInteger(toOrder);
        m_query.setPlannerSettings(relatorioSlicePlannerSettings(db::dialectOf(m_query), largeSlice()));
        m_query.Open();
        ++m_slices;
        m_lotsBefore += m_lots;
        m_fromDate = toDate;
        // The slice includes its end key, so the next one starts just past it.
        m_fromOrder = m_more ? toOrder + 1 : toOrder;
        // Past half the cap the size jumps to the cap, so doubling never overshoots it. With first
        // 64 and cap 1000, the sizes run 64, 128, 256, 512, 1000.
        m_lots = m_lots > m_mostLots / 2 ? m_mostLots : m_lots * 2;
        // An empty slice does not end the rows; the loop tries the next one.
        if (!m_query.Eof()) return true;
    }
    return false;
}

// A fifth of all lots or more (the last slice counts at most what the slices before left).
bool SlicedReportRows::largeSlice() {
    const db::Driver driver = db::dialectOf(m_query);
    if (m_lots < m_largeLots ||
        relatorioSlicePlannerSettings(driver, true) == relatorioSlicePlannerSettings(driver, false))
        return false;
    if (m_allLots < 0) {
        db::Query count;
        count.setDatabaseName(m_query.DatabaseName());
        setRelatorioAllLotsStatement(count, driver);
        count.Open();
        // No row counts as zero lots.
        m_allLots = count.Eof() ? 0 : count.Fields(0).AsInteger();
        count.Close();
    }
    // With 10,000 lots, a 4,096-lot slice and 3,000 lots before it: 20,480 ≥ 10,000 and 35,000 ≥
    // 10,000, so the slice is large.
    return qint64(m_lots) * 5 >= m_allLots && (m_allLots - m_lotsBefore) * 5 >= m_allLots;
}

bool SlicedReportRows::eof() const { return !m_query.Active() || m_query.Eof(); }

void SlicedReportRows::next() {
    m_fresh = false;
    m_query.Next();
    if (m_query.Eof()) openSlice();
}

// The statement's columns, known before any slice is open (the layout resolves its fields first).
int SlicedReportRows::fieldIndex(const QString &name) const {
    // Built once and shared by every instance.
    static const QStringList columns = relatorioColumnNames();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant SlicedReportRows::value(int index) const { return m_query.value(index); }

}  // namespace report
