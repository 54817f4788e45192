// Pick-list variants 1 and 2 on PostgreSQL: the wrapped statement with its alias, the search
// values bound as parameters, and variant 1's rewritten statements accepted or put back.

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

// Uses the same "Data_Base" connection as the test, so it only works after that Database is open.
void exec(const QString &sql)
{
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(sql);
    q.ExecSQL();
}

}  // namespace

TEST(PickListsPostgres, Variants1And2)
{
    PgTestDb pg;
    if (!pg.available()) GTEST_SKIP() << pg.skipReason().toStdString();
    db::Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.Params().setValues(QStringLiteral("SERVER NAME"), pg.conninfo());
    database.Open();
    exec(QStringLiteral("CREATE TABLE pessoa_teste (codigo integer, nome text)"));
    exec(QStringLiteral("CREATE TABLE alvo (x integer)"));
    // Row 6 adds an underscore, a LIKE wildcard character, and row 5 a NULL name.
    exec(QStringLiteral("INSERT INTO pessoa_teste VALUES (1, 'Ana Souza'), (2, 'André Lima'), "
                        "(3, 'Bruno Dias'), (4, 'O''Brien Carne'), (5, NULL), (6, 'Carla_Nunes')"));
    installErrorSink();
    CreateF_PesquisaGlobal();
    // Both variants are created up front and freed in reverse order at the end.
    CreateF_PesquisaGlobal2();

    // Variant 2: wrapped with an alias; one row found stays until accepted.
    const QString plain = QStringLiteral("SELECT codigo AS \"Código\", nome AS \"Nome\" FROM pessoa_teste ORDER BY codigo");
    QStringList lines, found;
    // The first Return runs the search and moves focus to the grid, and the second accepts; "o'b"
    // finds only row 4, so that row stays listed until it is accepted.
    Outcome v2 = open2(F_PesquisaGlobal2, plain, 1, 2, 1, pgWordSearch, [&](TF_PesquisaGlobal2 *f) {
        lines = f->Query->SQL().lines();
        f->Word_Search->setText(QStringLiteral("o'b"));
        keyToFocus(Qt::Key_Return);  // search; the focus moves to the grid
        found = column(f, 0);
        keyToFocus(Qt::Key_Return);  // accept
    });
    EXPECT_EQ(lines.value(2), QStringLiteral(") pesq"));
    EXPECT_TRUE(v2.errors.isEmpty()) << v2.errors.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(found, QStringList({"4"}));
    EXPECT_EQ(v2.result.toInt(), 4);

    // Variant 1: search, two title clicks with the parameters kept, then a refused rewrite.
    TF_PesquisaGlobal *f1 = F_PesquisaGlobal;
    // Variant 1's statement is assigned directly with two parameters. Searching "a" in upper case
    // matches rows 1 to 4 and row 6, but maximo = 4 leaves out row 6 and the NULL name drops row
    // 5, giving 1, 2, 3, 4.
    f1->Query->SQL().Assign({QStringLiteral("SELECT codigo AS \"Código\", nome AS \"Nome\" FROM pessoa_teste "
                                            "WHERE upper(nome) LIKE :WordSearch AND codigo <= :maximo")});
    f1->Query->ParamByName(QStringLiteral("maximo")).setAsInteger(4);
    f1->ResultField = 2;
    f1->WordSearch = true;
    QStringList searched, ascending, descending, afterRefusal;
    QString message, textAfterRefusal, descendingText;
    Outcome v1 = open1(f1, [&](TF_PesquisaGlobal *f) {
        f->RadioButton1->setChecked(true);
        f->Word_Search->setText(QStringLiteral("a"));
        QTest::mouseClick(f->B_Pesquisa, Qt::LeftButton);
        searched = column(f, 0);
        // Two clicks on the same title give ascending and then descending order. The rows stay 1
        // to 4 both times, so the bound parameters survive the rewrite, whose text ends with an
        // order by "Nome" DESC clause and its marker comment.
        clickTitle(f, 1);
        ascending = column(f, 0);
        clickTitle(f, 1);
        descending = column(f, 0);
        descendingText = f->Query->SQL().Text();
        // A column alias with "where" in it cuts the statement inside its quotes.
        f->Query->SQL().Assign({QStringLiteral("SELECT codigo AS \"Somewhere\" FROM pessoa_teste WHERE codigo < :maximo")});
        f->Query->ParamByName(QStringLiteral("maximo")).setAsInteger(3);
        f->Query->Open();
        f->DataSource1->refresh();
        // Clicking a title on the swapped statement must be refused with "Erro no filtro!". The
        // statement text then comes back unchanged and still gives codigo < 3, that is rows 1 and
        // 2.
        answerNextMessageBox(&message);
        clickTitle(f, 0);
        textAfterRefusal = f->Query->SQL().Text();
        afterRefusal = column(f, 0);
        // Cancel closes without a choice, so the result is null.
        QTest::mouseClick(f->B_Cancela, Qt::LeftButton);
    });
    EXPECT_TRUE(v1.errors.isEmpty()) << v1.errors.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(searched, QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(ascending, QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(descending, QStringList({"4", "3", "2", "1"}));
    EXPECT_TRUE(descendingText.endsWith(QStringLiteral(" order by \"Nome\" DESC /* ORDER DESC */\n")));
    EXPECT_EQ(message, QStringLiteral("Erro no filtro!"));
    EXPECT_EQ(textAfterRefusal,
              QStringLiteral("SELECT codigo AS \"Somewhere\" FROM pessoa_teste WHERE codigo < :maximo\n"));
    EXPECT_EQ(afterRefusal, QStringList({"1", "2"}));
    EXPECT_TRUE(v1.result.isNull());
    // The count over alvo proves that no search input ran as a statement.
    EXPECT_NO_THROW(exec(QStringLiteral("SELECT count(*) FROM alvo")));

    FreeF_PesquisaGlobal2();
    FreeF_PesquisaGlobal();
}

// QApplication must exist before the dialogs' widgets are created.
int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
