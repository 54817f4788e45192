// The pick-list's statement on PostgreSQL: the wrapped sub-query needs an alias there, and the
// search value travels as a bound parameter (text compared with text and with integer columns).

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QToolButton>

#include "SearchDialogHarness.h"
#include "db/Database.h"
#include "framework/QueryTableModel.h"
#include "pg/PgTestDb.h"
#include "TestRun.h"

using namespace searchtest;

namespace {

// Shared by the name search and by both literal inputs; ORDER BY codigo keeps the row order fixed,
// so the expected codes do not depend on the server's own ordering.
const QString kPlain = QStringLiteral(
    "SELECT codigo AS \"Código\", nome AS \"Nome\" FROM pessoa_teste ORDER BY codigo");

// Runs a statement that returns no rows through a fresh db::Query on the "Data_Base" connection,
// so it only works after the test has opened a Database under that same name.
void exec(const QString &sql)
{
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(sql);
    q.ExecSQL();
}

}  // namespace

TEST(SearchDialogPostgres, SearchBindsTheValueAndWrapsWithAnAlias)
{
    PgTestDb pg;
    // Without a reachable server the whole test is skipped rather than failed, and the reason from
    // PgTestDb is shown.
    if (!pg.available()) GTEST_SKIP() << pg.skipReason().toStdString();
    db::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.Params().setValues(QStringLiteral("SERVER NAME"), pg.conninfo());
    database.Open();
    exec(QStringLiteral("CREATE TABLE pessoa_teste (codigo integer, nome text)"));
    exec(QStringLiteral("CREATE TABLE alvo (x integer)"));
    // Row 4 carries an embedded quote and row 5 a NULL name, so searches must cope with both;
    // table alvo exists only to prove at the end that typed text never ran as a statement.
    exec(QStringLiteral("INSERT INTO pessoa_teste VALUES (1, 'Ana Souza'), (2, 'André Lima'), "
                        "(3, 'Bruno Dias'), (4, 'O''Brien Carne'), (5, NULL)"));
    installErrorSink();
    CreateF_PesquisaGlobal5();
    TF_PesquisaGlobal5 *f = F_PesquisaGlobal5;

    QStringList lines;
    // The statement is read before anything is typed: its third line must be ") pesq", so the
    // original statement is wrapped as a sub-query and given that alias. "bru" matches only "Bruno
    // Dias", so Return picks code 3 and closes the dialog.
    Outcome byName = open(f, kPlain, 1, 2, 1, pgWordSearch, QStringLiteral("Nome"), [&](TF_PesquisaGlobal5 *f) {
        lines = f->Query->SQL().lines();
        f->Word_Search->setText(QStringLiteral("bru"));
        keyToFocus(Qt::Key_Return);
    });
    EXPECT_EQ(lines.value(2), QStringLiteral(") pesq"));
    EXPECT_TRUE(byName.errors.isEmpty()) << byName.errors.join(QStringLiteral("; ")).toStdString();
    EXPECT_FALSE(byName.leftOpen);
    EXPECT_EQ(byName.result.toInt(), 3);

    // A text parameter against an integer column, then a sort by title over the condition.
    QStringList codes;
    const QString newestFirst = QStringLiteral(
        "SELECT codigo AS \"Código\", nome AS \"Nome\" FROM pessoa_teste ORDER BY codigo DESC");
    // "3" goes as text against the integer codigo column; the expected codes come out ascending,
    // 1, 2, 3, although the statement asks for DESC, so the title click's sort replaces the
    // statement's order while the search condition stays.
    Outcome byCode = open(f, newestFirst, 2, 1, 6, pgWordSearch, {}, [&](TF_PesquisaGlobal5 *f) {
        f->RadioIdentico->setChecked(true);
        f->Word_Search->setText(QStringLiteral("3"));
        QTest::mouseClick(f->B_Localiza, Qt::LeftButton);
        clickTitle(f, 1);
        codes = column(f, 0);
    });
    EXPECT_TRUE(byCode.errors.isEmpty()) << byCode.errors.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(codes, QStringList({"1", "2", "3"}));
    // Set on the reused dialog object before the loop, whose opens do not touch the radio buttons
    // themselves.
    f->RadioMaiuscula->setChecked(true);

    // "o'b" must match row 4 as plain text, and the text shaped like a statement end plus DROP
    // must match nothing, so the dialog stays open; with a bound value neither input becomes part
    // of the SQL.
    for (const char *typed : {"o'b", "'; DROP TABLE alvo; --"}) {
        Outcome literal = open(f, kPlain, 1, 2, 3, pgWordSearch, {}, [&](TF_PesquisaGlobal5 *f) {
            f->Word_Search->setText(QString::fromUtf8(typed));
            QTest::mouseClick(f->B_Localiza, Qt::LeftButton);
        });
        EXPECT_TRUE(literal.errors.isEmpty()) << literal.errors.join(QStringLiteral("; ")).toStdString();
        if (QByteArray(typed) == "o'b") EXPECT_EQ(literal.result.toInt(), 4);
        else EXPECT_TRUE(literal.leftOpen);
    }
    // Counting alvo only succeeds if the table survived the second input.
    EXPECT_NO_THROW(exec(QStringLiteral("SELECT count(*) FROM alvo")));

    FreeF_PesquisaGlobal5();
}

// QApplication must exist before any dialog widget is created.
int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}

// On the server the rows of a statement without end stop when the list has its share: closing
// the dialog cancels the rest, and the connection goes on.
TEST(SearchDialogPostgres, EndlessStatementIsCutAndCancelled)
{
    PgTestDb pg;
    if (!pg.available()) GTEST_SKIP() << pg.skipReason().toStdString();
    db::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.Params().setValues(QStringLiteral("SERVER NAME"), pg.conninfo());
    database.Open();
    installErrorSink();
    CreateF_PesquisaGlobal5();
    int rows = 0;
    // The recursive query never ends, so the list stops at kRowLimit rows and Escape closes the
    // dialog while the server still has rows left.
    Outcome o = open(F_PesquisaGlobal5,
                     QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                                    "SELECT n AS \"N\", 'x'::text AS \"Nome\" FROM r"),
                     1, 2, 1, pgWordSearch, {}, [&](TF_PesquisaGlobal5 *f) {
                         rows = f->DataSource1->rowCount();
                         keyToFocus(Qt::Key_Escape);
                     });
    EXPECT_TRUE(o.errors.isEmpty()) << o.errors.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(rows, TF_PesquisaLista::kRowLimit);
    EXPECT_TRUE(F_PesquisaGlobal5->Truncated());
    // No transaction left open, no cancel left over for the next statements.
    exec(QStringLiteral("CREATE TABLE depois (x integer)"));
    exec(QStringLiteral("INSERT INTO depois VALUES (1)"));
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT count(*) FROM depois"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    FreeF_PesquisaGlobal5();
}
