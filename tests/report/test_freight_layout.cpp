// The freight statement layout through its pages: header and footer on every page, filter
// lines, column positions, suppression, group footers and totals, the empty report, the logo;
// and the layout on the shared synthetic rows, whose page count, text items and totals are
// known.

#include <gtest/gtest.h>

#include "TestRun.h"

#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <set>
#include <stdexcept>

#include "report/FreightStatementLayout.h"
#include "reporting/Fonts.h"
#include "reporting/Page.h"

namespace {

// Page margin in millimetres; every expected position below is written relative to the page edge
// and has this margin added before it is compared.
constexpr double kMargin = 6.35;

// Returns the 25 column names in the same order that row() fills its slots, so slot i of a row is
// read under name i.
QStringList columns() {
    return {"DATA_ABATE", "ID_ORDEM_COMPRA_GADO", "CODIGO_FORNECEDOR", "NOME_FORNECEDOR", "CODIGO_ASSESSOR",
            "NOME_ASSESSOR", "TIPO_FRETE", "QUANTIDADE_CABECA", "PESO_VIVO", "PESO_CARCACA", "VALOR_BRUTO",
            "VALOR_FUNRURAL", "VALOR_FUNDESA", "VALOR_LIQUIDO", "NOTA_ENTRADA", "ESPECIE", "SERIE",
            "CODIGO_TRANSPORTADOR", "NOME_TRANSPORTADOR", "ORIGEM_FRETE", "CIDADE_ORIGEM",
            "ID_MODALIDADE_TRANSPORTE", "VALOR_NOTA_FRETE", "CABEAS_TRANSPORTE", "NOTA_COMPLEMENTO"};
}

// One freight line; purchase columns only when `first`.
std::vector<QVariant> row(QDate date, qlonglong order, bool first, qlonglong nota, const QString &carrier,
                          QVariant heads, double value) {
    const QVariant n;
    // There are 25 slots to match columns(); any slot not assigned below stays a null QVariant,
    // including the assessor columns (4, 5) and NOTA_COMPLEMENTO (24).
    std::vector<QVariant> r(25);
    r[0] = date;
    r[1] = order;
    // Only an order's first freight line carries the purchase values (slots 2 to 13), so these are
    // null on its other lines; DetailColumnsSitAtTheirPositions depends on this.
    if (first) {
        r[2] = qlonglong(1000 + order);
        r[3] = QStringLiteral("Fornecedor %1").arg(order);
        r[6] = QStringLiteral("C");
        // These fixed purchase values show up formatted in the detail test, for example 5432.1 as
        // "5.432,10" and 49242.56 as "49.242,56".
        r[7] = qlonglong(12);
        r[8] = 5432.1;
        r[9] = 2876.5;
        r[10] = 50000.0;
        r[11] = 750.0;
        r[12] = 7.44;
        r[13] = 49242.56;
    }
    r[14] = nota;
    r[15] = QStringLiteral("CTE");
    r[16] = QStringLiteral("1");
    r[17] = qlonglong(200);
    r[18] = carrier;
    r[19] = qlonglong(4300);
    r[20] = QStringLiteral("São Gabriel - RS");
    r[21] = qlonglong(1);
    r[22] = value;
    // heads may be a null QVariant; the footer test expects such a line to add 0,00 heads while
    // its value still counts.
    r[23] = heads;
    return r;
}

// Collects pointers to the page's text commands in drawing order; the pointers are only valid
// while the page exists.
std::vector<const rpt::TextCmd *> texts(const rpt::Page &p) {
    std::vector<const rpt::TextCmd *> out;
    for (const auto &c : p.commands)
        if (auto *t = std::get_if<rpt::TextCmd>(&c)) out.push_back(t);
    return out;
}

// Returns the first text command whose text matches exactly, or nullptr when there is none, so
// callers assert before they dereference.
const rpt::TextCmd *findText(const rpt::Page &p, const QString &text) {
    for (auto *t : texts(p))
        if (t->text == text) return t;
    return nullptr;
}

// Counts exact matches only, so "100" does not count "1.000,50" or "Fornecedor 100".
int countText(const rpt::Page &p, const QString &text) {
    int n = 0;
    for (auto *t : texts(p)) n += t->text == text;
    return n;
}

class FreightLayout : public ::testing::Test {
protected:
    // By default the logo source returns a null image, so no logo is drawn; the fixed filter
    // values are the ones the header test expects to see printed.
    void SetUp() override {
        rep.logoSource = [] { return QImage(); };
        rep.setUserName(QStringLiteral("OPERADOR"));
        rep.filters.companyCode = QStringLiteral("1");
        rep.filters.companyName = QStringLiteral("Frigorífico Teste S.A.");
        rep.filters.lineDescription = QStringLiteral("Abate de Bovinos");
        rep.filters.periodStart = QStringLiteral("01/03/2024");
        rep.filters.periodEnd = QStringLiteral("31/03/2024");
    }
    // The report keeps a pointer to rows, so rows must outlive generateAll(); the source is set
    // again on every call so that one fixture can run more than once.
    rpt::GeneratedReport run(rpt::MemoryRowSource &rows) {
        rep.setRowSource(&rows);
        return rep.generateAll();
    }
    report::FreightStatementReport rep;
};

// Two dates; the first with two orders (the first of them on two freight lines), the second
// with one complementary line without heads.
rpt::MemoryRowSource smallRows() {
    // Expected sums: order 100 has 10+5 = 15 heads and 1000.50+500.25 = 1500.75; order 101 has 7
    // and 700.00; 01/03 therefore has 22 and 2200.75; 02/03 has null heads and 99.99; the grand
    // total is 22 and 2300.74.
    const QDate d1(2024, 3, 1), d2(2024, 3, 2);
    rpt::MemoryRowSource rows(columns());
    rows.addRow(row(d1, 100, true, 5001, QStringLiteral("Transportes Alegrete Ltda"), qlonglong(10), 1000.50));
    rows.addRow(row(d1, 100, false, 5002, QStringLiteral("Transportes Bagé Ltda"), qlonglong(5), 500.25));
    rows.addRow(row(d1, 101, true, 5003, QStringLiteral("Transportes Alegrete Ltda"), qlonglong(7), 700.0));
    rows.addRow(row(d2, 102, true, 5004, QStringLiteral("Transportes Itaqui Ltda"), QVariant(), 99.99));
    return rows;
}

TEST_F(FreightLayout, HeaderFiltersLinesAndFooter) {
    // Supplier and carrier filters are set here, while the city filter keeps the report's initial
    // value.
    rep.filters.supplierCode = QStringLiteral("0");
    rep.filters.supplierName = QStringLiteral("<Todos>");  // the user chose "all"
    rep.filters.carrierCode = QStringLiteral("1.234");
    rep.filters.carrierName = QStringLiteral("TRANSPORTES SUL LTDA");
    // The city filter is left as the window opened it: "< Todas >".
    auto rows = smallRows();
    const auto out = run(rows);
    ASSERT_EQ(out.pages.size(), 1u);
    const QString text = out.pages[0]->text();
    for (const char *line : {"Empresa: 1 - Frigorífico Teste S.A.", "Linha de Produção: Abate de Bovinos",
                             "Periodo: 01/03/2024 a 31/03/2024", "Fornecedor: 0 - <Todos>",
                             "Transportador: 1.234 - TRANSPORTES SUL LTDA", "Cidade Origem: 0 - < Todas >"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Demonstrativo de Frete - Compra de Matéria-Prima")));
    EXPECT_TRUE(text.contains(QStringLiteral("ABT051")));
    // Exactly two captions read "Cabeças", one under each column group.
    EXPECT_EQ(countText(*out.pages[0], QStringLiteral("Cabeças")), 2);  // under "Abate" and "Transporte"
    ASSERT_TRUE(findText(*out.pages[0], QStringLiteral("OPERADOR")));
    ASSERT_TRUE(findText(*out.pages[0], report::vendorName()));
    ASSERT_TRUE(findText(*out.pages[0], QStringLiteral("Emissão:")));

    // Captions end where their values begin.
    const rpt::TextCmd *caption = findText(*out.pages[0], QStringLiteral("Fornecedor:"));
    ASSERT_TRUE(caption);
    // The caption's right edge is at 27.0 mm and its value starts at 27.8 mm, leaving a 0.8 mm
    // gap.
    EXPECT_NEAR(caption->x + caption->width, kMargin + 27.0, 0.01);
    const rpt::TextCmd *value = findText(*out.pages[0], QStringLiteral("0 - <Todos>"));
    ASSERT_TRUE(value);
    EXPECT_NEAR(value->x, kMargin + 27.8, 0.01);
}

// Filter values of any length stop at their box, short of the report code at the right.
TEST_F(FreightLayout, LongFilterValuesAreClippedToTheirBox) {
    // The company name is 20000 characters, far wider than any box, so it can only pass if it is
    // clipped.
    rep.filters.companyName = QString(20000, QLatin1Char('W'));
    rep.filters.carrierCode = QStringLiteral("7");
    rep.filters.carrierName = QStringLiteral("Transportes ") + QString(5000, QLatin1Char('x'));
    auto rows = smallRows();
    const auto out = run(rows);
    ASSERT_EQ(out.pages.size(), 1u);
    int seen = 0;
    for (const rpt::TextCmd *t : texts(*out.pages[0])) {
        if (!t->text.startsWith(QLatin1String("1 - W")) && !t->text.startsWith(QLatin1String("7 - Transportes"))) continue;
        ++seen;
        EXPECT_NEAR(t->x, kMargin + 27.8, 0.01);
        // The value box is 240 mm wide from its 27.8 mm start; the 0.01 allows for floating-point
        // rounding.
        EXPECT_LE(t->x + t->width, kMargin + 27.8 + 240.0 + 0.01) << t->text.size() << " characters";
        EXPECT_GT(t->text.size(), 20);  // the box is filled, not emptied
    }
    EXPECT_EQ(seen, 2);
}

// Checks that the filter callback runs once per page and in page order: the n-th call sets "Cidade
// n", and page p must show "Cidade p+1".
TEST_F(FreightLayout, FiltersSourceIsAskedOnEveryPage) {
    int calls = 0;
    rep.filtersSource = [&] {
        report::FreightStatementFilters f = rep.filters;
        f.cityName = QStringLiteral("Cidade %1").arg(++calls);
        return f;
    };
    rpt::MemoryRowSource rows(columns());
    // i/50 spreads the 150 rows over three dates, 50 per date, and every row is its own order;
    // this is enough to need at least three pages.
    for (int i = 0; i < 150; ++i)
        rows.addRow(row(QDate(2024, 3, 1).addDays(i / 50), 100 + i, true, 5000 + i, QStringLiteral("T"), qlonglong(1), 1.0));
    const auto out = run(rows);
    ASSERT_GE(out.pages.size(), 3u);
    EXPECT_EQ(calls, int(out.pages.size()));
    for (size_t p = 0; p < out.pages.size(); ++p) {
        const QString text = out.pages[p]->text();
        EXPECT_TRUE(text.contains(QStringLiteral("Demonstrativo de Frete - Compra de Matéria-Prima"))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("Cidade Origem: 0 - Cidade %1").arg(p + 1))) << p;
        EXPECT_TRUE(findText(*out.pages[p], QStringLiteral("Pag.:"))) << p;
        EXPECT_TRUE(findText(*out.pages[p], QString::number(p + 1))) << p;
        // The column caption is printed once on every page, not only on the first.
        EXPECT_EQ(countText(*out.pages[p], QStringLiteral("Data Abate")), 1) << p;
    }
}

TEST_F(FreightLayout, DetailColumnsSitAtTheirPositions) {
    auto rows = smallRows();
    const auto out = run(rows);
    const rpt::Page &p = *out.pages[0];
    struct Case {
        const char *text;
        double left, width;
        rpt::Align align;
    };
    // Column offsets and widths are in millimetres relative to the margin; numbers are
    // right-aligned and texts left-aligned.
    const Case cases[] = {
        {"01/03/2024", 0.8, 14.8, rpt::Align::Left},
        {"100", 17.5, 12.4, rpt::Align::Right},
        {"Fornecedor 100", 30.7, 34.7, rpt::Align::Left},
        {"12", 67.4, 11.1, rpt::Align::Right},
        {"5.432,10", 79.4, 14.0, rpt::Align::Right},
        {"2.876,50", 94.4, 17.7, rpt::Align::Right},
        {"49.242,56", 114.3, 18.0, rpt::Align::Right},
        {"Transportes Bagé Ltda", 135.5, 45.0, rpt::Align::Left},
        {"5002", 189.2, 15.3, rpt::Align::Left},
        {"São Gabriel - RS", 213.3, 33.1, rpt::Align::Left},
        {"10,00", 247.1, 15.3, rpt::Align::Right},
        {"1.000,50", 263.5, 17.5, rpt::Align::Right},
    };
    for (const Case &c : cases) {
        const rpt::TextCmd *t = findText(p, QString::fromUtf8(c.text));
        ASSERT_TRUE(t) << c.text;
        EXPECT_NEAR(t->box.left(), kMargin + c.left, 1e-6) << c.text;
        EXPECT_NEAR(t->box.width(), c.width, 1e-6) << c.text;
        EXPECT_EQ(t->align, c.align) << c.text;
        EXPECT_FLOAT_EQ(t->sizePt, 6) << c.text;
    }
    // The date is drawn in a bold face.
    EXPECT_TRUE(findText(p, QStringLiteral("01/03/2024"))->face->bold());
    // Date, order and supplier print once per value; the purchase columns are empty on the
    // order's other lines anyway.
    EXPECT_EQ(countText(p, QStringLiteral("01/03/2024")), 1);
    // Order 100 has two freight lines, but its number prints only once, on the first of them.
    EXPECT_EQ(countText(p, QStringLiteral("100")), 1);
    EXPECT_EQ(countText(p, QStringLiteral("Fornecedor 100")), 1);
}

TEST_F(FreightLayout, LongTextsAreCutToTheirColumn) {
    // A single row whose carrier name is far wider than the 45 mm carrier column.
    rpt::MemoryRowSource rows(columns());
    rows.addRow(row(QDate(2024, 3, 1), 100, true, 5001,
                    QStringLiteral("Leônidas Caetano Saldanha Assunção Transportes Rodoviários de Cargas ME"), qlonglong(1), 1));
    const auto out = run(rows);
    int seen = 0;
    for (auto *t : texts(*out.pages[0]))
        if (t->text.startsWith(QStringLiteral("Leônidas"))) {
            ++seen;
            // The text must fit within 45 mm but stay wider than 40 mm, so it is cut close to the
            // edge rather than dropped.
            EXPECT_LE(t->width, 45.0 + 1e-6);
            EXPECT_GT(t->width, 40.0);
        }
    EXPECT_EQ(seen, 1);  // clipped to its box, never emptied
}

TEST_F(FreightLayout, GroupFootersAndGrandTotalAddUp) {
    auto rows = smallRows();
    const auto out = run(rows);
    ASSERT_EQ(out.pages.size(), 1u);
    // Splits the page text into lines so each footer can be matched as a whole line.
    const QStringList lines = out.pages[0]->text().split(QLatin1Char('\n'));
    // Order footers carry the order's sums only; date footers the date's; the summary all.
    const QStringList expected = {
        QStringLiteral("15,00 1.500,75"),                    // order 100
        QStringLiteral("7,00 700,00"),                       // order 101
        QStringLiteral("Total Data Abate 22,00 2.200,75"),   // 01/03/2024
        QStringLiteral("0,00 99,99"),                        // order 102 (no heads)
        QStringLiteral("Total Data Abate 0,00 99,99"),       // 02/03/2024
        QStringLiteral("Total Geral 22,00 2.300,74"),
    };
    // from moves past each match, so the expected lines must appear in this order and cannot all
    // match one earlier line.
    int from = 0;
    for (const QString &e : expected) {
        const int at = int(lines.indexOf(e, from));
        ASSERT_GE(at, 0) << e.toStdString() << "\n" << lines.join(QLatin1Char('\n')).toStdString();
        from = at + 1;
    }
    // The date footer's rule spans the page; the order footer's only the transport columns.
    std::set<std::pair<int, int>> rules;
    for (const auto &c : out.pages[0]->commands)
        if (auto *l = std::get_if<rpt::LineCmd>(&c)) rules.insert({qRound(l->from.x() * 10), qRound(l->to.x() * 10)});
    // The date footer's rule runs from 0 to 284.3 mm; the order footer's rule starts at 135.7 and
    // spans 148.7 mm, ending at 284.4 mm.
    EXPECT_TRUE(rules.count({qRound(kMargin * 10), qRound((kMargin + 284.3) * 10)}));
    EXPECT_TRUE(rules.count({qRound((kMargin + 135.7) * 10), qRound((kMargin + 135.7 + 148.7) * 10)}));
}

TEST_F(FreightLayout, EmptyResultPrintsHeaderFooterAndZeroTotals) {
    // A row source with columns but no rows.
    rpt::MemoryRowSource rows(columns());
    const auto out = run(rows);
    ASSERT_EQ(out.pages.size(), 1u);
    const QString text = out.pages[0]->text();
    EXPECT_TRUE(text.contains(QStringLiteral("Demonstrativo de Frete - Compra de Matéria-Prima")));
    EXPECT_TRUE(text.contains(QStringLiteral("Total Geral 0,00 0,00"))) << text.toStdString();
    // With no rows there are no date groups, so no date footer appears, but the grand total still
    // prints as zeros.
    EXPECT_FALSE(text.contains(QStringLiteral("Total Data Abate")));
    EXPECT_TRUE(findText(*out.pages[0], QStringLiteral("Pag.:")));
    EXPECT_TRUE(findText(*out.pages[0], QStringLiteral("OPERADOR")));
}

TEST_F(FreightLayout, LogoIsStretchedToItsBoxAndAFailingLogoPrintsNone) {
    // The 40×10 logo has a 4:1 ratio, but the expected box is 48.2×16.4 mm (about 2.94:1), so
    // matching that box proves the image is stretched rather than scaled to keep its ratio.
    QImage logo(40, 10, QImage::Format_RGB32);
    logo.fill(Qt::red);
    auto images = [](const rpt::Page &p) {
        std::vector<const rpt::ImageCmd *> out;
        for (const auto &c : p.commands)
            if (auto *i = std::get_if<rpt::ImageCmd>(&c); i && !i->image.isNull()) out.push_back(i);
        return out;
    };
    rep.logoSource = [&] { return logo; };
    auto rows = smallRows();
    auto out = run(rows);
    auto found = images(*out.pages[0]);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0]->rect.left(), kMargin + 0.8, 1e-6);
    EXPECT_NEAR(found[0]->rect.top(), kMargin + 0.8, 1e-6);
    EXPECT_NEAR(found[0]->rect.width(), 48.2, 1e-6);
    EXPECT_NEAR(found[0]->rect.height(), 16.4, 1e-6);

    // A company without logo, or a logo that cannot be read: the report prints without it.
    for (auto source : {std::function<QImage()>([] { return QImage(); }),
                        std::function<QImage()>([]() -> QImage { throw std::runtime_error("no logo"); })}) {
        rep.logoSource = source;
        // rows.first() is called before the rerun because the same source was already read by the
        // previous run.
        rows.first();
        out = run(rows);
        ASSERT_EQ(out.pages.size(), 1u);
        EXPECT_TRUE(images(*out.pages[0]).empty());
        EXPECT_TRUE(out.pages[0]->text().contains(QStringLiteral("Total Geral 22,00 2.300,74")));
    }
}

// A4 landscape: 297 mm wide and 210 mm high.
TEST_F(FreightLayout, PageIsA4Landscape) {
    auto rows = smallRows();
    const auto out = run(rows);
    EXPECT_NEAR(out.pages[0]->sizeMM.width(), 297, 1e-6);
    EXPECT_NEAR(out.pages[0]->sizeMM.height(), 210, 1e-6);
}

// ---- the shared synthetic rows ----

// Rows of the anchors' CSV: empty = null, the text columns as text, data_abate a date, the
// rest numbers.
rpt::MemoryRowSource readAnchorCsv(const QString &file) {
    // Throws if the file cannot be opened, so the calling test fails with that message rather than
    // an empty source.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the generated rows");
    // Indices of the text columns in the CSV header: supplier name, assessor name, freight type,
    // species, series, carrier name and origin city, matching their places in columns().
    const std::set<int> textColumns = {3, 5, 6, 15, 16, 18, 20};
    QStringList header = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char(','));
    // Header names are upper-cased so they match the names the report reads, as listed in
    // columns().
    for (QString &h : header) h = h.toUpper();
    rpt::MemoryRowSource rows(header);
    while (!f.atEnd()) {
        // chopped(1) drops the trailing newline; cells are split on every comma, so the reader
        // assumes no cell contains a comma.
        const QStringList cells = QString::fromUtf8(f.readLine()).chopped(1).split(QLatin1Char(','));
        std::vector<QVariant> r(size_t(cells.size()));
        for (int i = 0; i < cells.size(); ++i) {
            const QString &c = cells[i];
            // An empty cell stays a null QVariant, the same as an unset slot in row().
            if (c.isEmpty()) continue;
            if (i == 0) r[0] = QDate::fromString(c, Qt::ISODate);
            else if (textColumns.count(i)) r[size_t(i)] = c;
            else if (c.contains(QLatin1Char('.'))) r[size_t(i)] = c.toDouble();
            else r[size_t(i)] = c.toLongLong();
        }
        rows.addRow(std::move(r));
    }
    return rows;
}

TEST_F(FreightLayout, SharedSyntheticRowsGiveTheKnownPagesTextsAndTotals) {
    // FREIGHT_SOURCE_DIR is a string macro joined with the literal to give the generator script's
    // path.
    const QString script = QStringLiteral(FREIGHT_SOURCE_DIR "/tests/report/gen_rows.py");
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("rows.csv"));
    QProcess py;
    // The arguments are the row count (checked below as 10000), a second value passed through
    // unchanged, and the output CSV path in the temporary directory.
    py.start(QStringLiteral("python3"), {script, QStringLiteral("10000"), QStringLiteral("42"), csv});
    // Waits at most 60 seconds; a timeout or a non-zero exit stops the test and shows the script's
    // stderr.
    ASSERT_TRUE(py.waitForFinished(60000)) << "python3 did not finish generating the rows";
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    auto rows = readAnchorCsv(csv);
    ASSERT_EQ(rows.rowCount(), 10000);

    const auto out = run(rows);
    // The page count, total text items and grand total are fixed values for exactly these
    // generator arguments, so any change to the layout or the paging shows up here.
    EXPECT_EQ(out.pages.size(), 485u);
    size_t items = 0;
    for (const auto &p : out.pages) items += texts(*p).size();
    EXPECT_EQ(items, 123661u);
    EXPECT_TRUE(out.pages.back()->text().contains(QStringLiteral("Total Geral 285.908,00 33.179.363,98")))
        << out.pages.back()->text().toStdString();
}

}  // namespace

int main(int argc, char **argv) {
    // The application object is created before any test runs, because the report draws fonts and
    // images.
    QGuiApplication app(argc, argv);  // fonts and images
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
