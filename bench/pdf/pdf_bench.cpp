// Lays out N synthetic freight rows (14 printed columns, grouped by date and order, A4
// landscape) and writes them to a PDF through the whole engine.
//   pdf_bench [rows] [out.pdf] [zlib level] [nooutline]
// An output name ending in ".png" (with %1 for the page number) draws PNG pages instead, to
// compare the painter devices with the PDF.
#include <QGuiApplication>
#include <QDate>
#include <QElapsedTimer>
#include <cstdio>

#include "reporting/Devices.h"
#include "reporting/Generator.h"
#include "reporting/Report.h"
#include "SyntheticRows.h"

namespace {

using bench::SyntheticRows;


// Builds the statement layout: a page header with the title and fourteen column captions, a detail
// band with one field per column, two groups that break on slaughter date and on order and total
// the freight columns, a grand total, and a page footer with the print time and page number.
void layout(rpt::Report &r) {
    r.page.orientation = rpt::Orientation::Landscape;
    const rpt::FontSpec f6{"Arial", 6}, f6b{"Arial", 6, true}, f7b{"Arial", 7, true};
    r.pageHeader.height = 20;
    r.pageHeader.label("ppTitle", "Demonstrativo de Frete - Compra de Matéria-Prima",
                       {147.4, 4, 135.5, 7}, {"Arial", 16, true}, rpt::Align::Right);
    r.pageHeader.hline("ppLine1", 0, 13, 284.3);
    // One printed column: the caption, the field name looked up in SyntheticRows, the left edge
    // and width shared by caption, detail field and sums, the alignment, and a number format
    // (empty for none).
    struct Col { const char *caption, *field; double left, width; rpt::Align align; const char *fmt; };
    const Col cols[] = {
        {"Data Abate", "DATA_ABATE", 0.8, 14.8, rpt::Align::Left, ""},
        {"O.C.", "ID_ORDEM_COMPRA_GADO", 17.5, 12.4, rpt::Align::Right, ""},
        {"Fornecedor", "NOME_FORNECEDOR", 30.7, 34.7, rpt::Align::Left, ""},
        {"Cabeças", "QUANTIDADE_CABECA", 67.4, 11.1, rpt::Align::Right, ""},
        {"Peso Vivo", "PESO_VIVO", 79.4, 14.0, rpt::Align::Right, "#,##0.00"},
        {"Peso Carcaça", "PESO_CARCACA", 94.4, 17.7, rpt::Align::Right, "#,##0.00"},
        {"Valor Líquido", "VALOR_LIQUIDO", 114.3, 18.0, rpt::Align::Right, "#,##0.00"},
        {"Transportador", "NOME_TRANSPORTADOR", 135.5, 45.0, rpt::Align::Left, ""},
        {"Esp.", "ESPECIE", 182.6, 5.5, rpt::Align::Left, ""},
        {"Documento", "NOTA_ENTRADA", 189.2, 15.3, rpt::Align::Left, ""},
        {"Série", "SERIE", 205.6, 6.8, rpt::Align::Left, ""},
        {"Cidade Origem", "CIDADE_ORIGEM", 213.3, 33.1, rpt::Align::Left, ""},
        {"Cabeças", "CABEAS_TRANSPORTE", 247.1, 15.3, rpt::Align::Right, "#,##0.00"},
        {"Valor", "VALOR_NOTA_FRETE", 263.5, 17.5, rpt::Align::Right, "#,##0.00"},
    };
    // The detail band is as tall as its fields, so rows stack without gaps.
    r.detail.height = 2.6;
    int n = 0;
    for (const Col &c : cols) {
        // The captions sit at 15, between the lines at 13 and 19, inside the header's height of
        // 20.
        r.pageHeader.label(QString("ppCap%1").arg(n), c.caption, {c.left, 15, c.width, 3}, f7b, c.align);
        auto &it = r.detail.field(QString("ppCol%1").arg(n), c.field, {c.left, 0, c.width, 2.6},
                                  n == 0 ? f6b : f6, c.align, c.fmt);
        // Date, order and supplier repeat across an order's three rows. Rows 0 to 2 all carry
        // order 100000, so that order's values are printed only on row 0.
        if (n < 3) it.setSuppressRepeatedValues();
        ++n;
    }
    r.pageHeader.hline("ppLine2", 0, 19, 284.3);
    // SyntheticRows yields rows already sorted on both group fields, because order = i/3 and day =
    // order/40 never decrease as i grows.
    rpt::Group &g1 = r.addGroup("ppGroup1", "DATA_ABATE");
    rpt::Group &g2 = r.addGroup("ppGroup2", "ID_ORDEM_COMPRA_GADO");
    g1.keepTogether = g2.keepTogether = true;
    g2.footer.height = 5.6;
    // The line runs from 135.7 to 284.4 (135.7 + 148.7), under the carrier and freight columns
    // only.
    g2.footer.hline("ppLineOC", 135.7, 0.3, 148.7);
    // The sums reuse the detail columns' left edges and widths so the totals line up. For order
    // 100000, rows 0 to 2 give CABEAS_TRANSPORTE 6, 7 and 8, which totals 21.
    g2.footer.sum("ppSumCab2", "CABEAS_TRANSPORTE", {247.1, 1, 15.3, 3}, f6b, rpt::Align::Right, "#,##0.00");
    g2.footer.sum("ppSumVal2", "VALOR_NOTA_FRETE", {263.5, 1, 17.5, 3}, f6b, rpt::Align::Right, "#,##0.00");
    g1.footer.height = 7.4;
    g1.footer.hline("ppLineData", 0, 0.3, 284.3);
    g1.footer.label("ppTotData", "Total Data Abate", {0, 1, 40, 3}, f7b);
    g1.footer.sum("ppSumCab1", "CABEAS_TRANSPORTE", {247.1, 1, 15.3, 3}, f6b, rpt::Align::Right, "#,##0.00");
    g1.footer.sum("ppSumVal1", "VALOR_NOTA_FRETE", {263.5, 1, 17.5, 3}, f6b, rpt::Align::Right, "#,##0.00");
    // The summary totals the same two columns over every row.
    r.summary.label("ppGeral", "Total Geral", {0.5, 1, 40, 3}, f7b);
    r.summary.sum("ppSumCab", "CABEAS_TRANSPORTE", {247.1, 1, 15.3, 3}, f6b, rpt::Align::Right, "#,##0.00");
    r.summary.sum("ppSumVal", "VALOR_NOTA_FRETE", {263.5, 1, 17.5, 3}, f6b, rpt::Align::Right, "#,##0.00");
    r.pageFooter.height = 5;
    r.pageFooter.hline("ppLineF", 0, 0, 284.3);
    r.pageFooter.label("ppEmissao", "Emissão:", {224.1, 1, 15, 3}, {"Arial", 8});
    r.pageFooter.sysVar("ppData", rpt::SysVarKind::PrintDateTime, {240, 1, 28, 3}, {"Arial", 8},
                        rpt::Align::Left, "dd/MM/yyyy h:mm");
    r.pageFooter.label("ppPag", "Pag.:", {269.6, 1, 8, 3}, {"Arial", 8});
    r.pageFooter.sysVar("ppPage", rpt::SysVarKind::PageNumber, {272, 1, 9.8, 3}, {"Arial", 8},
                        rpt::Align::Right);
}

}  // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    // A non-numeric count reads as 0; the source is then at eof from the start.
    const long long rows = argc > 1 ? atoll(argv[1]) : 100000;
    const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("bench.pdf");
    rpt::Report r;
    layout(r);
    SyntheticRows src(rows);
    // The report keeps a pointer to src, which lives in main until the export ends.
    r.setRowSource(&src);
    // "nooutline" is read only as the fourth argument, so a zlib level must be given before it.
    if (argc > 4 && QByteArray(argv[4]) == "nooutline") r.keepOutline = false;
    // The PNG path prints only the page count and does no timing.
    if (out.endsWith(QLatin1String(".png"))) {
        std::printf("%d pages\n", rpt::exportPng(r, out, 110));
        return 0;
    }
    // The timer covers only the export, not the layout set-up.
    QElapsedTimer t;
    t.start();
    rpt::PdfWriter::Options opt;
    // A non-numeric level reads as 0 through atoi.
    if (argc > 3) opt.compressionLevel = atoi(argv[3]);
    const int pages = rpt::exportPdf(r, out, opt);
    std::printf("%lld rows, %d pages, %.2f s\n", rows, pages, t.elapsed() / 1000.0);
    return 0;
}
