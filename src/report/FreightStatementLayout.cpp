/*
 * Builds the freight statement into one rpt::Report when the object is constructed, then lets
 * callers bind rows and produce output. build() sets up the A4 landscape page and fills each band.
 * kColumns drives the detail fields, the column captions and the two transport sums, so all three
 * line up. At print time, ppReportBeforePrint sets the language and the logo, and
 * ppHeaderBandBeforePrint writes the filter texts into the header's empty value labels. setQuery
 * or setRowSource supplies the rows; generateAll and exportPdf run the engine over whatever source
 * was bound last.
 */
#include "report/FreightStatementLayout.h"

#include <QColor>

#include "datamodule/U_ORVEL.h"
#include "framework/QueryRowSource.h"
#include "i18n/LangDispatcher.h"
#include "reporting/Devices.h"
#include "reporting/Fonts.h"

namespace report {

namespace {

using rpt::Align;
using rpt::FontSpec;

// 297 mm minus two 6.35 mm margins gives 284.3; every full-width rule in the header, group footer
// and page footer uses it.
constexpr double kWidth = 284.3;  // printable width of A4 landscape with 6.35 mm margins
// Display format shared by the money columns and by every transport sum.
const QString kNumber = QStringLiteral("#,##0.00");

// One printed column of the detail band and its caption.
struct Column {
    const char *caption;
    const char *field;
    double left, width;
    Align align;
    bool money;       // "#,##0.00"
    bool suppress;    // repeated values blank
};

// Position matters. Header captions are named ppLabelColuna1 to ppLabelColuna14 in this order, and
// transportHeads/transportValue take entries 12 and 13, so inserting or moving a row renames
// captions and can move the sums onto other columns.
const Column kColumns[] = {
    {"Data Abate", "DATA_ABATE", 0.8, 14.8, Align::Left, false, true},
    {"O.C.", "ID_ORDEM_COMPRA_GADO", 17.5, 12.4, Align::Right, false, true},
    {"Fornecedor", "NOME_FORNECEDOR", 30.7, 34.7, Align::Left, false, true},
    {"Cabeças", "QUANTIDADE_CABECA", 67.4, 11.1, Align::Right, false, false},
    {"Peso Vivo", "PESO_VIVO", 79.4, 14.0, Align::Right, true, false},
    {"Peso Carcaça", "PESO_CARCACA", 94.4, 17.7, Align::Right, true, false},
    {"Valor Líquido", "VALOR_LIQUIDO", 114.3, 18.0, Align::Right, true, false},
    {"Transportador", "NOME_TRANSPORTADOR", 135.5, 45.0, Align::Left, false, false},
    {"Esp.", "ESPECIE", 182.6, 5.5, Align::Left, false, false},
    {"Documento", "NOTA_ENTRADA", 189.2, 15.3, Align::Left, false, false},
    {"Série", "SERIE", 205.6, 6.8, Align::Left, false, false},
    {"Cidade Origem", "CIDADE_ORIGEM", 213.3, 33.1, Align::Left, false, false},
    {"Cabeças", "CABEAS_TRANSPORTE", 247.1, 15.3, Align::Right, true, false},
    {"Valor", "VALOR_NOTA_FRETE", 263.5, 17.5, Align::Right, true, false},
};

// Fixed indexes into kColumns: they are valid only while the two transport columns stay last.
const Column &transportHeads() { return kColumns[12]; }
const Column &transportValue() { return kColumns[13]; }

// Text box height for a font size: one line.
double lineHeight(double pt) { return pt * rpt::kMMPerPt * 1.25; }

// Top of a 6 pt text that shares the baseline of a 7 pt caption placed at `captionTop`.
double sumTopBesideCaption(double captionTop) {
    // The ascent is scaled by a point size and by kMMPerPt to give millimetres, so it is per
    // point. The one-point difference (7 − 6) moves the 6 pt sum down by that much, which puts its
    // baseline level with the bold caption's.
    const double ascent = rpt::FontFace::get(QStringLiteral("Arial"), true, false)->ascent();
    return captionTop + ascent * (7 - 6) * rpt::kMMPerPt;
}

// Sums of the two transport columns placed under their columns.
void addTransportSums(rpt::Band &band, const QString &prefix, double top) {
    // Each sum is named prefix + "Cabecas" or prefix + "Valor", so the date, order and grand-total
    // sums get distinct item names.
    const FontSpec f6b{QStringLiteral("Arial"), 6, true};
    const Column &h = transportHeads();
    const Column &v = transportValue();
    band.sum(prefix + QStringLiteral("Cabecas"), QLatin1String(h.field), {h.left, top, h.width, lineHeight(6)},
             f6b, Align::Right, kNumber);
    band.sum(prefix + QStringLiteral("Valor"), QLatin1String(v.field), {v.left, top, v.width, lineHeight(6)},
             f6b, Align::Right, kNumber);
}

}  // namespace

// Appears both in the page footer and as the PDF author.
QString vendorName() { return QStringLiteral("Sistema de Gestão Pecuária"); }

// build() runs inside the constructor, so every named item already exists before setUserName,
// itemRef or a BeforePrint handler looks it up.
FreightStatementReport::FreightStatementReport() : m_report(std::make_unique<rpt::Report>()) {
    logoSource = [] { return LogotipoDaEmpresa(); };
    build();
}

FreightStatementReport::~FreightStatementReport() = default;

void FreightStatementReport::build() {
    rpt::Report &r = *m_report;
    r.documentName = QStringLiteral("Report");
    // Paper is given in portrait dimensions; the orientation turns it into the 297 mm width that
    // kWidth assumes.
    r.page.paperMM = {210, 297};
    r.page.orientation = rpt::Orientation::Landscape;
    r.page.marginLeft = r.page.marginTop = r.page.marginRight = r.page.marginBottom = 6.35;
    buildPageHeader(r.pageHeader);
    // Must follow buildPageHeader: itemRef can only read ppLabelTitulo once that label has been
    // created.
    r.title = r.itemRef(QStringLiteral("ppLabelTitulo")).text;  // what a file of the pages is called
    buildGroups(r);
    buildDetail(r.detail);
    buildSummary(r.summary);
    buildPageFooter(r.pageFooter);
    // The lambda keeps `this`. The class cannot be copied and owns m_report, so the pointer stays
    // valid as long as the report does.
    r.BeforePrint = [this] { ppReportBeforePrint(); };
}

// Logo, title, the six filter lines, the report code and the column captions.
void FreightStatementReport::buildPageHeader(rpt::Band &ph) {
    const FontSpec f16b{QStringLiteral("Arial"), 16, true};
    const FontSpec f8i{QStringLiteral("Arial"), 8, false, true};
    const FontSpec f8b{QStringLiteral("Arial"), 8, true};
    const FontSpec f7b{QStringLiteral("Arial"), 7, true};
    // Tall enough for the last rule at 53.2 mm.
    ph.height = 53.4;
    ph.image(QStringLiteral("ppImage1"), {0.8, 0.8, 48.2, 16.4});
    ph.label(QStringLiteral("ppLabelTitulo"), QStringLiteral("Demonstrativo de Frete - Compra de Matéria-Prima"),
             {147.4, 10.8, 135.5, lineHeight(16)}, f16b, Align::Right);
    ph.hline(QStringLiteral("ppLine1"), 0, 18.3, kWidth, 0.75);

    struct FilterLine {
        double top;
        const char *caption;
        const char *captionItem;
        const char *valueItem;
    };
    const FilterLine filterLines[] = {
        {20.4, "Empresa:", "ppLabelEmpresa", "ppLabel41"},
        {24.6, "Linha de Produção:", "ppLabelLinha", "ppLabel31"},
        {28.3, "Periodo:", "ppLabelPeriodo", "ppLabel34"},
        {32.3, "Fornecedor:", "ppLabelFornecedorCaption", "ppLabelFornecedor"},
        {36.0, "Transportador:", "ppLabelTransportador", "ppLabel35"},
        {39.7, "Cidade Origem:", "ppLabelCidadeCaption", "ppLabelCidade"},
    };
    // Value labels start empty. ppHeaderBandBeforePrint fills them by the valueItem names on every
    // page.
    for (const FilterLine &l : filterLines) {
        ph.label(QLatin1String(l.captionItem), QString::fromUtf8(l.caption), {0.8, l.top, 26.2, lineHeight(8)}, f8i,
                 Align::Right);
        // Names of any length stop at the box, before the report code at the right.
        ph.label(QLatin1String(l.valueItem), QString(), {27.8, l.top, 240.0, lineHeight(8)}, f8i, Align::Left)
            .setClipText();
    }

    // Grey box behind the report code, with the same left edge and width as the code label, so the
    // code is centred on it.
    ph.rect(QStringLiteral("ppShape1"), {273.8, 42.1, 10.6, 3.6}, QColor(0xc0, 0xc0, 0xc0));
    ph.label(QStringLiteral("ppLabelCodigo"), QStringLiteral("ABT051"), {273.8, 42.4, 10.6, lineHeight(8)}, f8b,
             Align::Center);
    ph.hline(QStringLiteral("ppLine2"), 0, 46.1, kWidth, 0.75);

    // The span runs from 67.5 to 132.3 mm, that is, from Cabeças to the right edge of Valor
    // Líquido (114.3 + 18.0), so it covers the purchase columns.
    ph.label(QStringLiteral("ppLabelAbate"), QStringLiteral("Abate"), {67.5, 46.6, 132.3 - 67.5, lineHeight(7)}, f7b,
             Align::Center);
    ph.hline(QStringLiteral("ppLine3"), 67.5, 49.4, 132.3 - 67.5, 0.5);
    // The span runs from 136.5 to 273.6 mm, over the transport columns from Transportador to
    // Valor.
    ph.label(QStringLiteral("ppLabelTransporte"), QStringLiteral("Transporte"),
             {136.5, 46.6, 273.6 - 136.5, lineHeight(7)}, f7b, Align::Center);
    ph.hline(QStringLiteral("ppLine4"), 136.5, 49.4, 273.6 - 136.5, 0.5);

    // A 1-based counter, so the first caption is ppLabelColuna1.
    int n = 0;
    for (const Column &c : kColumns) {
        ++n;
        // "Data Abate" sits right-aligned over its column; the others follow their column.
        const Align a = n == 1 ? Align::Right : c.align;
        ph.label(QStringLiteral("ppLabelColuna%1").arg(n), QString::fromUtf8(c.caption),
                 {c.left, 49.7, c.width, lineHeight(7)}, f7b, a);
    }
    ph.hline(QStringLiteral("ppLine5"), 0, 53.2, kWidth, 0.75);
    ph.BeforePrint = [this] { ppHeaderBandBeforePrint(); };
}

// Slaughter date, then purchase order (outer first), each kept together with transport sums.
void FreightStatementReport::buildGroups(rpt::Report &r) {
    const FontSpec f7b{QStringLiteral("Arial"), 7, true};
    // Groups nest in the order they are added: date outside, order inside. A header height of 0
    // prints no group header, only the footers with their subtotals.
    rpt::Group &g1 = r.addGroup(QStringLiteral("ppGroup1"), QStringLiteral("DATA_ABATE"));
    g1.keepTogether = true;
    g1.header.height = 0;
    g1.footer.height = 7.4;
    g1.footer.hline(QStringLiteral("ppLine6"), 0, 0.3, kWidth, 0.75);
    g1.footer.label(QStringLiteral("ppLabelTotalData"), QStringLiteral("Total Data Abate"), {0, 1.2, 40, lineHeight(7)},
                    f7b);
    // The caption's top (1.2) is passed in, so the sums sit on the caption's baseline.
    addTransportSums(g1.footer, QStringLiteral("ppDBCalcData"), sumTopBesideCaption(1.2));

    rpt::Group &g2 = r.addGroup(QStringLiteral("ppGroup2"), QStringLiteral("ID_ORDEM_COMPRA_GADO"));
    g2.keepTogether = true;
    g2.header.height = 0;
    g2.footer.height = 5.6;
    // The rule runs from 135.7 mm for 148.7 mm, ending at about kWidth, so it spans only the
    // transport columns that the order subtotal uses.
    g2.footer.hline(QStringLiteral("ppLine7"), 135.7, 0.3, 148.7, 0.75);
    // No caption in this footer, so the sums use a fixed top instead of a baseline shift.
    addTransportSums(g2.footer, QStringLiteral("ppDBCalcOrdem"), 0.8);
}

// One line per freight invoice.
void FreightStatementReport::buildDetail(rpt::Band &detail) {
    const FontSpec f6{QStringLiteral("Arial"), 6};
    const FontSpec f6b{QStringLiteral("Arial"), 6, true};
    detail.height = 2.6;
    for (const Column &c : kColumns) {
        // The date is the only bold detail field, and the only left-aligned one that is not
        // clipped.
        const bool date = QLatin1String(c.field) == QLatin1String("DATA_ABATE");
        rpt::Item &it = detail.field(QStringLiteral("ppDBText_") + QLatin1String(c.field), QLatin1String(c.field),
                                     {c.left, 0, c.width, 2.6}, date ? f6b : f6, c.align,
                                     c.money ? kNumber : QString());
        // Applies to date, order and supplier: after the first line of a run, repeats print blank.
        if (c.suppress) it.setSuppressRepeatedValues();
        // Long names stop at their column, as a printed form clips them.
        if (c.align == Align::Left && !date) it.setClipText();
    }
}

void FreightStatementReport::buildSummary(rpt::Band &summary) {
    const FontSpec f7b{QStringLiteral("Arial"), 7, true};
    // Same layout as the date footer, with its own sum prefix, so these sums cover every row.
    summary.height = 5.0;
    summary.label(QStringLiteral("ppLabelTotalGeral"), QStringLiteral("Total Geral"), {0.5, 1.0, 40, lineHeight(7)},
                  f7b);
    addTransportSums(summary, QStringLiteral("ppDBCalcGeral"), sumTopBesideCaption(1.0));
}

// Vendor, user, print time and page number.
void FreightStatementReport::buildPageFooter(rpt::Band &pf) {
    const FontSpec f8{QStringLiteral("Arial"), 8};
    pf.height = 5.0;
    pf.hline(QStringLiteral("ppLine8"), 0, 0, kWidth, 0.75);
    pf.label(QStringLiteral("ppLabelSistema"), vendorName(), {2.1, 1.0, 100, lineHeight(8)}, f8);
    // Left empty here; setUserName writes its text.
    pf.label(QStringLiteral("ppNomeUsuario"), QString(), {132.8, 1.0, 80, lineHeight(8)}, f8);
    pf.label(QStringLiteral("ppLabelEmissao"), QStringLiteral("Emissão:"), {224.1, 1.0, 15, lineHeight(8)}, f8);
    pf.sysVar(QStringLiteral("ppSystemVariableEmissao"), rpt::SysVarKind::PrintDateTime, {240.0, 1.0, 28, lineHeight(8)},
              f8, Align::Left, QStringLiteral("dd/MM/yyyy h:mm"));
    pf.label(QStringLiteral("ppLabelPag"), QStringLiteral("Pag.:"), {269.6, 1.0, 8, lineHeight(8)}, f8);
    // The box runs from 281.8 mm to the right margin, about 2.5 mm wide, with the number
    // right-aligned against the edge.
    pf.sysVar(QStringLiteral("ppSystemVariablePagina"), rpt::SysVarKind::PageNumber,
              {281.8, 1.0, kWidth - 281.8, lineHeight(8)}, f8, Align::Right);
}

// Changes the text of an item that build() created, so it can be called at any time before
// printing.
void FreightStatementReport::setUserName(const QString &user) { m_report->itemRef(QStringLiteral("ppNomeUsuario")).text = user; }

void FreightStatementReport::setQuery(db::Query *query) {
    // The wrapper is owned here. A null query clears both the wrapper and the report's source.
    m_querySource = query ? std::make_unique<framework::QueryRowSource>(*query) : nullptr;
    m_report->setRowSource(m_querySource.get());
}

void FreightStatementReport::setRowSource(rpt::RowSource *source) {
    // The owned wrapper is released only when a different source replaces it; passing the same
    // pointer keeps it alive.
    if (source != m_querySource.get()) m_querySource.reset();
    m_report->setRowSource(source);
}

void FreightStatementReport::ppReportBeforePrint() {
    // The language the session speaks, for a file of these pages to state.
    m_report->language = i18n::languageTag(i18n::mainDispatcher()->ActiveLanguage());
    rpt::Item &logo = m_report->itemRef(QStringLiteral("ppImage1"));
    // A missing or unreadable logo never stops the report.
    try {
        // A logoSource that has been cleared prints no logo, the same as a failure.
        logo.image = logoSource ? logoSource() : QImage();
    } catch (...) {
        logo.image = QImage();
    }
}

void FreightStatementReport::ppHeaderBandBeforePrint() {
    // Read once per header print, so a window's controls are sampled page by page; filtersSource
    // takes precedence over filters.
    const FreightStatementFilters f = filtersSource ? filtersSource() : filters;
    rpt::Report &r = *m_report;
    const QString dash = QStringLiteral(" - ");
    // Each line reads "code - name". With the default filters this gives "0 - < Todas >".
    r.itemRef(QStringLiteral("ppLabel35")).text = f.carrierCode + dash + f.carrierName;
    // The period reads "start a end", using the texts exactly as given.
    r.itemRef(QStringLiteral("ppLabel34")).text = f.periodStart + QStringLiteral(" a ") + f.periodEnd;
    r.itemRef(QStringLiteral("ppLabel31")).text = f.lineDescription;
    r.itemRef(QStringLiteral("ppLabel41")).text = f.companyCode + dash + f.companyName;
    r.itemRef(QStringLiteral("ppLabelFornecedor")).text = f.supplierCode + dash + f.supplierName;
    r.itemRef(QStringLiteral("ppLabelCidade")).text = f.cityCode + dash + f.cityName;
}

rpt::GeneratedReport FreightStatementReport::generateAll() { return rpt::generateAll(*m_report); }

int FreightStatementReport::exportPdf(const QString &file, const std::function<void(int pages)> &onPage) {
    rpt::PdfWriter::Options o;
    o.author = vendorName();
    // Image quality is lowered for the logo and any other images.
    o.imageQuality = 25;
    rpt::PdfWriter w(file, o);
    rpt::Generator gen(*m_report);
    int n = 0;
    // Pages are pulled one at a time and written as they come. onPage hears the running count 1,
    // 2, 3, and so on.
    while (rpt::PagePtr p = gen.nextPage()) {
        w.addPage(*p);
        ++n;
        if (onPage) onPage(n);
    }
    // Runs after the last page, once the generator has laid out the whole report.
    w.describe(*m_report);
    // Bookmarks of the pages and the slaughter dates: one per purchase order would outnumber the
    // pages tenfold and weigh a third of the file; the preview keeps every node.
    std::vector<rpt::OutlineEntry> bookmarks;
    for (const rpt::OutlineEntry &e : gen.outline())
        if (e.level <= 1) bookmarks.push_back(e);
    w.finish(bookmarks);
    // The number of pages written, the same count the last onPage call received.
    return n;
}

}  // namespace report
