// Pick-list variant 2 on SQLite: its own looks and operator order, searches that never accept
// by themselves, ROWID shown and offered, and its key routes.

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

#include "SearchFixture.h"
#include "TestRun.h"
#include "i18n/LangDispatcher.h"

using namespace searchtest;

namespace {

const QString kPlain = QStringLiteral(
    "SELECT codigo AS \"Código\", nome AS \"Nome\"\nFROM orvel_ven.pessoa_teste\nORDER BY codigo");
const QString kWithRowid = QStringLiteral(
    "SELECT ROWID, codigo AS \"Código\", nome AS \"Nome\" FROM orvel_ven.pessoa_teste ORDER BY codigo");

class Pesquisa2Test : public SqliteSearchTest {
protected:
    // The shared form is created only after the base suite setup has run, and it is freed before
    // the base teardown, which is the reverse of the setup order.
    static void SetUpTestSuite()
    {
        SqliteSearchTest::SetUpTestSuite();
        CreateF_PesquisaGlobal2();
    }
    static void TearDownTestSuite()
    {
        FreeF_PesquisaGlobal2();
        SqliteSearchTest::TearDownTestSuite();
    }
    TF_PesquisaGlobal2 *f() { return F_PesquisaGlobal2; }
};

enum Case { Upper, Lower, Same };

// Picks the operator by its 1-based position in ComboBox2. In this variant 1 is Contendo and 2 is
// Iniciado. It then ticks exactly one of the three case options and sets the text. It does not
// start a search.
void setSearch(TF_PesquisaGlobal2 *f, int op, Case c, const QString &text)
{
    f->ComboBox2->setCurrentIndex(op - 1);
    (c == Upper ? f->RadioMaiuscula : c == Lower ? f->RadioMinuscula : f->RadioIdentico)->setChecked(true);
    f->Word_Search->setText(text);
}

// Copies a combo's item texts in display order, so a whole list can be compared in one
// expectation.
QStringList items(QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

}  // namespace

TEST_F(Pesquisa2Test, FormPartsAsDesigned)
{
    QStringList lines;
    // The arguments after the form are the statement, ResultField 1, DefaultField 2 (which
    // preselects the name column), operator 1 and the style. The callback runs while the dialog is
    // showing.
    open2(f(), kPlain, 1, 2, 1, pgWordSearch, [&](TF_PesquisaGlobal2 *f) {
        lines = f->Query->SQL().lines();
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Pesquisa "));
        EXPECT_EQ(f->size(), QSize(705, 440));
        EXPECT_EQ(f->Panel1->height(), 51);
        EXPECT_EQ(f->B_Pesquisa->parentWidget(), f->Panel1);
        EXPECT_EQ(f->B_Pesquisa->text(), QStringLiteral("&Pesquisar"));
        EXPECT_FALSE(f->B_Pesquisa->icon().isNull());
        EXPECT_TRUE(f->B_Pesquisa->isEnabled());
        // This variant has no locate button on the toolbar. Searching goes through B_Pesquisa
        // inside Panel1.
        EXPECT_EQ(f->ToolBar2->findChild<QToolButton *>(QStringLiteral("B_Localiza")), nullptr);
        // The list starts with Contendo, so index 0 is a contains search. The op numbers given to
        // setSearch follow this order.
        EXPECT_EQ(items(f->ComboBox2), QStringList({"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"}));
        EXPECT_EQ(f->ComboBox1->currentText(), QStringLiteral("Nome"));
        EXPECT_EQ(f->ComboBox2->currentText(), QStringLiteral("Contendo"));
        EXPECT_EQ(f->PopupMenu1->actions().first()->text(), QStringLiteral("&Pesquisar"));
        EXPECT_EQ(f->PopupMenu2->actions().first()->text(), QStringLiteral("&Localizar"));
        EXPECT_GT(f->RadioMaiuscula->y(), f->ComboBox1->y());
        EXPECT_TRUE(f->RadioMaiuscula->isChecked());
        EXPECT_EQ(focusedName(), QStringLiteral("Word_Search"));
        // All eight rows appear before any search, because nothing follows the WHERE marker yet.
        EXPECT_EQ(rows(f), 8);
    });
    // With no sort argument the last line is only the ORDER BY marker. Title clicks add a sort
    // line below it later. The caller's text is kept as one entry even though it contains
    // newlines.
    EXPECT_EQ(lines, QStringList({"SELECT * FROM (", kPlain, ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
}

TEST_F(Pesquisa2Test, AcceptReturnsTheRowUnderTheCursorAndCancelReturnsNull)
{
    // ResultField 2 returns the name. One Down press from the first grid row lands on the second
    // row, so the result is the name of code 2.
    Outcome run = open2(f(), kPlain, 2, 2, 1, pgWordSearch, [&](TF_PesquisaGlobal2 *f) {
        f->DBGrid1->setFocus();
        keyToFocus(Qt::Key_Down);
        QTest::mouseClick(f->B_OK, Qt::LeftButton);
    });
    EXPECT_FALSE(run.leftOpen);
    EXPECT_EQ(run.result.toString(), QStringLiteral("André Lima"));

    // Three ways to leave without choosing a row. Each must close the dialog and give a null
    // result.
    const std::function<void(TF_PesquisaGlobal2 *)> cancels[] = {
        [](TF_PesquisaGlobal2 *f) { QTest::mouseClick(f->B_Cancela, Qt::LeftButton); },
        [](TF_PesquisaGlobal2 *) { keyToFocus(Qt::Key_Escape); },
        [](TF_PesquisaGlobal2 *f) { f->close(); },
    };
    for (const auto &cancel : cancels) {
        run = open2(f(), kPlain, 1, 2, 1, pgWordSearch, cancel);
        EXPECT_FALSE(run.leftOpen);
        EXPECT_TRUE(run.result.isNull());
    }
}

TEST_F(Pesquisa2Test, SearchWithOneRowStaysOpenUntilTheUserAccepts)
{
    bool open = false;
    QStringList grid;
    QString condition;
    // ResultField 1 makes OK return the code column. The operator argument 2 preselects Iniciado,
    // and setSearch selects it again.
    Outcome run = open2(f(), kPlain, 1, 2, 2, pgWordSearch, [&](TF_PesquisaGlobal2 *f) {
        setSearch(f, 2, Upper, QStringLiteral("bru"));  // Iniciado
        QTest::mouseClick(f->B_Pesquisa, Qt::LeftButton);
        // This is read before OK is clicked: in this variant a search that leaves a single row
        // must not close the dialog.
        open = f->isVisible();
        grid = column(f, 0);
        // Index 4 is the line right after the WHERE marker. With the upper-case option the column
        // is wrapped in upper() and the typed text is bound to :Pesquisa, not written into the
        // statement.
        condition = f->Query->SQL().lines().value(4);
        QTest::mouseClick(f->B_OK, Qt::LeftButton);
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(grid, QStringList({"3"}));
    EXPECT_EQ(condition, QStringLiteral("WHERE upper(\"Nome\") LIKE :Pesquisa"));
    EXPECT_EQ(run.result.toInt(), 3);

    // Several rows: the cursor is on the first; nothing is aborted, the focus goes to the grid.
    QString focused;
    int current = -1;
    run = open2(f(), kPlain, 1, 2, 1, pgWordSearch, [&](TF_PesquisaGlobal2 *f) {
        setSearch(f, 1, Upper, QStringLiteral("an"));  // Contendo
        keyToFocus(Qt::Key_Return);
        focused = focusedName();
        current = f->DBGrid1->currentIndex().row();
    });
    // leftOpen means the callback returned with the dialog still showing, so Return from the
    // search box searched but did not accept.
    EXPECT_TRUE(run.leftOpen);
    EXPECT_EQ(focused, QStringLiteral("DBGrid1"));
    EXPECT_EQ(current, 0);
}

// Every key route, from a given control: what happens and where the focus ends.
TEST_F(Pesquisa2Test, KeyRoutes)
{
    // Accept closes with the first row's code. Cancel closes with null. Search stays open with a
    // WHERE line and a given focus. Nothing stays open with no condition at all.
    enum Effect { Accept, Cancel, Search, Nothing };
    struct Route {
        const char *name;
        pgStyle style;
        const char *from;  // objectName of the focused control
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        Effect effect;
        const char *focusAfter;  // when the dialog stays open
    } routes[] = {
        {"enter in grid", pgWordSearch, "DBGrid1", Qt::Key_Return, Qt::NoModifier, Accept, ""},
        {"shift+enter in grid", pgWordSearch, "DBGrid1", Qt::Key_Return, Qt::ShiftModifier, Accept, ""},
        {"ctrl+enter in grid", pgWordSearch, "DBGrid1", Qt::Key_Return, Qt::ControlModifier, Accept, ""},
        {"keypad enter in grid", pgWordSearch, "DBGrid1", Qt::Key_Enter, Qt::KeypadModifier, Accept, ""},
        {"esc in grid", pgWordSearch, "DBGrid1", Qt::Key_Escape, Qt::NoModifier, Cancel, ""},
        {"esc in search box", pgWordSearch, "Word_Search", Qt::Key_Escape, Qt::NoModifier, Cancel, ""},
        {"esc on a list", pgWordSearch, "ComboBox2", Qt::Key_Escape, Qt::NoModifier, Cancel, ""},
        {"f3 in grid", pgWordSearch, "DBGrid1", Qt::Key_F3, Qt::NoModifier, Search, "DBGrid1"},
        {"f3 in search box", pgWordSearch, "Word_Search", Qt::Key_F3, Qt::NoModifier, Search, "Word_Search"},
        {"enter in search box", pgWordSearch, "Word_Search", Qt::Key_Return, Qt::NoModifier, Search, "DBGrid1"},
        {"enter on column list", pgWordSearch, "ComboBox1", Qt::Key_Return, Qt::NoModifier, Search, "DBGrid1"},
        {"enter on case option", pgWordSearch, "RadioIdentico", Qt::Key_Return, Qt::NoModifier, Search, "DBGrid1"},
        {"shift+enter in search box", pgWordSearch, "Word_Search", Qt::Key_Return, Qt::ShiftModifier, Search, "Word_Search"},
        {"ctrl+enter in search box", pgWordSearch, "Word_Search", Qt::Key_Return, Qt::ControlModifier, Search, "Word_Search"},
        {"f3 with single style", pgSingle, "DBGrid1", Qt::Key_F3, Qt::NoModifier, Nothing, "DBGrid1"},
    };
    for (const Route &r : routes) {
        SCOPED_TRACE(r.name);
        QString focused, condition;
        bool searchEnabled = false;
        Outcome run = open2(f(), kPlain, 1, 2, 1, r.style, [&](TF_PesquisaGlobal2 *f) {
            // Every route starts from upper case, text "a" and operator 1 (Contendo). Any route
            // that searches therefore writes the same WHERE line.
            f->RadioMaiuscula->setChecked(true);
            f->Word_Search->setText(QStringLiteral("a"));
            // This is read before any key is pressed: the Pesquisar1 command is enabled only in
            // word-search style.
            searchEnabled = f->Pesquisar1->isEnabled();
            // Single style puts the focus in the grid by itself, so the focus is moved only for
            // word search. The ASSERT then checks the starting control in both styles.
            if (r.style == pgWordSearch) f->findChild<QWidget *>(QString::fromUtf8(r.from))->setFocus();
            ASSERT_EQ(focusedName(), QString::fromUtf8(r.from));
            keyToFocus(r.key, r.mods);
            // Accept and Cancel routes close the dialog, which leaves no focus or condition to
            // read.
            if (!f->isVisible()) return;
            focused = focusedName();
            condition = f->Query->SQL().lines().value(4);
        });
        EXPECT_EQ(searchEnabled, r.style == pgWordSearch);
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QStringLiteral("; ")).toStdString();
        switch (r.effect) {
        case Accept:
            EXPECT_FALSE(run.leftOpen);
            // Enter in the grid takes the first row, and ResultField 1 makes the result code 1.
            EXPECT_EQ(run.result.toInt(), 1);
            break;
        case Cancel:
            EXPECT_FALSE(run.leftOpen);
            EXPECT_TRUE(run.result.isNull());
            break;
        case Search:
            EXPECT_TRUE(run.leftOpen);
            EXPECT_EQ(condition, QStringLiteral("WHERE upper(\"Nome\") LIKE :Pesquisa"));
            EXPECT_EQ(focused, QString::fromUtf8(r.focusAfter));
            break;
        case Nothing:
            EXPECT_TRUE(run.leftOpen);
            // With pgSingle F3 runs nothing, so the line after the WHERE marker is still the ORDER
            // BY marker.
            EXPECT_EQ(condition, QStringLiteral("/* Clausula ORDER BY */"));
            EXPECT_EQ(focused, QString::fromUtf8(r.focusAfter));
            break;
        }
    }
}

TEST_F(Pesquisa2Test, RowidIsShownAndOffered)
{
    QStringList offered, found;
    bool shown = false;
    // ResultField 3 and DefaultField 1 both count ROWID as column 1. The name is returned, and the
    // column list opens on ROWID. Operator 4 is replaced by setSearch.
    Outcome run = open2(f(), kWithRowid, 3, 1, 4, pgWordSearch, [&](TF_PesquisaGlobal2 *f) {
        offered = items(f->ComboBox1);
        shown = !f->DBGrid1->isColumnHidden(0);
        EXPECT_EQ(f->ComboBox1->currentText().toUpper(), QStringLiteral("ROWID"));
        // Iniciado with "4", same case, on ROWID leaves one row. Grid column 2 is that row's name.
        setSearch(f, 2, Same, QStringLiteral("4"));  // "Iniciado" on ROWID
        QTest::mouseClick(f->B_Pesquisa, Qt::LeftButton);
        found = column(f, 2);
        QTest::mouseClick(f->B_OK, Qt::LeftButton);
    });
    // Three entries with ROWID first, so in this variant ROWID can be searched like any column.
    EXPECT_EQ(offered.size(), 3);
    EXPECT_EQ(offered.mid(1), QStringList({"Código", "Nome"}));
    EXPECT_TRUE(shown);
    EXPECT_EQ(found, QStringList({"O'Brien Carne"}));
    EXPECT_EQ(run.result.toString(), QStringLiteral("O'Brien Carne"));
}

TEST_F(Pesquisa2Test, TitleClickSortsAscendingAndKeepsTheSearch)
{
    QStringList names, lastLines;
    open2(f(), kPlain, 1, 2, 1, pgWordSearch, [&](TF_PesquisaGlobal2 *f) {
        setSearch(f, 1, Upper, QStringLiteral("n"));
        QTest::mouseClick(f->B_Pesquisa, Qt::LeftButton);
        // A second click on the same title keeps the ascending order instead of reversing it.
        clickTitle(f, 1);
        clickTitle(f, 1);  // the same way again
        names = column(f, 1);
        // From index 3 on: the WHERE marker, the kept search line, the ORDER BY marker and the
        // sort added by the clicks.
        lastLines = f->Query->SQL().lines().mid(3);
    });
    EXPECT_EQ(names, QStringList({"Ana Souza", "André Lima", "Bruno Dias", "Carla_Nunes\\Filho", "O'Brien Carne",
                                  "ÃNGELO REIS"}));
    EXPECT_EQ(lastLines, QStringList({"/* Clausula WHERE */", "WHERE upper(\"Nome\") LIKE :Pesquisa",
                                      "/* Clausula ORDER BY */", "ORDER BY \"Nome\""}));
}

// What users type that means something to SQL: always a bound value, never statement text.
TEST_F(Pesquisa2Test, SearchTextsThatLookLikeSql)
{
    // Each case gives the typed text, the 1-based operator (1 Contendo, 2 Iniciado, 4 "=") and the
    // codes expected in the grid. An empty list means no row matched.
    struct { const char *typed; int op; QStringList codes; } cases[] = {
        {"o'b", 1, {"4"}},
        {"50%", 2, {"5"}},             // percent keeps its wildcard meaning
        {"la_n", 1, {"8"}},            // so does the underscore: Carla_Nunes
        {"\\", 1, {"8"}},              // a backslash is a plain character
        {"'; DROP TABLE orvel_ven.alvo; --", 1, {}},
        {"x' OR '1'='1", 4, {}},
        {"SELECT", 1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QStringList grid;
        Outcome run = open2(f(), kPlain, 1, 2, 1, pgWordSearch, [&](TF_PesquisaGlobal2 *f) {
            setSearch(f, c.op, Upper, QString::fromUtf8(c.typed));
            QTest::mouseClick(f->B_Pesquisa, Qt::LeftButton);
            grid = column(f, 0);
        });
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(grid, c.codes);
    }
    // None of the typed statements ran: the other table still exists with no rows, and all eight
    // test rows remain.
    EXPECT_EQ(count(QStringLiteral("orvel_ven.alvo")), 0);
    EXPECT_EQ(count(QStringLiteral("orvel_ven.pessoa_teste")), 8);
}

TEST_F(Pesquisa2Test, RefusedSearchReachesTheErrorHandlingAndTheDialogStaysUsable)
{
    bool open = false;
    int after = -1;
    QStringList errors;
    // Operator argument 0 leaves ComboBox2 with no current item, so the first search has no
    // comparison to build.
    Outcome run = open2(f(), kPlain, 1, 2, 0, pgWordSearch, [&](TF_PesquisaGlobal2 *f) {
        f->Word_Search->setText(QStringLiteral("a"));
        QTest::mouseClick(f->B_Pesquisa, Qt::LeftButton);  // no operator: refused
        // The refusal reaches the error sink instead of escaping the click handler, and the dialog
        // must still be visible afterwards.
        errors = caughtErrors();
        open = f->isVisible();
        // Choosing Contendo and searching "a" again then lists six rows, which shows the failed
        // search left the dialog usable.
        f->ComboBox2->setCurrentIndex(0);
        QTest::mouseClick(f->B_Pesquisa, Qt::LeftButton);
        after = rows(f);
    });
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(open);
    EXPECT_EQ(after, 6);
}

TEST_F(Pesquisa2Test, CallerStatementErrorLeavesOpenBeforeShowing)
{
    bool shown = false;
    // A zero-delay timer fires only once an event loop runs. If Open reached its modal loop, the
    // lambda would find the dialog visible and reject it. Because Open throws first, the timer
    // fires in processEvents below and finds the form hidden.
    QTimer::singleShot(0, f(), [&] { shown = f()->isVisible(); f()->reject(); });
    EXPECT_THROW(f()->Open(QStringLiteral("SELECT nada FROM tabela_inexistente"), 1, 1, 1, pgWordSearch), db::Error);
    QApplication::processEvents();
    EXPECT_FALSE(shown);
}

TEST_F(Pesquisa2Test, CaptionsFollowTheLanguage)
{
    i18n::LangDispatcher *d = i18n::mainDispatcher();
    struct { int language; const char *caption, *search, *cancel, *contains; } cases[] = {
        {2, "Búsqueda ", "&Buscar", "&Cancelar", "Contiene"},
        {3, "Search ", "&Search", "&Cancel", "Contains"},
        {1, "Pesquisa ", "&Pesquisar", "&Cancela", "Contendo"},
    };
    for (const auto &c : cases) {
        // The last case switches back to language 1, so the tests that follow see the Portuguese
        // captions again.
        d->setActiveLanguage(c.language);
        QStringList seen, ops;
        const Outcome picked = open2(f(), kPlain, 1, 2, 1, pgWordSearch, [&](TF_PesquisaGlobal2 *f) {
            seen << f->windowTitle() << f->B_Pesquisa->text() << f->B_Cancela->text();
            ops = items(f->ComboBox2);
            // The shown operator searches as its Portuguese self: "Contendo" finds the middle of a name.
            f->Word_Search->setText(QStringLiteral("RUNO"));
            // This variant never accepts by itself, so OK is clicked whenever the dialog is still
            // open after the search. ResultField 1 makes the result the code.
            f->B_Pesquisa->click();
            if (f->isVisible()) f->B_OK->click();
        });
        EXPECT_EQ(seen, QStringList({QString::fromUtf8(c.caption), QString::fromUtf8(c.search), QString::fromUtf8(c.cancel)}));
        EXPECT_EQ(ops.first(), QString::fromUtf8(c.contains));
        EXPECT_EQ(picked.result.toInt(), 3) << "Bruno Dias";
    }
}

int main(int argc, char **argv)
{
    // The QApplication must exist before the fixture creates any widget.
    QApplication qapp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
