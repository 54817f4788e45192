// Form family and print-form base: Enter, Esc, the search button, title-click ordering, the
// guarded report buttons and the translator.
#include <QAbstractPrintDialog>
#include <QApplication>
#include <QHeaderView>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

#include "SqliteLayout.h"
#include "app/ModuleApplication.h"
#include "controls/BeepCount.h"
#include "controls/NumEdit.h"
#include "controls/SpeedButton.h"
#include "db/Database.h"
#include "db/Query.h"
#include "framework/C_Consult_Form5.h"
#include "framework/C_Print_Form5.h"
#include "framework/QueryTableModel.h"
#include "i18n/LangDispatcher.h"
#include "reporting/Report.h"

using controls::TNumEdit;

namespace {

// Function-local static list that collects the message of every exception the application reports.
// It is shared by all tests in the process, so each fixture clears it through installErrorSink
// before use.
QStringList &errors() {
    static QStringList e;
    return e;
}

// Routes the application's exception handler into errors(). Tests can then check that a failure
// went through error handling instead of escaping the click or key handler.
void installErrorSink() {
    errors().clear();
    app::ModuleApplication::instance()->OnException = [](const std::exception &e) {
        errors() << QString::fromUtf8(e.what());
    };
}

// Shows and activates the window. If activation is not confirmed in time, it forces the active
// window so that focus and key tests still run against a focused form.
void activate(QWidget *w) {
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w)) QApplication::setActiveWindow(w);
}

// Counts the key presses of one kind that reach a widget.
struct KeyCounter : QObject {
    // Qt key code to count, such as Qt::Key_Return.
    int key;
    int count = 0;
    explicit KeyCounter(int k) : key(k) {}
    // Returns false so the event still reaches the watched widget; the filter only counts and
    // never consumes.
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == key) ++count;
        return false;
    }
};

// A consultation window with a code edit, a line edit, a memo and a grid, in this tab order.
class ConsultForm : public TF_Consult_Form5 {
public:
    // The code edit's OnExit bumps exits, which tests read to tell whether and how often focus
    // left the code edit.
    explicit ConsultForm(QWidget *owner) : TF_Consult_Form5(owner) {
        resize(500, 400);
        code = new TNumEdit(this);
        code->setObjectName(QStringLiteral("EdtCodigo"));
        code->setGeometry(10, 50, 80, 21);
        code->OnExit = [this](QObject *) { ++exits; };
        name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("EdtNome"));
        name->setGeometry(10, 80, 200, 21);
        memo = new QPlainTextEdit(this);
        memo->setObjectName(QStringLiteral("Memo1"));
        memo->setGeometry(10, 110, 200, 60);
        grid = new QTableView(this);
        grid->setObjectName(QStringLiteral("DBGrid1"));
        grid->setGeometry(10, 180, 400, 150);
    }
    // Records the call count and the sender before delegating, so Esc tests can prove the key went
    // through this handler with B_Sair as sender. The base call is what hides the form.
    void B_SairClick(QObject *Sender) override {
        ++sairClicks;
        sairSender = Sender;
        TF_Consult_Form5::B_SairClick(Sender);
    }
    TNumEdit *code;
    QLineEdit *name;
    QPlainTextEdit *memo;
    QTableView *grid;
    int exits = 0;
    int sairClicks = 0;
    QObject *sairSender = nullptr;
};

// CreateForm fills the form pointer through the application. TearDown deletes it, taking all child
// widgets with it.
struct ConsultFixture : ::testing::Test {
    ConsultForm *form = nullptr;
    void SetUp() override {
        installErrorSink();
        app::ModuleApplication::instance()->CreateForm(form);
        activate(form);
    }
    void TearDown() override { delete form; }
    // Looks a child up by object name at any depth and returns null when none matches.
    template <class T> T *find(const char *name) { return form->findChild<T *>(QString::fromLatin1(name)); }
};

}  // namespace

// ---- Enter and Esc in the family ----

TEST_F(ConsultFixture, ToolBarButtonsAsDesigned) {
    // Buttons are 65 wide and sit 65 apart after the first. For example, B_Localiza at 74 ends at
    // 139, where b_detalhe starts. The graph button exists but is hidden.
    const struct { const char *name; int left; const char *caption; bool visible; } buttons[] = {
        {"B_Sair", 1, "&Sair", true},         {"B_Localiza", 74, "&Localizar", true},
        {"b_detalhe", 139, "&Detalhes", true}, {"b_imprime", 204, "&Imprime", true},
        {"b_grafico", 269, "&Gráfico", false},
    };
    for (const auto &b : buttons) {
        auto *button = find<controls::TSpeedButton>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->geometry(), QRect(b.left, 2, 65, 26)) << b.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(button->isVisible(), b.visible) << b.name;
        // Toolbar buttons are expected to take no keyboard focus.
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(form->B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
    ASSERT_NE(find<QFrame>("Panel_ToolBar"), nullptr);
    // The toolbar panel spans the full form width and is 37 pixels high.
    EXPECT_EQ(find<QFrame>("Panel_ToolBar")->geometry(), QRect(0, 0, form->width(), 37));
}

// Enter in a one-line edit acts as a tab: focus moves on, and the numeric edit reformats on
// leaving, so "12" becomes "12,00" with two decimals. No character is typed, so the beep counter
// must not change.
TEST_F(ConsultFixture, EnterInSingleLineEditMovesToNextField) {
    form->code->setFocus();
    form->code->setText(QStringLiteral("12"));
    const int beeps = controls::beepCount();
    QTest::keyClick(form->code, Qt::Key_Return);
    EXPECT_TRUE(form->name->hasFocus());
    EXPECT_EQ(form->code->text(), QStringLiteral("12,00"));  // left, in the fixed format
    EXPECT_EQ(controls::beepCount(), beeps);                 // no character, no beep
    EXPECT_EQ(form->exits, 1);                // the code edit was left
    QTest::keyClick(form->name, Qt::Key_Enter);
    EXPECT_TRUE(form->memo->hasFocus());
}

// In a multi-line memo, Enter stays a line break instead of moving focus, so "ab", Return, "c"
// gives two lines.
TEST_F(ConsultFixture, EnterInMemoStartsNewLine) {
    form->memo->setFocus();
    QTest::keyClicks(form->memo, QStringLiteral("ab"));
    QTest::keyClick(form->memo, Qt::Key_Return);
    QTest::keyClicks(form->memo, QStringLiteral("c"));
    EXPECT_TRUE(form->memo->hasFocus());
    EXPECT_EQ(form->memo->toPlainText(), QStringLiteral("ab\nc"));
}

// The model has 2 rows and 3 columns. Enter moves one column right within the same row and wraps
// from the last column to column 0, as in the case (1,2) becoming (1,0). The grid still receives
// the key.
TEST_F(ConsultFixture, EnterInGridAdvancesColumnAndReachesGrid) {
    QStandardItemModel model(2, 3);
    form->grid->setModel(&model);
    KeyCounter counter(Qt::Key_Return);
    form->grid->installEventFilter(&counter);
    form->grid->setFocus();
    const struct { int row, column, expColumn; } cases[] = {{0, 0, 1}, {1, 1, 2}, {1, 2, 0}};
    for (const auto &c : cases) {
        form->grid->setCurrentIndex(model.index(c.row, c.column));
        const int before = counter.count;
        QTest::keyClick(form->grid, Qt::Key_Return);
        EXPECT_EQ(form->grid->currentIndex().column(), c.expColumn) << c.column;
        EXPECT_EQ(form->grid->currentIndex().row(), c.row);
        EXPECT_EQ(counter.count, before + 1) << "the grid gets the Enter too";
        EXPECT_TRUE(form->grid->hasFocus());
    }
    // Detaches the stack-allocated model before it is destroyed at scope end, so the grid never
    // holds a dangling model.
    form->grid->setModel(nullptr);
}

// Each pass re-activates the form, because the previous Esc hid it.
TEST_F(ConsultFixture, EscInAnyControlClosesThroughSair) {
    QStandardItemModel model(1, 1);
    form->grid->setModel(&model);
    QWidget *controls[] = {form->code, form->name, form->memo, form->grid};
    for (QWidget *c : controls) {
        SCOPED_TRACE(c->objectName().toStdString());
        activate(form);
        c->setFocus();
        const int before = form->sairClicks;
        QTest::keyClick(c, Qt::Key_Escape);
        EXPECT_EQ(form->sairClicks, before + 1);
        EXPECT_EQ(form->sairSender, form->B_Sair);
        EXPECT_FALSE(form->isVisible());
    }
    form->grid->setModel(nullptr);
}

// Clicking the search button takes focus off the code edit, which fires its exit once and leaves
// no focused widget, without any error.
TEST_F(ConsultFixture, LocalizarTakesFocusOffTheField) {
    form->code->setFocus();
    form->B_Localiza->click();
    EXPECT_EQ(form->exits, 1);
    EXPECT_EQ(form->focusWidget(), nullptr);
    EXPECT_TRUE(errors().isEmpty());
}

// ---- Title click ordering ----

namespace {

// Builds an SQLite layout in a temporary directory and points the "Data_Base" connection at it. A
// query and a table model, both owned by the form, feed the grid, and BindTitleClick ties header
// clicks to the sort rewrite.
struct TitleClickFixture : ConsultFixture {
    QTemporaryDir dir;
    std::unique_ptr<db::Database> database;
    db::Query *query = nullptr;
    framework::QueryTableModel *model = nullptr;

    // The base SetUp must run first so the form exists to parent the query and model.
    void SetUp() override {
        ConsultFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        database = std::make_unique<db::Database>();
        database->setDatabaseName(QStringLiteral("Data_Base"));
        createEmptySqliteLayout(dir.path());
        database->Params().setValues(QStringLiteral("SERVER NAME"), dir.path());
        query = new db::Query(form);
        query->setDatabaseName(QStringLiteral("Data_Base"));
        model = new framework::QueryTableModel(form);
        model->setQuery(query);
        form->grid->setModel(model);
        form->BindTitleClick(form->grid);
    }
    // Detaches the model, then deletes the form together with its query and model, and only then
    // drops the database, so the query goes before its connection.
    void TearDown() override {
        form->grid->setModel(nullptr);
        ConsultFixture::TearDown();  // deletes the query with the form
        database.reset();
    }
    // Replaces the statement, opens it and refreshes the model so the grid sees the new rows and
    // columns.
    void open(const QStringList &lines) {
        query->SQL().Assign(lines);
        query->Open();
        model->refresh();
    }
    QStringList column(int c) const {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r) out << model->data(model->index(r, c)).toString();
        return out;
    }
    // Clicks 4 pixels inside the section's left edge, at half the header height, in header
    // viewport coordinates.
    void clickTitle(int c) {
        QHeaderView *h = form->grid->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(h->sectionViewportPosition(c) + 4, h->height() / 2));
    }
};

// Marker comments that the title-click rewrite searches for in the statement lines.
const QString kWhere = QStringLiteral("/* Clausula WHERE */");
const QString kOrder = QStringLiteral("/* Clausula ORDER BY */");

// Three rows in no particular order: (2,a), (1,c), (3,b). Sorting by CODIGO gives 1,2,3 and
// sorting by NOME gives a,b,c, so the effect of each sort is visible.
QStringList baseStatement() {
    return {QStringLiteral("select CODIGO, NOME"),
            QStringLiteral("  from (select 2 CODIGO, 'a' NOME union all select 1, 'c' union all select 3, 'b') t")};
}

}  // namespace

// With no markers present, the click appends the WHERE marker, the ORDER BY marker and the new
// clause. It reopens the query sorted and leaves no override cursor behind.
TEST_F(TitleClickFixture, NoMarkerAppendsTheThreeLines) {
    open(baseStatement());
    clickTitle(0);  // CODIGO
    ASSERT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
    QStringList expected = baseStatement();
    expected << kWhere << kOrder << QStringLiteral("ORDER BY \"CODIGO\"");
    EXPECT_EQ(query->SQL().lines(), expected);
    EXPECT_TRUE(query->Active());
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(TitleClickFixture, MarkerOnLineSixKeepsLinesBeforeIt) {
    QStringList lines = baseStatement();
    lines << QStringLiteral("   where 1 = 1") << QStringLiteral("     and 2 = 2") << kWhere
          << QStringLiteral("     and 3 = 3") << kOrder << QStringLiteral(" order by") << QStringLiteral("  CODIGO desc");
    ASSERT_EQ(lines.size(), 9);
    ASSERT_EQ(lines[6], kOrder);
    open(lines);
    EXPECT_EQ(column(0), (QStringList{"3", "2", "1"}));
    form->CliqueTitulo(form->grid, 1);  // NOME
    QStringList expected = lines.mid(0, 6);
    expected << kOrder << QStringLiteral("ORDER BY \"NOME\"");
    EXPECT_EQ(query->SQL().lines(), expected);
    EXPECT_EQ(column(1), (QStringList{"a", "b", "c"}));
}

// A second click replaces the first clause instead of adding another. The end result is one ORDER
// BY, for the last column clicked, and one copy of each marker.
TEST_F(TitleClickFixture, TwoClicksLeaveOneOrderByForTheSecondColumn) {
    open(baseStatement());
    clickTitle(1);
    clickTitle(0);
    ASSERT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
    const QStringList lines = query->SQL().lines();
    EXPECT_EQ(lines.filter(QStringLiteral("ORDER BY \"")), (QStringList{"ORDER BY \"CODIGO\""}));
    EXPECT_EQ(lines.count(kWhere), 1);
    EXPECT_EQ(lines.count(kOrder), 1);
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3"}));
}

// A marker that appears only on line index 0 is treated as absent, so all three lines are appended
// as in the no-marker case.
TEST_F(TitleClickFixture, MarkerOnFirstLineOnlyIsNotRecognised) {
    QStringList lines = baseStatement();
    lines[0] = kOrder + QLatin1Char(' ') + lines[0];
    open(lines);
    form->CliqueTitulo(form->grid, 0);
    QStringList expected = lines;
    expected << kWhere << kOrder << QStringLiteral("ORDER BY \"CODIGO\"");
    EXPECT_EQ(query->SQL().lines(), expected);
    EXPECT_TRUE(query->Active());
}

// The column name A"B is quoted with its inner quote doubled, giving "A""B".
TEST_F(TitleClickFixture, QuoteInFieldNameIsDoubled) {
    open({QStringLiteral("select 1 as \"A\"\"B\"")});
    form->CliqueTitulo(form->grid, 0);
    EXPECT_EQ(query->SQL().lines().last(), QStringLiteral("ORDER BY \"A\"\"B\""));
    EXPECT_TRUE(query->Active());
}

// Appending ORDER BY after LIMIT makes the reopen fail. The error reaches the sink exactly once
// and the cursor is restored. The query stays closed with the rewritten statement, and the model
// shows no rows.
TEST_F(TitleClickFixture, DatabaseErrorReachesErrorHandlingAndRestoresCursor) {
    QStringList lines = baseStatement();
    lines << QStringLiteral(" limit 2");  // an ORDER BY after LIMIT does not parse
    open(lines);
    clickTitle(0);
    ASSERT_EQ(errors().size(), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(query->Active());
    EXPECT_EQ(query->SQL().lines().last(), QStringLiteral("ORDER BY \"CODIGO\""));
    EXPECT_EQ(model->rowCount(), 0);
}

// Headers come from field names until a display name is set and the model is refreshed. Values use
// a comma as the decimal separator and dates use day/month/year. A null value shows as empty text,
// and a closed query gives 0 rows and 0 columns.
TEST_F(TitleClickFixture, ModelShowsDisplayNamesAndFormattedValues) {
    open({QStringLiteral("select 1 CODIGO, 1234.5 VALOR, '2024-03-05' DATA, null NADA")});
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("CODIGO"));
    query->Fields(0).setDisplayName(QStringLiteral("Código"));
    model->refresh();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("1234,5"));
    EXPECT_EQ(model->data(model->index(0, 3)).toString(), QString());
    EXPECT_EQ(framework::QueryTableModel::displayText(QDate(2024, 3, 5), db::FieldType::Date),
              QStringLiteral("05/03/2024"));
    EXPECT_EQ(model->fieldName(0), QStringLiteral("CODIGO"));
    query->Close();
    model->refresh();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 0);
}

// ---- Print-form base ----

namespace {

// A report form as the filter form builds it: both buttons run B_VisualizaClick.
class ReportForm : public TF_Print_Form5 {
public:
    // Rebinding B_Imprime's OnClick to B_VisualizaClick at construction makes both buttons share
    // one handler. The tests show that handlers bound this early run behind the click guard.
    ReportForm(QWidget *owner, i18n::LangDispatcher *d = nullptr) : TF_Print_Form5(owner, d) {
        resize(481, 199);
        code = new TNumEdit(this);
        code->setObjectName(QStringLiteral("NumEditFornecedor"));
        code->setGeometry(109, 60, 70, 21);
        code->OnExit = [this](QObject *) { ++exits; };
        next = new QLineEdit(this);
        next->setObjectName(QStringLiteral("EdtTransportador"));
        next->setGeometry(109, 90, 70, 21);
        B_Imprime->OnClick = [this](QObject *s) { B_VisualizaClick(s); };
    }
    // Runs the base first, then records the sender, the exit count and the focus widget as seen
    // while the handler runs. onRun lets a test re-enter or throw from inside the handler.
    void B_VisualizaClick(QObject *Sender) override {
        TF_Print_Form5::B_VisualizaClick(Sender);
        ++runs;
        senders << Sender;
        exitsSeenByHandler = exits;
        focusSeenByHandler = focusWidget();
        if (onRun) onRun();
    }
    TNumEdit *code;
    QLineEdit *next;
    int exits = 0;
    int runs = 0;
    // Stays -1 until the handler has run at least once.
    int exitsSeenByHandler = -1;
    QWidget *focusSeenByHandler = nullptr;
    QList<QObject *> senders;
    std::function<void()> onRun;
};

struct PrintFixture : ::testing::Test {
    ReportForm *form = nullptr;
    void SetUp() override {
        installErrorSink();
        app::ModuleApplication::instance()->CreateForm(form);
        activate(form);
    }
    void TearDown() override { delete form; }
};

}  // namespace

TEST_F(PrintFixture, ToolBarAsDesigned) {
    // Buttons step by 65 from 0: 0, 65, 130, 195, 260. Export and send are hidden.
    const struct { controls::TSpeedButton *b; int left; const char *caption; bool visible; } buttons[] = {
        {form->B_Visualiza, 0, "&Visualiza", true}, {form->B_Imprime, 65, "&Imprime", true},
        {form->B_Exportar, 130, "E&xportar", false}, {form->B_Envia, 195, "&Envia", false},
        {form->B_Sair, 260, "&Sair", true},
    };
    for (const auto &b : buttons) {
        EXPECT_EQ(b.b->geometry(), QRect(b.left, 2, 65, 26));
        EXPECT_EQ(b.b->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.b->isVisible(), b.visible) << b.caption;
    }
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Relatorio"));
    EXPECT_EQ(form->findChild<controls::TSpeedButton *>(QStringLiteral("B_Visualiza")), form->B_Visualiza);
}

// Focus returns to the code edit before each click, so by the second run the edit has been left
// twice. While the handler runs, no widget has focus.
TEST_F(PrintFixture, SenderIsTheClickedButtonAndFocusLeavesFirst) {
    form->code->setFocus();
    form->B_Imprime->click();
    form->code->setFocus();
    form->B_Visualiza->click();
    ASSERT_EQ(form->runs, 2);
    EXPECT_EQ(form->senders, (QList<QObject *>{form->B_Imprime, form->B_Visualiza}));
    EXPECT_EQ(form->exitsSeenByHandler, 2);        // the field's exit ran before the handler
    EXPECT_EQ(form->focusSeenByHandler, nullptr);  // no active control while it runs
    EXPECT_TRUE(errors().isEmpty());
}

// On the first run, BotaoClicado reports a click in progress, and both nested clicks are dropped,
// so runs stays 1. The nested mouse click still moved focus off the edit, raising exits to 2. Once
// the handler returns, the flag is clear again.
TEST_F(PrintFixture, SecondClickWhileRunningIsDroppedSilently) {
    form->onRun = [this] {
        if (form->runs > 1) return;
        EXPECT_TRUE(form->BotaoClicado());
        form->code->setFocus();  // the user goes back to the field and clicks again
        QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
        form->B_Imprime->click();
    };
    form->code->setFocus();
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(form->runs, 1);
    EXPECT_EQ(form->exits, 2);  // the dropped click still took the focus off the field
    EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(form->BotaoClicado());
}

// The first run throws. The message reaches the sink and the guard flag is reset, so the next
// click runs normally without adding a new error.
TEST_F(PrintFixture, ErrorReachesHandlingAndNextClickRuns) {
    form->onRun = [this] {
        if (form->runs == 1) throw std::runtime_error("relatorio falhou");
    };
    form->B_Visualiza->click();
    ASSERT_EQ(errors(), QStringList{QStringLiteral("relatorio falhou")});
    EXPECT_FALSE(form->BotaoClicado());
    form->B_Visualiza->click();
    EXPECT_EQ(form->runs, 2);
    EXPECT_EQ(errors().size(), 1);
}

// Assigning OnClick replaces the guarded handler. B_VisualizaClick never runs and focus never
// leaves the edit.
TEST_F(PrintFixture, HandlerBoundAtCreationIsTheGuardedOne) {
    // Bound after creation: bypasses the guard (and so runs even while a click is running).
    int later = 0;
    form->B_Visualiza->OnClick = [&](QObject *) { ++later; };
    form->code->setFocus();
    form->B_Visualiza->click();
    EXPECT_EQ(later, 1);
    EXPECT_EQ(form->runs, 0);
    EXPECT_EQ(form->exits, 0);  // no guard, so nothing took the focus away
}

// On the print form, Enter still moves to the next field, Esc leaves the form open, and only
// B_Sair hides it.
TEST_F(PrintFixture, EnterMovesOnEscDoesNothing) {
    form->code->setFocus();
    QTest::keyClick(form->code, Qt::Key_Return);
    EXPECT_TRUE(form->next->hasFocus());
    QTest::keyClick(form->next, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    form->B_Sair->click();
    EXPECT_FALSE(form->isVisible());
}

// The fixture form is rebuilt through CreateForm, and a second form is bound to a local
// dispatcher. Switching that dispatcher's active language re-captions only its own form, and
// switching back restores the original texts.
TEST_F(PrintFixture, SpanishLanguageTranslatesCaptions) {
    delete form;
    form = nullptr;
    i18n::LangDispatcher dispatcher;
    app::ModuleApplication::instance()->CreateForm(form);
    // Has no owner, so it is deleted explicitly before the local dispatcher goes out of scope.
    ReportForm *own = new ReportForm(nullptr, &dispatcher);
    dispatcher.setActiveLanguage(2);
    EXPECT_EQ(own->B_Sair->text(), QStringLiteral("&Salir"));
    EXPECT_EQ(own->windowTitle(), QStringLiteral("Reporte"));
    EXPECT_EQ(own->B_Visualiza->text(), QStringLiteral("&Ver"));
    EXPECT_EQ(own->B_Imprime->toolTip(), QStringLiteral("Imprimir el informe"));
    dispatcher.setActiveLanguage(3);
    EXPECT_EQ(own->B_Sair->text(), QStringLiteral("E&xit"));
    dispatcher.setActiveLanguage(1);
    EXPECT_EQ(own->B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(own->windowTitle(), QStringLiteral("Relatorio"));
    // The form built on the main dispatcher follows that one only.
    EXPECT_EQ(form->B_Sair->text(), QStringLiteral("&Sair"));
    delete own;
}

// The zero-delay timer fires inside the modal dialog's event loop. It records the active print
// dialog's name and page-range option, then rejects the dialog so B_ConfiguraClick can return.
TEST_F(PrintFixture, ConfiguraOpensThePrintDialog) {
    QString seen;
    bool pageNumbers = false;
    QTimer::singleShot(0, [&] {
        if (auto *d = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
            seen = d->objectName();
            pageNumbers = d->testOption(QAbstractPrintDialog::PrintPageRange);
            d->reject();
        }
    });
    form->B_ConfiguraClick(form);
    EXPECT_EQ(seen, QStringLiteral("PrintDialog1"));
    EXPECT_TRUE(pageNumbers);
}

namespace {
// Answers the next message box with `button` and records its text.
void answerNextBox(QMessageBox::StandardButton button, QStringList *texts) {
    // Captures by value, so the list that texts points to must outlive the timer. The timer clicks
    // the requested button of whatever message box is modal when it fires.
    QTimer::singleShot(0, [=] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            texts->append(box->text());
            box->button(button)->click();
        }
    });
}
}  // namespace

TEST_F(PrintFixture, ExportsWorkbookAndPdfWithTheirMessages) {
    QTemporaryDir dir;
    db::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    createEmptySqliteLayout(dir.path());
    database.Params().setValues(QStringLiteral("SERVER NAME"), dir.path());
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("select 1 CODIGO, 'a' NOME union all select 2, 'b'"));
    q.Open();

    QStringList texts;
    const QString xlsx = dir.filePath(QStringLiteral("a.xlsx"));
    // Answers No to the offer to open the finished workbook, so nothing else is launched.
    answerNextBox(QMessageBox::No, &texts);
    form->exportar_excel2(q, xlsx);
    EXPECT_TRUE(QFileInfo::exists(xlsx));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0], QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"));

    // An unwritable path: the message, no file, nothing thrown.
    texts.clear();
    // The query is reopened before the second export.
    q.Open();
    answerNextBox(QMessageBox::Ok, &texts);
    // The subdirectory does not exist, so the file cannot be written. The export reports this in a
    // message box instead of throwing.
    form->exportar_excel2(q, dir.filePath(QStringLiteral("missing/b.xlsx")));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Erro ao Gerar Arquivo!")));

    rpt::Report report;
    report.detail.height = 5;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    // Creates an empty file so the first PDF export meets an existing file and asks before
    // overwriting it.
    QFile(pdf).open(QIODevice::WriteOnly);  // exists, empty
    texts.clear();
    answerNextBox(QMessageBox::No, &texts);  // keep the existing file
    form->exportar_pdf(report, pdf);
    EXPECT_EQ(QFileInfo(pdf).size(), 0);
    // The Yes answer handles the overwrite prompt. The delayed timer then arms a second answer for
    // the success box, which only opens after the file has been written.
    answerNextBox(QMessageBox::Yes, &texts);  // overwrite ...
    QTimer::singleShot(50, [&] { answerNextBox(QMessageBox::Ok, &texts); });  // ... and the success box
    form->exportar_pdf(report, pdf);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    // Three texts are expected: the overwrite prompt from each export and then the success
    // message.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("O Arquivo informado já existe.")));
    EXPECT_EQ(texts[2], QStringLiteral("Relatório exportado com sucesso"));
}
