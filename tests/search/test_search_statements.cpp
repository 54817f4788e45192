// The pick-lists' statement rewriters as text in, text out.

#include <gtest/gtest.h>

#include "TestRun.h"

#include "db/Types.h"
#include "search/SearchStatements.h"

// Tests the pick-list statement helpers as plain text in, text out. toggledOrder cuts a statement
// at its "where" and "order by" and appends an ordering on a quoted field; repeated calls on the
// same field flip it between ascending and descending. listStatement wraps a statement in a
// dialect's sub-select followed by two marker lines, and withCondition and withOrder rewrite the
// lines after those markers. The parameterized suite feeds single statements through text(), which
// appends the line break a query's lines carry. The click test chains each result into the next
// call to follow the toggle. PrintTo makes gtest show QStrings as quoted text in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace search;

namespace {

// These are the suffixes toggledOrder writes after the quoted field. A statement already ordered
// by the same field with kAsc turns to kDesc on the next call. A caller's plain ORDER BY of that
// field, without the comment, gives kAsc.
const QString kAsc = QStringLiteral(" ASC /* ORDER ASC */");
const QString kDesc = QStringLiteral(" DESC /* ORDER DESC */");

// What the query's lines give as text: each line ended by a line break.
QString text(const QString &statement) { return statement + QLatin1Char('\n'); }

}  // namespace

// name becomes the suffix of each generated test's name through the generator at the end of the
// instantiation, so it must hold only letters, digits and underscores.
struct ToggleCase {
    const char *name;
    const char *statement;  // one statement line
    const char *field;
    const char *expected;   // empty: refused
};

class ToggledOrder : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(ToggledOrder, CutsAtWhereAndOrderByAndOrdersByTheQuotedField)
{
    const ToggleCase &c = GetParam();
    // The statement gets a trailing line break from text(), as the caller's lines would have. The
    // field is passed unquoted and comes back in double quotes, with any quote inside it doubled.
    const auto out = toggledOrder(text(QString::fromUtf8(c.statement)), QString::fromUtf8(c.field));
    if (QByteArray(c.expected).isEmpty()) {
        // When a refusal was expected, the streamed text shows what toggledOrder produced instead.
        EXPECT_FALSE(out.has_value()) << out.value_or(QString()).toStdString();
    } else {
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(*out, QString::fromUtf8(c.expected));
    }
}

// The expected texts follow one pattern. The part before "where" is kept as it is. Then come "
// where " and the condition trimmed of spaces and line breaks, then " order by " and the quoted
// field; any old ORDER BY tail is dropped. For example, "SELECT a FROM t WHERE   a > :x   ORDER BY
// a DESC" keeps "SELECT a FROM t " with its space, so two spaces precede "where". With neither
// keyword, the statement keeps its line break and the clause follows it. An empty condition, as
// after "twhere", adds no where at all.
INSTANTIATE_TEST_SUITE_P(
    Statements, ToggledOrder,
    ::testing::Values(
        ToggleCase{"NoConditionNoOrder", "SELECT a, b FROM t", "b",
                   "SELECT a, b FROM t\n order by \"b\" ASC /* ORDER ASC */"},
        ToggleCase{"ConditionTrimmedOrderReplaced", "SELECT a FROM t WHERE   a > :x   ORDER BY a DESC", "a",
                   "SELECT a FROM t  where a > :x order by \"a\" ASC /* ORDER ASC */"},
        ToggleCase{"ConditionOnly", "select * from t where x = 1", "x",
                   "select * from t  where x = 1 order by \"x\" ASC /* ORDER ASC */"},
        ToggleCase{"OrderOnly", "select a, b from t order by a", "b",
                   "select a, b from t  order by \"b\" ASC /* ORDER ASC */"},
        // The caller already orders by this very column: the click still sorts, ascending.
        ToggleCase{"CallerOrdersByTheColumn", "select a as \"Nome\" from t order by \"Nome\"", "Nome",
                   "select a as \"Nome\" from t  order by \"Nome\" ASC /* ORDER ASC */"},
        ToggleCase{"QuoteInColumnNameDoubled", "select 1 as \"Qu\"\"ote\" from t", "Qu\"ote",
                   "select 1 as \"Qu\"\"ote\" from t\n order by \"Qu\"\"ote\" ASC /* ORDER ASC */"},
        ToggleCase{"InjectionInColumnNameStaysInsideTheQuotes", "select x from t", "x\"; drop table t; --",
                   "select x from t\n order by \"x\"\"; drop table t; --\" ASC /* ORDER ASC */"},
        // "where" inside a literal cuts there: the database refuses the result.
        ToggleCase{"WhereInsideALiteral", "select 'somewhere' as lugar from t", "lugar",
                   "select 'some where as lugar from t order by \"lugar\" ASC /* ORDER ASC */"},
        // An ordering ahead of the condition (a sub-query) would lose the condition: refused.
        ToggleCase{"OrderBySubqueryBeforeWhere", "select * from (select a from t order by a) s where a > 1", "a", ""},
        ToggleCase{"WhereAtTheVeryEnd", "select * from twhere", "a",
                   "select * from t order by \"a\" ASC /* ORDER ASC */"},
        ToggleCase{"EmptyStatement", "", "a", "\n order by \"a\" ASC /* ORDER ASC */"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ToggledOrderClicks, SameTitleTogglesAndAnotherTitleStartsAscending)
{
    QString s = text(QStringLiteral("select codigo, nome from pessoa where codigo > :minimo"));
    QStringList seen;
    // Each result is fed back, with a line break appended, as the next call's statement. So the
    // second and third "nome" calls see the marker written by the call before, and the "codigo"
    // call sees a different field.
    for (const char *field : {"nome", "nome", "nome", "codigo"}) {
        const auto out = toggledOrder(s, QString::fromUtf8(field));
        ASSERT_TRUE(out.has_value());
        seen << *out;
        s = text(*out);
    }
    const QString kept = QStringLiteral(" where codigo > :minimo order by ");
    EXPECT_EQ(seen[0], QStringLiteral("select codigo, nome from pessoa ") + kept + "\"nome\"" + kAsc);
    // Each pass keeps the text before "where" with its trailing space and then writes " where "
    // anew, so the gap grows by one space per call: two spaces after "pessoa" in seen[0], three in
    // seen[1], five in seen[3].
    EXPECT_EQ(seen[1], QStringLiteral("select codigo, nome from pessoa  ") + kept + "\"nome\"" + kDesc);
    EXPECT_EQ(seen[2], QStringLiteral("select codigo, nome from pessoa   ") + kept + "\"nome\"" + kAsc);
    EXPECT_EQ(seen[3], QStringLiteral("select codigo, nome from pessoa    ") + kept + "\"codigo\"" + kAsc);
}

TEST(ToggledOrderClicks, CarriageReturnLineBreaksAndUpperCaseKeywords)
{
    // Keywords are matched whatever their case and are written back in lower case. The CR LF
    // before WHERE stays in the kept head, while the line breaks inside the condition and after
    // ORDER BY go with the trimmed tail.
    const auto out = toggledOrder(QStringLiteral("SELECT A FROM T\r\nWHERE A = 1\r\nORDER BY A\r\n"), QStringLiteral("A"));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, QStringLiteral("SELECT A FROM T\r\n where A = 1 order by \"A\"") + kAsc);
}

TEST(ListStatement, WrapsTheCallersStatementInTheDialectsFormWithTheMarkersAndTheSort)
{
    // order is the field to sort by. An empty one adds no ORDER BY line, so sort is null. A
    // non-empty one is trimmed and quoted with inner quotes doubled, so " no\"me " becomes
    // "no""me". closing ends the sub-select: ")" alone for SQLite, ") pesq" for PostgreSQL.
    struct { db::Driver dialect; const char *order, *closing, *sort; } cases[] = {
        {db::Driver::SQLite, "", ")", nullptr},
        {db::Driver::PostgreSQL, "", ") pesq", nullptr},
        {db::Driver::SQLite, " no\"me ", ")", "ORDER BY \"no\"\"me\""},
        {db::Driver::PostgreSQL, "codigo", ") pesq", "ORDER BY \"codigo\""},
    };
    for (const auto &c : cases) {
        // The expected lines, in order: the opening, the caller's statement unchanged, the
        // dialect's closing, then the where and order markers that withCondition and withOrder
        // later look for.
        QStringList expected{"SELECT * FROM (", "select codigo from pessoa", c.closing, whereMarker(), orderByMarker()};
        if (c.sort) expected << c.sort;
        EXPECT_EQ(listStatement(QStringLiteral("select codigo from pessoa"), c.dialect, QString::fromUtf8(c.order)), expected)
            << int(c.dialect) << " " << c.order;
    }
    EXPECT_THROW(listStatement(QStringLiteral("select 1"), db::Driver::None, {}), db::Error);
}

TEST(MarkerLines, SearchReplacesTheConditionAndKeepsTheSortLines)
{
    const QStringList wrapped{"SELECT * FROM (", "select 1", ")", whereMarker(), orderByMarker(), "ORDER BY \"x\""};
    // withCondition puts the condition right after the where marker and drops whatever sat between
    // that marker and the order marker. A second search therefore replaces the first condition
    // instead of stacking another under it.
    const QStringList once = withCondition(wrapped, QStringLiteral("WHERE \"x\" = :Pesquisa"));
    EXPECT_EQ(once, QStringList({"SELECT * FROM (", "select 1", ")", whereMarker(), "WHERE \"x\" = :Pesquisa",
                                 orderByMarker(), "ORDER BY \"x\""}));
    const QStringList twice = withCondition(once, QStringLiteral("WHERE \"y\" LIKE :Pesquisa"));
    EXPECT_EQ(twice, QStringList({"SELECT * FROM (", "select 1", ")", whereMarker(), "WHERE \"y\" LIKE :Pesquisa",
                                  orderByMarker(), "ORDER BY \"x\""}));
    // withOrder rewrites only what follows the order marker, quoting the field with its quote
    // doubled. The condition lines and everything above them are left as they were.
    const QStringList sorted = withOrder(twice, QStringLiteral("a\"b"));
    EXPECT_EQ(sorted.mid(3), QStringList({whereMarker(), "WHERE \"y\" LIKE :Pesquisa", orderByMarker(),
                                          "ORDER BY \"a\"\"b\""}));
    // Lines without markers: nothing is lost.
    EXPECT_EQ(withCondition({}, QStringLiteral("c")), QStringList({whereMarker(), "c"}));
    EXPECT_EQ(withOrder({QStringLiteral("x")}, QStringLiteral("f")), QStringList({orderByMarker(), "ORDER BY \"f\""}));
}

TEST(Comparison, ValueIsBoundAndTrimmedWithTheWildcardsOfTheOperator)
{
    // op is the operator as the pick-list names it. Iniciado puts % after the value, Finalizado
    // before it and Contendo on both sides, while = and <> bind the value as it is. The value is
    // trimmed of spaces, tabs and line breaks but otherwise kept, quotes included, because it
    // travels as the bound parameter rather than inside the comparison text.
    struct { const char *op, *value, *cmp, *bound; } cases[] = {
        {"Iniciado", " O'B\r\n", "LIKE :P", "O'B%"},
        {"Finalizado", "x", "LIKE :P", "%x"},
        {"Contendo", "\tx ", "LIKE :P", "%x%"},
        {"Contendo", "", "LIKE :P", "%%"},
        {"=", " a b ", "= :P", "a b"},
        {"<>", "'", "<> :P", "'"},
    };
    for (const auto &c : cases) {
        // The third argument names the parameter; the comparison text refers to it with a leading
        // colon, giving "LIKE :P" or "= :P".
        const Comparison got = comparison(QString::fromUtf8(c.op), QString::fromUtf8(c.value), QStringLiteral("P"));
        EXPECT_EQ(got.Comparacao, QString::fromUtf8(c.cmp)) << c.op;
        EXPECT_EQ(got.Valor, QString::fromUtf8(c.bound)) << c.op;
    }
    // Only ASCII letters change case. Accented letters pass through both functions untouched, so
    // only the a and o of "ação" change.
    EXPECT_EQ(asciiUpper(QStringLiteral("ação é")), QStringLiteral("AçãO é"));
    EXPECT_EQ(asciiLower(QStringLiteral("AÇÃO É")), QStringLiteral("aÇÃo É"));
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // gtest's own flags are parsed out of argc and argv first; freight_test::runAllTests then
    // gives the program's exit code.
    return freight_test::runAllTests();
}
