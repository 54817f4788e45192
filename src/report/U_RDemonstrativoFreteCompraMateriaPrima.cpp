/*
 * Builds the freight statement request window in code, keeps its filter edits and name labels in
 * step with the database, and runs the report for preview, print or export. The constructor
 * creates the widgets, two queries on the module's database and the translator, and FormShow fills
 * the production-line list and resets the period. Leaving a code edit, or picking a code from the
 * search dialog, names the code and tags its label with a "filtro" state. Choice reads the widgets
 * into a FreightStatementChoice, which abreRelatorio checks and binds. HeaderFilters hands the
 * report the same choice for its page header.
 */
#include "report/U_RDemonstrativoFreteCompraMateriaPrima.h"

#include <QComboBox>
#include <algorithm>
#include <QDate>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>

#include "app/ModalKeys.h"
#include "app/Guard.h"
#include "app/ModuleApplication.h"
#include "app/ModuleSettings.h"
#include "controls/DateEdit.h"
#include "controls/DesignFont.h"
#include "controls/ElidedLabel.h"
#include "controls/NumEdit.h"
#include "controls/NumberText.h"
#include "controls/SpeedButton.h"
#include "datamodule/DataBaseName.h"
#include "datamodule/U_ORVEL.h"
#include "db/Database.h"
#include "db/Query.h"
#include "framework/U_Preview.h"
#include "framework/WindowPlacement.h"
#include "i18n/LangDispatcher.h"
#include "i18n/Translator.h"
#include "report/ReportQueries.h"
#include "report/SlicedReportRows.h"
#include "report/StatementParameters.h"
#include "report/StatementTexts.h"
#include "search/C_PesquisaGlobal5.h"

// Points at the live window. The destructor clears it only while it still points at that instance.
TF_RDemonstrativoFreteCompraMateriaPrima *F_RDemonstrativoFreteCompraMateriaPrima = nullptr;

namespace {

// Also serves as the translator key for the "all" caption and for the lookup's "all" row.
const QString kTodos = QStringLiteral("<Todos>");
const QString kCaption = QStringLiteral("Demonstrativo Fretes - Compra Matéria-Prima");
// On a name label: empty (never left), "todos" (code 0) or "nome" (a record's name).
constexpr const char *kFiltro = "filtro";

// The label's right edge stays at 29 + 75 = 104, and the width is at least 100. For example, a
// text advance of 60 gives width 100 and left 4; longer captions extend further left.
QLabel *caption(QWidget *form, const QString &name, const QString &text, int top) {
    auto *l = new QLabel(text, form);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Right edge as designed; room to the left for wider fonts and the other languages' captions.
    const int width = std::max(100, l->fontMetrics().horizontalAdvance(text) + 2);
    l->setGeometry(29 + 75 - width, top, width, 21);
    return l;
}

// Shows whole numbers with a thousands separator and starts at 0, which means all.
controls::TNumEdit *codeEdit(QWidget *form, const QString &name, int left, int top) {
    auto *e = new controls::TNumEdit(form);
    e->setObjectName(name);
    e->setAlignment(controls::taRightJustify);
    e->setDecimals(0);
    e->setShowSeparator(true);
    e->setValue(0);
    e->setGeometry(left, top, 70, 21);
    return e;
}

// Every search button starts with the same hint; the translator replaces it for each language.
controls::TSpeedButton *searchButton(QWidget *form, const QString &name, int top) {
    auto *b = new controls::TSpeedButton(form, name);
    b->setAutoRaise(true);
    b->setIcon(QIcon(controls::lupa()));
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setHint(QStringLiteral("Pesquisa Pecuaristas"));
    b->setGeometry(182, top, 20, 20);
    return b;
}

// A new label has no "filtro" property, so printedName treats it as Initial. The window is fixed
// at 552 wide before buildForm runs, which gives max(234, 552 − 208 − 8) = 336.
QLabel *nameLabel(QWidget *form, const QString &name, int top) {
    auto *l = new controls::TElidedLabel(QStringLiteral("< Todas >"), form);
    l->setObjectName(name);
    l->setFont(controls::DesignFont(8, true));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    l->setPalette(pal);
    // The designed 234 at least, else the room up to the window's right margin; a longer name
    // ends in "…".
    l->setGeometry(208, top, std::max(234, form->width() - 208 - 8), 13);
    return l;
}

}  // namespace

// buildForm runs before the queries are created. The combo handler reads Q_LinhaProducao, but it
// only fires once fillLinhas selects a line.
TF_RDemonstrativoFreteCompraMateriaPrima::TF_RDemonstrativoFreteCompraMateriaPrima(QWidget *owner,
                                                                                   i18n::LangDispatcher *dispatcher)
    : TF_Print_Form5(owner, dispatcher), m_report(std::make_unique<report::FreightStatementReport>()) {
    setObjectName(QStringLiteral("F_RDemonstrativoFreteCompraMateriaPrima"));
    setFixedSize(552, 319);
    setWindowTitle(QStringLiteral("Demonstrativo de Compras"));
    buildForm();

    Q_LinhaProducao = new db::Query(this);
    Q_LinhaProducao->setObjectName(QStringLiteral("Q_LinhaProducao"));
    Q_LinhaProducao->setDatabaseName(DataBaseName());
    Q_Relatorio = new db::Query(this);
    Q_Relatorio->setObjectName(QStringLiteral("Q_Relatorio"));
    Q_Relatorio->setDatabaseName(DataBaseName());
    // The report reads its rows once per run, front to back.
    Q_Relatorio->setUniDirectional(true);

    // The slice reader holds Q_Relatorio itself, so it must be created after the query.
    m_slices = std::make_unique<report::SlicedReportRows>(*Q_Relatorio);
    ppReport = m_report.get();
    ppReport->setQuery(Q_Relatorio);
    // The report calls this each time it needs the header, so the header reflects the widgets at
    // that moment.
    ppReport->filtersSource = [this] { return HeaderFilters(); };

    // Both buttons run the same handler; it tells them apart by the sender.
    B_Imprime->OnClick = [this](QObject *s) { B_VisualizaClick(s); };
    B_Exportar->setVisible(true);
    B_Exportar->OnClick = [this](QObject *s) { B_ExportarClick(s); };

    // The translator hangs on the base form's dispatcher, so a language change reaches these texts
    // too.
    auto *t = new i18n::Translator(this, siLang_F_Print_Form5->dispatcher());
    siLang_F_RDemonstrativoFreteCompraMateriaPrima = t;
    t->setObjectName(QStringLiteral("siLang_F_RDemonstrativoFreteCompraMateriaPrima"));
    t->add(QString(), QStringLiteral("caption"), QStringLiteral("Demonstrativo de Compras"),
           QStringLiteral("Demostrativo de Compras"), QStringLiteral("Purchase Statement"));
    t->add(QStringLiteral("B_Visualiza"), QStringLiteral("caption"), QStringLiteral("&Visualiza"),
           QStringLiteral("&Ver"), QStringLiteral("&View"));
    t->add(QStringLiteral("B_Imprime"), QStringLiteral("caption"), QStringLiteral("&Imprime"),
           QStringLiteral("&Imprime"), QStringLiteral("&Print"));
    t->add(QStringLiteral("B_Envia"), QStringLiteral("caption"), QStringLiteral("&Envia"), QStringLiteral("&Envia"),
           QStringLiteral("&Send"));
    t->add(QStringLiteral("B_Sair"), QStringLiteral("caption"), QStringLiteral("&Sair"), QStringLiteral("&Salir"),
           QStringLiteral("E&xit"));
    // "E&xit" holds Alt+X in English.
    t->add(QStringLiteral("B_Exportar"), QStringLiteral("caption"), QStringLiteral("E&xportar"),
           QStringLiteral("E&xportar"), QStringLiteral("&Export"));
    t->add(QStringLiteral("B_Exportar"), QStringLiteral("hint"), QStringLiteral("Exportar"), QStringLiteral("Exportar"),
           QStringLiteral("Export"));
    const report::StatementText &supplierAll = report::supplierAllCaption();
    // The supplier label's screen caption comes from the same table as its printed Initial
    // caption, so screen and paper agree.
    t->add(QStringLiteral("lbpessoa"), QStringLiteral("caption"), supplierAll.in(1), supplierAll.in(2), supplierAll.in(3));
    t->add(QStringLiteral("B_Visualiza"), QStringLiteral("hint"), QStringLiteral("Exibir o relatório em vídeo"),
           QStringLiteral("Vea el informe en video"), QStringLiteral("View the report on video"));
    t->add(QStringLiteral("B_Imprime"), QStringLiteral("hint"), QStringLiteral("Imprimir o relatório"),
           QStringLiteral("Imprimir el informe"), QStringLiteral("Print the report"));
    t->add(QStringLiteral("B_Envia"), QStringLiteral("hint"), QStringLiteral("Enviar E-mail"),
           QStringLiteral("Enviar correo"), QStringLiteral("Send E-mail"));
    t->add(QStringLiteral("B_Sair"), QStringLiteral("hint"), QStringLiteral("Fechar a janela"),
           QStringLiteral("Cierre la ventana"), QStringLiteral("Close the window"));
    // All three search buttons share one hint in each language.
    for (const char *button : {"b_Pessoa", "btransportador", "bCidadeOrigem"})
        t->add(QLatin1String(button), QStringLiteral("hint"), QStringLiteral("Pesquisa Pecuaristas"),
               QStringLiteral("Búsqueda de ganaderos"), QStringLiteral("Search cattle farmers"));
    // On screen only: the printed header keeps the texts the layout defines (see printedName).
    t->add(QStringLiteral("lblTransportador"), QStringLiteral("caption"), QStringLiteral("< Todas >"),
           QStringLiteral("< Todos >"), QStringLiteral("< All >"));
    t->add(QStringLiteral("lblCidadeOrigem"), QStringLiteral("caption"), QStringLiteral("< Todas >"),
           QStringLiteral("< Todas >"), QStringLiteral("< All >"));
    // The lookup's column titles, read back by lookupTexts in the current language.
    t->addString(QStringLiteral("Código"), QStringLiteral("Código"), QStringLiteral("Code"));
    t->addString(QStringLiteral("Nome"), QStringLiteral("Nombre"), QStringLiteral("Name"));
    // The messages, from the table the command line reads too.
    for (const report::StatementText &m : report::statementMessages()) t->addString(m.in(1), m.in(2), m.in(3));
    // The field captions; their widths are set once in caption() from the Portuguese text.
    t->add(QStringLiteral("Label1"), QStringLiteral("caption"), QStringLiteral("Linha Produção"),
           QStringLiteral("Línea Producción"), QStringLiteral("Production Line"));
    t->add(QStringLiteral("Label2"), QStringLiteral("caption"), QStringLiteral("Período"), QStringLiteral("Período"),
           QStringLiteral("Period"));
    t->add(QStringLiteral("Label3"), QStringLiteral("caption"), QStringLiteral("Fornecedor"), QStringLiteral("Proveedor"),
           QStringLiteral("Supplier"));
    t->add(QStringLiteral("Label4"), QStringLiteral("caption"), QStringLiteral("Transportador"),
           QStringLiteral("Transportista"), QStringLiteral("Carrier"));
    t->add(QStringLiteral("Label5"), QStringLiteral("caption"), QStringLiteral("Cidade Origem"),
           QStringLiteral("Ciudad Origen"), QStringLiteral("City of Origin"));
}

TF_RDemonstrativoFreteCompraMateriaPrima::~TF_RDemonstrativoFreteCompraMateriaPrima() {
    // A later instance may already have replaced the global, so the destructor clears it only when
    // it still points here.
    if (F_RDemonstrativoFreteCompraMateriaPrima == this) F_RDemonstrativoFreteCompraMateriaPrima = nullptr;
    // The report lets go of the query before the query goes.
    m_report->setQuery(nullptr);
}

void TF_RDemonstrativoFreteCompraMateriaPrima::buildForm() {
    Label1 = caption(this, QStringLiteral("Label1"), QStringLiteral("Linha Produção"), 93);
    Label2 = caption(this, QStringLiteral("Label2"), QStringLiteral("Período"), 119);
    Label3 = caption(this, QStringLiteral("Label3"), QStringLiteral("Fornecedor"), 144);
    Label4 = caption(this, QStringLiteral("Label4"), QStringLiteral("Transportador"), 170);
    Label5 = caption(this, QStringLiteral("Label5"), QStringLiteral("Cidade Origem"), 193);

    // Item i holds query row i's description, with its id_linha_producao as item data, in the
    // order fillLinhas reads them.
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setEditable(false);
    DBLookupComboBox1->setGeometry(109, 93, 387, 21);
    // The list keeps the production-line query on the chosen line (the page header reads it).
    connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        app::guarded([&] {
            // Index −1 (no selection) leaves the query where it is. The row-to-item match relies
            // on fillLinhas adding the items in the query's own order.
            if (index >= 0 && Q_LinhaProducao->Active()) Q_LinhaProducao->MoveTo(index);
        });
    });

    // Both dates start at today; FormShow sets them again each time the window shows.
    auto dateEdit = [this](const QString &name, int left) {
        auto *d = new controls::TDateEdit(this);
        d->setObjectName(name);
        d->setDate(QDate::currentDate());
        d->setGeometry(left, 119, 106, 21);
        return d;
    };
    cxDateEdit1 = dateEdit(QStringLiteral("cxDateEdit1"), 109);
    cxDateEdit2 = dateEdit(QStringLiteral("cxDateEdit2"), 217);

    NumEditFornecedor = codeEdit(this, QStringLiteral("NumEditFornecedor"), 109, 144);
    EdtTransportador = codeEdit(this, QStringLiteral("EdtTransportador"), 109, 170);
    EdtCidadeOrigem = codeEdit(this, QStringLiteral("EdtCidadeOrigem"), 110, 193);
    b_Pessoa = searchButton(this, QStringLiteral("b_Pessoa"), 144);
    btransportador = searchButton(this, QStringLiteral("btransportador"), 170);
    bCidadeOrigem = searchButton(this, QStringLiteral("bCidadeOrigem"), 195);
    lbpessoa = nameLabel(this, QStringLiteral("lbpessoa"), 148);
    lblTransportador = nameLabel(this, QStringLiteral("lblTransportador"), 174);
    lblCidadeOrigem = nameLabel(this, QStringLiteral("lblCidadeOrigem"), 199);

    // Tab runs from the line list through the dates to the three code edits; the search buttons
    // are not placed in the chain.
    setTabOrder(DBLookupComboBox1, cxDateEdit1);
    setTabOrder(cxDateEdit1, cxDateEdit2);
    setTabOrder(cxDateEdit2, NumEditFornecedor);
    setTabOrder(NumEditFornecedor, EdtTransportador);
    setTabOrder(EdtTransportador, EdtCidadeOrigem);

    b_Pessoa->OnClick = [this](QObject *s) { b_PessoaClick(s); };
    btransportador->OnClick = [this](QObject *s) { btransportadorClick(s); };
    bCidadeOrigem->OnClick = [this](QObject *s) { bCidadeOrigemClick(s); };
    // Leaving a code edit names the code and sets its label's "filtro" state, so the header can
    // tell a typed 0 from an untouched field.
    NumEditFornecedor->OnExit = [this](QObject *s) { NumEditFornecedorExit(s); };
    EdtTransportador->OnExit = [this](QObject *s) { EdtTransportadorExit(s); };
    EdtCidadeOrigem->OnExit = [this](QObject *s) { EdtCidadeOrigemExit(s); };
    // F3 in a code edit opens that filter's search, just like its button.
    NumEditFornecedor->OnKeyDown = [this](QObject *s, int &k, Qt::KeyboardModifiers m) {
        NumEditFornecedorKeyDown(s, k, m);
    };
    EdtTransportador->OnKeyDown = [this](QObject *s, int &k, Qt::KeyboardModifiers m) {
        EdtTransportadorKeyDown(s, k, m);
    };
    EdtCidadeOrigem->OnKeyDown = [this](QObject *s, int &k, Qt::KeyboardModifiers m) {
        EdtCidadeOrigemKeyDown(s, k, m);
    };
}

// The window adds nothing of its own on creation.
void TF_RDemonstrativoFreteCompraMateriaPrima::FormCreate(QObject *Sender) { TF_Print_Form5::FormCreate(Sender); }

// ---- lookup statements ----

report::LookupTexts TF_RDemonstrativoFreteCompraMateriaPrima::lookupTexts() const {
    // Uses the translator's current language, so the search dialog's column titles and its "all"
    // row follow the screen. lookupSQL quotes them.
    const i18n::Translator *t = siLang_F_RDemonstrativoFreteCompraMateriaPrima;
    return {t->text(QStringLiteral("Código")), t->text(QStringLiteral("Nome")), t->text(kTodos)};
}

// ---- show ----

void TF_RDemonstrativoFreteCompraMateriaPrima::FormShow(QObject *Sender) {
    // The base form's show runs first; then the caption is translated, the line list refilled and
    // both dates reset to today.
    TF_Print_Form5::FormShow(Sender);
    siLang_F_RDemonstrativoFreteCompraMateriaPrima->show(this, QStringLiteral("caption"), kCaption);
    fillLinhas();
    const QDate today = QDate::currentDate();
    cxDateEdit1->setDate(today);
    cxDateEdit2->setDate(today);
    // The report receives the connected user's name on every show.
    ppReport->setUserName(UsuarioConectado());
}

// Reloads the production lines into the combo. A missing database throws before the query opens.
// Signals are blocked while the list is cleared and filled, so the handler never moves a closed or
// half-read query. Selecting the first line happens afterwards with signals on, which moves the
// query to row 0. An empty result gives key 0, which matches no item and leaves nothing selected.
void TF_RDemonstrativoFreteCompraMateriaPrima::fillLinhas() {
    Q_LinhaProducao->Close();
    DBLookupComboBox1->blockSignals(true);
    DBLookupComboBox1->clear();
    DBLookupComboBox1->blockSignals(false);
    db::Database *database = db::Database::find(DataBaseName());
    if (!database) throw db::Error(QStringLiteral("database \"%1\" not found").arg(DataBaseName()));
    setLinhaProducaoStatement(*Q_LinhaProducao, database->dialect());
    Q_LinhaProducao->Open();
    QSignalBlocker block(DBLookupComboBox1);
    for (Q_LinhaProducao->First(); !Q_LinhaProducao->Eof(); Q_LinhaProducao->Next()) {
        DBLookupComboBox1->addItem(Q_LinhaProducao->FieldByName(QStringLiteral("descricao")).AsString(),
                                   double(Q_LinhaProducao->FieldByName(QStringLiteral("id_linha_producao")).AsFloat()));
    }
    // Setting −1 while blocked ensures that selecting the first line is a real change, so
    // currentIndexChanged fires once signals are back on.
    DBLookupComboBox1->setCurrentIndex(-1);
    block.unblock();
    double first = 0;
    if (!Q_LinhaProducao->IsEmpty()) {
        Q_LinhaProducao->First();
        first = Q_LinhaProducao->FieldByName(QStringLiteral("id_linha_producao")).AsFloat();
    }
    setLinhaProducaoKey(first);
}

// No selection gives 0.0, the value FreightStatementChoice uses for no line chosen.
double TF_RDemonstrativoFreteCompraMateriaPrima::LinhaProducaoKey() const {
    const int i = DBLookupComboBox1->currentIndex();
    return i < 0 ? 0.0 : DBLookupComboBox1->itemData(i).toDouble();
}

// Compares exactly. The item data and the key are both read through AsFloat, so the same id
// compares equal. With duplicate ids the first item wins.
void TF_RDemonstrativoFreteCompraMateriaPrima::setLinhaProducaoKey(double key) {
    // A key that is not in the list selects nothing.
    int index = -1;
    for (int i = 0; i < DBLookupComboBox1->count(); ++i) {
        if (DBLookupComboBox1->itemData(i).toDouble() == key) {
            index = i;
            break;
        }
    }
    DBLookupComboBox1->setCurrentIndex(index);
}

// ---- lookups ----

void TF_RDemonstrativoFreteCompraMateriaPrima::pesquisa(const QString &sql, controls::TNumEdit *edit,
                                                        void (TF_RDemonstrativoFreteCompraMateriaPrima::*exit)(QObject *)) {
    // Throws when the global search dialog has not been created.
    if (!F_PesquisaGlobal5) throw std::runtime_error("search dialog not loaded");
    QPointer<QWidget> field = focusWidget();
    const QVariant result = F_PesquisaGlobal5->Open(sql, 1, 2, 1, pgWordSearch, QString());
    framework::returnFocus(this, field);  // the keyboard comes back here, also without a window manager
    if (result.isNull() || !result.isValid()) return;  // cancelled
    // Runs the same handler as leaving the field, so a picked code is named and tagged exactly as
    // a typed one.
    edit->setValue(result.toDouble());
    (this->*exit)(edit);
}

// The lookup statement is rebuilt on each click, so its titles follow a language change.
void TF_RDemonstrativoFreteCompraMateriaPrima::b_PessoaClick(QObject *) {
    pesquisa(report::lookupStatement(report::Filter::Supplier, lookupTexts()), NumEditFornecedor, &TF_RDemonstrativoFreteCompraMateriaPrima::NumEditFornecedorExit);
}

void TF_RDemonstrativoFreteCompraMateriaPrima::btransportadorClick(QObject *) {
    pesquisa(report::lookupStatement(report::Filter::Carrier, lookupTexts()), EdtTransportador, &TF_RDemonstrativoFreteCompraMateriaPrima::EdtTransportadorExit);
}

void TF_RDemonstrativoFreteCompraMateriaPrima::bCidadeOrigemClick(QObject *) {
    pesquisa(report::lookupStatement(report::Filter::City, lookupTexts()), EdtCidadeOrigem, &TF_RDemonstrativoFreteCompraMateriaPrima::EdtCidadeOrigemExit);
}

// Only F3 is acted on; the key is passed on unchanged.
void TF_RDemonstrativoFreteCompraMateriaPrima::NumEditFornecedorKeyDown(QObject *, int &Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_F3) b_PessoaClick(b_Pessoa);
}

void TF_RDemonstrativoFreteCompraMateriaPrima::EdtTransportadorKeyDown(QObject *, int &Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_F3) btransportadorClick(btransportador);
}

void TF_RDemonstrativoFreteCompraMateriaPrima::EdtCidadeOrigemKeyDown(QObject *, int &Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_F3) bCidadeOrigemClick(bCidadeOrigem);
}

// ---- code edits ----

void TF_RDemonstrativoFreteCompraMateriaPrima::nomeDoCodigo(controls::TNumEdit *edit, QLabel *label,
                                                            report::Filter filter) {
    const double codigo = edit->Value();
    const auto todos = [&] {
        label->setProperty(kFiltro, QStringLiteral("todos"));
        // Shown through the translator with kTodos as its key, so the caption changes with the
        // language.
        siLang_F_RDemonstrativoFreteCompraMateriaPrima->show(label, QStringLiteral("caption"), kTodos);
    };
    if (codigo == 0) {
        todos();
        return;
    }
    const std::optional<QString> nome = report::filterName(filter, codigo);
    if (!nome) {
        // Resetting to 0 keeps the bound parameter in agreement with the label's "all".
        edit->setValue(0);
        todos();
        return;
    }
    label->setProperty(kFiltro, QStringLiteral("nome"));
    // Record names go straight to the label and are not translated.
    label->setText(*nome);
}

void TF_RDemonstrativoFreteCompraMateriaPrima::NumEditFornecedorExit(QObject *) {
    nomeDoCodigo(NumEditFornecedor, lbpessoa, report::Filter::Supplier);
}

void TF_RDemonstrativoFreteCompraMateriaPrima::EdtTransportadorExit(QObject *) {
    nomeDoCodigo(EdtTransportador, lblTransportador, report::Filter::Carrier);
}

void TF_RDemonstrativoFreteCompraMateriaPrima::EdtCidadeOrigemExit(QObject *) {
    nomeDoCodigo(EdtCidadeOrigem, lblCidadeOrigem, report::Filter::City);
}

// ---- run ----

void TF_RDemonstrativoFreteCompraMateriaPrima::B_VisualizaClick(QObject *Sender) {
    // The base form's handler runs first. Preview and print both read the statement in slices.
    TF_Print_Form5::B_VisualizaClick(Sender);
    abreRelatorio(report::StatementUse::Shown);

    // B_Visualiza previews; B_Imprime, which shares this handler, prints.
    if (Sender == B_Visualiza) {
        app::ModuleApplication::instance()->CreateForm(F_Preview, this);
        TF_Preview *preview = F_Preview;
        // The destructor runs when the scope ends, including when Execute throws. It releases the
        // preview form and clears F_Preview only while it still points at that form.
        struct Release {
            TF_Preview *form;
            ~Release() {
                if (F_Preview == form) F_Preview = nullptr;
                form->deleteLater();  // also when showing the report failed
            }
        } release{preview};
        // The preview receives the report object itself, whose rows come from the slice reader
        // that abreRelatorio set.
        preview->Execute(&ppReport->ppReport());
    } else {
        // Only std::exception is caught here; any other exception from printing is passed on.
        try {
            printReport();
        } catch (const std::exception &e) {
            // A printer or queue that cannot take the job: the user hears why, the window goes on.
            app::warningBox(siLang_F_RDemonstrativoFreteCompraMateriaPrima->text(QStringLiteral("Não foi possível imprimir: %1"))
                                .arg(QString::fromUtf8(e.what())));
        }
    }
}

// Checks the period, binds the filters as the window shows them and opens Q_Relatorio: the whole
// statement, or its first slice when the report is to read the period slice by slice.
void TF_RDemonstrativoFreteCompraMateriaPrima::abreRelatorio(report::StatementUse use) {
    // An emptied code edit goes back to "0", the same text as a code meaning all.
    for (controls::TNumEdit *edit : {NumEditFornecedor, EdtTransportador, EdtCidadeOrigem}) {
        if (edit->text().trimmed().isEmpty()) edit->setText(QStringLiteral("0"));
    }
    // The period is what the edits show; a text that is no date is not run on.
    for (controls::TDateEdit *edit : {cxDateEdit1, cxDateEdit2}) {
        // Each date is checked on its own. The first invalid one shows its text in the warning,
        // gets the focus, and aborts the run.
        if (!edit->hasValidDate()) {
            app::warningBox(siLang_F_RDemonstrativoFreteCompraMateriaPrima->text(QStringLiteral("Data inválida: %1")).arg(edit->text()));
            setFocusAfterClick(edit);
            app::Abort();
        }
    }
    // The fault is the Portuguese message key, translated here by the window's translator.
    if (const std::optional<QString> fault = report::periodFault(cxDateEdit1->date(), cxDateEdit2->date())) {
        app::warningBox(siLang_F_RDemonstrativoFreteCompraMateriaPrima->text(*fault));
        app::Abort();
    }

    // Closed before a new statement is loaded into the query.
    Q_Relatorio->Close();
    db::Database *database = db::Database::find(DataBaseName());
    if (!database) throw db::Error(QStringLiteral("database \"%1\" not found").arg(DataBaseName()));
    const RelatorioScope scope = report::relatorioScope(use);
    report::prepareRelatorio(*Q_Relatorio, database->dialect(), Choice(), scope);
    // Slices read the logo lazily through LogotipoDaEmpresa each time the report asks, and take
    // their rows from m_slices. The whole form reads the logo once, before Q_Relatorio opens, and
    // the report reads the query directly.
    if (scope == RelatorioScope::Slice) {
        ppReport->logoSource = [] { return LogotipoDaEmpresa(); };
        ppReport->setRowSource(m_slices.get());
        m_slices->first();  // a failure shows here, before the preview opens
    } else {
        const QImage logo = report::logoBeforeTheRows();
        // The image is captured by value, so the report gets the same logo each time without
        // running another statement.
        ppReport->logoSource = [logo] { return logo; };
        ppReport->setQuery(Q_Relatorio);
        Q_Relatorio->Open();
    }
}

// Export reads the statement once, front to back, as a whole.
void TF_RDemonstrativoFreteCompraMateriaPrima::B_ExportarClick(QObject *) {
    // As "&Visualiza": the field being edited validates first, and the keyboard comes back to
    // it, or to the date found wrong, when the export dialog closes.
    comFocoDeVolta([this] {
        abreRelatorio(report::StatementUse::ReadThrough);
        exportar_relatorio(Q_Relatorio, &ppReport->ppReport(), 0);
    });
}

// Prints landscape at high resolution. A PrinterSetup hook, when set, replaces the dialog, and it
// returning false cancels printing. Cancelling the dialog also returns without printing or
// warning.
void TF_RDemonstrativoFreteCompraMateriaPrima::printReport() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Report"));
    printer.setPageOrientation(QPageLayout::Landscape);
    if (PrinterSetup) {
        if (!PrinterSetup(printer)) return;
    } else {
        QPrintDialog dialog(&printer, this);
        // The page count is known once printed: any range may be asked for, as the preview offers.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (app::execHoldingKeys(dialog) != QDialog::Accepted) return;
    }
    imprime(printer, ppReport->ppReport());
}

// ---- clock check of the modal window ----

bool RelogiosMuitoDiferentes(const QDateTime &servidor, const QDateTime &local) {
    // 3 h = 10,800,000 ms. Each time's date and clock reading are taken as UTC, which ignores the
    // two time zones. For example, server 10:00 and local 13:30 differ by −3.5 h, which is more
    // than the tolerance; exactly 3 h does not count.
    constexpr qint64 kTolerancia = 3 * 3600 * 1000;  // 0.125 day
    const auto wall = [](const QDateTime &t) { return QDateTime(t.date(), t.time(), Qt::UTC).toMSecsSinceEpoch(); };
    const qint64 diferenca = wall(servidor) - wall(local);
    return diferenca > kTolerancia || diferenca < -kTolerancia;
}

// ---- report handlers ----

// What the header prints for a name label, from the state the label is in.
QString TF_RDemonstrativoFreteCompraMateriaPrima::printedName(const QLabel *label, report::Filter filter) const {
    // An unset property reads as an empty string, which maps to Initial.
    const QString state = label->property(kFiltro).toString();
    const report::FilterState s = state == QLatin1String("todos")  ? report::FilterState::All
                                  : state == QLatin1String("nome") ? report::FilterState::Named
                                                                   : report::FilterState::Initial;
    // The language is the translator's current one, so the supplier's Initial caption prints in
    // it.
    return report::printedFilterName(filter, s, label->text(), siLang_F_RDemonstrativoFreteCompraMateriaPrima->language());
}

// Reads the widgets at the moment of the call. The line's company and description come from
// Q_LinhaProducao's current row, which the combo handler keeps on the chosen line.
report::FreightStatementChoice TF_RDemonstrativoFreteCompraMateriaPrima::Choice() const {
    report::FreightStatementChoice c;
    c.from = cxDateEdit1->date();
    c.to = cxDateEdit2->date();
    c.line = LinhaProducaoKey();
    report::readLineRow(c, *Q_LinhaProducao);
    const auto filter = [this](const controls::TNumEdit *edit, const QLabel *label, report::Filter f) {
        // The code is parsed from the edit's text, which abreRelatorio has already set to "0" when
        // it was empty.
        return report::FilterChoice{controls::ValorDoTexto(edit->text()), printedName(label, f)};
    };
    c.supplier = filter(NumEditFornecedor, lbpessoa, report::Filter::Supplier);
    c.carrier = filter(EdtTransportador, lblTransportador, report::Filter::Carrier);
    c.city = filter(EdtCidadeOrigem, lblCidadeOrigem, report::Filter::City);
    return c;
}

// Builds a fresh choice on each call, so the header shows the same filters that were bound when
// the report ran.
report::FreightStatementFilters TF_RDemonstrativoFreteCompraMateriaPrima::HeaderFilters() const {
    return report::filterLines(Choice());
}
