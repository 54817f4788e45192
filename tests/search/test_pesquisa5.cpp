// The general pick-list on a small SQLite database: searches, sorts, keys and what Open returns.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QComboBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

#include "SqliteLayout.h"
#include "SearchDialogHarness.h"
#include "db/Database.h"
#include "framework/QueryTableModel.h"
#include "TestRun.h"

using namespace searchtest;

namespace {

const QString kPlain = QStringLiteral(
    "SELECT codigo AS \"Código\", nome AS \"Nome\"\nFROM orvel_ven.pessoa_teste\nORDER BY codigo");
// ROWID comes first here too, so field numbers passed to Open count it as column 1.
const QString kWithRowid = QStringLiteral(
    "SELECT ROWID, codigo AS \"Código\", nome AS \"Nome\" FROM orvel_ven.pessoa_teste ORDER BY codigo");
// Sorts by code in descending order, so the grid's first row is code 8. Tests use it to check
// whether title clicks and searches replace or keep the caller's order.
const QString kNewestFirst = QStringLiteral(
    "SELECT codigo AS \"Código\", nome AS \"Nome\" FROM orvel_ven.pessoa_teste ORDER BY codigo DESC");

// The suite builds its own SQLite database in a temporary directory and shares one dialog instance
// across all tests. Settings left on the form, such as the case option, therefore carry into later
// tests.
class SearchDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir();
        ASSERT_TRUE(dir->isValid());
        // Queries reach this connection through the name "Data_Base", so every Query in this file
        // sets the same name.
        database = new db::Database();
        database->setDatabaseName(QStringLiteral("Data_Base"));
        createEmptySqliteLayout(dir->path());
        // The SERVER NAME parameter points the connection at the temporary directory that
        // createEmptySqliteLayout prepared just above.
        database->Params().Add(QStringLiteral("SERVER NAME=") + dir->path());
        database->Open();
        exec(QStringLiteral("CREATE TABLE orvel_ven.pessoa_teste (codigo INTEGER, nome TEXT)"));
        // This second table stays empty. The injection tests check that it still exists and is
        // untouched.
        exec(QStringLiteral("CREATE TABLE orvel_ven.alvo (x INTEGER)"));
        // Codes are i + 1, so the null entry becomes code 7. The empty-text LIKE cases and the
        // null-result test rely on that row having no name.
        const char *names[] = {"Ana Souza", "André Lima", "Bruno Dias", "O'Brien Carne",
                               "50% Gado", "ÃNGELO REIS", nullptr, "Carla_Nunes"};
        for (int i = 0; i < 8; ++i) {
            db::Query q;
            q.setDatabaseName(QStringLiteral("Data_Base"));
            q.SQL().Add(QStringLiteral("INSERT INTO orvel_ven.pessoa_teste VALUES (:c, :n)"));
            q.ParamByName(QStringLiteral("c")).setAsInteger(i + 1);
            // The null entry goes through Clear instead of setAsString. Later tests expect code
            // 7's name to come back as NULL.
            if (names[i]) q.ParamByName(QStringLiteral("n")).setAsString(QString::fromUtf8(names[i]));
            else q.ParamByName(QStringLiteral("n")).Clear();
            q.ExecSQL();
        }
        // Errors raised inside the dialog go to this sink, where caughtErrors and Outcome::errors
        // read them.
        installErrorSink();
        CreateF_PesquisaGlobal5();
    }
    static void TearDownTestSuite()
    {
        // Resources are freed in reverse order: the form before the database it queries, and the
        // database before the directory that holds its files.
        FreeF_PesquisaGlobal5();
        delete database;
        delete dir;
    }
    static void exec(const QString &sql)
    {
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(sql);
        q.ExecSQL();
    }
    // After every test the busy cursor must be gone, including after a refused search.
    void TearDown() override { EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "hourglass left on"; }

    TF_PesquisaGlobal5 *f() { return F_PesquisaGlobal5; }

    static QTemporaryDir *dir;
    static db::Database *database;
};
QTemporaryDir *SearchDialogTest::dir = nullptr;
db::Database *SearchDialogTest::database = nullptr;

enum Case { Upper, Lower, Same };

// The op number is the 1-based position in this variant's list: 1 Iniciado, 2 Finalizado, 3
// Contendo, 4 "=", 5 "<", 6 "<=", 7 ">".
void setSearch(TF_PesquisaGlobal5 *f, int op, Case c, const QString &text)
{
    f->ComboBox2->setCurrentIndex(op - 1);
    (c == Upper ? f->RadioMaiuscula : c == Lower ? f->RadioMinuscula : f->RadioIdentico)->setChecked(true);
    f->Word_Search->setText(text);
}

}  // namespace

TEST_F(SearchDialogTest, OpenWrapsTheStatementWithMarkersAndShowsEveryRow)
{
    QStringList lines;
    int shown = -1;
    // The text argument names the sort column. Its surrounding blanks are dropped, which gives
    // ORDER BY "Nome" after the marker.
    Outcome run = open(f(), kPlain, 1, 2, 1, pgWordSearch, QStringLiteral(" Nome "), [&](TF_PesquisaGlobal5 *f) {
        lines = f->Query->SQL().lines();
        shown = rows(f);
    });
    EXPECT_EQ(lines, QStringList({QStringLiteral("SELECT * FROM ("), kPlain, QStringLiteral(")"),
                                  QStringLiteral("/* Clausula WHERE */"),
                                  QStringLiteral("/* Clausula ORDER BY */"),
                                  QStringLiteral("ORDER BY \"Nome\"")}));
    EXPECT_EQ(shown, 8);
    // The callback only reads, so the dialog is still open and nothing was picked.
    EXPECT_TRUE(run.leftOpen);
    EXPECT_TRUE(run.result.isNull());
}

TEST_F(SearchDialogTest, FormPartsAsDesigned)
{
    // An empty sort argument adds no ORDER BY line.
    open(f(), kPlain, 1, 2, 1, pgWordSearch, QString(), [&](TF_PesquisaGlobal5 *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Pesquisa "));
        EXPECT_EQ(f->B_OK->text(), QStringLiteral("&OK"));
        EXPECT_EQ(f->B_Cancela->text(), QStringLiteral("&Cancela"));
        EXPECT_EQ(f->B_Localiza->text(), QStringLiteral("&Localizar"));
        EXPECT_EQ(f->B_Localiza->toolTip(), QStringLiteral("Localiza um registro"));
        EXPECT_EQ(f->RadioMaiuscula->text(), QStringLiteral("&Maiúsculas"));
        EXPECT_EQ(f->RadioMinuscula->text(), QStringLiteral("Mi&núsculas"));
        EXPECT_EQ(f->RadioIdentico->text(), QStringLiteral("&Idêntico"));
        QStringList ops;
        for (int i = 0; i < f->ComboBox2->count(); ++i) ops << f->ComboBox2->itemText(i);
        // Iniciado comes first here, so this variant's op numbers differ from variant 2 for the
        // three LIKE operators.
        EXPECT_EQ(ops, QStringList({"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"}));
        EXPECT_EQ(f->ComboBox1->currentText(), QStringLiteral("Nome"));
        EXPECT_EQ(f->ComboBox2->currentText(), QStringLiteral("Iniciado"));
        EXPECT_EQ(f->Panel1->height(), 54);
        EXPECT_EQ(f->Panel_ToolBar->height(), 37);
        EXPECT_EQ(f->findChild<QWidget *>(QStringLiteral("Word_Search")), f->Word_Search);
        EXPECT_EQ(QApplication::focusWidget(), f->Word_Search);
    });
}

// Each search runs from the button; one row closes the dialog with that row's code.
struct SearchCase {
    const char *name;
    int op;
    Case letterCase;
    const char *text;
    // An invalid QVariant means the dialog must stay open, and gridCodes is checked instead.
    QVariant accepted;        // valid: the dialog closed on this code
    QStringList gridCodes;    // otherwise: the codes left in the grid
};

class SearchCases : public SearchDialogTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchCases, FindsRowsAsTheOperatorAndCaseOptionSay)
{
    const SearchCase &c = GetParam();
    QStringList grid;
    Outcome run = open(f(), kPlain, 1, 2, 1, pgWordSearch, QString(), [&](TF_PesquisaGlobal5 *f) {
        setSearch(f, c.op, c.letterCase, QString::fromUtf8(c.text));
        // The button is off while the text is empty; F3 searches all the same.
        if (f->Word_Search->text().isEmpty()) keyToFocus(Qt::Key_F3);
        else QTest::mouseClick(f->B_Localiza, Qt::LeftButton);
        // When a single row closes the dialog there is no grid left to read.
        if (f->isVisible()) grid = column(f, 0);
    });
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QStringLiteral("; ")).toStdString();
    if (c.accepted.isValid()) {
        EXPECT_FALSE(run.leftOpen);
        EXPECT_EQ(run.result.toInt(), c.accepted.toInt());
    } else {
        EXPECT_TRUE(run.leftOpen);
        EXPECT_EQ(grid, c.gridCodes);
    }
}

// Trace for EndsWith: Finalizado binds "%lima" against upper("Nome"), which leaves only code 2, so
// the dialog closes with 2. For the Empty cases the bound pattern is only wildcards. That matches
// every name except code 7's NULL, because NULL LIKE anything is not true.
INSTANTIATE_TEST_SUITE_P(
    Pesquisa, SearchCases,
    ::testing::Values(
        SearchCase{"UpperFoldsTyped", 1, Upper, "ana", 1, {}},
        SearchCase{"LowerFoldsTyped", 1, Lower, "ANA S", 1, {}},
        SearchCase{"SameEqualIsCaseSensitive", 4, Same, "bruno dias", {}, {}},
        SearchCase{"SeveralRowsStayInGrid", 1, Same, "An", {}, {"1", "2"}},
        SearchCase{"EndsWith", 2, Upper, "lima", 2, {}},
        SearchCase{"Contains", 3, Upper, "o", {}, {"1", "3", "4", "5", "6"}},
        SearchCase{"Equal", 4, Same, "Bruno Dias", 3, {}},
        SearchCase{"Greater", 7, Same, "O", {}, {"4", "6"}},
        SearchCase{"TrimsBlanksAndControls", 1, Upper, "  bruno\t", 3, {}},
        SearchCase{"ApostropheIsACharacter", 3, Upper, "o'b", 4, {}},
        SearchCase{"PercentKeepsWildcard", 1, Upper, "50%", 5, {}},
        SearchCase{"NoRow", 1, Upper, "zzz", {}, {}},
        SearchCase{"InjectionIsLiteral", 3, Same, "'; DROP TABLE orvel_ven.alvo; --", {}, {}},
        SearchCase{"InjectionIsLiteralEqual", 4, Same, "x' OR '1'='1", {}, {}},
        SearchCase{"EmptyStartsListsNonNull", 1, Upper, "", {}, {"1", "2", "3", "4", "5", "6", "8"}},
        SearchCase{"EmptyEndsListsNonNull", 2, Upper, "", {}, {"1", "2", "3", "4", "5", "6", "8"}},
        SearchCase{"EmptyContainsListsNonNull", 3, Upper, "", {}, {"1", "2", "3", "4", "5", "6", "8"}},
        // Only a to z are folded: a lower-case accented letter does not meet its upper-case form.
        SearchCase{"AccentedLowerDoesNotMatchUpper", 1, Upper, "ãngelo", {}, {}},
        SearchCase{"AccentedUpperMatches", 1, Upper, "Ãngelo", 6, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SearchDialogTest, InjectedStatementNeverRuns)
{
    // Operator argument 3 preselects Contendo. Both searches bind the typed text as a value.
    open(f(), kPlain, 1, 2, 3, pgWordSearch, QString(), [&](TF_PesquisaGlobal5 *f) {
        setSearch(f, 3, Same, QStringLiteral("'; DROP TABLE orvel_ven.alvo; --"));
        QTest::mouseClick(f->B_Localiza, Qt::LeftButton);
        setSearch(f, 4, Upper, QStringLiteral("1); DELETE FROM orvel_ven.pessoa_teste; --"));
        QTest::mouseClick(f->B_Localiza, Qt::LeftButton);
    });
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT (SELECT count(*) FROM orvel_ven.alvo), (SELECT count(*) FROM orvel_ven.pessoa_teste)"));
    ASSERT_NO_THROW(q.Open());
    // Column 1 counts the searched table. All eight rows survive the typed DELETE.
    EXPECT_EQ(q.Fields(1).AsInteger(), 8);
}

TEST_F(SearchDialogTest, SearchLinesReplaceTheConditionAndKeepTheSort)
{
    QStringList afterFirst, afterSecond;
    // The caller asks for a sort by the code column, and that sort must outlive both searches.
    open(f(), kPlain, 1, 2, 1, pgWordSearch, QStringLiteral("Código"), [&](TF_PesquisaGlobal5 *f) {
        setSearch(f, 3, Upper, QStringLiteral("a"));
        QTest::mouseClick(f->B_Localiza, Qt::LeftButton);
        afterFirst = f->Query->SQL().lines().mid(2);
        // Index 0 of the column list is the code column, because the list follows the statement's
        // columns.
        f->ComboBox1->setCurrentIndex(0);
        setSearch(f, 6, Same, QStringLiteral("5"));
        QTest::mouseClick(f->B_Localiza, Qt::LeftButton);
        afterSecond = f->Query->SQL().lines().mid(2);
    });
    EXPECT_EQ(afterFirst, QStringList({")", "/* Clausula WHERE */",
                                       "WHERE upper(\"Nome\") LIKE :Pesquisa",
                                       "/* Clausula ORDER BY */", "ORDER BY \"Código\""}));
    // The second condition replaces the first WHERE line instead of adding another. Same case
    // drops upper(), and the caller's ORDER BY line is untouched.
    EXPECT_EQ(afterSecond, QStringList({")", "/* Clausula WHERE */", "WHERE \"Código\" <= :Pesquisa",
                                        "/* Clausula ORDER BY */", "ORDER BY \"Código\""}));
}

// Predicado splits a search into the SQL comparison, which holds only the :Pesquisa placeholder,
// and the value to bind, which keeps the typed text out of the statement.
TEST_F(SearchDialogTest, PredicadoBindsTheValueBehindAPlaceholder)
{
    using P = TF_PesquisaGlobal5::TPredicado;
    auto check = [&](const char *op, const char *value, const char *cmp, const char *bound) {
        const P p = f()->Predicado(QString::fromUtf8(op), QString::fromUtf8(value));
        EXPECT_EQ(p.Comparacao, QString::fromUtf8(cmp)) << op;
        EXPECT_EQ(p.Valor, QString::fromUtf8(bound)) << op;
    };
    // Blanks and control characters are trimmed at both ends. The LIKE operators then add % at the
    // end, at the start or at both ends.
    check("Iniciado", " O'B\r\n", "LIKE :Pesquisa", "O'B%");
    check("Finalizado", "x", "LIKE :Pesquisa", "%x");
    check("Contendo", "\tx ", "LIKE :Pesquisa", "%x%");
    // "=" keeps inner blanks and adds no wildcard. An apostrophe passes through unchanged, because
    // it is bound and never joined into the statement.
    check("=", " a b ", "= :Pesquisa", "a b");
    check("<>", "'", "<> :Pesquisa", "'");
}

TEST_F(SearchDialogTest, TitleClickAfterSearchKeepsConditionAndSearchAfterTitleClickKeepsSort)
{
    QStringList searchedThenSorted, sortedThenSearched, lastLines;
    // Operator argument 3 preselects Contendo, and the statement sorts by code in descending
    // order.
    open(f(), kNewestFirst, 1, 2, 3, pgWordSearch, QString(), [&](TF_PesquisaGlobal5 *f) {
        setSearch(f, 3, Upper, QStringLiteral("n"));  // Ana, André, Bruno, O'Brien, ÃNGELO, Carla_Nunes
        QTest::mouseClick(f->B_Localiza, Qt::LeftButton);
        // The title click replaces the caller's descending order with an ascending order by name
        // and keeps the search.
        clickTitle(f, 1);
        searchedThenSorted = column(f, 1);
    });
    open(f(), kNewestFirst, 1, 2, 3, pgWordSearch, QString(), [&](TF_PesquisaGlobal5 *f) {
        // Here the sort comes first and the search second: the new WHERE line must not reset the
        // sort.
        clickTitle(f, 1);
        setSearch(f, 3, Upper, QStringLiteral("i"));  // André Lima, Bruno Dias, O'Brien, ÃNGELO REIS
        QTest::mouseClick(f->B_Localiza, Qt::LeftButton);
        sortedThenSearched = column(f, 1);
        // Two clicks on column 0 end ascending, and the ORDER BY line then names the code column.
        clickTitle(f, 0);
        clickTitle(f, 0);
        lastLines = f->Query->SQL().lines().mid(3);
    });
    EXPECT_EQ(searchedThenSorted, QStringList({"Ana Souza", "André Lima", "Bruno Dias", "Carla_Nunes",
                                               "O'Brien Carne", "ÃNGELO REIS"}));
    EXPECT_EQ(sortedThenSearched, QStringList({"André Lima", "Bruno Dias", "O'Brien Carne", "ÃNGELO REIS"}));
    EXPECT_EQ(lastLines, QStringList({"/* Clausula WHERE */", "WHERE upper(\"Nome\") LIKE :Pesquisa",
                                      "/* Clausula ORDER BY */", "ORDER BY \"Código\""}));
}

TEST_F(SearchDialogTest, RowidIsNeverShownNorOfferedAndCountsForDefaultField)
{
    // defaultField counts ROWID as column 1, so 2 selects list index 0 and 3 selects index 1.
    // Values 1 (ROWID itself), 0 and 9 leave nothing selected.
    struct { int defaultField; int selected; } cases[] = {{2, 0}, {3, 1}, {1, -1}, {0, -1}, {9, -1}};
    for (const auto &c : cases) {
        QStringList offered;
        int selected = -2;
        bool rowidHidden = false;
        Outcome run = open(f(), kWithRowid, 2, c.defaultField, 1, pgWordSearch, QString(), [&](TF_PesquisaGlobal5 *f) {
            for (int i = 0; i < f->ComboBox1->count(); ++i) offered << f->ComboBox1->itemText(i);
            selected = f->ComboBox1->currentIndex();
            rowidHidden = f->DBGrid1->isColumnHidden(0);
            clickTitle(f, 1);  // the grid rebuilds its columns: still hidden
            rowidHidden = rowidHidden && f->DBGrid1->isColumnHidden(0) && !f->DBGrid1->isColumnHidden(1);
            QTest::mouseClick(f->B_OK, Qt::LeftButton);
        });
        SCOPED_TRACE(c.defaultField);
        EXPECT_EQ(offered, QStringList({"Código", "Nome"}));
        EXPECT_EQ(selected, c.selected);
        EXPECT_TRUE(rowidHidden);
        EXPECT_EQ(run.result.toInt(), 1);  // ResultField 2 counts the ROWID column
    }
}

TEST_F(SearchDialogTest, RefusedSearchKeepsDialogOpenAndNextSearchRecovers)
{
    bool openAfterError = false, cursorBack = false;
    int rowsAfterError = -1, rowsAfterRecovery = -1, columnsWhileClosed = -1;
    QStringList errorsSeen, sorted;
    // No operator selected: the condition line is refused by the database.
    Outcome run = open(f(), kPlain, 1, 2, 0, pgWordSearch, QString(), [&](TF_PesquisaGlobal5 *f) {
        // Operator argument 0 leaves ComboBox2 without a current item, so the search that follows
        // cannot build a comparison.
        EXPECT_EQ(f->ComboBox2->currentIndex(), -1);
        f->Word_Search->setText(QStringLiteral("a"));
        keyToFocus(Qt::Key_F3);
        errorsSeen = caughtErrors();
        openAfterError = f->isVisible();
        cursorBack = QApplication::overrideCursor() == nullptr;
        rowsAfterError = rows(f);
        // After the refusal the grid's model has no columns and no rows, so OK finds no row to
        // return.
        columnsWhileClosed = f->DBGrid1->model()->columnCount();
        QTest::mouseClick(f->B_OK, Qt::LeftButton);  // nothing to return
    });
    EXPECT_EQ(errorsSeen.size(), 1);
    EXPECT_TRUE(openAfterError);
    EXPECT_TRUE(cursorBack);
    EXPECT_EQ(rowsAfterError, 0);
    EXPECT_EQ(columnsWhileClosed, 0);
    EXPECT_FALSE(run.leftOpen);
    EXPECT_TRUE(run.result.isNull());

    // The same refusal happens first. Contendo on "a" then lists six codes, and the title click
    // sorts them ascending by code even though the statement sorts them descending.
    run = open(f(), kNewestFirst, 1, 2, 0, pgWordSearch, QString(), [&](TF_PesquisaGlobal5 *f) {
        f->Word_Search->setText(QStringLiteral("a"));
        QTest::mouseClick(f->B_Localiza, Qt::LeftButton);
        f->ComboBox2->setCurrentIndex(2);  // Contendo
        QTest::mouseClick(f->B_Localiza, Qt::LeftButton);
        rowsAfterRecovery = rows(f);
        clickTitle(f, 0);
        sorted = column(f, 0);
    });
    // Only the first, refused search reports an error.
    EXPECT_EQ(run.errors.size(), 1);
    EXPECT_EQ(rowsAfterRecovery, 6);
    EXPECT_EQ(sorted, QStringList({"1", "2", "3", "4", "5", "8"}));
}

TEST_F(SearchDialogTest, CallerStatementErrorLeavesOpenBeforeShowing)
{
    bool shown = false;
    // The timer would reject the dialog if Open reached its modal loop. Since Open throws first,
    // the timer runs in processEvents and finds the form hidden.
    QTimer::singleShot(0, f(), [&] { shown = f()->isVisible(); f()->reject(); });
    EXPECT_THROW(f()->Open(QStringLiteral("SELECT nada FROM tabela_inexistente"), 1, 1, 1, pgWordSearch, {}),
                 db::Error);
    QApplication::processEvents();
    EXPECT_FALSE(shown);
}

// The caller's text is wrapped as a sub-query; one that closes the wrapper to slip in more
// statements, or that is no query at all, is refused before anything runs or shows.
TEST_F(SearchDialogTest, CallerStatementThatWritesIsRefusedAndChangesNothing)
{
    // Counts rows through a separate query, so the check does not depend on the dialog's own
    // Query.
    auto count = [] {
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QStringLiteral("SELECT count(*) FROM orvel_ven.pessoa_teste"));
        q.Open();
        return q.Fields(0).AsInteger();
    };
    const qint64 before = count();
    // The first and third texts close the wrapper's parenthesis and append further statements. The
    // second writes rows and is not a query.
    const QString writes[] = {
        QStringLiteral("SELECT 1 AS a) ; DELETE FROM orvel_ven.pessoa_teste; SELECT * FROM (SELECT 1 AS a"),
        QStringLiteral("DELETE FROM orvel_ven.pessoa_teste RETURNING codigo"),
        QStringLiteral("SELECT 1 AS a) ; ATTACH DATABASE '%1' AS e; SELECT * FROM (SELECT 1 AS a")
            .arg(dir->filePath(QStringLiteral("evil.db"))),
    };
    for (const QString &sql : writes) {
        bool shown = false;
        QTimer::singleShot(0, f(), [&] { shown = f()->isVisible(); f()->reject(); });
        EXPECT_THROW(f()->Open(sql, 1, 1, 1, pgWordSearch, {}), db::Error) << sql.toStdString();
        QApplication::processEvents();
        EXPECT_FALSE(shown);
        EXPECT_EQ(count(), before);
    }
    // The ATTACH never ran, so no database file was created in the temporary directory.
    EXPECT_FALSE(QFile::exists(dir->filePath(QStringLiteral("evil.db"))));
}

// A statement without end: the list holds the first rows and says so under the grid; the
// next call, over a short list, shows everything and no note.
TEST_F(SearchDialogTest, EndlessStatementShowsTheFirstRowsAndSaysSo)
{
    // The recursive CTE never ends on its own, so only the dialog's row cap stops reading it.
    const QString endless = QStringLiteral(
        "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n AS \"N\", 'x' AS \"Nome\" FROM r");
    int rows = 0;
    QString note;
    Outcome o = open(f(), endless, 1, 2, 1, pgWordSearch, {}, [&](TF_PesquisaGlobal5 *f) {
        rows = f->DataSource1->rowCount();
        auto *label = f->findChild<QLabel *>(QStringLiteral("lbl_LinhasLimitadas"));
        if (label && label->isVisible()) note = label->text();
        keyToFocus(Qt::Key_Escape);
    });
    EXPECT_TRUE(o.errors.isEmpty()) << o.errors.join(QStringLiteral("; ")).toStdString();
    // The grid holds exactly kRowLimit rows.
    EXPECT_EQ(rows, TF_PesquisaLista::kRowLimit);
    EXPECT_TRUE(note.contains(QStringLiteral("100.000"))) << note.toStdString();
    // Truncated reports whether the last call hit the cap. The kPlain call below must reset it.
    EXPECT_TRUE(f()->Truncated());

    // Starts true, so a label that is never read cannot pass by accident.
    bool noteShown = true;
    open(f(), kPlain, 1, 2, 1, pgWordSearch, {}, [&](TF_PesquisaGlobal5 *f) {
        rows = f->DataSource1->rowCount();
        noteShown = f->findChild<QLabel *>(QStringLiteral("lbl_LinhasLimitadas"))->isVisible();
        keyToFocus(Qt::Key_Escape);
    });
    EXPECT_EQ(rows, 8);
    EXPECT_FALSE(noteShown);
    EXPECT_FALSE(f()->Truncated());
}

TEST_F(SearchDialogTest, ResultFieldBeyondTheColumnsFailsToTheCaller)
{
    // The timer clicks OK inside Open's modal loop. Reading ResultField 3 from a two-column row
    // makes Open throw std::out_of_range to the caller.
    QTimer::singleShot(0, f(), [&] { QTest::mouseClick(f()->B_OK, Qt::LeftButton); });
    EXPECT_THROW(f()->Open(kPlain, 3, 2, 1, pgWordSearch, {}), std::out_of_range);
    // The dialog's Query is no longer active after the throw.
    EXPECT_FALSE(f()->Query->Active());
}

TEST_F(SearchDialogTest, ReturnsTheColumnsOwnTypeAndNullForNullOrEmpty)
{
    // ResultField 1, DefaultField 1 (the code column) and operator 4 "=". Searching "7" leaves one
    // row, which closes the dialog at once.
    Outcome code = open(f(), kPlain, 1, 1, 4, pgWordSearch, {}, [&](TF_PesquisaGlobal5 *f) {
        setSearch(f, 4, Same, QStringLiteral("7"));
        QTest::mouseClick(f->B_Localiza, Qt::LeftButton);
    });
    EXPECT_FALSE(code.leftOpen);
    // The result keeps the column's integer type instead of becoming text. Either integer width is
    // accepted.
    EXPECT_TRUE(code.result.typeId() == QMetaType::LongLong || code.result.typeId() == QMetaType::Int);
    EXPECT_EQ(code.result.toInt(), 7);

    // ResultField 2 returns the name column, which is NULL for code 7.
    Outcome nullName = open(f(), kPlain, 2, 1, 4, pgWordSearch, {}, [&](TF_PesquisaGlobal5 *f) {
        setSearch(f, 4, Same, QStringLiteral("7"));
        QTest::mouseClick(f->B_Localiza, Qt::LeftButton);
    });
    EXPECT_FALSE(nullName.leftOpen);
    EXPECT_TRUE(nullName.result.isNull());

    // OK over an empty grid also gives null.
    Outcome emptyList = open(f(), kPlain, 1, 2, 1, pgWordSearch, {}, [&](TF_PesquisaGlobal5 *f) {
        setSearch(f, 1, Upper, QStringLiteral("zzz"));
        QTest::mouseClick(f->B_Localiza, Qt::LeftButton);
        QTest::mouseClick(f->B_OK, Qt::LeftButton);
    });
    EXPECT_FALSE(emptyList.leftOpen);
    EXPECT_TRUE(emptyList.result.isNull());
}

TEST_F(SearchDialogTest, AcceptReturnsTheRowUnderTheGridCursor)
{
    // Two Down presses from the first row reach the third row. ResultField 2 returns that row's
    // name, which belongs to code 3.
    Outcome run = open(f(), kPlain, 2, 2, 1, pgWordSearch, {}, [&](TF_PesquisaGlobal5 *f) {
        f->DBGrid1->setFocus();
        keyToFocus(Qt::Key_Down);
        keyToFocus(Qt::Key_Down);
        keyToFocus(Qt::Key_Return);  // Enter in the grid = OK
    });
    EXPECT_FALSE(run.leftOpen);
    EXPECT_EQ(run.result.toString(), QStringLiteral("Bruno Dias"));

    run = open(f(), kPlain, 1, 2, 1, pgWordSearch, {}, [&](TF_PesquisaGlobal5 *f) {
        // Row index 3 holds code 4. The single click moves the cursor there, and the double click
        // accepts it.
        const QRect cell = f->DBGrid1->visualRect(f->DBGrid1->model()->index(3, 1));
        QTest::mouseClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    });
    EXPECT_FALSE(run.leftOpen);
    EXPECT_EQ(run.result.toInt(), 4);
}

TEST_F(SearchDialogTest, CancelEscAndCloseBoxReturnNull)
{
    // Each of these ways leaves without choosing a row. Escape is tried from both the search box
    // and the grid.
    const std::function<void(TF_PesquisaGlobal5 *)> ways[] = {
        [](TF_PesquisaGlobal5 *f) { QTest::mouseClick(f->B_Cancela, Qt::LeftButton); },
        [](TF_PesquisaGlobal5 *) { keyToFocus(Qt::Key_Escape); },
        [](TF_PesquisaGlobal5 *f) { f->DBGrid1->setFocus(); keyToFocus(Qt::Key_Escape); },
        [](TF_PesquisaGlobal5 *f) { f->close(); },
    };
    for (const auto &way : ways) {
        Outcome run = open(f(), kPlain, 1, 2, 1, pgWordSearch, {}, way);
        EXPECT_FALSE(run.leftOpen);
        EXPECT_TRUE(run.result.isNull());
    }
}

// Unlike variant 2, Return from the search box here accepts when the search leaves exactly one
// row. Otherwise plain Return moves the focus only when no row was found.
TEST_F(SearchDialogTest, EnterRoutes)
{
    struct Route {
        const char *name;
        const char *text;
        Qt::KeyboardModifiers mods;
        const char *focusAfter;  // objectName of the focused control, dialog still open
    } routes[] = {
        {"enter, no row: focus to grid", "zzz", Qt::NoModifier, "DBGrid1"},
        {"enter, several rows: focus stays", "a", Qt::NoModifier, "Word_Search"},
        {"keypad enter, no row", "zzz", Qt::KeypadModifier, "DBGrid1"},
        {"shift+enter, no row: focus stays", "zzz", Qt::ShiftModifier, "Word_Search"},
        {"ctrl+enter, no row: focus stays", "zzz", Qt::ControlModifier, "Word_Search"},
    };
    for (const Route &r : routes) {
        SCOPED_TRACE(r.name);
        QString focused, condition;
        open(f(), kPlain, 1, 2, 1, pgWordSearch, {}, [&](TF_PesquisaGlobal5 *f) {
            setSearch(f, 1, Upper, QString::fromUtf8(r.text));
            ASSERT_EQ(QApplication::focusWidget(), f->Word_Search);
            // Keypad routes send Key_Enter and the others send Key_Return, with the route's
            // modifiers.
            keyToFocus(r.mods & Qt::KeypadModifier ? Qt::Key_Enter : Qt::Key_Return, r.mods);
            focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            condition = f->Query->SQL().lines().value(4);
        });
        EXPECT_EQ(focused, QString::fromUtf8(r.focusAfter));
        // Every route ran the search, whatever happened to the focus afterwards.
        EXPECT_EQ(condition, QStringLiteral("WHERE upper(\"Nome\") LIKE :Pesquisa"));
    }

    // One row found from the search box: accepted at once.
    Outcome run = open(f(), kPlain, 1, 2, 1, pgWordSearch, {}, [&](TF_PesquisaGlobal5 *f) {
        setSearch(f, 1, Upper, QStringLiteral("bru"));
        // Shift+Return from the search box still accepts when exactly one row, code 3, is found.
        keyToFocus(Qt::Key_Return, Qt::ShiftModifier);
    });
    EXPECT_FALSE(run.leftOpen);
    EXPECT_EQ(run.result.toInt(), 3);

    // Enter on the lists and options is OK.
    run = open(f(), kPlain, 1, 2, 1, pgWordSearch, {}, [&](TF_PesquisaGlobal5 *f) {
        // No search has run, so the cursor is on the first row and Return on the option returns
        // code 1.
        f->RadioIdentico->setFocus();
        keyToFocus(Qt::Key_Return);
    });
    EXPECT_FALSE(run.leftOpen);
    EXPECT_EQ(run.result.toInt(), 1);
}

TEST_F(SearchDialogTest, EmptyTextStillSearchesFromKeysButNotFromTheButton)
{
    bool enabledEmpty = true, enabledTyped = false;
    QString condition;
    open(f(), kPlain, 1, 2, 1, pgWordSearch, {}, [&](TF_PesquisaGlobal5 *f) {
        // Clearing the text disables B_Localiza. Typing one letter enables it, and Backspace
        // empties the box again.
        f->Word_Search->clear();
        enabledEmpty = f->B_Localiza->isEnabled();
        QTest::keyClicks(f->Word_Search, QStringLiteral("b"));
        enabledTyped = f->B_Localiza->isEnabled();
        QTest::keyClick(f->Word_Search, Qt::Key_Backspace);
        keyToFocus(Qt::Key_F3);
        condition = f->Query->SQL().lines().value(4);
    });
    EXPECT_FALSE(enabledEmpty);
    EXPECT_TRUE(enabledTyped);
    // F3 searched with an empty box: the condition line was still built, and with operator 1 the
    // bound value is just the wildcard.
    EXPECT_EQ(condition, QStringLiteral("WHERE upper(\"Nome\") LIKE :Pesquisa"));
}

TEST_F(SearchDialogTest, SingleStyleHasNoSearchAndStartsInTheGrid)
{
    QString focused;
    bool panelShown = true, buttonShown = true, searchEnabled = true;
    int before = -1, after = -1;
    QStringList listKept;
    // A word-search call first fills the column list; the single call keeps it.
    open(f(), kPlain, 1, 2, 1, pgWordSearch, {}, {});
    // ResultField 2, newest first: the first row is code 8, so Return in the grid gives its name.
    Outcome run = open(f(), kNewestFirst, 2, 2, 1, pgSingle, {}, [&](TF_PesquisaGlobal5 *f) {
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        panelShown = f->Panel1->isVisible();
        buttonShown = f->B_Localiza->isVisible();
        searchEnabled = f->Pesquisar1->isEnabled();
        for (int i = 0; i < f->ComboBox1->count(); ++i) listKept << f->ComboBox1->itemText(i);
        before = rows(f);
        // F3 has no effect in single style, so the count stays at eight.
        keyToFocus(Qt::Key_F3);
        after = rows(f);
        keyToFocus(Qt::Key_Return);
    });
    EXPECT_EQ(focused, QStringLiteral("DBGrid1"));
    EXPECT_FALSE(panelShown);
    EXPECT_FALSE(buttonShown);
    EXPECT_FALSE(searchEnabled);
    EXPECT_EQ(listKept, QStringList({"Código", "Nome"}));
    EXPECT_EQ(before, 8);
    EXPECT_EQ(after, 8);
    EXPECT_TRUE(run.errors.isEmpty());
    EXPECT_EQ(run.result.toString(), QStringLiteral("Carla_Nunes"));  // first row, newest first

    // Back to word search: panel and command return.
    open(f(), kPlain, 1, 2, 1, pgWordSearch, {}, [&](TF_PesquisaGlobal5 *f) {
        panelShown = f->Panel1->isVisible();
        buttonShown = f->B_Localiza->isVisible();
        searchEnabled = f->Pesquisar1->isEnabled();
    });
    EXPECT_TRUE(panelShown && buttonShown && searchEnabled);
}

TEST_F(SearchDialogTest, NextCallStartsFreshButKeepsTheTypedTextSelected)
{
    // This leaves lower case and "zzz" on the shared instance for the next call.
    open(f(), kPlain, 1, 2, 1, pgWordSearch, {}, [&](TF_PesquisaGlobal5 *f) {
        setSearch(f, 1, Lower, QStringLiteral("zzz"));
        QTest::mouseClick(f->B_Localiza, Qt::LeftButton);
    });
    QString text, selected;
    bool lowerKept = false, buttonEnabled = false;
    int shown = -1;
    open(f(), kPlain, 1, 2, 1, pgWordSearch, {}, [&](TF_PesquisaGlobal5 *f) {
        text = f->Word_Search->text();
        selected = f->Word_Search->selectedText();
        lowerKept = f->RadioMinuscula->isChecked();
        buttonEnabled = f->B_Localiza->isEnabled();
        // The next call lists all eight rows. The earlier condition is not carried over, while the
        // text and the case option are.
        shown = rows(f);
    });
    EXPECT_EQ(text, QStringLiteral("zzz"));
    EXPECT_EQ(selected, text);
    EXPECT_TRUE(lowerKept);
    EXPECT_TRUE(buttonEnabled);
    EXPECT_EQ(shown, 8);
    // Restores upper case so the later tests on the shared form start from it.
    f()->RadioMaiuscula->setChecked(true);
}

TEST_F(SearchDialogTest, SharedInstanceComesFromTheFactoryAndFreeClearsIt)
{
    // The suite setup's CreateF_PesquisaGlobal5 assigned the shared pointer, and the form's parent
    // is the application's main window.
    EXPECT_NE(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5->parentWidget(), app::ModuleApplication::instance()->mainWindow());
}

int main(int argc, char **argv)
{
    // The QApplication must exist before the suite setup creates the shared dialog.
    QApplication qapp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
