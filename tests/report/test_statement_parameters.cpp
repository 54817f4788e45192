// The one place that turns the filter choice into the statement's parameters and the header's
// filter lines, shared by the report window and `freight report`.

#include <gtest/gtest.h>

#include "db/Query.h"
#include "report/StatementParameters.h"

namespace {

// Fills every filter except the carrier, so the tests see chosen values and the carrier's default
// "all" side by side. The default shows up as parameter 0.0 and as code "0" with the name "< Todas
// >".
report::FreightStatementChoice sample() {
    report::FreightStatementChoice c;
    c.from = QDate(2024, 3, 1);
    c.to = QDate(2024, 3, 31);
    c.line = 7;
    c.companyCode = QStringLiteral("12");
    c.companyName = QStringLiteral("Frigorífico Sul");
    c.lineDescription = QStringLiteral("Abate Bovinos");
    c.supplier = {1234, QStringLiteral("Pecuarista A")};
    c.city = {4300, QStringLiteral("São Gabriel")};
    return c;  // carrier left at its default: all
}

TEST(StatementParameters, EveryParameterIsBoundOnBothBackends) {
    // The same checks run for SQLite and for PostgreSQL. SCOPED_TRACE prints the driver's number
    // with any failure so the backend can be told apart.
    for (const db::Driver driver : {db::Driver::SQLite, db::Driver::PostgreSQL}) {
        SCOPED_TRACE(int(driver));
        db::Query q;
        report::prepareRelatorio(q, driver, sample());
        struct Case {
            const char *name;
            db::ParamType type;
            QVariant value;
        };
        const Case cases[] = {
            {"data_abate_inicial", db::ParamType::Date, QDate(2024, 3, 1)},
            {"data_abate_final", db::ParamType::Date, QDate(2024, 3, 31)},
            {"id_linha_producao", db::ParamType::Float, 7.0},
            {"codigo_fornecedor", db::ParamType::Float, 1234.0},
            {"codigo_transportador", db::ParamType::Float, 0.0},
            {"id_cidade", db::ParamType::Float, 4300.0},
        };
        ASSERT_EQ(q.ParamCount(), int(std::size(cases)));
        for (const Case &c : cases) {
            const db::Param &p = q.ParamByName(QLatin1String(c.name));
            EXPECT_EQ(p.DataType(), c.type) << c.name;
            EXPECT_EQ(p.Value(), c.value) << c.name;
        }
    }
}

TEST(StatementParameters, FilterLinesShowCodesGroupedAndThePeriod) {
    const report::FreightStatementFilters f = report::filterLines(sample());
    EXPECT_EQ(f.companyCode, "12");
    EXPECT_EQ(f.companyName, "Frigorífico Sul");
    EXPECT_EQ(f.lineDescription, "Abate Bovinos");
    // Dates come out as dd/MM/yyyy. Numeric codes get a dot as thousands separator, e.g. supplier
    // 1234 as "1.234" and city 4300 as "4.300", while the company code, already text, passes
    // unchanged.
    EXPECT_EQ(f.periodStart, "01/03/2024");
    EXPECT_EQ(f.periodEnd, "31/03/2024");
    EXPECT_EQ(f.supplierCode, "1.234");
    EXPECT_EQ(f.supplierName, "Pecuarista A");
    EXPECT_EQ(f.carrierCode, "0");
    EXPECT_EQ(f.carrierName, "< Todas >");
    EXPECT_EQ(f.cityCode, "4.300");
    EXPECT_EQ(f.cityName, "São Gabriel");
}

}  // namespace
