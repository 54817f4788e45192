// Statements per dialect (db/Dialect.h): the text a connection's dialect takes, the refusal of
// a dialect a statement has no text for, and the statements with nothing to run in a dialect.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "SqliteLayout.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Query.h"

namespace {

using db::Driver;

constexpr db::PerDialect kBoth{.sqlite = "select get_empresa()", .postgresql = "select pkg_orvel.get_empresa()"};
constexpr db::PerDialect kPostgresOnly{.postgresql = "SELECT orvel.enable_role()"};
constexpr db::PerDialect kNone{};

struct TextCase {
    const char *name;
    const db::PerDialect &statement;
    Driver dialect;
    const char *text;     // nullptr: refused
    const char *refusal;  // what the refusal says
};

const TextCase kTextCases[] = {
    {"SqliteText", kBoth, Driver::SQLite, "select get_empresa()", nullptr},
    {"PostgresText", kBoth, Driver::PostgreSQL, "select pkg_orvel.get_empresa()", nullptr},
    {"LeftOutDialectNamesItAndTheOtherText", kPostgresOnly, Driver::SQLite, nullptr,
     "The statement has no SQLite text: SELECT orvel.enable_role()"},
    {"NoTextAtAll", kNone, Driver::PostgreSQL, nullptr, "The statement has no PostgreSQL text: (none in any dialect)"},
    {"NoConnectionNoDialect", kBoth, Driver::None, nullptr,
     "No SQL dialect to write a statement in: no database connection"},
};

class DialectText : public ::testing::TestWithParam<TextCase> {};

TEST_P(DialectText, TakesTheDialectsTextOrRefusesClearly) {
    const TextCase &c = GetParam();
    if (c.text) {
        EXPECT_EQ(db::text(c.statement, c.dialect), QString::fromUtf8(c.text));
        return;
    }
    try {
        db::text(c.statement, c.dialect);
        ADD_FAILURE() << "no refusal";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DialectText, ::testing::ValuesIn(kTextCases),
                         [](const auto &info) { return std::string(info.param.name); });

// On a connection: the text of its dialect replaces the statement line by line and closes the
// open query; an empty text leaves the query as it was, and a left-out one is refused.
TEST(DialectStatement, SetsTheConnectionsTextOrLeavesTheQueryAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    createEmptySqliteLayout(dir.path());
    db::Database database;
    database.setDatabaseName(QStringLiteral("Dialect_Base"));
    database.Params().setValues(QStringLiteral("SERVER NAME"), dir.path());

    db::Query q;
    q.setDatabaseName(QStringLiteral("Dialect_Base"));
    q.SQL().Add(QStringLiteral("select 1 as one"));
    q.Open();
    ASSERT_TRUE(q.Active());

    EXPECT_FALSE(db::setStatement(q, db::PerDialect{.sqlite = "", .postgresql = "select 2"}));
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.SQL().Text(), QStringLiteral("select 1 as one\n"));

    EXPECT_THROW(db::setStatement(q, kPostgresOnly), db::Error);
    EXPECT_TRUE(q.Active());

    ASSERT_TRUE(db::setStatement(q, db::PerDialect{.sqlite = "select 3 as three\n where 1 = 1",
                                                   .postgresql = "select 4 as four"}));
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(q.SQL().Count(), 2);
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("three")).AsInteger(), 3);
}

}  // namespace
