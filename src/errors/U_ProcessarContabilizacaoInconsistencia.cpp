/*
 * Shows the rows of an inconsistency query in a read-only grid and prints them through a report
 * laid out in code. The constructor builds the query from errors::inconsistencyListingLines, a
 * QueryTableModel over it, the grid with a footer label, and a report whose row source reads that
 * same query. FormCreate opens the query and builds the company and period texts, which
 * RelatorioBeforePrint copies into the report header each time it prints. AtualizaGrade applies
 * translated titles, shows only the fields listed in kColumns, orders and sizes them, and writes
 * the row count. It runs on every show and on every language change while the query is open.
 */
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QVBoxLayout>

#include "app/ModalKeys.h"
#include "app/Guard.h"
#include "app/ModuleApplication.h"
#include "app/ModuleSettings.h"
#include "datamodule/DataBaseName.h"
#include "controls/SpeedButton.h"
#include "datamodule/U_ORVEL.h"
#include "db/Query.h"
#include "errors/ErrorStatements.h"
#include "framework/PrintProgress.h"
#include "framework/QueryRowSource.h"
#include "framework/QueryTableModel.h"
#include "i18n/Translator.h"
#include "reporting/Devices.h"
#include "reporting/Report.h"

// Global handle to the window; the destructor clears it only while it still points at the instance
// being destroyed.
TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

// One visible grid column: the query field it shows, the Portuguese caption that AtualizaGrade
// looks up in the translator, and a width in pixels.
struct GridColumn {
    const char *field;
    const char *caption;
    int width;  // 0: the rest of the grid
};

// The order here is the visual order AtualizaGrade gives the columns; any query field not listed
// here stays hidden.
const GridColumn kColumns[] = {
    {"CODIGO_EMPRESA", "Empresa", 76},
    {"DATA", "Data", 74},
    {"CHAVE", "Chave", 69},
    {"ESPECIE", "Espécie", 126},
    {"DOCUMENTO", "Documento", 146},
    {"DESCRICAO", "Descrição", 0},
};

// The grid's titles in the other languages; the printout keeps its layout's texts.
const struct {
    // Each Portuguese text must equal a caption in kColumns, because AtualizaGrade translates the
    // captions by looking them up by that text.
    const char *portuguese, *spanish, *english;
} kColumnTitles[] = {
    {"Empresa", "Empresa", "Company"},   {"Data", "Fecha", "Date"},
    {"Chave", "Clave", "Key"},           {"Espécie", "Especie", "Kind"},
    {"Documento", "Documento", "Document"}, {"Descrição", "Descripción", "Description"},
};

}  // namespace

// The query and its model must exist before montaRelatorio, whose row source takes the query by
// reference; the translator comes last so it finds every named control.
TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *owner)
    : TF_Single_Form5(owner) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(885, 560);

    ToolButton1 = framework::makeDivider(ToolBar1, QStringLiteral("ToolButton1"), 66, 8);

    B_Imprime = controls::makeToolButton(ToolBar1, QStringLiteral("B_Imprime"), 74, QStringLiteral("&Imprime"),
                                         QStringLiteral("Imprimir o relatório"));
    B_Imprime->OnClick = [this](QObject *s) { B_ImprimeClick(s); };

    Q_Inconsistencia = new db::Query(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->setDatabaseName(DataBaseName());
    // The statement is loaded here but not opened; FormCreate opens it.
    Q_Inconsistencia->SQL().Assign(errors::inconsistencyListingLines());

    DS_Inconsistencia = new framework::QueryTableModel(this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));
    DS_Inconsistencia->setQuery(Q_Inconsistencia);

    cxGrid1 = new QWidget(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto *layout = new QVBoxLayout(cxGrid1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    cxGrid1DBTableView1 = new QTableView(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setModel(DS_Inconsistencia);
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Read-only grid that selects whole rows.
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->setAlternatingRowColors(true);
    cxGrid1DBTableView1->verticalHeader()->hide();
    cxGrid1DBTableView1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The last visible section takes the remaining width, which is why the last entry of kColumns
    // has width 0.
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(cxGrid1DBTableView1, 1);
    cxGrid1Footer = new QLabel(cxGrid1);
    cxGrid1Footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    cxGrid1Footer->setFrameShape(QFrame::StyledPanel);
    cxGrid1Footer->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(cxGrid1Footer);

    // Builds the report now, so it exists for the whole life of the window.
    montaRelatorio();

    auto *t = new i18n::Translator(this, nullptr);
    siLang_F_ProcessarContabilizacaoInconsistencia = t;
    t->setObjectName(QStringLiteral("siLang_F_ProcessarContabilizacaoInconsistencia"));
    t->add(QString(), QStringLiteral("caption"), QStringLiteral("Inconsistências Contábeis"),
           QStringLiteral("Inconsistencias Contables"), QStringLiteral("Accounting Inconsistencies"));
    t->add(QStringLiteral("B_Sair"), QStringLiteral("caption"), QStringLiteral("&Sair"), QStringLiteral("&Salir"),
           QStringLiteral("E&xit"));
    t->add(QStringLiteral("B_Sair"), QStringLiteral("hint"), QStringLiteral("Fechar a tela"),
           QStringLiteral("Cierre la ventana"), QStringLiteral("Close the window"));
    t->add(QStringLiteral("Sair1"), QStringLiteral("caption"), QStringLiteral("&Sair"), QStringLiteral("&Salir"),
           QStringLiteral("E&xit"));
    t->add(QStringLiteral("B_Imprime"), QStringLiteral("caption"), QStringLiteral("&Imprime"),
           QStringLiteral("&Imprime"), QStringLiteral("&Print"));
    t->add(QStringLiteral("B_Imprime"), QStringLiteral("hint"), QStringLiteral("Imprimir o relatório"),
           QStringLiteral("Imprimir el informe"), QStringLiteral("Print the report"));
    // Plain strings are looked up later by their Portuguese text through text(); for example
    // "Total:%1" is the footer text used by AtualizaGrade.
    t->addString(QStringLiteral("Total:%1"), QStringLiteral("Total:%1"), QStringLiteral("Total:%1"));
    t->addString(QStringLiteral("Imprime"), QStringLiteral("Imprime"), QStringLiteral("Print"));
    t->addString(QStringLiteral("Imprimindo a página %1..."), QStringLiteral("Imprimiendo la página %1..."),
                 QStringLiteral("Printing page %1..."));
    t->addString(QStringLiteral("&Cancelar"), QStringLiteral("&Cancelar"), QStringLiteral("&Cancel"));
    // Registers the grid column titles, keyed by their Portuguese text.
    for (const auto &c : kColumnTitles)
        t->addString(QString::fromUtf8(c.portuguese), QString::fromUtf8(c.spanish), QString::fromUtf8(c.english));
    // On a language change the grid is rebuilt only while the query is open, because AtualizaGrade
    // reads the query's fields and the model's columns.
    connect(t, &i18n::Translator::applied, this, [this] {
        if (Q_Inconsistencia->Active()) AtualizaGrade();
    });
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() {
    if (F_ProcessarContabilizacaoInconsistencia == this) F_ProcessarContabilizacaoInconsistencia = nullptr;
    // The report reads the query: let go of it before the query goes.
    Relatorio.reset();
    // The row source goes after the report that points at it; the query itself is a child QObject
    // and is deleted later, by the base destructor.
    Q_Relatorio.reset();
}

// Lays out a portrait page with all positions and sizes in millimetres; 6.35 and 19.05 mm are a
// quarter inch and three quarters of an inch.
void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio() {
    Relatorio = std::make_unique<rpt::Report>();
    rpt::Report &r = *Relatorio;
    r.documentName = QStringLiteral("Relação Inconsistências Contabilização");
    r.page.paperMM = QSizeF(210.079, 296.863);
    r.page.orientation = rpt::Orientation::Portrait;
    r.page.marginTop = 6.35;
    r.page.marginLeft = 6.35;
    r.page.marginRight = 6.35;
    r.page.marginBottom = 19.05;
    r.locale = app::numberLocale();
    r.shortDateFormat = app::shortDateFormat();
    // w is the printable width as rpt computes it from the page set above; the right-anchored
    // items and the full-width lines hang off it.
    const double w = r.page.printableWidth();

    const rpt::FontSpec title{QStringLiteral("Arial"), 14, true, false};
    const rpt::FontSpec plain9{QStringLiteral("Arial"), 9, false, false};
    const rpt::FontSpec italic9{QStringLiteral("Arial"), 9, false, true};
    const rpt::FontSpec plain8{QStringLiteral("Arial"), 8, false, false};
    const rpt::FontSpec plain7{QStringLiteral("Arial"), 7, false, false};

    rpt::Band &h = r.pageHeader;
    h.height = 38.1;
    // The title fills the right half of the width, from w/2 to w, and is right-aligned.
    h.label(QStringLiteral("ppLabelTitulo"), QStringLiteral("Relação Inconsistências Contabilização"),
            QRectF(w / 2, 1.0, w / 2, 7.0), title, rpt::Align::Right);
    h.hline(QStringLiteral("ppLine1"), 0, 9.5, w);
    h.label(QStringLiteral("ppLabelEmpresa"), QStringLiteral("Empresa:"), QRectF(0.8, 12.0, 17.0, 4.5), plain9);
    // The "-" placeholders are replaced with sEmpresaContabil and sPeriodoContabil by
    // RelatorioBeforePrint.
    h.label(QStringLiteral("pplbEmpresa"), QStringLiteral("-"), QRectF(19.0, 12.0, w - 19.0, 4.5), italic9);
    h.label(QStringLiteral("ppLabelPeriodo"), QStringLiteral("Período:"), QRectF(0.8, 18.0, 17.0, 4.5), plain9);
    h.label(QStringLiteral("pplbPeriodo"), QStringLiteral("-"), QRectF(19.0, 18.0, w - 19.0, 4.5), italic9);
    h.hline(QStringLiteral("ppLine2"), 0, 31.0, w);
    // Each heading spans from left to right; for example, Espécie is 86.3 − 49.5 = 36.8 mm wide.
    const struct { const char *name, *text; double left, right; } headings[] = {
        {"ppLabelCEmpresa", "Empresa", 0.8, 13.0},
        {"ppLabelCData", "Data", 13.2, 31.0},
        {"ppLabelCChave", "Chave", 40.2, 49.2},
        {"ppLabelCEspecie", "Espécie", 49.5, 86.3},
        {"ppLabelCDocumento", "Documento", 86.5, 107.8},
        {"ppLabelCDescricao", "Descrição", 108.0, 193.4},
    };
    // All headings sit at 32.2 mm with a height of 4.0 mm, between ppLine2 at 31.0 mm and ppLine3
    // at 37.2 mm.
    for (const auto &c : headings)
        h.label(QString::fromLatin1(c.name), QString::fromUtf8(c.text), QRectF(c.left, 32.2, c.right - c.left, 4.0), plain8);
    h.hline(QStringLiteral("ppLine3"), 0, 37.2, w);

    rpt::Band &d = r.detail;
    // Every detail item is placed at 0.3 mm with a height of 3.6 mm, leaving 0.3 mm below it: 0.3
    // + 3.6 + 0.3 = 4.2.
    d.height = 4.2;
    const double top = 0.3, ht = 3.6;
    d.field(QStringLiteral("ppDBTextEmpresa"), QStringLiteral("CODIGO_EMPRESA"), QRectF(0.5, top, 11.1, ht), plain8,
            rpt::Align::Right);
    d.field(QStringLiteral("ppDBTextData"), QStringLiteral("DATA"), QRectF(13.2, top, 17.0, ht), plain8);
    d.field(QStringLiteral("ppDBTextChave"), QStringLiteral("CHAVE"), QRectF(31.0, top, 17.4, ht), plain8,
            rpt::Align::Right);
    d.field(QStringLiteral("ppDBTextEspecie"), QStringLiteral("ESPECIE"), QRectF(49.2, top, 36.0, ht), plain8);
    d.field(QStringLiteral("ppDBTextDocumento"), QStringLiteral("DOCUMENTO"), QRectF(86.5, top, 20.7, ht), plain8);
    d.memo(QStringLiteral("ppDBMemoDescricao"), QString(), QRectF(108.0, top, 85.4, ht), plain8,
           QStringLiteral("DESCRICAO_ERRO"));

    rpt::Band &f = r.pageFooter;
    f.height = 5.0;
    f.hline(QStringLiteral("ppLine4"), 0, 0.3, w);
    f.label(QStringLiteral("ppLabelSistema"), QStringLiteral("Inconsistências Contábeis"), QRectF(0, 1.0, 100.0, 3.5),
            plain7);
    f.label(QStringLiteral("ppLabelEmissao"), QStringLiteral("Emissão:"), QRectF(118.0, 1.0, 14.0, 3.5), plain7);
    // The print date uses the same short date format as the period text.
    f.sysVar(QStringLiteral("ppSystemVariableData"), rpt::SysVarKind::PrintDate, QRectF(132.0, 1.0, 25.0, 3.5), plain7,
             rpt::Align::Left, app::shortDateFormat());
    // The page label and number are pinned to the right edge: the number fills w − 18 to w, and
    // the label fills w − 28 to w − 18.
    f.label(QStringLiteral("ppLabelPagina"), QStringLiteral("Pag.:"), QRectF(w - 28.0, 1.0, 10.0, 3.5), plain7);
    f.sysVar(QStringLiteral("ppSystemVariablePagina"), rpt::SysVarKind::PageNumber, QRectF(w - 18.0, 1.0, 18.0, 3.5),
             plain7, rpt::Align::Right);

    // The hook runs before each print, so the header shows the texts as they are at print time.
    r.BeforePrint = [this] { RelatorioBeforePrint(); };
    // The row source reads Q_Inconsistencia by reference, so the printout walks the same rows the
    // grid shows.
    Q_Relatorio = std::make_unique<framework::QueryRowSource>(*Q_Inconsistencia);
    r.setRowSource(Q_Relatorio.get());
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject *Sender) {
    // The listing query is active from the start; its failure leaves the creation.
    Q_Inconsistencia->Open();
    // The base step processes pending events once the query is open.
    TF_Single_Form5::FormCreate(Sender);
    // A failing lookup is reported and the window is created anyway; the lines it would have
    // filled stay empty.
    try {
        // The current company code is passed to NomeDaEmpresa as a number.
        sEmpresaContabil = NomeDaEmpresa(EmpresaCorrente().toDouble());
        const QString fmt = app::shortDateFormat();
        // Both ends of the period are the server's current date, read by two separate calls and
        // joined by " a ".
        QString periodo = DataHoraDoServidor().date().toString(fmt);
        periodo += QStringLiteral(" a ");
        periodo += DataHoraDoServidor().date().toString(fmt);
        // The field is assigned only once the whole text is built, so a throw part-way leaves its
        // earlier value.
        sPeriodoContabil = periodo;
    } catch (const std::exception &e) {
        // The exception is reported and not rethrown, so creation goes on.
        app::ModuleApplication::instance()->handleException(e);
    }
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject *Sender) {
    // Adds nothing to the base step.
    TF_Single_Form5::FormShow(Sender);
}

void TF_ProcessarContabilizacaoInconsistencia::AtualizaGrade() {
    // Display names are set on the query fields before the refresh, so the refreshed headers pick
    // them up.
    for (const GridColumn &c : kColumns)
        if (db::Field *f = Q_Inconsistencia->FindField(QString::fromLatin1(c.field)))
            f->setDisplayName(siLang_F_ProcessarContabilizacaoInconsistencia->text(QString::fromUtf8(c.caption)));
    DS_Inconsistencia->refresh();

    QHeaderView *header = cxGrid1DBTableView1->horizontalHeader();
    const int n = DS_Inconsistencia->columnCount();
    // Hides every column first, so that only fields matched below become visible.
    for (int i = 0; i < n; ++i) cxGrid1DBTableView1->setColumnHidden(i, true);
    int visual = 0;
    for (const GridColumn &c : kColumns) {
        for (int i = 0; i < n; ++i) {
            // Field names match without regard to case; a kColumns field the query lacks is
            // skipped without notice.
            if (DS_Inconsistencia->fieldName(i).compare(QString::fromLatin1(c.field), Qt::CaseInsensitive) != 0)
                continue;
            cxGrid1DBTableView1->setColumnHidden(i, false);
            // Moves the matched column to the next visual slot: CODIGO_EMPRESA to 0, DATA to 1,
            // and so on.
            header->moveSection(header->visualIndex(i), visual++);
            // A width of 0 keeps the current width; the stretch set in the constructor then gives
            // this last column the rest.
            if (c.width > 0) cxGrid1DBTableView1->setColumnWidth(i, c.width);
            break;
        }
    }
    // The row count uses the application's number locale; in a locale that groups with '.', 1234
    // rows read "Total:1.234".
    cxGrid1Footer->setText(siLang_F_ProcessarContabilizacaoInconsistencia->text(QStringLiteral("Total:%1"))
                               .arg(app::numberLocale().toString(DS_Inconsistencia->rowCount())));
}

void TF_ProcessarContabilizacaoInconsistencia::showEvent(QShowEvent *e) {
    // Rebuilds the grid before the base show runs FormShow.
    AtualizaGrade();
    TF_Single_Form5::showEvent(e);
}

void TF_ProcessarContabilizacaoInconsistencia::resizeEvent(QResizeEvent *e) {
    // The base lays out the tool-bar strip first, so the panel geometry read next is up to date.
    TF_Single_Form5::resizeEvent(e);
    // The grid starts just below the tool-bar panel, or at 37 px when there is no panel, and fills
    // the rest of the window.
    const int top = Panel_ToolBar ? Panel_ToolBar->geometry().bottom() + 1 : 37;
    cxGrid1->setGeometry(0, top, width(), height() - top);
}

// Returns exec's result.
int TF_ProcessarContabilizacaoInconsistencia::ShowModal() { return exec(); }

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    // Puts the texts from FormCreate into the header placeholders.
    Relatorio->itemRef(QStringLiteral("pplbEmpresa")).text = sEmpresaContabil;
    Relatorio->itemRef(QStringLiteral("pplbPeriodo")).text = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *) {
    // The printer gets the same paper size and orientation as the report page.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Relatorio->documentName);
    printer.setPageSize(QPageSize(QSizeF(210.079, 296.863), QPageSize::Millimeter));
    printer.setPageOrientation(QPageLayout::Portrait);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    // When the dialog is not accepted, nothing is printed.
    if (app::execHoldingKeys(dialog) != QDialog::Accepted) return;
    framework::PrintProgressTexts texts;
    // Each default text of PrintProgressTexts is passed through the window's translator.
    texts.caption = siLang_F_ProcessarContabilizacaoInconsistencia->text(texts.caption);
    texts.printing = siLang_F_ProcessarContabilizacaoInconsistencia->text(texts.printing);
    texts.cancel = siLang_F_ProcessarContabilizacaoInconsistencia->text(texts.cancel);
    // The result of printWithProgress is not used.
    framework::printWithProgress(this, printer, *Relatorio, texts);
}
