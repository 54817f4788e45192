// The report reads an open db::Query: fields by name, rows until Eof, the query left open.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "SqliteLayout.h"
#include "db/Database.h"
#include "db/Query.h"
#include "framework/QueryRowSource.h"
#include "reporting/TestReports.h"

using namespace testrpt;

namespace {

// Parameterized by the unidirectional flag, so the report is checked over a buffered query and a
// forward-only one with the same expectations.
class ReportOverQuery : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // Queries later find this database by the same name through setDatabaseName.
        m_db.setDatabaseName(QStringLiteral("Data_Base"));
        // An empty SQLite layout is made in the temporary folder, and "SERVER NAME" points the
        // database at it.
        createEmptySqliteLayout(m_dir.path());
        m_db.Params().setValues(QStringLiteral("SERVER NAME"), m_dir.path());
        exec("CREATE TABLE orvel.frete (data_abate DATE, valor REAL, nome TEXT)");
        db::Query ins;
        ins.setDatabaseName(QStringLiteral("Data_Base"));
        ins.SQL().Add(QStringLiteral("INSERT INTO orvel.frete VALUES (:d, :v, :n)"));
        // Three rows: two on 5 March and one on 6 March, so grouping by date yields two groups.
        const struct { QDate d; double v; const char *n; } rows[] = {
            {QDate(2024, 3, 5), 10.5, "Ana"}, {QDate(2024, 3, 5), 20, "Bia"},
            {QDate(2024, 3, 6), 1000, "Caio"}};
        for (const auto &r : rows) {
            // Parameters are bound by the names used in the INSERT text, without the colon.
            ins.ParamByName("d").setAsDate(r.d);
            ins.ParamByName("v").setAsFloat(r.v);
            ins.ParamByName("n").setAsString(r.n);
            ins.ExecSQL();
        }
    }
    void exec(const char *sql) {
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QString::fromUtf8(sql));
        q.ExecSQL();
    }
    QTemporaryDir m_dir;
    db::Database m_db;
};

TEST_P(ReportOverQuery, PrintsEveryRowWithGroupSums) {
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    // true makes the query forward-only; the suite name generator below labels it "Forward".
    q.setUniDirectional(GetParam());
    // Ordered by date and then name, so each date's rows are contiguous and the group breaks fall
    // as expected.
    q.SQL().Add(QStringLiteral("select data_abate, valor, nome from orvel.frete order by data_abate, nome"));
    q.Open();

    rpt::Report r;
    basicLayout(r);
    // The second row of 05/03 prints no date, which is why its line reads "Bia 20,00".
    r.detail.field("ppData", "DATA_ABATE", {0, 0, 20, 4}).setSuppressRepeatedValues();
    r.detail.field("ppNome", "Nome", {25, 0, 20, 4});  // names in any case
    // The format prints a comma as decimal mark and a dot between thousands, as in the expected
    // lines: 10.5 gives "10,50" and 1000 gives "1.000,00".
    r.detail.field("ppValor", "VALOR", {50, 0, 30, 4}, {}, rpt::Align::Right, "#,##0.00");
    // A footer after each date holds the sum of VALOR. For 05/03: 10.5 + 20 = 30.5, printed
    // "30,50". For 06/03: 1000, printed "1.000,00".
    rpt::Group &g = r.addGroup("ppGroup1", "DATA_ABATE");
    g.footer.height = 5;
    g.footer.sum("ppSum", "VALOR", {50, 0, 30, 4}, {}, rpt::Align::Right, "#,##0.00");
    framework::QueryRowSource rows(q);
    r.setRowSource(&rows);

    auto out = rpt::generateAll(r);
    ASSERT_EQ(out.pages.size(), 1u);
    EXPECT_EQ(lines(*out.pages[0]),
              QStringList({"Title", "05/03/2024 Ana 10,50", "Bia 20,00", "30,50",
                           "06/03/2024 Caio 1.000,00", "1.000,00", "Pag.: 1"}));
    // Generating the report leaves the query open.
    EXPECT_TRUE(q.Active());

    // A second run (preview, then print) starts again from the first row.
    auto again = rpt::generateAll(r);
    // The second run must produce the same page text, in forward-only mode too, so the rows are
    // read again from the first one.
    EXPECT_EQ(again.pages[0]->text(), out.pages[0]->text());
}

// The second argument names each instance: false gives "Buffered", true gives "Forward".
INSTANTIATE_TEST_SUITE_P(Modes, ReportOverQuery, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Forward" : "Buffered"; });

}  // namespace
