/*
 * Tests how rpt::Generator lays rows out into pages, reading each page back through the lines and
 * texts helpers. Most tests start from basicLayout (A4, 10 mm margins, 20 mm header, 10 mm footer,
 * 10 mm detail, so 24 detail lines a page), add items or groups, attach a MemoryRowSource and call
 * generateAll. One test pulls pages one at a time with Generator::nextPage instead. Covered are
 * group and summary sums, page breaks and numbering, keepTogether, suppressed repeats, wrapping
 * memos, the outline, events and item lookup, hidden items, alignment, locale and unknown fields.
 */
#include <gtest/gtest.h>

#include "TestReports.h"
#include "reporting/Fonts.h"

using namespace testrpt;

namespace {

const QDate d1(2024, 3, 5), d2(2024, 3, 6);

// Freight-like rows: date, order, value.
rpt::MemoryRowSource freightRows() {
    // Four rows over two dates and three orders. Order 1 sums 10 + 20 = 30,00, date 05/03 sums
    // 35,50, and the grand total is 1.035,75.
    return rpt::MemoryRowSource({"DATA_ABATE", "ID_ORDEM", "VALOR"},
                                {{d1, 1, 10.0}, {d1, 1, 20.0}, {d1, 2, 5.5},
                                 {d2, 3, 1000.25}});
}

// Two nested groups: DATA_ABATE outside and ID_ORDEM inside, in the order addGroup is called. Each
// has a 5 mm footer with a label and a sum of VALOR, and the summary holds the grand total. The
// expected output shows each inner footer printing before its outer one.
void freightGroups(rpt::Report &r) {
    r.detail.field("ppData", "DATA_ABATE", {0, 0, 20, 4});
    r.detail.field("ppOrdem", "ID_ORDEM", {25, 0, 15, 4}, {}, rpt::Align::Right);
    r.detail.field("ppValor", "VALOR", {50, 0, 30, 4}, {}, rpt::Align::Right, "#,##0.00");
    rpt::Group &g1 = r.addGroup("ppGroup1", "DATA_ABATE");
    rpt::Group &g2 = r.addGroup("ppGroup2", "ID_ORDEM");
    g2.footer.height = 5;
    g2.footer.label("ppTotOC", "TotOC", {0, 0, 20, 4});
    g2.footer.sum("ppSumOC", "VALOR", {50, 0, 30, 4}, {}, rpt::Align::Right, "#,##0.00");
    g1.footer.height = 5;
    g1.footer.label("ppTotData", "Total Data Abate", {0, 0, 30, 4});
    g1.footer.sum("ppSumData", "VALOR", {50, 0, 30, 4}, {}, rpt::Align::Right, "#,##0.00");
    r.summary.label("ppGeral", "Total Geral", {0, 0, 30, 4});
    r.summary.sum("ppSumGeral", "VALOR", {50, 0, 30, 4}, {}, rpt::Align::Right, "#,##0.00");
}

TEST(Layout, GroupFootersAndSummaryCarryTheirSums) {
    rpt::Report r;
    basicLayout(r);
    freightGroups(r);
    auto rows = freightRows();
    r.setRowSource(&rows);
    auto out = rpt::generateAll(r);
    ASSERT_EQ(out.pages.size(), 1u);
    // One entry per text line of the page: the header's "Title" first, then rows and footers in
    // print order, and the footer's "Pag.: 1" last.
    const QStringList expected = {
        "Title",
        "05/03/2024 1 10,00",
        "05/03/2024 1 20,00",
        "TotOC 30,00",
        "05/03/2024 2 5,50",
        "TotOC 5,50",
        "Total Data Abate 35,50",
        "06/03/2024 3 1.000,25",
        "TotOC 1.000,25",
        "Total Data Abate 1.000,25",
        "Total Geral 1.035,75",
        "Pag.: 1",
    };
    EXPECT_EQ(lines(*out.pages[0]), expected);
}

TEST(Layout, NoRowsPrintsHeaderFooterAndZeroSummary) {
    rpt::Report r;
    basicLayout(r);
    freightGroups(r);
    rpt::MemoryRowSource rows({"DATA_ABATE", "ID_ORDEM", "VALOR"});
    r.setRowSource(&rows);
    auto out = rpt::generateAll(r);
    ASSERT_EQ(out.pages.size(), 1u);
    // With no rows no group footer prints, yet the summary still prints, with a zero sum.
    EXPECT_EQ(lines(*out.pages[0]), QStringList({"Title", "Total Geral 0,00", "Pag.: 1"}));
}

TEST(Layout, PageHeaderAndFooterOnEveryPageWithPageNumbers) {
    rpt::Report r;
    basicLayout(r);
    r.detail.field("ppN", "N", {0, 0, 20, 4});
    rpt::MemoryRowSource rows({"N"});
    for (int i = 1; i <= 50; ++i) rows.addRow({i});  // 24 + 24 + 2
    r.setRowSource(&rows);
    auto out = rpt::generateAll(r);
    ASSERT_EQ(out.pages.size(), 3u);
    // bottom is 287 mm. The 10 mm footer starts at 277 mm, and the page number, 2 mm into it, sits
    // at 279 mm.
    const double pageH = 297, bottom = pageH - 10;
    for (size_t i = 0; i < 3; ++i) {
        const QStringList l = lines(*out.pages[i]);
        EXPECT_EQ(l.first(), "Title");
        EXPECT_EQ(l.last(), QString("Pag.: %1").arg(i + 1));
        // The footer sits at the bottom margin, whatever the page's fill.
        const auto t = texts(*out.pages[i]);
        EXPECT_NEAR(t.back()->box.top(), bottom - 10 + 2, 1e-6);
        EXPECT_EQ(out.pages[i]->index, int(i));
    }
    // Page 1 holds the title, 24 rows and the footer line (26). Page 2 starts with row 25, and
    // page 3 has the title, 2 rows and the footer (4).
    EXPECT_EQ(lines(*out.pages[0]).size(), 26);
    EXPECT_EQ(lines(*out.pages[1])[1], "25");
    EXPECT_EQ(lines(*out.pages[2]).size(), 4);
}

// Group A of 20 lines, then a group of `bLines`; 24 lines fit on a page.
std::vector<rpt::PagePtr> twoGroups(bool keepTogether, int bLines) {
    rpt::Report r;
    basicLayout(r);
    r.detail.field("ppG", "G", {0, 0, 20, 4});
    r.detail.field("ppN", "N", {30, 0, 20, 4});
    r.addGroup("ppGroup", "G").keepTogether = keepTogether;
    rpt::MemoryRowSource rows({"G", "N"});
    int n = 0;
    for (int i = 0; i < 20; ++i) rows.addRow({"A", ++n});
    for (int i = 0; i < bLines; ++i) rows.addRow({"B", ++n});
    r.setRowSource(&rows);
    return rpt::generateAll(r).pages;
}

TEST(Layout, KeepTogetherMovesAGroupThatDoesNotFit) {
    // A fills 20 of the 24 lines, so B's 10 lines do not fit in the 4 left. With keepTogether, B
    // moves whole to page 2, which starts with "B 21".
    auto kept = twoGroups(true, 10);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(lines(*kept[0]).size(), 22);  // title, 20 lines of A, footer
    EXPECT_EQ(lines(*kept[1])[1], "B 21");

    // Without keepTogether, B's first four rows fill page 1 at indices 21..24, and page 2 starts
    // with "B 25".
    auto split = twoGroups(false, 10);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(lines(*split[0])[21], "B 21");
    EXPECT_EQ(lines(*split[1])[1], "B 25");

    auto fits = twoGroups(true, 4);  // exactly fills page 1
    EXPECT_EQ(fits.size(), 1u);
}

TEST(Layout, KeepTogetherGroupTallerThanAPageIsSplit) {
    // 60 lines fit on no page, so keepTogether only moves B to a fresh page, where it breaks as
    // usual. Page 2 holds B 21..44, page 3 B 45..68, and page 4 the last 12 lines plus the title
    // and footer (14).
    auto pages = twoGroups(true, 60);
    // A on page 1; B (60 lines) starts a fresh page and runs over 24 + 24 + 12 lines.
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(lines(*pages[1])[1], "B 21");
    EXPECT_EQ(lines(*pages[2])[1], "B 45");
    EXPECT_EQ(lines(*pages[3]).size(), 14);

    // A group taller than a page on an empty page stays where it is.
    rpt::Report r;
    basicLayout(r);
    r.detail.field("ppN", "N", {0, 0, 20, 4});
    r.addGroup("ppGroup", "G").keepTogether = true;
    rpt::MemoryRowSource rows({"G", "N"});
    // 30 rows in one group already at the top of page 1: it is not moved, and runs 24 lines onto
    // page 1 and 6 onto page 2.
    for (int i = 1; i <= 30; ++i) rows.addRow({"X", i});
    r.setRowSource(&rows);
    auto out = rpt::generateAll(r);
    ASSERT_EQ(out.pages.size(), 2u);
    EXPECT_EQ(lines(*out.pages[0])[1], "1");
}

TEST(Layout, RepeatedValuesSuppressedButReprintedOnANewPage) {
    rpt::Report r;
    basicLayout(r);
    // The date prints only when it differs from the previous line, so row 2's line is just "2".
    r.detail.field("ppData", "D", {0, 0, 20, 4}).setSuppressRepeatedValues();
    r.detail.field("ppN", "N", {30, 0, 20, 4});
    rpt::MemoryRowSource rows({"D", "N"});
    // Rows 1..27 carry d1 and rows 28..30 carry d2. Page 1 ends with row 24, so row 25 reprints d1
    // at the top of page 2, and row 28 shows d2 because the value changed.
    for (int i = 1; i <= 30; ++i) rows.addRow({i <= 27 ? d1 : d2, i});
    r.setRowSource(&rows);
    auto out = rpt::generateAll(r);
    ASSERT_EQ(out.pages.size(), 2u);
    const QStringList p1 = lines(*out.pages[0]), p2 = lines(*out.pages[1]);
    EXPECT_EQ(p1[1], "05/03/2024 1");
    EXPECT_EQ(p1[2], "2");
    EXPECT_EQ(p1[24], "24");
    EXPECT_EQ(p2[1], "05/03/2024 25");  // first detail line of the page
    EXPECT_EQ(p2[2], "26");
    EXPECT_EQ(p2[4], "06/03/2024 28");
    EXPECT_EQ(p2[5], "29");
}

TEST(Layout, MemoWrapsAndStretchesItsBand) {
    rpt::Report r;
    basicLayout(r);
    r.detail.height = 5;
    // The memo reads column TXT into a 30 mm wide box in 8 pt Arial, inside a detail band of only
    // 5 mm.
    r.detail.memo("ppMemo", {}, {0, 0, 30, 4}, {"Arial", 8}, "TXT");
    r.detail.field("ppN", "N", {40, 0, 10, 4});
    const QString longText = "motivo da inconsistencia contabil muito longo que nao cabe numa linha";
    rpt::MemoryRowSource rows({"TXT", "N"}, {{longText, 1}, {"curto", 2}});
    r.setRowSource(&rows);
    auto out = rpt::generateAll(r);
    ASSERT_EQ(out.pages.size(), 1u);
    const auto t = texts(*out.pages[0]);
    QStringList memoWords;
    double firstTop = -1, secondTop = -1, lastMemoBottom = 0;
    // One memo line's height in mm: the font's line spacing per em times 8 pt, times 25.4 / 72 mm
    // per point.
    const double lineH = rpt::FontFace::get("Arial", false, false)->lineSpacing() * 8 * 25.4 / 72;
    int memoLines = 0;
    for (const rpt::TextCmd *c : t) {
        if (c->text == "1" && c->box.left() == 50) firstTop = c->box.top();
        if (c->text == "2" && c->box.left() == 50) secondTop = c->box.top();
        // Memo lines are the text commands in a 30 mm wide box. "curto" is excluded because it
        // fits on one line. Each line's measured width must fit the box.
        if (c->box.width() == 30 && c->text != "curto") {
            memoWords << c->text;
            EXPECT_LE(c->width, 30 + 1e-6);
            lastMemoBottom = std::max(lastMemoBottom, c->baseline);
            ++memoLines;
        }
    }
    EXPECT_EQ(memoWords.join(' '), longText);
    EXPECT_GE(memoLines, 3);
    ASSERT_GT(firstTop, 0);
    // The second row starts where the first row's band ends. The band grows to memoLines * lineH
    // when that exceeds its 5 mm height.
    EXPECT_NEAR(secondTop - firstTop, std::max(5.0, memoLines * lineH), 1e-6);
    EXPECT_LT(lastMemoBottom, secondTop);
}

TEST(Layout, SummaryGrowsToItsContent) {
    rpt::Report r;
    basicLayout(r);
    // With "B" placed 30 mm down, the summary band grows to 34 mm although no height is set for
    // it.
    r.summary.label("ppA", "A", {0, 0, 10, 4});
    r.summary.label("ppB", "B", {0, 30, 10, 4});
    r.detail.height = 10;
    r.pageHeader.height = 224;  // one line leaves 33 mm: the summary (34 mm) does not fit
    rpt::MemoryRowSource rows({"N"}, {{1}});
    r.setRowSource(&rows);
    auto out = rpt::generateAll(r);
    ASSERT_EQ(out.pages.size(), 2u);
    EXPECT_TRUE(lines(*out.pages[1]).contains("A"));
}

TEST(Layout, OutlineHasPagesAndNestedGroupValues) {
    rpt::Report r;
    basicLayout(r);
    freightGroups(r);
    auto rows = freightRows();
    r.setRowSource(&rows);
    auto out = rpt::generateAll(r);
    std::vector<std::pair<QString, int>> got;
    for (const auto &e : out.outline) got.emplace_back(e.caption, e.level);
    // Each page adds a level-0 entry, each date a level-1 entry, and each order a level-2 entry
    // under its date.
    const std::vector<std::pair<QString, int>> expected = {
        {"Página 1", 0}, {"05/03/2024", 1}, {"1", 2}, {"2", 2}, {"06/03/2024", 1}, {"3", 2}};
    EXPECT_EQ(got, expected);
    EXPECT_NEAR(out.outline[1].y, 30.0, 1e-6);  // below the 20 mm header at the 10 mm margin
    // Order 2 starts after two 10 mm detail lines and the 5 mm footer of order 1: 30 + 20 + 5 = 55
    // mm.
    EXPECT_NEAR(out.outline[3].y, 30.0 + 2 * 10 + 5, 1e-6);
}

TEST(Layout, PagesComeOutBeforeTheReportIsFinished) {
    rpt::Report r;
    basicLayout(r);
    r.detail.field("ppN", "N", {0, 0, 20, 4});
    // Counts every next() call, so the test can see that rows are pulled as pages are made.
    CountingSource rows(QStringList{"N"});
    for (int i = 1; i <= 1000; ++i) rows.addRow({i});
    r.setRowSource(&rows);
    rpt::Generator gen(r);
    rpt::PagePtr first = gen.nextPage();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->index, 0);
    // Page 1 needs 24 rows; fewer than 30 reads shows the other rows are still unread.
    EXPECT_LT(rows.read, 30);
    EXPECT_FALSE(gen.finished());
    EXPECT_EQ(gen.pageCount(), 1);
    int n = 1;
    while (gen.nextPage()) ++n;
    EXPECT_TRUE(gen.finished());
    EXPECT_EQ(n, 42);  // ceil(1000 / 24)
    EXPECT_EQ(gen.pageCount(), 42);
}

TEST(Layout, EventsRunOnceAndPerPageAndSetItemTexts) {
    rpt::Report r;
    basicLayout(r);
    r.pageHeader.label("ppLabel35", "-", {100, 2, 50, 4}, {"Arial", 12, true});
    r.detail.field("ppN", "N", {0, 0, 20, 4});
    rpt::MemoryRowSource rows({"N"});
    for (int i = 1; i <= 30; ++i) rows.addRow({i});
    r.setRowSource(&rows);
    int reportRuns = 0, headerRuns = 0;
    r.BeforePrint = [&] { ++reportRuns; };
    // The report's BeforePrint runs once, the page header's runs once per page. The header event
    // sets the label's text before that header prints, so page 2 reads "Transportador 2".
    r.pageHeader.BeforePrint = [&] {
        ++headerRuns;
        r.itemRef("ppLabel35").text = QString("Transportador %1").arg(headerRuns);
    };
    auto out = rpt::generateAll(r);
    ASSERT_EQ(out.pages.size(), 2u);
    EXPECT_EQ(reportRuns, 1);
    EXPECT_EQ(headerRuns, 2);
    // The label sits 2 mm down, like the title, so both share the page's first text line.
    EXPECT_EQ(lines(*out.pages[1])[0], "Title Transportador 2");
    // item returns nullptr for an unknown name, while itemRef throws rpt::Error.
    EXPECT_EQ(r.item("nope"), nullptr);
    EXPECT_THROW(r.itemRef("nope"), rpt::Error);
}

TEST(Layout, HiddenItemsAndBandsTakeNoPlace) {
    rpt::Report r;
    basicLayout(r);
    r.detail.field("ppN", "N", {0, 0, 20, 4});
    r.detail.label("ppHidden", "hidden", {30, 0, 20, 4}).setVisible(false);
    // With the footer hidden its 10 mm go to the body: 257 mm holds 25 lines of 10 mm.
    r.pageFooter.visible = false;
    rpt::MemoryRowSource rows({"N"});
    for (int i = 1; i <= 25; ++i) rows.addRow({i});  // 25 fit without the footer
    r.setRowSource(&rows);
    auto out = rpt::generateAll(r);
    ASSERT_EQ(out.pages.size(), 1u);
    EXPECT_FALSE(out.pages[0]->text().contains("hidden"));
    EXPECT_FALSE(out.pages[0]->text().contains("Pag.:"));
}

TEST(Layout, AlignmentUsesMeasuredWidths) {
    rpt::Report r;
    basicLayout(r);
    r.detail.field("ppR", "V", {50, 0, 30, 4}, {"Arial", 6}, rpt::Align::Right, "#,##0.00");
    r.detail.field("ppC", "V", {100, 0, 30, 4}, {"Arial", 6}, rpt::Align::Center, "#,##0.00");
    rpt::MemoryRowSource rows({"V"}, {{1234.5}});
    r.setRowSource(&rows);
    auto out = rpt::generateAll(r);
    const auto t = texts(*out.pages[0]);
    // t[0] is the header title; t[1] and t[2] are the two fields. Positions include the 10 mm left
    // margin: the right edge lands at 10 + 50 + 30 = 90, the centre at 10 + 100 + 15 = 125.
    const rpt::TextCmd *right = t[1], *centre = t[2];
    EXPECT_GT(right->width, 5);
    EXPECT_NEAR(right->x + right->width, 10 + 50 + 30, 1e-6);
    EXPECT_NEAR(centre->x + centre->width / 2, 10 + 100 + 15, 1e-6);
}

TEST(Layout, ReportLocaleAppliesToEveryItem) {
    rpt::Report r;
    basicLayout(r);
    // The locale and short date format set on the report reach every field. ppF has no format, so
    // it prints the raw double with the US decimal point.
    r.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    r.shortDateFormat = "MM/dd/yyyy";
    r.detail.field("ppD", "D", {0, 0, 20, 4});
    r.detail.field("ppV", "V", {30, 0, 20, 4}, {}, rpt::Align::Right, "#,##0.00");
    r.detail.field("ppF", "V", {60, 0, 20, 4});
    rpt::MemoryRowSource rows({"D", "V"}, {{d1, 1234.5}});
    r.setRowSource(&rows);
    auto out = rpt::generateAll(r);
    EXPECT_EQ(lines(*out.pages[0])[1], "03/05/2024 1,234.50 1234.5");
}

TEST(Layout, UnknownFieldIsAnError) {
    rpt::Report r;
    basicLayout(r);
    r.detail.field("ppX", "NO_SUCH_FIELD", {0, 0, 20, 4});
    rpt::MemoryRowSource rows({"N"}, {{1}});
    r.setRowSource(&rows);
    rpt::Generator gen(r);
    // The unknown column is reported when the first page is made, not when the Generator is built.
    EXPECT_THROW(gen.nextPage(), rpt::Error);
}

}  // namespace
