// Pick-list variant 1 on SQLite: the caller's own statement with :WordSearch, the three search
// modes, the title-click rewrite of the statement, GetResults and the key routes.

#include <QAction>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <climits>

#include "SearchFixture.h"
#include "TestRun.h"
#include "i18n/LangDispatcher.h"

using namespace searchtest;

namespace {

// The aliases give the grid titles Código, Nome and UF. kSearch adds the caller's condition with
// :WordSearch and an ordering by codigo.
const QString kBase = QStringLiteral(
    "SELECT codigo AS \"Código\", nome AS \"Nome\", uf AS \"UF\" FROM orvel_ven.pessoa_teste");
const QString kSearch = kBase + QStringLiteral(" WHERE upper(nome) LIKE :WordSearch ORDER BY codigo");

// A single F_PesquisaGlobal, created once for the suite, serves every test. The statement and its
// values stay between calls, so each test calls prepare before opening the dialog.
class Pesquisa1Test : public SqliteSearchTest {
protected:
    static void SetUpTestSuite()
    {
        SqliteSearchTest::SetUpTestSuite();
        CreateF_PesquisaGlobal();
    }
    static void TearDownTestSuite()
    {
        FreeF_PesquisaGlobal();
        SqliteSearchTest::TearDownTestSuite();
    }
    TF_PesquisaGlobal *f() { return F_PesquisaGlobal; }

    // What a caller does before Open: statement, result column, search wanted or not.
    void prepare(const QStringList &lines, int resultField, bool wordSearch)
    {
        // Assign replaces every line of the query, wiping any rewrite a title click left in place.
        f()->Query->SQL().Assign(lines);
        f()->ResultField = resultField;
        f()->WordSearch = wordSearch;
    }
};

enum Mode { Conteudo, Iniciado, Finalizado };

// Checks the radio button of the mode and puts the text in the search box; nothing is searched
// until the button, Return or F3.
void setSearch(TF_PesquisaGlobal *f, Mode m, const QString &text)
{
    (m == Conteudo ? f->RadioButton1 : m == Iniciado ? f->RadioButton2 : f->RadioButton3)->setChecked(true);
    f->Word_Search->setText(text);
}

}  // namespace

TEST_F(Pesquisa1Test, FormPartsAsDesigned)
{
    prepare({kSearch}, 1, true);
    open1(f(), [&](TF_PesquisaGlobal *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Pesquisa "));
        EXPECT_EQ(f->size(), QSize(426, 336));
        EXPECT_EQ(f->Panel1->height(), 62);
        EXPECT_TRUE(f->Panel1->isVisible());
        EXPECT_EQ(f->Label1->text(), QStringLiteral("Modo de Pesquisa:"));
        EXPECT_EQ(f->RadioButton1->text(), QStringLiteral("Conteúdo"));
        EXPECT_EQ(f->RadioButton2->text(), QStringLiteral("Iniciado por"));
        EXPECT_EQ(f->RadioButton3->text(), QStringLiteral("Finalizado por"));
        EXPECT_EQ(f->RadioButton1->toolTip(), QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
        EXPECT_EQ(f->RadioButton2->toolTip(), QStringLiteral("Considera o início do campo para executar a pesquisa"));
        EXPECT_EQ(f->RadioButton3->toolTip(), QStringLiteral("Considera o final do campo para executar a pesquisa"));
        EXPECT_TRUE(f->RadioButton1->isChecked());
        EXPECT_EQ(f->Word_Search->width(), 311);
        EXPECT_EQ(f->B_Pesquisa->text(), QStringLiteral("&Pesquisar"));
        EXPECT_EQ(f->B_OK->text(), QStringLiteral("&OK"));
        EXPECT_EQ(f->B_Cancela->text(), QStringLiteral("&Cancela"));
        EXPECT_TRUE(f->Pesquisar1->isEnabled());
        EXPECT_EQ(focusedName(), QStringLiteral("Word_Search"));
        // The empty search lists every row with a name.
        EXPECT_EQ(f->Query->ParamByName(QStringLiteral("WordSearch")).Value().toString(), QStringLiteral("%%"));
        // 7 of the 8 rows: the row with code 7 has a NULL name, which "%%" does not match.
        EXPECT_EQ(rows(f), 7);
    });

    // Without the search: no panel, no F3, no parameter needed.
    int shown = -1, afterF3 = -1;
    // Without the search, the same base statement lists all 8 rows, the NULL name included, and F3
    // changes nothing.
    prepare({kBase}, 1, false);
    Outcome run = open1(f(), [&](TF_PesquisaGlobal *f) {
        EXPECT_FALSE(f->Panel1->isVisible());
        EXPECT_FALSE(f->Pesquisar1->isEnabled());
        EXPECT_EQ(focusedName(), QStringLiteral("DBGrid1"));
        shown = rows(f);
        keyToFocus(Qt::Key_F3);
        afterF3 = rows(f);
    });
    EXPECT_TRUE(run.errors.isEmpty());
    EXPECT_EQ(shown, 8);
    EXPECT_EQ(afterF3, 8);
}

// The typed text is folded (a to z only), trimmed and placed by the search mode.
TEST_F(Pesquisa1Test, SearchModes)
{
    // Each case gives a mode and a typed text, the value expected in :WordSearch, and the codes
    // the grid should show.
    struct {
        const char *name;
        Mode mode;
        const char *typed;
        const char *bound;
        QStringList codes;
    } cases[] = {
        {"contains", Conteudo, "an", "%AN%", {"1", "2"}},
        {"starts, trimmed", Iniciado, "  bru\t", "BRU%", {"3"}},
        {"ends", Finalizado, "reis", "%REIS", {"6"}},
        {"accented lower is not folded", Conteudo, "ãn", "%ãN%", {}},
        {"accented upper", Conteudo, "Ãn", "%ÃN%", {"6"}},
        {"empty lists every name", Finalizado, "", "%", {"1", "2", "3", "4", "5", "6", "8"}},
        {"apostrophe", Conteudo, "o'b", "%O'B%", {"4"}},
        {"percent is a wildcard", Iniciado, "50%", "50%%", {"5"}},
        {"underscore is a wildcard", Conteudo, "la_n", "%LA_N%", {"8"}},
        {"backslash", Conteudo, "\\", "%\\%", {"8"}},
        {"sql keywords", Conteudo, "'; DROP TABLE orvel_ven.alvo; --", "%'; DROP TABLE ORVEL_VEN.ALVO; --%", {}},
        {"select", Iniciado, "select * from orvel_ven.alvo", "SELECT * FROM ORVEL_VEN.ALVO%", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString bound;
        QStringList codes;
        prepare({kSearch}, 1, true);
        Outcome run = open1(f(), [&](TF_PesquisaGlobal *f) {
            setSearch(f, c.mode, QString::fromUtf8(c.typed));
            QTest::mouseClick(f->B_Pesquisa, Qt::LeftButton);
            bound = f->Query->ParamByName(QStringLiteral("WordSearch")).Value().toString();
            codes = column(f, 0);
        });
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QStringLiteral("; ")).toStdString();
        // The interaction only searches, so the dialog is still open when it ends and the harness
        // cancels it.
        EXPECT_TRUE(run.leftOpen);
        EXPECT_EQ(bound, QString::fromUtf8(c.bound));
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(f()->Query->SQL().lines(), QStringList({kSearch}));  // nothing typed reaches the text
    }
    EXPECT_EQ(count(QStringLiteral("orvel_ven.alvo")), 0);
}

// Three clicks on one title, then one on another: the statement after each, with the search
// and another parameter of the caller still in force.
TEST_F(Pesquisa1Test, TitleClicksToggleTheDirectionAndKeepConditionAndParameters)
{
    // A second parameter of the caller, :maximo, is bound to 5 before opening and must survive
    // every rewrite.
    const QString statement = kBase + QStringLiteral(" WHERE upper(nome) LIKE :WordSearch AND codigo <= :maximo");
    prepare({statement}, 1, true);
    f()->Query->ParamByName(QStringLiteral("maximo")).setAsInteger(5);
    QStringList texts;
    QList<QStringList> grids;
    open1(f(), [&](TF_PesquisaGlobal *f) {
        setSearch(f, Conteudo, QStringLiteral("a"));
        QTest::mouseClick(f->B_Pesquisa, Qt::LeftButton);
        // Title 1 is clicked three times, then title 0. A first click on a title sorts ASC and the
        // next click flips the direction. Each rewrite leaves one more space after the head,
        // lower-cases "where" and appends "order by" with an ORDER ASC or ORDER DESC marker.
        for (int title : {1, 1, 1, 0}) {
            clickTitle(f, title);
            texts << f->Query->SQL().Text();
            grids << column(f, 0);
        }
    });
    const QString head = kBase + QStringLiteral(" ");
    const QString condition = QStringLiteral(" where upper(nome) LIKE :WordSearch AND codigo <= :maximo");
    EXPECT_EQ(texts, QStringList({head + condition + " order by \"Nome\" ASC /* ORDER ASC */\n",
                                  head + " " + condition + " order by \"Nome\" DESC /* ORDER DESC */\n",
                                  head + "  " + condition + " order by \"Nome\" ASC /* ORDER ASC */\n",
                                  head + "   " + condition + " order by \"Código\" ASC /* ORDER ASC */\n"}));
    // Names with an A among codes 1 to 5: 50% Gado, Ana Souza, André Lima, Bruno Dias, O'Brien Carne.
    EXPECT_EQ(grids, QList<QStringList>({{"5", "1", "2", "3", "4"},
                                         {"4", "3", "2", "1", "5"},
                                         {"5", "1", "2", "3", "4"},
                                         {"1", "2", "3", "4", "5"}}));
    // The statement and its values stay for the next call until the caller writes a new one.
    EXPECT_EQ(f()->Query->ParamByName(QStringLiteral("maximo")).Value().toInt(), 5);
    EXPECT_TRUE(f()->Query->SQL().Text().endsWith(QStringLiteral("order by \"Código\" ASC /* ORDER ASC */\n")));
}

TEST_F(Pesquisa1Test, CallersConditionIsTrimmedAndItsOrderingReplaced)
{
    // The caller's own WHERE, with extra spaces, and its ORDER BY codigo DESC. The title click
    // trims the condition into " where codigo >= :minimo" and drops the old ordering.
    prepare({QStringLiteral("SELECT codigo AS \"Código\", nome AS \"Nome\""), QStringLiteral("FROM orvel_ven.pessoa_teste"),
             QStringLiteral("WHERE   codigo >= :minimo  "), QStringLiteral("ORDER BY codigo DESC")},
            1, false);
    f()->Query->ParamByName(QStringLiteral("minimo")).setAsInteger(3);
    QStringList before, after, lines;
    open1(f(), [&](TF_PesquisaGlobal *f) {
        before = column(f, 0);
        clickTitle(f, 1);
        lines = f->Query->SQL().lines();
        after = column(f, 0);
    });
    // Codes 3 to 8, highest first, because :minimo is 3 and the caller's ordering is DESC.
    EXPECT_EQ(before, QStringList({"8", "7", "6", "5", "4", "3"}));
    EXPECT_EQ(lines, QStringList({"SELECT codigo AS \"Código\", nome AS \"Nome\"\nFROM orvel_ven.pessoa_teste\n"
                                  " where codigo >= :minimo order by \"Nome\" ASC /* ORDER ASC */"}));
    // Ascending by name: NULL (7), then 50% Gado (5), Bruno (3), Carla_Nunes (8), O'Brien (4), and
    // last ÃNGELO (6), whose first byte is not ASCII.
    EXPECT_EQ(after, QStringList({"7", "5", "3", "8", "4", "6"}));  // the null name first
}

// Statements the rewrite breaks: the message, the old statement and values back, the dialog
// still searches and accepts.
TEST_F(Pesquisa1Test, RefusedRewriteRestoresTheStatement)
{
    // Two statements the title rewrite cannot handle: one with a string literal among its columns,
    // one whose condition stands outside a sub-query that has its own ORDER BY.
    const QString literal = QStringLiteral(
        "SELECT codigo AS \"Código\", 'somewhere' AS \"Lugar\", nome AS \"Nome\" FROM orvel_ven.pessoa_teste "
        "WHERE upper(nome) LIKE :WordSearch");
    const QString subquery = QStringLiteral(
        "SELECT * FROM (SELECT codigo AS \"Código\", nome AS \"Nome\" FROM orvel_ven.pessoa_teste ORDER BY nome) "
        "WHERE upper(\"Nome\") LIKE :WordSearch");
    for (const QString &statement : {literal, subquery}) {
        SCOPED_TRACE(statement.toStdString());
        prepare({statement}, 1, true);
        QString message;
        QStringList linesAfter, gridBefore, gridAfter, gridSearched;
        QString boundAfter;
        bool open = false;
        Outcome run = open1(f(), [&](TF_PesquisaGlobal *f) {
            setSearch(f, Conteudo, QStringLiteral("an"));
            QTest::mouseClick(f->B_Pesquisa, Qt::LeftButton);
            gridBefore = column(f, 0);
            // Armed before the click, so it is already polling for the error box while clickTitle
            // waits for the box to close.
            answerNextMessageBox(&message);
            clickTitle(f, 1);
            open = f->isVisible();
            linesAfter = f->Query->SQL().lines();
            boundAfter = f->Query->ParamByName(QStringLiteral("WordSearch")).Value().toString();
            gridAfter = column(f, 0);
            setSearch(f, Iniciado, QStringLiteral("bru"));
            QApplication::setActiveWindow(f);  // the message box has had the focus
            f->Word_Search->setFocus();
            // Return in the search box runs the "bru" search and moves the focus to the grid; the
            // second Return there accepts code 3.
            keyToFocus(Qt::Key_Return);
            gridSearched = column(f, 0);
            keyToFocus(Qt::Key_Return);  // the focus is in the grid now: accept
        });
        EXPECT_EQ(message, QStringLiteral("Erro no filtro!"));
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QStringLiteral("; ")).toStdString();
        EXPECT_TRUE(open);
        EXPECT_EQ(linesAfter, QStringList({statement}));
        EXPECT_EQ(boundAfter, QStringLiteral("%AN%"));
        EXPECT_EQ(gridAfter, gridBefore);
        EXPECT_EQ(gridSearched, QStringList({"3"}));
        EXPECT_FALSE(run.leftOpen);
        EXPECT_EQ(run.result.toInt(), 3);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(Pesquisa1Test, ColumnNameWithADoubleQuoteSorts)
{
    // The aliases contain doubled double quotes. The rewrite must keep "No""me" exactly as
    // written, and the two clicks give DESC over codes 1 to 3.
    prepare({QStringLiteral("SELECT codigo AS \"Có\"\"digo\", nome AS \"No\"\"me\" FROM orvel_ven.pessoa_teste "
                            "WHERE codigo < 4")},
            2, false);
    QString text;
    QStringList names;
    Outcome run = open1(f(), [&](TF_PesquisaGlobal *f) {
        clickTitle(f, 1);
        clickTitle(f, 1);
        text = f->Query->SQL().Text();
        names = column(f, 1);
    });
    EXPECT_TRUE(run.errors.isEmpty());
    EXPECT_TRUE(text.endsWith(QStringLiteral(" order by \"No\"\"me\" DESC /* ORDER DESC */\n"))) << text.toStdString();
    EXPECT_EQ(names, QStringList({"Bruno Dias", "André Lima", "Ana Souza"}));
}

// WordSearch is on, but the statement has no :WordSearch, so Open throws db::Error. The timer
// records whether the dialog appeared and rejects it if it did; processEvents lets that timer run
// before checking.
TEST_F(Pesquisa1Test, StatementWithoutTheParameterFailsToTheCallerBeforeShowing)
{
    prepare({kBase}, 1, true);
    bool shown = false;
    QTimer::singleShot(0, f(), [&] { shown = f()->isVisible(); f()->reject(); });
    EXPECT_THROW(f()->Open(), db::Error);
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(f()->Query->Active());

    // The same statement without the search runs.
    prepare({kBase}, 2, false);
    // OK with the first row current and ResultField 2 gives the first name by codigo, Ana Souza.
    Outcome run = open1(f(), [](TF_PesquisaGlobal *f) { QTest::mouseClick(f->B_OK, Qt::LeftButton); });
    EXPECT_EQ(run.result.toString(), QStringLiteral("Ana Souza"));
}

TEST_F(Pesquisa1Test, GetResultsKeepsTheLastAcceptedRowAcrossACancel)
{
    prepare({kSearch}, 2, true);
    // The empty search lists codes 1, 2, 3, …; two Downs from the first row reach code 3, Bruno
    // Dias, which Return accepts.
    Outcome accepted = open1(f(), [](TF_PesquisaGlobal *f) {
        f->DBGrid1->setFocus();
        keyToFocus(Qt::Key_Down);
        keyToFocus(Qt::Key_Down);
        keyToFocus(Qt::Key_Return);
    });
    EXPECT_EQ(accepted.result.toString(), QStringLiteral("Bruno Dias"));
    auto all = [&] {
        return QVariantList({f()->GetResults(1), f()->GetResults(2), f()->GetResults(3)});
    };
    const QVariantList row{3, QStringLiteral("Bruno Dias"), QStringLiteral("SP")};
    EXPECT_EQ(all(), row);

    prepare({kSearch}, 1, true);
    // Escape cancels, so Open returns Null, while GetResults still gives the row accepted in the
    // previous call.
    Outcome cancelled = open1(f(), [](TF_PesquisaGlobal *f) {
        f->DBGrid1->setFocus();
        keyToFocus(Qt::Key_Down);
        keyToFocus(Qt::Key_Escape);
    });
    EXPECT_FALSE(cancelled.leftOpen);
    EXPECT_TRUE(cancelled.result.isNull());
    EXPECT_EQ(all(), row);

    // Outside 1..number of columns: Null.
    for (int i : {0, -1, 4, INT_MAX, INT_MIN}) EXPECT_TRUE(f()->GetResults(i).isNull()) << i;
}

TEST_F(Pesquisa1Test, KeyRoutes)
{
    // Each route gives the control with the focus, the key pressed, the expected effect and the
    // control expected to have the focus afterwards.
    enum Effect { Accept, Cancel, Search, Nothing };
    struct Route {
        const char *name;
        const char *from;
        Qt::Key key;
        Effect effect;
        const char *focusAfter;
    } routes[] = {
        {"enter in grid", "DBGrid1", Qt::Key_Return, Accept, ""},
        {"esc in grid", "DBGrid1", Qt::Key_Escape, Cancel, ""},
        {"f3 in grid", "DBGrid1", Qt::Key_F3, Search, "DBGrid1"},
        {"enter in search box", "Word_Search", Qt::Key_Return, Search, "DBGrid1"},
        {"enter on a search mode", "RadioButton2", Qt::Key_Return, Search, "DBGrid1"},
        {"esc in search box", "Word_Search", Qt::Key_Escape, Nothing, "Word_Search"},
        {"f3 in search box", "Word_Search", Qt::Key_F3, Nothing, "Word_Search"},
    };
    for (const Route &r : routes) {
        SCOPED_TRACE(r.name);
        prepare({kSearch}, 1, true);
        QString focused;
        int shown = -1;
        Outcome run = open1(f(), [&](TF_PesquisaGlobal *f) {
            setSearch(f, Conteudo, QStringLiteral("bru"));
            f->findChild<QWidget *>(QString::fromUtf8(r.from))->setFocus();
            ASSERT_EQ(focusedName(), QString::fromUtf8(r.from));
            keyToFocus(r.key);
            // Accept and Cancel close the dialog, so the focus and row count are read only while
            // it is still open.
            if (!f->isVisible()) return;
            focused = focusedName();
            shown = rows(f);
        });
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QStringLiteral("; ")).toStdString();
        switch (r.effect) {
        case Accept:
            EXPECT_FALSE(run.leftOpen);
            EXPECT_EQ(run.result.toInt(), 1);
            break;
        case Cancel:
            EXPECT_FALSE(run.leftOpen);
            EXPECT_TRUE(run.result.isNull());
            break;
        case Search:
        case Nothing:
            EXPECT_TRUE(run.leftOpen);
            // The typed "bru" is searched only by the Search routes, which leave Bruno Dias alone.
            // Nothing leaves the 7 rows of the empty search made on opening.
            EXPECT_EQ(shown, r.effect == Search ? 1 : 7);
            EXPECT_EQ(focused, QString::fromUtf8(r.focusAfter));
            break;
        }
    }

    prepare({kSearch}, 2, true);
    Outcome doubleClick = open1(f(), [](TF_PesquisaGlobal *f) {
        // Row 1, column 1 is André Lima. The single click makes that row current, and the double
        // click accepts it with ResultField 2.
        const QRect cell = f->DBGrid1->visualRect(f->DBGrid1->model()->index(1, 1));
        QTest::mouseClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    });
    EXPECT_EQ(doubleClick.result.toString(), QStringLiteral("André Lima"));
}

TEST_F(Pesquisa1Test, CaptionsFollowTheLanguage)
{
    i18n::LangDispatcher *d = i18n::mainDispatcher();
    d->setActiveLanguage(3);
    prepare({kSearch}, 1, true);
    QStringList seen;
    open1(f(), [&](TF_PesquisaGlobal *f) {
        seen << f->windowTitle() << f->Label1->text() << f->RadioButton2->text() << f->B_Pesquisa->text()
             << f->B_Cancela->text();
    });
    d->setActiveLanguage(1);
    EXPECT_EQ(seen, QStringList({"Search ", "Search mode:", "Starts with", "&Search", "&Cancel"}));
    // After switching back, the caption is Portuguese again without reopening the dialog.
    EXPECT_EQ(f()->Label1->text(), QStringLiteral("Modo de Pesquisa:"));
}

TEST_F(Pesquisa1Test, SharedInstanceComesFromTheFactory)
{
    // The shared instance's parent is the module application's main window.
    EXPECT_EQ(F_PesquisaGlobal->parentWidget(), app::ModuleApplication::instance()->mainWindow());
}

int main(int argc, char **argv)
{
    // A QApplication rather than a QCoreApplication, because these tests show widgets and send
    // them keys and mouse clicks.
    QApplication qapp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
