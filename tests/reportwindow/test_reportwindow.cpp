// The freight statement's filter window on a small SQLite demo database: show, lookups, exit
// handlers, the period check, preview, print to a file, bad input and a lost connection.

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

#include "app/BoxAnswer.h"
#include "app/ModuleApplication.h"
#include "app/ModuleSettings.h"
#include "controls/DateEdit.h"
#include "controls/ElidedLabel.h"
#include "controls/NumEdit.h"
#include "controls/SpeedButton.h"
#include "datamodule/U_Datamodule_Library.h"
#include "db/Database.h"
#include "db/Query.h"
#include "erpdb/ErpDb.h"
#include "framework/ExportChecks.h"
#include "framework/PageViewer.h"
#include "framework/PrintProgress.h"
#include "framework/U_RelatorioExportar.h"
#include "framework/U_Preview.h"
#include "i18n/LangDispatcher.h"
#include "report/ReportQueries.h"
#include "report/U_RDemonstrativoFreteCompraMateriaPrima.h"
#include "search/C_PesquisaGlobal5.h"

// GoogleTest uses a PrintTo overload for the value's type when it reports a failed comparison;
// this one shows a QString as its UTF-8 text between quotes, so failures on captions and names are
// readable.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The fixed period the expectations below were written for.
const QDate kDemoUntil(2026, 11, 30);

using Form = TF_RDemonstrativoFreteCompraMateriaPrima;

// Filled by the OnException hook installed in SetUpTestSuite and cleared in SetUp, so each test
// sees only the errors its own clicks raised.
QStringList g_errors;    // what reached the application's exception event
// Filled by the warning box hook installed in SetUpTestSuite; each entry is the text of one
// warning, in the order raised, and SetUp empties it before every test.
QStringList g_warnings;  // message boxes

// One looked-up record: column 0 as the code and column 1 as the name. The default, code 0 with an
// empty name, is what firstRow returns for an empty result, and the suite's asserts reject it.
struct Row {
    qint64 code = 0;
    QString name;
};

// Runs `sql` on the "Data_Base" connection and takes the first row only. The SELECT must list the
// code first and the name second, because the fields are read by position.
Row firstRow(const QString &sql) {
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(sql);
    q.Open();
    // Eof straight after Open means the query found no row; the caller then gets code 0, which no
    // lookup in the demo uses as a real record.
    if (q.Eof()) return {};
    return {q.Fields(0).AsInteger(), q.Fields(1).AsString()};
}

// Counts a table's rows on the same connection; the table name is joined into the SQL as given, so
// callers pass fixed schema-qualified names.
qint64 count(const QString &table) {
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT count(*) FROM ") + table);
    q.Open();
    return q.Fields(0).AsInteger();
}

// One filter window per test on a demo database built once per suite; the data module, the search
// dialog and the rows picked below are shared by every test.
class ReportWindowTest : public ::testing::Test {
protected:
    // Order matters: the database must be generated and opened before the search dialog is created
    // and before the lookup rows are queried, since firstRow goes through the module's connection.
    static void SetUpTestSuite() {
        dir = new QTemporaryDir();
        // An assert in a static setup only leaves this function; the tests that follow would then
        // fail on a null directory.
        ASSERT_TRUE(dir->isValid());
        target = dir->filePath(QStringLiteral("erp"));
        erpdb::installSqliteRoutines();
        // The fixed seed and period end make every run produce the same rows, which the dates,
        // codes and page texts expected below depend on.
        erpdb::generateDemo(target, 12, erpdb::kDefaultDemoSeed, kDemoUntil);
        DataModule_Library = new TDataModule_Library(app::ModuleApplication::instance());
        // The connection's file is set through its "SERVER NAME" parameter before Open; the
        // lost-connection test changes the same parameter to break and restore it.
        DataModule_Library->Database1->Params().setValues(QStringLiteral("SERVER NAME"), target);
        DataModule_Library->Database1->Open();
        // Exceptions that reach the application's handler are recorded instead of shown, so tests
        // can assert that a click raised none, or exactly one.
        app::ModuleApplication::instance()->OnException = [](const std::exception &e) {
            g_errors << QString::fromUtf8(e.what());
        };
        app::setWarningBoxHook([](const QString &text, const QString &) { g_warnings << text; });
        // F_PesquisaGlobal5 must exist before any lookup: withSearch schedules its work on this
        // global dialog before the click that opens it.
        CreateF_PesquisaGlobal5();
        // Names that occur once, so a search for them finds one row.
        supplier = firstRow(QStringLiteral(
            "SELECT e.codigo_entidade, e.nome FROM orvel_ven.entidade e WHERE EXISTS (SELECT 1 FROM "
            "orvel_pec.ordem_compra_gado o WHERE o.id_entidade_proprietario = e.id_entidade) AND (SELECT count(*) "
            "FROM orvel_ven.entidade x WHERE x.nome = e.nome) = 1 ORDER BY e.codigo_entidade"));
        // A carrier whose razao_social occurs once, so an exact search by that name in the carrier
        // lookup finds a single row and is accepted.
        carrier = firstRow(QStringLiteral(
            "SELECT f.codigo_fornecedor, f.razao_social FROM orvel_mat.fornecedor f WHERE (SELECT count(*) FROM "
            "orvel_mat.fornecedor x WHERE x.razao_social = f.razao_social) = 1 ORDER BY f.codigo_fornecedor"));
        // The entidade with the carrier's code: the lookup test expects the carrier label to show
        // this entidade name, not the fornecedor's razao_social.
        carrierParty = firstRow(QStringLiteral("SELECT codigo_entidade, nome FROM orvel_ven.entidade WHERE "
                                               "codigo_entidade = %1").arg(carrier.code));
        city = firstRow(QStringLiteral(
            "SELECT c.id_cidade, c.descricao FROM orvel_fin.cidade c WHERE (SELECT count(*) FROM orvel_fin.cidade x "
            "WHERE x.descricao = c.descricao) = 1 ORDER BY c.id_cidade"));
        // Any of these queries finding nothing leaves code 0 or an empty name, and the suite stops
        // here rather than failing later in a confusing way.
        ASSERT_GT(supplier.code, 0);
        ASSERT_GT(carrier.code, 0);
        ASSERT_FALSE(carrierParty.name.isEmpty());
        ASSERT_GT(city.code, 0);
    }
    // Reverse of setup: the search dialog and hooks go first, then the data module and its
    // connection, and the temporary directory holding the database file last.
    static void TearDownTestSuite() {
        FreeF_PesquisaGlobal5();
        app::setWarningBoxHook({});
        delete DataModule_Library;
        DataModule_Library = nullptr;
        delete dir;
    }

    // Each test gets a new form through CreateForm, which fills the global
    // F_RDemonstrativoFreteCompraMateriaPrima that f then tracks.
    void SetUp() override {
        g_errors.clear();
        g_warnings.clear();
        app::ModuleApplication::instance()->CreateForm(F_RDemonstrativoFreteCompraMateriaPrima);
        f = F_RDemonstrativoFreteCompraMateriaPrima;
        f->show();
        // Where no window manager hands out activation in time, the form is made active by hand so
        // that focus and key tests still reach its widgets.
        if (!QTest::qWaitForWindowActive(f)) QApplication::setActiveWindow(f);
    }
    void TearDown() override {
        // Through the QPointer: if a test already destroyed the form, data() is null and deleting
        // it does nothing.
        delete f.data();
        // Destroying the form must clear the global form pointer, or the next CreateForm would see
        // a stale one.
        EXPECT_EQ(F_RDemonstrativoFreteCompraMateriaPrima, nullptr);
        // A busy cursor left over from a run would be caught here, after every test.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // Types `text` into `edit` and leaves it, as a user does.
    void typeAndLeave(controls::TNumEdit *edit, const QString &text) {
        // Entering with TabFocusReason and processing events runs the edit's focus-in handling
        // before the text changes.
        edit->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // setText sets the text directly, without key events, so pasted negatives or 20-digit
        // strings reach the edit as they stand.
        edit->setText(text);  // typed or pasted
        f->cxDateEdit1->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    // Sets both dates without moving the focus, so no exit handler runs.
    void setPeriod(const QDate &from, const QDate &to) {
        f->cxDateEdit1->setDate(from);
        f->cxDateEdit2->setDate(to);
    }

    // A QPointer so that TearDown can tell whether the form is already gone.
    QPointer<Form> f;
    static QTemporaryDir *dir;
    static QString target;
    // Picked once in SetUpTestSuite; each has a name that occurs once, so exact searches by name
    // find one row.
    static Row supplier, carrier, carrierParty, city;
};
// Out-of-class definitions of the suite's static members, reset only by SetUpTestSuite and
// TearDownTestSuite.
QTemporaryDir *ReportWindowTest::dir = nullptr;
QString ReportWindowTest::target;
Row ReportWindowTest::supplier, ReportWindowTest::carrier, ReportWindowTest::carrierParty, ReportWindowTest::city;

// Runs `interact` on the search dialog from inside its modal loop; a dialog it leaves open is
// cancelled so a broken route cannot hang the run.
void withSearch(const std::function<void(TF_PesquisaGlobal5 *)> &interact) {
    // The zero-delay timer fires only once the event loop runs, which is inside the dialog's modal
    // loop after the click that opens it; withSearch must therefore be called before that click,
    // which then blocks until the dialog closes.
    QTimer::singleShot(0, F_PesquisaGlobal5, [interact] {
        TF_PesquisaGlobal5 *s = F_PesquisaGlobal5;
        // Same activation fallback as for the form, so key and focus work inside the dialog
        // behaves as with a user.
        if (!QTest::qWaitForWindowActive(s)) QApplication::setActiveWindow(s);
        interact(s);
        // Leaves the modal loop if `interact` did not close the dialog, for instance when a search
        // matched several rows.
        if (s->isVisible()) s->reject();
    });
}

void searchName(TF_PesquisaGlobal5 *s, const QString &text) {
    // Searches by the name column with an exact comparison, so a name that occurs once yields a
    // single row, which the dialog accepts without OK.
    s->ComboBox1->setCurrentIndex(1);  // "Nome"
    s->ComboBox2->setCurrentIndex(3);  // "="
    s->RadioIdentico->setChecked(true);
    s->Word_Search->setText(text);
    // Runs the search; with one row found the dialog closes and the form takes the row.
    s->B_Localiza->click();
}

// The form as opened: the first production line chosen, both dates today, every name "< Todas >"
// and every code 0.
TEST_F(ReportWindowTest, ShowsTheFormWithTheFirstLineAndToday) {
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Demonstrativo Fretes - Compra Matéria-Prima"));
    // The designed window size, in pixels, which the label-width test also relies on.
    EXPECT_EQ(f->size(), QSize(552, 319));
    ASSERT_GT(f->DBLookupComboBox1->count(), 0);
    EXPECT_EQ(f->DBLookupComboBox1->currentIndex(), 0);
    db::Query &lines = *f->Q_LinhaProducao;
    // The key the form reports is the current row of Q_LinhaProducao, which the combo selects;
    // both sides are compared as floats.
    EXPECT_EQ(f->LinhaProducaoKey(), lines.FieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).AsFloat());
    EXPECT_EQ(f->cxDateEdit1->date(), QDate::currentDate());
    EXPECT_EQ(f->cxDateEdit2->date(), QDate::currentDate());
    // Dates show as dd/MM/yyyy, the format every date check below reads back.
    EXPECT_EQ(f->cxDateEdit1->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    for (QLabel *l : {f->lbpessoa, f->lblTransportador, f->lblCidadeOrigem}) EXPECT_EQ(l->text(), QStringLiteral("< Todas >"));
    EXPECT_EQ(f->NumEditFornecedor->text(), QStringLiteral("0"));
    EXPECT_EQ(f->b_Pessoa->Hint(), QStringLiteral("Pesquisa Pecuaristas"));
    // The city button carries the same hint text as the supplier button.
    EXPECT_EQ(f->bCidadeOrigem->Hint(), QStringLiteral("Pesquisa Pecuaristas"));
    EXPECT_EQ(f->B_Exportar->isVisible(), true);  // the statement goes to a file without the preview
    EXPECT_EQ(f->B_Envia->isVisible(), false);
    // Tab order: line, period, supplier, carrier, city.
    EXPECT_EQ(f->DBLookupComboBox1->nextInFocusChain(), f->cxDateEdit1);
    // Follows the focus chain from the end date until it reaches the supplier edit, or the chain
    // ends; the check passes when the supplier edit comes later in the chain.
    QWidget *w = f->cxDateEdit2;
    while (w && w != f->NumEditFornecedor) w = w->nextInFocusChain();
    EXPECT_EQ(w, f->NumEditFornecedor);

    // Choosing another line moves the line query with it (the page header reads it).
    if (f->DBLookupComboBox1->count() > 1) {
        // Only tested when the demo has a second line; choosing it must move the query's current
        // record, since the header filters read from it.
        f->DBLookupComboBox1->setCurrentIndex(1);
        EXPECT_EQ(lines.FieldByName(QStringLiteral("DESCRICAO")).AsString(), f->DBLookupComboBox1->currentText());
        EXPECT_EQ(f->HeaderFilters().lineDescription, f->DBLookupComboBox1->currentText());
    }
}

// Switches the active language: 2 gives the Spanish texts, 3 the English ones and 1 the Portuguese
// ones, as the expectations show.
TEST_F(ReportWindowTest, TranslatesItsOwnTableAndKeepsTheShownCaption) {
    i18n::LangDispatcher *d = i18n::mainDispatcher();
    d->setActiveLanguage(2);
    EXPECT_EQ(f->B_Sair->text(), QStringLiteral("&Salir"));
    EXPECT_EQ(f->B_Visualiza->text(), QStringLiteral("&Ver"));
    EXPECT_EQ(f->lbpessoa->text(), QStringLiteral("< Todo >"));
    EXPECT_EQ(f->b_Pessoa->Hint(), QStringLiteral("Búsqueda de ganaderos"));
    d->setActiveLanguage(3);
    EXPECT_EQ(f->B_Sair->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(f->B_Imprime->toolTip(), QStringLiteral("Print the report"));
    EXPECT_EQ(f->lbpessoa->text(), QStringLiteral("< All >"));
    EXPECT_EQ(f->lblTransportador->text(), QStringLiteral("< All >"));
    // The caption set when shown follows the language; the base's "Report" does not win.
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Freight Statement - Raw-Material Purchases"));

    // A code left at 0 shows "all" in the language; a looked-up name stays as it is. The printed
    // header keeps the layout's texts: the supplier's translated first caption, the others' "< Todas >".
    EXPECT_EQ(f->HeaderFilters().supplierName, QStringLiteral("< All >"));
    // Only the supplier's header text follows the language; the carrier's still holds the layout's
    // "< Todas >".
    EXPECT_EQ(f->HeaderFilters().carrierName, QStringLiteral("< Todas >"));
    // Calling the exit handler directly with code 0 rewrites the label and the header text, as
    // leaving the field would.
    f->EdtTransportador->setValue(0);
    f->EdtTransportadorExit(f->EdtTransportador);
    // Any city will do, the first by id, to show that a real name is never replaced by a
    // translated caption.
    const Row city = firstRow(QStringLiteral("SELECT id_cidade, descricao FROM orvel_fin.cidade ORDER BY id_cidade"));
    f->EdtCidadeOrigem->setValue(city.code);
    f->EdtCidadeOrigemExit(f->EdtCidadeOrigem);
    EXPECT_EQ(f->lblTransportador->text(), QStringLiteral("<All>"));
    EXPECT_EQ(f->HeaderFilters().carrierName, QStringLiteral("<Todos>"));
    d->setActiveLanguage(2);
    EXPECT_EQ(f->lblTransportador->text(), QStringLiteral("<Todos>"));
    // Switching to Spanish retranslates the carrier's "all" text but leaves the city's looked-up
    // name untouched.
    EXPECT_EQ(f->lblCidadeOrigem->text(), city.name) << "a name is never replaced by a caption";
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Demostrativo Fletes - Compra Materia Prima"));
    d->setActiveLanguage(1);
    EXPECT_EQ(f->B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(f->lbpessoa->text(), QStringLiteral("< Todas >"));
    EXPECT_EQ(f->lblCidadeOrigem->text(), city.name);
    // The header's city text follows the label's looked-up name.
    EXPECT_EQ(f->HeaderFilters().cityName, city.name);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Demonstrativo Fretes - Compra Matéria-Prima"));
}

// One row per lookup: its button, code edit, name label, the row a unique search finds and the
// name the label then shows.
struct Lookup {
    // Used only in SCOPED_TRACE messages, to tell the three lookups apart.
    const char *what;
    // Member pointers let one loop reach the button, code edit and label of whichever form SetUp
    // created.
    controls::TSpeedButton *Form::*button;
    controls::TNumEdit *Form::*edit;
    QLabel *Form::*label;
};
// Order is supplier, carrier, city; the tests' parallel arrays of rows and names follow the same
// order.
const Lookup kLookups[] = {
    {"supplier", &Form::b_Pessoa, &Form::NumEditFornecedor, &Form::lbpessoa},
    {"carrier", &Form::btransportador, &Form::EdtTransportador, &Form::lblTransportador},
    {"city", &Form::bCidadeOrigem, &Form::EdtCidadeOrigem, &Form::lblCidadeOrigem},
};

TEST_F(ReportWindowTest, LookupsAcceptAOneRowSearchTodosAndCancel) {
    // found holds the rows the searches look for; shown holds the label text expected afterwards,
    // where the carrier uses its entidade's name.
    const Row found[] = {supplier, carrier, city};
    const QString shown[] = {supplier.name, carrierParty.name, city.name};
    for (size_t i = 0; i < std::size(kLookups); ++i) {
        SCOPED_TRACE(kLookups[i].what);
        // `->*` reads the member from the current form.
        controls::TSpeedButton *button = f->*kLookups[i].button;
        controls::TNumEdit *edit = f->*kLookups[i].edit;
        QLabel *label = f->*kLookups[i].label;

        QStringList titles;
        // Armed before the button's click, which blocks while the dialog is open.
        withSearch([&](TF_PesquisaGlobal5 *s) {
            // Records the column titles the dialog offers before searching.
            for (int c = 0; c < s->ComboBox1->count(); ++c) titles << s->ComboBox1->itemText(c);
            searchName(s, found[i].name);  // one row: accepted at once
        });
        // Returns once the one-row search has accepted and closed the dialog.
        button->click();
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Código"), QStringLiteral("Nome")}));
        // TNumEdit returns a double, so the expected code is converted as well.
        EXPECT_EQ(edit->Value(), double(found[i].code));
        EXPECT_EQ(label->text(), shown[i]);

        // Cancel changes nothing.
        withSearch([](TF_PesquisaGlobal5 *s) { s->B_Cancela->click(); });
        button->click();
        EXPECT_EQ(edit->Value(), double(found[i].code));
        EXPECT_EQ(label->text(), shown[i]);

        // The extra row "<Todos>" comes first (ordered by name) and gives code 0.
        QString firstName;
        withSearch([&](TF_PesquisaGlobal5 *s) {
            firstName = s->DBGrid1->model()->index(0, 1).data().toString();
            s->DBGrid1->setCurrentIndex(s->DBGrid1->model()->index(0, 0));
            s->B_OK->click();
        });
        button->click();
        EXPECT_EQ(firstName, QStringLiteral("<Todos>"));
        EXPECT_EQ(edit->Value(), 0.0);
        EXPECT_EQ(label->text(), QStringLiteral("<Todos>"));
    }
    EXPECT_TRUE(g_errors.isEmpty()) << g_errors.join(QLatin1Char('\n')).toStdString();
}

// F3 in a code edit opens the same search dialog as that edit's button.
TEST_F(ReportWindowTest, F3InACodeEditOpensItsLookup) {
    f->EdtCidadeOrigem->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    bool opened = false;
    withSearch([&](TF_PesquisaGlobal5 *s) {
        opened = s->isVisible();
        searchName(s, city.name);
    });
    // The search is armed first; the key opens the dialog and blocks until the one-row search
    // accepts.
    QTest::keyClick(f->EdtCidadeOrigem, Qt::Key_F3);
    EXPECT_TRUE(opened);
    EXPECT_EQ(f->EdtCidadeOrigem->Value(), double(city.code));
    EXPECT_EQ(f->lblCidadeOrigem->text(), city.name);
}

TEST_F(ReportWindowTest, LeavingACodeEditFillsItsNameOrFallsBackToTodos) {
    struct Case {
        const char *typed;
        // The expected code after leaving is 0 for every unknown case; -1 marks the case whose
        // code is the looked-up row's, and `known` selects it.
        double code;  // expected code after leaving (-1: the known one)
        bool known;
    };
    const Case cases[] = {
        {"0", 0, false},
        {"999999", 0, false},                // no such record
        {"99999999999999999999", 0, false},  // 20 digits
        {"-5", 0, false},                    // pasted negative
        {"-12,5", 0, false},                 // pasted negative decimal
        {"", 0, false},
        {"known", -1, true},
    };
    // The name each label should show for a known code: the carrier's label uses the entidade row
    // with the carrier's code.
    const Row known[] = {supplier, carrierParty, city};
    for (size_t i = 0; i < std::size(kLookups); ++i) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kLookups[i].what) + " typed " + c.typed);
            controls::TNumEdit *edit = f->*kLookups[i].edit;
            QLabel *label = f->*kLookups[i].label;
            // The known case types the row's code in decimal; the others type their literal text.
            const QString typed = c.known ? QString::number(known[i].code) : QString::fromLatin1(c.typed);
            // Cases run one after another on the same edit without resetting it, so each starts
            // from the previous case's result.
            typeAndLeave(edit, typed);
            if (c.known) {
                EXPECT_EQ(edit->Value(), double(known[i].code));
                EXPECT_EQ(label->text(), known[i].name);
            } else {
                EXPECT_EQ(edit->Value(), 0.0);
                EXPECT_EQ(label->text(), QStringLiteral("<Todos>"));
            }
        }
    }
    EXPECT_TRUE(g_errors.isEmpty()) << g_errors.join(QLatin1Char('\n')).toStdString();
}

// A start date after the end date is refused by preview and by print alike, before any query runs.
TEST_F(ReportWindowTest, StartAfterEndWarnsAndRunsNothing) {
    setPeriod(QDate(2026, 11, 2), QDate(2026, 11, 1));
    bool printed = false;
    // The assignment yields true, so if the print dialog stage were reached the flag would record
    // it and printing would go on.
    f->PrinterSetup = [&](QPrinter &) { return printed = true; };
    for (controls::TSpeedButton *b : {f->B_Visualiza, f->B_Imprime}) {
        g_warnings.clear();
        b->click();
        EXPECT_EQ(g_warnings, QStringList{QStringLiteral("A Data inicial não pode ser maior que a final!")});
        // The report query stays closed, so the check stops the click before the query opens.
        EXPECT_FALSE(f->Q_Relatorio->Active());
        EXPECT_EQ(F_Preview, nullptr);
    }
    EXPECT_FALSE(printed);
    // The refusal goes through the warning box only, never through the exception handler.
    EXPECT_TRUE(g_errors.isEmpty()) << "a silent abort is never shown";
    EXPECT_FALSE(f->BotaoClicado());
}

// Preview with the demo period, a blank supplier code and a city code typed and left.
TEST_F(ReportWindowTest, VisualizaShowsTheFirstPageWithTheFiltersInForce) {
    setPeriod(erpdb::demoPeriodFirst(kDemoUntil), erpdb::demoPeriodLast(kDemoUntil));
    // Spaces only, as a user clearing the field; after the preview the edit reads "0".
    f->NumEditFornecedor->setText(QStringLiteral("   "));  // cleared by the user
    typeAndLeave(f->EdtCidadeOrigem, QString::number(city.code));
    QString firstPage;
    int pages = 0;
    bool sawPreview = false;
    // Runs inside the preview's modal loop; if the click never opened a preview it returns at once
    // and sawPreview stays false.
    QTimer::singleShot(0, f, [&] {
        TF_Preview *p = F_Preview;
        if (!p) return;
        sawPreview = true;
        (void)QTest::qWaitFor([&] { return p->ppViewer1->PageCount() > 0; }, 5000);
        if (p->ppViewer1->PageCount() > 0) firstPage = p->ppViewer1->Page(0)->text();
        // Complete lays out the remaining pages, so PageCount afterwards is the full count.
        p->ppViewer1->Complete();
        pages = p->ppViewer1->PageCount();
        // Closing the preview ends its loop and lets the click return.
        p->close();
    });
    f->B_Visualiza->click();
    ASSERT_TRUE(sawPreview);
    EXPECT_TRUE(g_errors.isEmpty()) << g_errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f->NumEditFornecedor->text(), QStringLiteral("0"));
    EXPECT_GE(pages, 1);
    db::Query &lines = *f->Q_LinhaProducao;
    // Each line the first page must contain: title, company code and name, line, period, one "code
    // - name" per filter and a fixed text of the layout.
    const QString expected[] = {
        QStringLiteral("Demonstrativo de Frete - Compra de Matéria-Prima"),
        lines.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsString() + QStringLiteral(" - ") +
            lines.FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString(),
        lines.FieldByName(QStringLiteral("DESCRICAO")).AsString(),
        QStringLiteral("01/10/2026 a 30/11/2026"),
        QStringLiteral("0 - < Todas >"),  // supplier: never left since the form opened
        QStringLiteral("0 - < Todas >"),  // carrier
        QString::number(city.code) + QStringLiteral(" - ") + city.name,
        QStringLiteral("ABT051"),
    };
    for (const QString &e : expected) EXPECT_TRUE(firstPage.contains(e)) << e.toStdString() << "\nin:\n" << firstPage.toStdString();
    // Processing events lets the closed preview be released before F_Preview is checked.
    QApplication::processEvents();
    EXPECT_EQ(F_Preview, nullptr) << "the preview is released";
    // The query stays open until the next click.
    EXPECT_TRUE(f->Q_Relatorio->Active());
}

// Print to a PDF file, then two failing prints that must each end in a warning.
TEST_F(ReportWindowTest, ImprimePrintsThePagesChosenAndTellsPrinterErrors) {
    setPeriod(erpdb::demoPeriodFirst(kDemoUntil), erpdb::demoPeriodLast(kDemoUntil));
    const QString pdf = dir->filePath(QStringLiteral("print.pdf"));
    // PrinterSetup stands in for the print dialog: it configures the QPrinter, and returning true
    // means printing goes on.
    f->PrinterSetup = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    f->B_Imprime->click();
    EXPECT_EQ(F_Preview, nullptr);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
    // More than 2000 bytes, so the file holds printed pages and not just a PDF header.
    EXPECT_GT(file.size(), 2000);
    file.close();
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QLatin1Char('\n')).toStdString();

    // A printer that cannot start, a dialog that fails: the user is told, the window goes on.
    f->PrinterSetup = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The folder does not exist, so the printer cannot start.
        printer.setOutputFileName(dir->filePath(QStringLiteral("no-such-folder/x.pdf")));
        return true;
    };
    f->B_Imprime->click();
    // An exception thrown by the setup is turned into a warning with its text, not sent to the
    // exception handler.
    f->PrinterSetup = [](QPrinter &) -> bool { throw std::runtime_error("printer on fire"); };
    f->B_Imprime->click();
    // One warning per failed click, in order, each prefixed with "Não foi possível imprimir: ".
    EXPECT_EQ(g_warnings, (QStringList{QStringLiteral("Não foi possível imprimir: The printer could not be started"),
                                       QStringLiteral("Não foi possível imprimir: printer on fire")}));
    EXPECT_TRUE(g_errors.isEmpty()) << g_errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(f->BotaoClicado());
}

// "&Imprime" prints page by page from the event loop: a progress window tells the page and can
// cancel, the filter window is painted meanwhile, and a click on "&Sair" during the run reaches
// nothing (the window is still open afterwards).
TEST_F(ReportWindowTest, PrintingShowsProgressKeepsTheWindowPaintedAndTakesNoClick) {
    // Printing must keep the event loop running: a progress window, repaints of the filter window,
    // and clicks that do not reach it.
    setPeriod(erpdb::demoPeriodFirst(kDemoUntil), erpdb::demoPeriodLast(kDemoUntil));
    // The slice value is saved and set to 0 so that each page is printed on its own pass of the
    // event loop, giving the poll below a chance between pages.
    const int slice = framework::PrintSliceMs;
    framework::PrintSliceMs = 0;  // one page per turn of the event loop
    const QString pdf = dir->filePath(QStringLiteral("progress.pdf"));
    f->PrinterSetup = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    // Counts paint events on B_Visualiza without filtering any, so the button still paints
    // normally.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    // B_Visualiza stands for the whole filter window: a repaint of it shows the window is painted
    // during the run.
    f->B_Visualiza->installEventFilter(&counter);

    QStringList seen;
    bool clickedSair = false;
    bool painted = false;
    QTimer poll;
    // Runs between pages while the click prints; it acts only when the active modal widget is the
    // progress window, found by its object name.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w->objectName() != QLatin1String("F_ImprimeProgresso")) return;
        const QString text = w->findChild<QLabel *>(QStringLiteral("L_Pagina"))->text();
        // Keeps each distinct page label once, in the order shown.
        if (seen.isEmpty() || seen.last() != text) seen << text;
        // On the first pass only: reset the paint count, request a repaint, then try "&Sair" by
        // mouse and by Alt+S, both of which must come to nothing.
        if (!clickedSair) {
            clickedSair = true;
            counter.paints = 0;
            f->B_Visualiza->update();
            QTest::mouseClick(f->B_Sair, Qt::LeftButton);
            QTest::keyClick(f, Qt::Key_S, Qt::AltModifier);
        } else if (counter.paints > 0) {
            painted = true;
        }
    });
    // An interval of 0 fires on every pass of the event loop.
    poll.start(0);
    f->B_Imprime->click();
    poll.stop();
    // Restored right after the click so later tests print with the usual slice.
    framework::PrintSliceMs = slice;
    EXPECT_TRUE(clickedSair) << "the progress window showed";
    EXPECT_TRUE(painted) << "the filter window was painted while printing";
    EXPECT_EQ(seen.value(0), QStringLiteral("Imprimindo a página 1..."));
    EXPECT_TRUE(f->isVisible()) << "the click on Sair during the run reached nothing";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the progress window is gone";
    EXPECT_GT(QFileInfo(pdf).size(), 2000);
    // The window goes on: "&Sair" closes it now.
    QTest::mouseClick(f->B_Sair, Qt::LeftButton);
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(g_errors.isEmpty()) << g_errors.join(QLatin1Char('\n')).toStdString();
}

// "E&xportar": the period check of "&Visualiza", then the statement with the filters in force to
// a PDF and a workbook through the export dialog.
TEST_F(ReportWindowTest, ExportarWritesTheStatementWithTheFiltersInForce) {
    // The export button is shown at its designed position and with its accelerator on x.
    EXPECT_TRUE(f->B_Exportar->isVisible());
    EXPECT_EQ(f->B_Exportar->text(), QStringLiteral("E&xportar"));
    EXPECT_EQ(f->B_Exportar->x(), 130);

    // Drives the export dialog once it shows (its creation processes events before that).
    bool opened = false;
    // Set before each click to what the dialog should do on that click.
    std::function<void(TF_RelatorioExportar *)> drive;
    QTimer driver;
    // Polls every 10 ms for a visible export dialog; `opened` lets drive run once, after which
    // "Sair" closes the dialog.
    QObject::connect(&driver, &QTimer::timeout, f, [&] {
        TF_RelatorioExportar *d = F_RelatorioExportar;
        if (!d || !d->isVisible() || opened) return;
        opened = true;
        drive(d);
        d->B_Sair->click();
    });
    driver.start(10);

    // The reversed period must stop the export before its dialog opens.
    setPeriod(QDate(2026, 11, 2), QDate(2026, 11, 1));
    drive = [](TF_RelatorioExportar *) {};
    f->B_Exportar->click();
    EXPECT_EQ(g_warnings, QStringList{QStringLiteral("A Data inicial não pode ser maior que a final!")});
    EXPECT_FALSE(opened);
    EXPECT_FALSE(f->Q_Relatorio->Active());

    // The city of origin of the statement's first row, so the filtered statement has rows.
    Row origin;
    {
        // The report's own statement for SQLite with the same period and line and zero for the
        // three codes, as the form sends when no filter is set, to find a city of origin that has
        // rows.
        db::Query all;
        all.setDatabaseName(QStringLiteral("Data_Base"));
        setRelatorioStatement(all, db::Driver::SQLite);
        all.ParamByName(QStringLiteral("data_abate_inicial")).setAsDate(erpdb::demoPeriodFirst(kDemoUntil));
        all.ParamByName(QStringLiteral("data_abate_final")).setAsDate(erpdb::demoPeriodLast(kDemoUntil));
        all.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(f->LinhaProducaoKey());
        for (const char *p : {"codigo_fornecedor", "codigo_transportador", "id_cidade"})
            all.ParamByName(QString::fromLatin1(p)).setAsFloat(0);
        all.Open();
        ASSERT_FALSE(all.Eof());
        // origem_frete holds the city id; its description is the name the statement prints.
        origin = firstRow(QStringLiteral("SELECT id_cidade, descricao FROM orvel_fin.cidade WHERE id_cidade = %1")
                              .arg(all.FieldByName(QStringLiteral("origem_frete")).AsInteger()));
    }
    ASSERT_GT(origin.code, 0);
    setPeriod(erpdb::demoPeriodFirst(kDemoUntil), erpdb::demoPeriodLast(kDemoUntil));
    f->EdtCidadeOrigem->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Typed but not left, so the export must commit the field and look up its name first.
    f->EdtCidadeOrigem->setText(QString::number(origin.code));  // typed, not yet left
    const QString pdf = dir->filePath(QStringLiteral("extrato")), xlsx = dir->filePath(QStringLiteral("extrato.xlsx"));
    // Answers the boxes the exports raise and records their texts: OK to the success message, No
    // to opening the workbook.
    exportchecks::BoxAnswerer boxes;  // OK to the success, No to opening the workbook
    // Index 1 exports the PDF and index 0 the workbook; both go through the same dialog before it
    // closes.
    drive = [&](TF_RelatorioExportar *d) {
        d->cxComboFormaExportar->setCurrentIndex(1);
        d->caminho->setText(pdf);
        d->B_Localiza->click();
        d->cxComboFormaExportar->setCurrentIndex(0);
        d->caminho->setText(xlsx);
        d->B_Localiza->click();
    };
    f->B_Exportar->click();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(g_errors.isEmpty()) << g_errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("Relatório exportado com sucesso"),
                                          QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?")}));
    EXPECT_EQ(f->lblCidadeOrigem->text(), origin.name) << "the field was left before the export";

    // The path was given without an extension, so the PDF export wrote it with ".pdf" appended.
    const QString text = exportchecks::pdfText(pdf + QStringLiteral(".pdf"));
    for (const QString &e : {QStringLiteral("01/10/2026 a 30/11/2026"), QString::number(origin.code) + QStringLiteral(" - ") + origin.name})
        EXPECT_TRUE(text.contains(e)) << e.toStdString();

    // The workbook: the statement's columns, one row per row of the query with the same filters.
    const QString sheet = exportchecks::part(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Row 1 holds the statement's column names as shared strings ("s"), one column per name
    // starting at A.
    const QStringList columns = relatorioColumnNames();
    for (int c = 0; c < columns.size(); ++c) {
        const QString ref = QString(QChar(u'A' + c)) + QStringLiteral("1");
        EXPECT_EQ(exportchecks::cell(sheet, ref), (exportchecks::Cell{QStringLiteral("s"), columns[c]})) << ref.toStdString();
    }
    int rows = 0;
    // Q_Relatorio is left open with the export's filters, so walking it gives the row count the
    // sheet must match.
    for (f->Q_Relatorio->First(); !f->Q_Relatorio->Eof(); f->Q_Relatorio->Next()) ++rows;
    ASSERT_GT(rows, 0);
    // One row element per query row plus the header row.
    EXPECT_EQ(sheet.count(QStringLiteral("<row ")), rows + 1);
    const int cityColumn = int(columns.indexOf(QStringLiteral("cidade_origem")));
    // Every data row's city cell starts with the origin name and " - ", showing the city filter
    // was applied.
    for (int r = 2; r <= rows + 1; ++r) {
        const QString ref = QString(QChar(u'A' + cityColumn)) + QString::number(r);
        EXPECT_TRUE(exportchecks::cell(sheet, ref).value.startsWith(origin.name + QStringLiteral(" - "))) << ref.toStdString();
    }
    QApplication::processEvents();
    // After events are processed the export dialog is released and its global pointer cleared.
    EXPECT_EQ(F_RelatorioExportar, nullptr) << "the dialog is released";
}

// Search text is passed as data: quotes, wildcards and SQL fragments neither raise errors nor
// change the table.
TEST_F(ReportWindowTest, SearchTextIsNeverPartOfTheStatement) {
    // Counted before any search, to compare with the count after.
    const qint64 parties = count(QStringLiteral("orvel_ven.entidade"));
    const QString texts[] = {
        QStringLiteral("O'Brien"), QStringLiteral("%"), QStringLiteral("_"),
        QStringLiteral("x' OR '1'='1"), QStringLiteral("'; DELETE FROM orvel_ven.entidade; --"),
        QStringLiteral("\" UNION SELECT 1, 2 --"),
    };
    for (const QString &t : texts) {
        SCOPED_TRACE(t.toStdString());
        // Resets the supplier to the known code so each case checks that the search left it alone.
        typeAndLeave(f->NumEditFornecedor, QString::number(supplier.code));
        withSearch([&](TF_PesquisaGlobal5 *s) {
            s->ComboBox1->setCurrentIndex(1);
            // Index 0 is a starts-with search, so "%" and "_" can match every name.
            s->ComboBox2->setCurrentIndex(0);  // "Iniciado"
            s->Word_Search->setText(t);
            s->B_Localiza->click();
            // Several rows keep the dialog open; Cancel closes it without taking a row.
            if (s->isVisible()) s->B_Cancela->click();
        });
        f->b_Pessoa->click();
        EXPECT_TRUE(g_errors.isEmpty()) << g_errors.join(QLatin1Char('\n')).toStdString();
        // "%" and "_" match every name: several rows, the dialog stays open and is cancelled.
        EXPECT_EQ(f->NumEditFornecedor->Value(), double(supplier.code));
    }
    // A DELETE in the search text would lower this count.
    EXPECT_EQ(count(QStringLiteral("orvel_ven.entidade")), parties);
}

// A lost connection surfaces as one error per failing action, and after the path is restored the
// next click works.
TEST_F(ReportWindowTest, ALostConnectionReachesTheErrorEventAndTheWindowStaysUsable) {
    setPeriod(erpdb::demoPeriodFirst(kDemoUntil), erpdb::demoPeriodLast(kDemoUntil));
    db::Database *database = DataModule_Library->Database1;
    // The connection goes away; reconnecting fails (the target is no database).
    database->Close();
    database->Params().setValues(QStringLiteral("SERVER NAME"), dir->filePath(QStringLiteral("gone")));
    // PrinterSetup refuses, so nothing is printed whatever the query does; the single error comes
    // from the click.
    f->PrinterSetup = [](QPrinter &) { return false; };
    f->B_Imprime->click();
    EXPECT_EQ(g_errors.size(), 1);
    EXPECT_FALSE(f->BotaoClicado());
    typeAndLeave(f->NumEditFornecedor, QString::number(supplier.code));
    // Leaving a code edit also queries the database, and that failure reaches the handler too.
    EXPECT_EQ(g_errors.size(), 2) << "the name lookup's failure is reported too";
    EXPECT_TRUE(f->isVisible());

    // Back again: the next click runs.
    g_errors.clear();
    // The real path again; the next click reopens the connection through it.
    database->Params().setValues(QStringLiteral("SERVER NAME"), target);
    bool asked = false;
    // Records that it was asked and returns false, so the dialog counts as cancelled after the
    // query has already run.
    f->PrinterSetup = [&](QPrinter &) { return !(asked = true); };
    f->B_Imprime->click();
    EXPECT_TRUE(asked);
    // The query opened before the printer was asked, so the connection came back.
    EXPECT_TRUE(f->Q_Relatorio->Active());
    EXPECT_TRUE(g_errors.isEmpty()) << g_errors.join(QLatin1Char('\n')).toStdString();
}

// ---- the window as a clerk types into it ----

// The focused widget gets the key, as the keyboard would give it.
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The key goes to the widget that has focus, as with a real keyboard; an assert here only
    // leaves this helper.
    QWidget *w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, key, mods);
}

// Types `keys` into the focused widget: plain characters as typed, and {TOKENS} for the other
// keys: {BS} {DEL} {HOME} {END} {LEFT} {RIGHT} {UP} {DOWN} {F4} {ALTDOWN} {ENTER} {PASTE}.
void typeKeys(const QString &keys) {
    // Named keys with their modifiers; {ALTDOWN} is Down with Alt and {PASTE} is Ctrl+V.
    static const QHash<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> named = {
        {QStringLiteral("BS"), {Qt::Key_Backspace, {}}},   {QStringLiteral("DEL"), {Qt::Key_Delete, {}}},
        {QStringLiteral("HOME"), {Qt::Key_Home, {}}},      {QStringLiteral("END"), {Qt::Key_End, {}}},
        {QStringLiteral("LEFT"), {Qt::Key_Left, {}}},      {QStringLiteral("RIGHT"), {Qt::Key_Right, {}}},
        {QStringLiteral("UP"), {Qt::Key_Up, {}}},          {QStringLiteral("DOWN"), {Qt::Key_Down, {}}},
        {QStringLiteral("F4"), {Qt::Key_F4, {}}},          {QStringLiteral("ALTDOWN"), {Qt::Key_Down, Qt::AltModifier}},
        {QStringLiteral("ENTER"), {Qt::Key_Return, {}}},   {QStringLiteral("PASTE"), {Qt::Key_V, Qt::ControlModifier}},
    };
    for (int i = 0; i < keys.size(); ++i) {
        if (keys.at(i) == QLatin1Char('{')) {
            // The token is the text between '{' and the next '}'; an unknown name yields a default
            // key pair.
            const int end = int(keys.indexOf(QLatin1Char('}'), i));
            const auto k = named.value(keys.mid(i + 1, end - i - 1));
            press(k.first, k.second);
            // Jumps to the closing brace; the loop's increment then moves past it.
            i = end;
        } else {
            QWidget *w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            // Plain characters are sent as their Latin-1 key to whichever widget has focus at that
            // moment.
            QTest::keyClick(w, keys.at(i).toLatin1());
        }
    }
}

// What the focused edit holds, read back the way a clerk would: select all, copy.
QString copiedText() {
    // Cleared first so that a failed copy returns an empty string instead of an old clipboard
    // text.
    QApplication::clipboard()->clear();
    // Select all, then copy: the clipboard gets the edit's whole shown text, including
    // placeholders such as "_".
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_C, Qt::ControlModifier);
    return QApplication::clipboard()->text();
}

// A click on the edit just before character `pos`.
void clickAt(QLineEdit *edit, int pos) {
    // Scans pixel columns across the edit's middle for the first x whose cursor position is `pos`,
    // and clicks there.
    for (int x = 0; x < edit->width(); ++x) {
        if (edit->cursorPositionAt(QPoint(x, edit->height() / 2)) == pos) {
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
            return;
        }
    }
    // Fails the test when no pixel column maps to that position.
    ADD_FAILURE() << "no x for position " << pos;
}

// Typing, clicking, pasting, arrow keys and the calendar popup in the start date, each read back
// after leaving the field.
TEST_F(ReportWindowTest, DateEditsTakeEveryNaturalWayOfTypingADate) {
    struct Case {
        const char *what;
        // Positions count from 0 in "15/12/2026": day 0-1, separator 2, month 3-4, separator 5,
        // year 6-9.
        int clickAt;         // -1: entered by Tab (whole text selected)
        const char *paste;   // clipboard for {PASTE}
        const char *keys;
        const char *shown;   // after leaving, read back through the clipboard
        bool valid;
    };
    // The edit holds 15/12/2026 before each case.
    const Case cases[] = {
        {"digits only", -1, "", "01102026", "01/10/2026", true},
        {"with separators", -1, "", "30/11/2026", "30/11/2026", true},
        {"single-digit day", -1, "", "1/10/2026", "01/10/2026", true},
        {"single-digit month", -1, "", "01/1/2026", "01/01/2026", true},
        {"single digits, short year", -1, "", "5/3/26", "05/03/2026", true},
        {"dots and dashes", -1, "", "07.08-2026", "07/08/2026", true},
        {"impossible date stays visible", -1, "", "31/02/2026", "31/02/2026", false},
        {"month thirteen", -1, "", "01132026", "01/13/2026", false},
        {"letters refused", -1, "", "1a/b1/2026", "01/01/2026", true},
        {"click on the month, type it", 3, "", "03", "15/03/2026", true},
        {"click in the middle of the year", 8, "", "31", "15/12/2031", true},
        {"click on a separator, type the month", 2, "", "7/", "15/07/2026", true},
        {"backspace over a separator", 3, "", "{BS}8", "18/12/2026", true},
        {"delete over a separator", 2, "", "{DEL}0", "15/02/2026", true},
        {"backspace leaves a gap", -1, "", "{END}{BS}", "15/12/202_", false},
        {"whole text deleted", -1, "", "{DEL}", "__/__/____", false},
        {"paste dd/mm/yyyy", -1, "01/10/2026", "{PASTE}", "01/10/2026", true},
        {"paste ISO", -1, "2026-10-01", "{PASTE}", "01/10/2026", true},
        {"paste no date", -1, "amanhã", "{PASTE}", "15/12/2026", true},
        {"paste impossible date", -1, "2026-02-30", "{PASTE}", "15/12/2026", true},
        {"up on the day", 0, "", "{UP}", "16/12/2026", true},
        {"down on the month", 4, "", "{DOWN}", "15/11/2026", true},
        {"up on the year", 9, "", "{UP}{UP}", "15/12/2028", true},
        {"calendar by F4", -1, "", "{F4}{RIGHT}{ENTER}", "16/12/2026", true},
        {"calendar by Alt+Down", -1, "", "{ALTDOWN}{LEFT}{ENTER}", "14/12/2026", true},
    };
    // Only the start date is driven; Tab then leads to the end date, which shows the field was
    // left.
    controls::TDateEdit *edit = f->cxDateEdit1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from 15/12/2026, so the expected results below are derived from that
        // date.
        edit->setDate(QDate(2026, 12, 15));
        // Entering by Tab from the line combo selects the whole text, as the cases with clickAt -1
        // assume.
        f->DBLookupComboBox1->setFocus(Qt::OtherFocusReason);
        press(Qt::Key_Tab);
        ASSERT_TRUE(edit->hasFocus());
        // A click places the cursor before character `pos`; for example at 8 in "15/12/2026",
        // typing "31" overwrites the "26" and gives 15/12/2031.
        if (c.clickAt >= 0) clickAt(edit, c.clickAt);
        // Set every time; cases without {PASTE} never read it.
        QApplication::clipboard()->setText(QString::fromUtf8(c.paste));
        typeKeys(QString::fromUtf8(c.keys));
        // Cases that opened the calendar must have closed it with Enter.
        if (edit->calendar()) {
            EXPECT_FALSE(edit->calendar()->isVisible());
        }
        // Leaving the field commits the text; the focus must then be on the end date.
        press(Qt::Key_Tab);  // leave
        EXPECT_TRUE(f->cxDateEdit2->hasFocus());
        // Shift+Tab returns to the start date so copiedText can read what it kept.
        press(Qt::Key_Tab, Qt::ShiftModifier);  // back, to read it
        EXPECT_EQ(copiedText(), QString::fromUtf8(c.shown));
        // An impossible date or a gap stays visible but makes hasValidDate false.
        EXPECT_EQ(edit->hasValidDate(), c.valid);
        if (c.valid) {
            // For valid cases the date kept matches the text shown.
            EXPECT_EQ(edit->date().toString(QStringLiteral("dd/MM/yyyy")), QString::fromUtf8(c.shown));
        }
    }
}

// The period used is the one on screen, typed or not, and an impossible date stops all three
// actions.
TEST_F(ReportWindowTest, TheReportRunsOnThePeriodShownAndNeverOnAnInvalidOne) {
    setPeriod(erpdb::demoPeriodFirst(kDemoUntil), erpdb::demoPeriodLast(kDemoUntil));
    // Typed, not yet left: "&Visualiza" commits it first.
    f->cxDateEdit2->setFocus(Qt::TabFocusReason);
    // A short year typed into the focused end date, not yet left; the click must expand and commit
    // it as 30/11/2026.
    typeKeys(QStringLiteral("30/11/26"));
    QString header;
    // Reads the header period while the preview is open, then closes it so the click returns.
    QTimer::singleShot(0, f, [&] {
        if (TF_Preview *p = F_Preview) {
            header = f->HeaderFilters().periodStart + QStringLiteral(" a ") + f->HeaderFilters().periodEnd;
            p->close();
        }
    });
    f->B_Visualiza->click();
    EXPECT_EQ(header, erpdb::demoPeriodFirst(kDemoUntil).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a 30/11/2026"));
    EXPECT_EQ(f->cxDateEdit2->text(), QStringLiteral("30/11/2026"));
    // After the preview the focus is back on the end date.
    EXPECT_TRUE(f->cxDateEdit2->hasFocus()) << "the keyboard is back where it was before the preview";
    // The query parameters carry the dates shown, as QDate values.
    EXPECT_EQ(f->Q_Relatorio->ParamByName(QStringLiteral("data_abate_final")).Value().toDate(), QDate(2026, 11, 30));
    EXPECT_EQ(f->Q_Relatorio->ParamByName(QStringLiteral("data_abate_inicial")).Value().toDate(), erpdb::demoPeriodFirst(kDemoUntil));

    // An impossible date: told, the keyboard moves from the field that had it to the bad date,
    // nothing runs; the three buttons alike.
    for (controls::TSpeedButton *b : {f->B_Visualiza, f->B_Imprime, f->B_Exportar}) {
        SCOPED_TRACE(b->objectName().toStdString());
        // The impossible date is typed in the start date, then the focus moves to the carrier
        // edit.
        f->cxDateEdit1->setFocus(Qt::TabFocusReason);
        typeKeys(QStringLiteral("31/02/2026"));
        f->EdtTransportador->setFocus(Qt::TabFocusReason);
        // Processing events lets the start date's exit run before the click.
        QApplication::processEvents();
        // Closed first, so that Active reflects only this button's click.
        f->Q_Relatorio->Close();
        g_warnings.clear();
        bool printed = false;
        f->PrinterSetup = [&](QPrinter &) { return printed = true; };
        b->click();
        // The warning names the text as typed.
        EXPECT_EQ(g_warnings, QStringList{QStringLiteral("Data inválida: 31/02/2026")});
        EXPECT_FALSE(f->Q_Relatorio->Active());
        EXPECT_FALSE(printed);
        EXPECT_EQ(F_Preview, nullptr);
        EXPECT_EQ(F_RelatorioExportar, nullptr);
        // The focus is moved from the carrier edit back to the bad start date.
        EXPECT_TRUE(f->cxDateEdit1->hasFocus());
    }
    EXPECT_TRUE(g_errors.isEmpty()) << g_errors.join(QLatin1Char('\n')).toStdString();
}

// The short date format stays fixed while the calendar's locale follows the language.
TEST_F(ReportWindowTest, DatesKeepTheShortFormatAndTheCalendarSpeaksTheLanguage) {
    i18n::LangDispatcher *d = i18n::mainDispatcher();
    const struct {
        int language;
        const char *january;
    } cases[] = {{2, "enero"}, {3, "January"}, {1, "janeiro"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        d->setActiveLanguage(c.language);
        // The text is dd/MM/yyyy in every language.
        f->cxDateEdit1->setDate(QDate(2026, 1, 5));
        EXPECT_EQ(f->cxDateEdit1->text(), QStringLiteral("05/01/2026"));
        f->cxDateEdit1->setFocus(Qt::TabFocusReason);
        press(Qt::Key_F4);
        QCalendarWidget *cal = f->cxDateEdit1->calendar();
        ASSERT_NE(cal, nullptr);
        EXPECT_TRUE(cal->isVisible());
        // Compared in lower case, since locales capitalise month names differently.
        EXPECT_EQ(cal->locale().standaloneMonthName(1).toLower(), QString::fromUtf8(c.january).toLower());
        // Escape closes the calendar without changing the date.
        press(Qt::Key_Escape);
        EXPECT_FALSE(cal->isVisible());
        EXPECT_EQ(f->cxDateEdit1->text(), QStringLiteral("05/01/2026"));
    }
}

// Tab visits each of the six stops once in order and wraps around; Shift+Tab walks back.
TEST_F(ReportWindowTest, TabStopsOncePerControlInTheDesignedOrder) {
    QWidget *const stops[] = {f->DBLookupComboBox1, f->cxDateEdit1,      f->cxDateEdit2,
                              f->NumEditFornecedor, f->EdtTransportador, f->EdtCidadeOrigem};
    f->DBLookupComboBox1->setFocus(Qt::OtherFocusReason);
    // After i Tabs from the combo the focus is on stops[i % 6]; the sixth Tab wraps back to the
    // combo at index 0.
    for (size_t i = 1; i <= std::size(stops); ++i) {
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), stops[i % std::size(stops)]) << "after Tab " << i;
    }
    // Starting from the combo, Shift+Tab goes to the last stop, index 5, then down to index 0.
    for (size_t i = std::size(stops); i > 0; --i) {
        press(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), stops[i - 1]) << "after Shift+Tab from " << i % std::size(stops);
    }
    // Visible from the start, not only after the first Tab.
    EXPECT_TRUE(f->testAttribute(Qt::WA_KeyboardFocusChange));
}

// Each way the focus reaches the city code leaves the code selected, so typing replaces it.
TEST_F(ReportWindowTest, ACodeIsSelectedAfterAPickAndAfterTheFocusComesIn) {
    struct Case {
        const char *what;
        // Puts the focus in the edit with the city code in it, in one of the five ways listed.
        std::function<void(controls::TNumEdit *)> reach;  // how the code gets there
    };
    const Case cases[] = {
        {"F3 and a pick", [](controls::TNumEdit *e) {
             e->setFocus(Qt::TabFocusReason);
             withSearch([](TF_PesquisaGlobal5 *s) { searchName(s, city.name); });
             press(Qt::Key_F3);
         }},
        {"the button and a pick", [this](controls::TNumEdit *e) {
             e->setFocus(Qt::TabFocusReason);
             withSearch([](TF_PesquisaGlobal5 *s) { searchName(s, city.name); });
             f->bCidadeOrigem->click();
         }},
        {"Tab into it", [this](controls::TNumEdit *e) {
             // The value is set first, then the focus comes in from the carrier edit.
             e->setValue(double(city.code));
             f->EdtTransportador->setFocus(Qt::OtherFocusReason);
             press(Qt::Key_Tab);
         }},
        {"a click into it", [this](controls::TNumEdit *e) {
             e->setValue(double(city.code));
             f->EdtTransportador->setFocus(Qt::OtherFocusReason);
             // Clicks 5 pixels from the left edge; the edit must still select all of the code.
             QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(5, e->height() / 2));
         }},
        {"Enter from the field before", [this](controls::TNumEdit *e) {
             e->setValue(double(city.code));
             f->EdtTransportador->setFocus(Qt::OtherFocusReason);
             // Return in the carrier edit moves the focus on to the city edit.
             press(Qt::Key_Return);
         }},
    };
    controls::TNumEdit *edit = f->EdtCidadeOrigem;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from 0 so the selected text must be the code the case put there.
        edit->setValue(0);
        c.reach(edit);
        QApplication::processEvents();
        ASSERT_TRUE(edit->hasFocus());
        // The whole code is selected.
        EXPECT_EQ(edit->selectedText(), QString::number(city.code));
        typeKeys(QStringLiteral("11"));
        // Typing replaces the selection: "11" and nothing of the old code.
        EXPECT_EQ(edit->text(), QStringLiteral("11"));
    }
    EXPECT_TRUE(g_errors.isEmpty()) << g_errors.join(QLatin1Char('\n')).toStdString();
}

// The search dialog is centred on the form and its two columns share the grid's width.
TEST_F(ReportWindowTest, PickListOpensOverTheWindowWithColumnsSizedToTheirContents) {
    // Moved off the screen's centre so that centring on the form is told apart from centring on
    // the screen.
    f->move(120, 140);  // off the screen's centre, with room around for the larger dialog
    QApplication::processEvents();
    for (const Lookup &l : kLookups) {
        SCOPED_TRACE(l.what);
        QPoint centre, ownerCentre;
        int codeWidth = 0, codeNeeds = 0, nameRight = 0, viewportWidth = 0, nameWidth = 0, widestName = 0;
        withSearch([&](TF_PesquisaGlobal5 *s) {
            // The dialog's centre may lie at most 4 pixels, counted as |dx|+|dy|, from the form's
            // centre.
            centre = s->frameGeometry().center();
            ownerCentre = f->frameGeometry().center();
            QTableView *grid = s->DBGrid1;
            QHeaderView *h = grid->horizontalHeader();
            const QFontMetrics fm(grid->font());
            codeWidth = h->sectionSize(0);
            codeNeeds = fm.horizontalAdvance(QStringLiteral("Código"));
            nameWidth = h->sectionSize(1);
            nameRight = h->sectionViewportPosition(1) + nameWidth;
            viewportWidth = grid->viewport()->width();
            // Only the first 20 rows are measured for the widest name.
            for (int r = 0; r < std::min(grid->model()->rowCount(), 20); ++r)
                widestName = std::max(widestName, fm.horizontalAdvance(grid->model()->index(r, 1).data().toString()));
            s->B_Cancela->click();
        });
        (f->*l.button)->click();
        EXPECT_LE((centre - ownerCentre).manhattanLength(), 4);
        EXPECT_GT(codeWidth, codeNeeds) << "the code column shows its title";
        // The code column takes at most half the viewport.
        EXPECT_LE(codeWidth, viewportWidth / 2);
        EXPECT_GE(nameRight, viewportWidth) << "the name column takes the rest";
        // The name column is at least as wide as the widest name measured, or as the viewport
        // space left after the code column when that is smaller.
        EXPECT_GE(nameWidth, std::min(widestName, viewportWidth - codeWidth)) << "names are not cut short";
    }
    EXPECT_TRUE(g_errors.isEmpty()) << g_errors.join(QLatin1Char('\n')).toStdString();
}

// Each name label reaches close to the form's right edge and elides long names while keeping the
// whole text.
TEST_F(ReportWindowTest, NameLabelsUseTheRoomToTheRightEdgeAndEndInAnEllipsis) {
    for (QLabel *l : {f->lbpessoa, f->lblTransportador, f->lblCidadeOrigem}) {
        SCOPED_TRACE(l->objectName().toStdString());
        // At least 234 pixels wide, with the right edge inside the form and no more than 12 pixels
        // short of it.
        EXPECT_GE(l->width(), 234);
        EXPECT_LE(l->geometry().right(), f->width() - 1);
        EXPECT_GE(l->geometry().right(), f->width() - 12);
        auto *elided = qobject_cast<controls::TElidedLabel *>(l);
        ASSERT_NE(elided, nullptr);
        const QString longName = QStringLiteral("Antônio Carlos de Souza Sepúlveda Filho, Agropecuária Três Irmãos Ltda.");
        l->setText(longName);
        EXPECT_EQ(l->text(), longName) << "the text itself stays whole";
        // U+2026 is the horizontal ellipsis: the shown text is cut and marked, and it fits the
        // label's contents width.
        EXPECT_TRUE(elided->shownText().endsWith(QChar(0x2026)));
        EXPECT_LE(l->fontMetrics().horizontalAdvance(elided->shownText()), l->contentsRect().width());
        l->setText(QStringLiteral("Antônio Carlos"));
        EXPECT_EQ(elided->shownText(), QStringLiteral("Antônio Carlos"));
    }
}

TEST_F(ReportWindowTest, MessageBoxesAreTitledAndCaptionedInTheLanguage) {
    // The warning hook is removed so that the warning goes through the message box hook installed
    // next; both are restored at the end.
    app::setWarningBoxHook({});
    struct Seen {
        QString title;
        QStringList buttons;
    } seen;
    // Records the box's title and button texts and returns Ok as the answer.
    app::setMessageBoxHook([&](QMessageBox &box) {
        seen.title = box.windowTitle();
        seen.buttons.clear();
        for (QAbstractButton *b : box.buttons()) seen.buttons << b->text();
        return QMessageBox::Ok;
    });
    i18n::LangDispatcher *d = i18n::mainDispatcher();
    const struct {
        int language;
        const char *title;
        const char *yes;
    } cases[] = {{2, "Advertencia", "&Sí"}, {3, "Warning", "&Yes"}, {1, "Warning", "&Yes"}};
    setPeriod(QDate(2026, 11, 2), QDate(2026, 11, 1));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        d->setActiveLanguage(c.language);
        f->B_Visualiza->click();
        EXPECT_EQ(seen.title, QString::fromUtf8(c.title));
        EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
        // A confirmation with Yes and No, to check its title and button captions.
        app::MessageDlg(QStringLiteral("?"), app::mtConfirmation, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(seen.title, c.language == 2 ? QStringLiteral("Confirmar") : QStringLiteral("Confirm"));
        EXPECT_TRUE(seen.buttons.contains(QString::fromUtf8(c.yes))) << seen.buttons.join(' ').toStdString();
        EXPECT_TRUE(seen.buttons.contains(QStringLiteral("&No")));
        // Qt's own texts follow: the edits' menus, the print dialog.
        const QString copy = QCoreApplication::translate("QLineEdit", "&Copy");
        EXPECT_EQ(copy, c.language == 3 ? QStringLiteral("&Copy") : QStringLiteral("&Copiar"));
    }
    // Restores the hooks as SetUpTestSuite set them, for the tests that follow.
    app::setMessageBoxHook({});
    app::setWarningBoxHook([](const QString &text, const QString &) { g_warnings << text; });
}

// An eighth of a day is 86400 / 8 = 10800 seconds, which is exactly 3 hours.
TEST(ClockCheck, ToleranceIsAnEighthOfADayEitherWay) {
    const QDateTime local(QDate(2026, 3, 1), QTime(12, 0, 0));
    struct Case {
        qint64 serverOffsetSecs;
        bool tooFar;
    };
    // Exactly 3 hours either way is accepted; one second more, or 3 days, is too far.
    const Case cases[] = {{0, false},          {3 * 3600, false}, {-3 * 3600, false}, {3 * 3600 + 1, true},
                          {-3 * 3600 - 1, true}, {3 * 86400, true}};
    for (const Case &c : cases) {
        // The server time comes first and the local time second; the offset is applied to the
        // server time.
        EXPECT_EQ(RelogiosMuitoDiferentes(local.addSecs(c.serverOffsetSecs), local), c.tooFar) << c.serverOffsetSecs;
    }
}

}  // namespace
