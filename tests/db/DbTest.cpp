// The db layer on one backend per binary (db_sqlite, db_postgres), from one table of cases.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <unistd.h>
#include <QTimeZone>
#include <memory>

#include "db/Backend_p.h"
#include "db/Database.h"
#include "db/DirectConnection.h"
#include "db/Query.h"
#include "db/SqliteHook.h"
#include "db/Values_p.h"
#include "SqliteLayout.h"
#include "db/PgConnect_p.h"
#include "pg/PgTestDb.h"

using db::Driver;
using db::FieldType;

namespace {

#ifdef FREIGHT_DB_TEST_POSTGRES
const Driver kBackends[] = {Driver::PostgreSQL};
#else
const Driver kBackends[] = {Driver::SQLite};
#endif

std::string backendName(const ::testing::TestParamInfo<Driver> &info) {
    return info.param == Driver::SQLite ? "SQLite" : "PostgreSQL";
}

class DbTest : public ::testing::TestWithParam<Driver> {
protected:
    void SetUp() override {
        if (GetParam() == Driver::SQLite) {
            ASSERT_TRUE(m_dir.isValid());
            m_target = m_dir.path();
            createEmptySqliteLayout(m_target);
        } else {
            m_pg = std::make_unique<PgTestDb>();
            if (!m_pg->available()) GTEST_SKIP() << m_pg->skipReason().toStdString();
            m_target = m_pg->conninfo();
        }
        m_db = std::make_unique<db::Database>();
        m_db->setDatabaseName(QStringLiteral("Data_Base"));
        m_db->Params().setValues(QStringLiteral("SERVER NAME"), m_target);
        if (pg()) exec(QStringLiteral("CREATE SCHEMA orvel"));
    }
    void TearDown() override {
        m_db.reset();
        db::setSqliteConnectionHook({});
    }

    bool pg() const { return GetParam() == Driver::PostgreSQL; }
    QString per(const char *sqlite, const char *postgres) const {
        return QString::fromUtf8(pg() ? postgres : sqlite);
    }

    void exec(const QString &sql) {
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(sql);
        q.ExecSQL();
    }
    std::unique_ptr<db::Query> open(const QString &sql, bool uniDirectional = false) {
        auto q = std::make_unique<db::Query>();
        q->setDatabaseName(QStringLiteral("data_base"));
        q->setUniDirectional(uniDirectional);
        q->SQL().Add(sql);
        q->Open();
        return q;
    }

    // A table with one column of every type the layer knows.
    void createTypedTable() {
        exec(per("CREATE TABLE orvel.typed (id INTEGER, i INTEGER, f REAL, n NUMERIC(12,2), t TEXT, "
                 "d DATE, dt TIMESTAMP, b BLOB)",
                 "CREATE TABLE orvel.typed (id integer, i bigint, f double precision, n numeric(12,2), t text, "
                 "d date, dt timestamp, b bytea)"));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<PgTestDb> m_pg;
    QString m_target;
    std::unique_ptr<db::Database> m_db;
};

// ---- parameters ----

#ifndef FREIGHT_DB_TEST_POSTGRES  // backend-independent cases run once, in db_sqlite

struct ParamCase {
    const char *sql;
    std::vector<const char *> names;  // distinct, as written
    const char *rewritten;            // with PostgreSQL placeholders
};

const ParamCase kParamCases[] = {
    {"select :a + :A + :b", {"a", "b"}, "select $1 + $1 + $2"},
    {"select :1, :2, :1", {"1", "2"}, "select $1, $2, $1"},
    {"select :x::integer, CAST(:y AS text)", {"x", "y"}, "select $1::integer, CAST($2 AS text)"},
    {"select 'it''s :no', \"col:no\" from t", {}, "select 'it''s :no', \"col:no\" from t"},
    {"select 1 -- :no\n + :yes", {"yes"}, "select 1 -- :no\n + $1"},
    {"select /* :no\n :no */ :yes", {"yes"}, "select /* :no\n :no */ $1"},
    {"a := 1; b : c; d:", {}, "a := 1; b : c; d:"},
    {"where k = :Key and :key_2 > 0 and x=:KEY", {"Key", "key_2"}, "where k = $1 and $2 > 0 and x=$1"},
    {"select ':' || :v || 'x'", {"v"}, "select ':' || $1 || 'x'"},
    // escape strings: a backslash hides the quote after it; plain strings keep the backslash
    {"select E'it\\'s :no' || e'\\\\' || :yes", {"yes"}, "select E'it\\'s :no' || e'\\\\' || $1"},
    {"select 'a\\' || :yes || 'b'", {"yes"}, "select 'a\\' || $1 || 'b'"},
    {"select name'a\\' || :yes", {"yes"}, "select name'a\\' || $1"},
    // dollar-quoted bodies, with and without a tag; $ inside names and $1 start none
    {"select $$ :no 'x $$ || :yes", {"yes"}, "select $$ :no 'x $$ || $1"},
    {"as $f$ select :no $$ :no $f$; select :yes", {"yes"}, "as $f$ select :no $$ :no $f$; select $1"},
    {"select x$y$z, :v from t", {"v"}, "select x$y$z, $1 from t"},
    // array slices
    {"select arr[1:2], arr[:lo:3], m[i:j][2:3] from t where k = :k",
     {"lo", "k"},
     "select arr[1:2], arr[$1:3], m[i:j][2:3] from t where k = $2"},
};

class ParamParse : public ::testing::TestWithParam<ParamCase> {};

TEST_P(ParamParse, NamesAndPlaceholders) {
    const ParamCase &c = GetParam();
    const QString sql = QString::fromUtf8(c.sql);
    std::vector<QString> expected;
    for (const char *n : c.names) expected.push_back(QString::fromUtf8(n));
    EXPECT_EQ(db::parameterNames(sql), expected);

    std::vector<QString> lower;
    EXPECT_EQ(db::bindNamedParameters(sql, Driver::PostgreSQL, &lower).toStdString(), std::string(c.rewritten));
    ASSERT_EQ(lower.size(), expected.size());
    for (size_t i = 0; i < lower.size(); ++i) EXPECT_EQ(lower[i], expected[i].toLower());
}

INSTANTIATE_TEST_SUITE_P(Cases, ParamParse, ::testing::ValuesIn(kParamCases));

// Dates and date-times as the databases give them as text; the plain forms take a short cut,
// every other form the general parser, and both must agree on what is valid.
TEST(DbValues, DateTextsReadAsDatesAndDateTimes) {
    struct Case {
        const char *text;
        QDate date;       // parseDate; invalid: not a date
        QDateTime stamp;  // parseDateTime; invalid: not a date-time
    };
    const QDate d(2024, 2, 29);
    const Case cases[] = {
        {"2024-02-29", d, QDateTime(d, QTime(0, 0))},
        {"2024-02-29 23:59:58", d, QDateTime(d, QTime(23, 59, 58))},
        {"2024-02-29T07:05:09", d, QDateTime(d, QTime(7, 5, 9))},
        {"2024-02-29 07:05:09.250", d, QDateTime(d, QTime(7, 5, 9, 250))},
        {"2024-02-29 07:05", d, QDateTime(d, QTime(7, 5))},
        {"0001-01-01", QDate(1, 1, 1), QDateTime(QDate(1, 1, 1), QTime(0, 0))},
        {"9999-12-31", QDate(9999, 12, 31), QDateTime(QDate(9999, 12, 31), QTime(0, 0))},
        {"2023-02-29", {}, {}},
        {"2024-13-01", {}, {}},
        {"2024-00-10", {}, {}},
        {"2024-02-29 24:00:00", d, {}},
        {"2024-02-29 12:60:00", d, {}},
        {"2024-02-29x12:00:00", d, {}},
        {"2024/02/29", {}, {}},
        {"20a4-02-29", {}, {}},
        {"2024-02-2", {}, {}},
        {"", {}, {}},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(db::detail::parseDate(text), c.date) << c.text;
        EXPECT_EQ(db::detail::parseDateTime(text), c.stamp) << c.text;
    }
    // A zone moves the time to local time; the short cut never takes a text with one.
    const QDateTime utc = db::detail::parseDateTime(QStringLiteral("2024-02-29 07:05:09Z"));
    EXPECT_EQ(utc, QDateTime(d, QTime(7, 5, 9), QTimeZone::utc()));
}
#endif

TEST_P(DbTest, RepeatedAndNumericParametersTakeOneValue) {
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName(QStringLiteral("DATA_BASE"));
    q->SQL().Add(per("select :a + :A * 10 + :1 * 100 as r, ':a' as lit", "select :a + :A * 10 + :1 * 100 as r, ':a'::text as lit"));
    ASSERT_EQ(q->ParamCount(), 2);
    q->ParamByName(QStringLiteral("A")).setAsInteger(2);
    q->ParamByName(QStringLiteral("1")).setAsInteger(3);
    q->Open();
    EXPECT_EQ(q->FieldByName(QStringLiteral("R")).AsInteger(), 322);
    EXPECT_EQ(q->FieldByName(QStringLiteral("lit")).AsString(), QStringLiteral(":a"));
}

TEST_P(DbTest, CastsLiteralsAndCommentsAreLeftAlone) {
    const QString sql = pg() ? QStringLiteral("select :v::integer + 1 as r, 'x:y''z' as s -- :gone\n, \"q:r\" from (select 1 as \"q:r\") w")
                             : QStringLiteral("select CAST(:v AS integer) + 1 as r, 'x:y''z' as s -- :gone\n, \"q:r\" from (select 1 as \"q:r\") w");
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().Add(sql);
    ASSERT_EQ(q->ParamCount(), 1);
    q->Params(0).setAsString(QStringLiteral("41"));
    q->Open();
    EXPECT_EQ(q->Fields(0).AsInteger(), 42);
    EXPECT_EQ(q->Fields(1).AsString(), QStringLiteral("x:y'z"));
    EXPECT_EQ(q->Fields(2).AsInteger(), 1);
}

TEST_P(DbTest, UnboundParameterIsNamedInTheError) {
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().Add(QStringLiteral("select :first as a, :Second as b"));
    q->ParamByName(QStringLiteral("first")).setAsInteger(1);
    try {
        q->Open();
        FAIL() << "opened with an unbound parameter";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Second"))) << e.what();
    }
    EXPECT_FALSE(q->Active());
    EXPECT_THROW(q->ParamByName(QStringLiteral("third")), db::Error);
}

// ---- values and types ----

TEST_P(DbTest, ValuesOfEveryTypeAndTheirNulls) {
    createTypedTable();
    QByteArray blob;
    for (int i = 0; i < 256; ++i) blob.append(char(i));
    const QDate date(2024, 2, 29);
    const QDateTime stamp(QDate(2023, 12, 31), QTime(23, 59, 58));

    db::Query ins;
    ins.setDatabaseName(QStringLiteral("Data_Base"));
    ins.SQL().Add(QStringLiteral("INSERT INTO orvel.typed VALUES (:id, :i, :f, :n, :t, :d, :dt, :b)"));
    ins.ParamByName(QStringLiteral("id")).setAsInteger(1);
    ins.ParamByName(QStringLiteral("i")).setAsInteger(9007199254740993LL);
    ins.ParamByName(QStringLiteral("f")).setAsFloat(-1.25);
    ins.ParamByName(QStringLiteral("n")).setAsFloat(1234.56);
    ins.ParamByName(QStringLiteral("t")).setAsString(QStringLiteral("Ação 'x' \"y\""));
    ins.ParamByName(QStringLiteral("d")).setAsDate(date);
    ins.ParamByName(QStringLiteral("dt")).setAsDateTime(stamp);
    ins.ParamByName(QStringLiteral("b")).setAsBlob(blob);
    ins.ExecSQL();
    // Same statement, every value null; then an empty (not null) blob and text.
    for (int i = 0; i < ins.ParamCount(); ++i) ins.Params(i).Clear();
    ins.ParamByName(QStringLiteral("id")).setAsInteger(2);
    ins.ExecSQL();
    ins.ParamByName(QStringLiteral("id")).setAsInteger(3);
    ins.ParamByName(QStringLiteral("t")).setAsString(QString(""));
    ins.ParamByName(QStringLiteral("b")).setAsBlob(QByteArray());
    ins.ExecSQL();

    auto q = open(QStringLiteral("SELECT i, f, n, t, d, dt, b FROM orvel.typed ORDER BY id"));
    const FieldType types[] = {FieldType::Integer, FieldType::Float, FieldType::Float, FieldType::Text,
                               FieldType::Date, FieldType::DateTime, FieldType::Blob};
    ASSERT_EQ(q->FieldCount(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(q->Fields(i).DataType(), types[i]) << "column " << i;

    EXPECT_EQ(q->FieldByName(QStringLiteral("I")).AsInteger(), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("f")).AsFloat(), -1.25);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("n")).AsFloat(), 1234.56);
    EXPECT_EQ(q->FieldByName(QStringLiteral("n")).AsString(), QStringLiteral("1234.56"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("t")).AsString(), QStringLiteral("Ação 'x' \"y\""));
    EXPECT_EQ(q->FieldByName(QStringLiteral("d")).AsDate(), date);
    EXPECT_EQ(q->FieldByName(QStringLiteral("d")).AsString(), QStringLiteral("2024-02-29"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("dt")).AsDateTime(), stamp);
    EXPECT_EQ(q->FieldByName(QStringLiteral("b")).AsBytes(), blob);
    EXPECT_EQ(q->value(4).typeId(), QMetaType::QDate);
    EXPECT_EQ(q->value(5).typeId(), QMetaType::QDateTime);
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(q->Fields(i).IsNull()) << "column " << i;

    q->Next();
    ASSERT_FALSE(q->Eof());
    for (int i = 0; i < 7; ++i) {
        const db::Field &f = q->Fields(i);
        EXPECT_TRUE(f.IsNull()) << "column " << i;
        EXPECT_FALSE(f.AsVariant().isValid());
        EXPECT_EQ(f.AsInteger(), 0);
        EXPECT_EQ(f.AsFloat(), 0.0);
        EXPECT_TRUE(f.AsString().isEmpty());
        EXPECT_FALSE(f.AsDateTime().isValid());
        EXPECT_FALSE(f.AsDate().isValid());
        EXPECT_EQ(f.DataType(), types[i]) << "a null keeps the column's type";
    }

    q->Next();
    ASSERT_FALSE(q->Eof());
    EXPECT_FALSE(q->FieldByName(QStringLiteral("b")).IsNull());
    EXPECT_TRUE(q->FieldByName(QStringLiteral("b")).AsBytes().isEmpty());
    EXPECT_FALSE(q->FieldByName(QStringLiteral("t")).IsNull());
    q->Next();
    EXPECT_TRUE(q->Eof());
}

TEST_P(DbTest, DatesAndDateTimesFilterAsBoundValues) {
    createTypedTable();
    exec(per("INSERT INTO orvel.typed (id, d, dt) VALUES (1, '2024-01-31', '2024-01-31 08:00:00'),"
             " (2, '2024-02-01', '2024-02-01 17:30:15')",
             "INSERT INTO orvel.typed (id, d, dt) VALUES (1, '2024-01-31', '2024-01-31 08:00:00'),"
             " (2, '2024-02-01', '2024-02-01 17:30:15')"));
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT id, dt FROM orvel.typed WHERE d >= :from AND dt < :until ORDER BY id"));
    q.ParamByName(QStringLiteral("from")).setAsDate(QDate(2024, 2, 1));
    q.ParamByName(QStringLiteral("until")).setAsDateTime(QDateTime(QDate(2024, 2, 1), QTime(17, 30, 16)));
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);
    EXPECT_EQ(q.Fields(1).AsDateTime(), QDateTime(QDate(2024, 2, 1), QTime(17, 30, 15)));
    EXPECT_EQ(q.Fields(1).AsDate(), QDate(2024, 2, 1));
    EXPECT_EQ(q.Fields(1).AsString(), QStringLiteral("2024-02-01 17:30:15"));
    q.Next();
    EXPECT_TRUE(q.Eof());
}

// Expression columns: SQLite takes the type of the first non-null value, PostgreSQL the result type.
struct ExprCase {
    const char *sqlite;
    const char *postgres;
    FieldType type;
    const char *text;
};

const ExprCase kExprCases[] = {
    {"1 + 1", "1 + 1", FieldType::Integer, "2"},
    {"2.5 * 2", "2.5 * 2", FieldType::Float, "5"},
    {"'ab' || 'c'", "'ab' || 'c'", FieldType::Text, "abc"},
    {"date('2024-03-01')", "date '2024-03-01'", FieldType::Date, "2024-03-01"},
    {"datetime('2024-03-01 10:11:12')", "timestamp '2024-03-01 10:11:12'", FieldType::DateTime, "2024-03-01 10:11:12"},
    {"x'00ff'", "'\\x00ff'::bytea", FieldType::Blob, nullptr},
    {"'2024-3-1'", "'2024-3-1'::text", FieldType::Text, "2024-3-1"},
};

TEST_P(DbTest, ExpressionColumnTypes) {
    for (const ExprCase &c : kExprCases) {
        SCOPED_TRACE(c.sqlite);
        // The first row is null: the type still comes from the value seen later.
        auto q = open(QStringLiteral("SELECT v FROM (SELECT 1 AS k, NULL AS v UNION ALL SELECT 2, %1) s ORDER BY k")
                          .arg(QString::fromUtf8(pg() ? c.postgres : c.sqlite)));
        ASSERT_TRUE(q->Fields(0).IsNull());
        q->Next();
        EXPECT_EQ(q->Fields(0).DataType(), c.type);
        if (c.text) EXPECT_EQ(q->Fields(0).AsString(), QString::fromUtf8(c.text));
        else EXPECT_EQ(q->Fields(0).AsBytes(), QByteArray("\x00\xff", 2));
    }
}

// ---- errors ----

TEST_P(DbTest, ErrorsCarryTheDatabaseMessage) {
    try {
        open(QStringLiteral("SELECT * FROM orvel.no_such_table"));
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_table"))) << e.what();
    }
    try {
        exec(QStringLiteral("INSERT INTO orvel.nowhere VALUES (1)"));
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nowhere"))) << e.what();
    }
    // The connection stays usable after an error.
    EXPECT_EQ(open(QStringLiteral("SELECT 7 AS x"))->Fields(0).AsInteger(), 7);

    db::Query q;
    q.setDatabaseName(QStringLiteral("Other_Base"));
    q.SQL().Add(QStringLiteral("SELECT 1"));
    try {
        q.Open();
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Other_Base"))) << e.what();
    }
}

// The server's code travels with the text, whatever language the text is in.
TEST_P(DbTest, ErrorsCarryTheServersCode) {
    exec(QStringLiteral("CREATE TABLE orvel.coded (k integer PRIMARY KEY, v integer NOT NULL)"));
    exec(QStringLiteral("INSERT INTO orvel.coded VALUES (1, 1)"));
    struct Case {
        const char *sql;
        const char *sqlite;    // extended result code
        const char *postgres;  // SQLSTATE
    };
    const Case cases[] = {
        {"INSERT INTO orvel.coded VALUES (1, 2)", "1555", "23505"},
        {"INSERT INTO orvel.coded VALUES (2, NULL)", "1299", "23502"},
        {"SELECT * FROM orvel.no_such_table", "1", "42P01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            exec(QString::fromUtf8(c.sql));
            FAIL() << "no error";
        } catch (const db::Error &e) {
            EXPECT_EQ(e.driver(), GetParam());
            EXPECT_EQ(e.code(), QString::fromUtf8(pg() ? c.postgres : c.sqlite));
            const QString tag = pg() ? QStringLiteral("SQLSTATE %1: ").arg(e.code())
                                     : QStringLiteral("SQLite %1/%2: ").arg(e.code().toInt() & 0xff).arg(e.code());
            EXPECT_EQ(e.codedMessage(), tag + e.message());
        }
    }
    // Errors of the layer itself have no server code.
    try {
        open(QStringLiteral("SELECT :absent"));
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.code().isEmpty());
        EXPECT_EQ(e.codedMessage(), e.message());
    }
}

TEST_P(DbTest, ErrorAfterSomeRowsIsNotAnEarlyEnd) {
    // Row 500 overflows: the rows before it arrive, then the error, never a silent end.
    const QString sql = QStringLiteral(
        "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 1000) "
        "SELECT abs(CASE WHEN n = 500 THEN -9223372036854775807 - 1 ELSE n END) AS v FROM c");
    for (bool uni : {true, false}) {
        SCOPED_TRACE(uni ? "forward-only" : "buffered");
        auto q = open(sql, uni);
        int rows = 0;
        try {
            for (; !q->Eof(); q->Next()) ++rows;
            FAIL() << "read " << rows << " rows without an error";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("range")) || e.message().contains(QStringLiteral("overflow")))
                << e.what();
        }
        EXPECT_EQ(rows, 499);
        EXPECT_FALSE(q->Active());
    }
}

TEST_P(DbTest, ConnectErrorNamesTargetButNeverThePassword) {
    db::Database other;
    other.setDatabaseName(QStringLiteral("Broken"));
    const QString target = pg() ? m_pg->adminConninfo() + QStringLiteral(" dbname=freight_missing_db")
                                : m_dir.filePath(QStringLiteral("missing"));
    other.Params().setValues(QStringLiteral("SERVER NAME"), target);
    other.Params().setValues(QStringLiteral("PASSWORD"), QStringLiteral("Sekret-Pass-123"));
    try {
        other.Open();
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains(pg() ? QStringLiteral("freight_missing_db") : target)) << e.what();
        EXPECT_FALSE(e.message().contains(QStringLiteral("Sekret"))) << e.what();
    }
    EXPECT_FALSE(other.Connected());
}

#ifdef FREIGHT_DB_TEST_POSTGRES  // PostgreSQL only
// The server's own texts echo a database name that is itself a connection string.
TEST_P(DbTest, ServerMessagesNeverShowASecretNestedInTheTarget) {
    const QString nested[] = {QStringLiteral(" dbname='postgresql://pwuser:Sekret99@/erp'"),
                              QStringLiteral(" dbname='host=x password=Sekret99 dbname=erp'")};
    for (const QString &n : nested) {
        db::Database other;
        other.setDatabaseName(QStringLiteral("Nested"));
        other.Params().setValues(QStringLiteral("SERVER NAME"), m_pg->adminConninfo() + n);
        try {
            other.Open();
            ADD_FAILURE() << "no error";
        } catch (const db::Error &e) {
            EXPECT_FALSE(e.message().contains(QStringLiteral("Sekret99"))) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("does not exist"))) << e.what();
            EXPECT_FALSE(e.message().contains(QLatin1Char('\n'))) << e.what();
        }
    }
}
#endif

#ifdef FREIGHT_DB_TEST_POSTGRES  // PostgreSQL only
// The server's notices never reach standard error; a warning that comes before the link breaks
// is told within the one-line failure.
TEST_P(DbTest, ServerNoticesStayOffStandardErrorAndExplainTheFailure) {
    QTemporaryFile captured;
    ASSERT_TRUE(captured.open());
    fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(captured.handle(), STDERR_FILENO);
    QString failure;
    try {
        exec(QStringLiteral("DO $$BEGIN RAISE NOTICE 'just saying'; RAISE WARNING 'mind the gap'; END$$"));
        exec(QStringLiteral("DO $$BEGIN RAISE WARNING 'shutting down now'; "
                            "PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); END$$"));
    } catch (const db::Error &e) {
        failure = e.message();
    }
    fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    EXPECT_EQ(QString::fromUtf8(captured.readAll()), QString());
    EXPECT_TRUE(failure.contains(QStringLiteral("shutting down now"))) << failure.toStdString();
    EXPECT_FALSE(failure.contains(QStringLiteral("mind the gap"))) << failure.toStdString();
    EXPECT_FALSE(failure.contains(QLatin1Char('\n'))) << failure.toStdString();
}
#endif

// ---- connection ownership ----

TEST_P(DbTest, AfterConnectRunsOnOwnConnectionOnly) {
    m_db->Close();  // the fixture may have connected already
    int calls = 0;
    m_db->AfterConnect = [&](db::Database *sender) {
        ++calls;
        EXPECT_EQ(sender, m_db.get());
        // Runs on the connection being opened: a temporary table stays visible afterwards.
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QStringLiteral("CREATE TEMP TABLE after_connect (v integer)"));
        q.ExecSQL();
    };
    auto q = open(QStringLiteral("SELECT count(*) AS n FROM after_connect"));  // connects on demand
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(q->Fields(0).AsInteger(), 0);
    open(QStringLiteral("SELECT 1"));
    EXPECT_EQ(calls, 1);
    m_db->Close();
    m_db->Open();
    EXPECT_EQ(calls, 2);
    m_db->Close();

    // A failing handler fails the open and leaves the database disconnected.
    m_db->AfterConnect = [&](db::Database *) { throw db::Error(QStringLiteral("role refused")); };
    EXPECT_THROW(m_db->Open(), db::Error);
    EXPECT_FALSE(m_db->Connected());
}

TEST_P(DbTest, AdoptsHostHandleAndLetsGoWithoutClosingIt) {
    int afterConnect = 0;
    m_db->AfterConnect = [&](db::Database *) { ++afterConnect; };
    std::vector<QString> hookUsers;
    db::setSqliteConnectionHook([&](sqlite3 *, const QString &user) { hookUsers.push_back(user); });

    // The host's own connection with a table of its own.
    sqlite3 *lite = nullptr;
    PGconn *conn = nullptr;
    db::NativeHandle handle;
    auto hostExec = [&](const char *sql) -> bool {
        if (lite) return sqlite3_exec(lite, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        PGresult *r = PQexec(conn, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    };
    if (pg()) {
        conn = PQconnectdb(m_pg->conninfo().toUtf8().constData());
        ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
        handle = {Driver::PostgreSQL, conn};
    } else {
        ASSERT_EQ(sqlite3_open(":memory:", &lite), SQLITE_OK);
        handle = {Driver::SQLite, lite};
    }
    ASSERT_TRUE(hostExec("CREATE TEMP TABLE host_t (v integer)"));
    ASSERT_TRUE(hostExec("INSERT INTO host_t VALUES (5)"));

    m_db->setHandle(handle);
    EXPECT_TRUE(m_db->Connected());
    EXPECT_EQ(m_db->driver(), GetParam());
    EXPECT_EQ(m_db->Handle().native, handle.native);
    auto q = open(QStringLiteral("SELECT v FROM host_t"));
    EXPECT_EQ(q->Fields(0).AsInteger(), 5);
    EXPECT_EQ(afterConnect, 0);
    if (!pg()) {
        ASSERT_EQ(hookUsers.size(), 1u);
        EXPECT_TRUE(hookUsers[0].isEmpty());
    }

    m_db->setHandle(nullptr);
    EXPECT_FALSE(q->Active()) << "letting go closes the queries on the handle";
    EXPECT_FALSE(m_db->Connected());
    EXPECT_TRUE(hostExec("INSERT INTO host_t VALUES (6)")) << "the host's handle must still work";
    if (lite) sqlite3_close(lite);
    if (conn) PQfinish(conn);

    // Own connection afterwards: AfterConnect runs, and the hook sees the user name.
    m_db->Params().setValues(QStringLiteral("USER NAME"), pg() ? QStringLiteral("postgres") : QStringLiteral("ana"));
    m_db->Open();
    EXPECT_EQ(afterConnect, 1);
    if (!pg()) {
        ASSERT_EQ(hookUsers.size(), 2u);
        EXPECT_EQ(hookUsers[1], QStringLiteral("ana"));
    }
}

#ifdef FREIGHT_DB_TEST_POSTGRES  // PostgreSQL only
TEST_P(DbTest, PostgresBooleansReadAsNumbers) {
    auto q = open(QStringLiteral("SELECT true AS t, false AS f, NULL::boolean AS n"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(q->Fields(i).DataType(), FieldType::Integer) << i;
    EXPECT_EQ(q->Fields(0).AsVariant(), QVariant(qint64(1)));
    EXPECT_EQ(q->Fields(1).AsVariant(), QVariant(qint64(0)));
    EXPECT_TRUE(q->Fields(2).IsNull());
}
#endif

#ifdef FREIGHT_DB_TEST_POSTGRES  // PostgreSQL only
// A host connection whose text or dates would be misread is refused with the reason.
TEST_P(DbTest, AdoptedPostgresConnectionWithForeignSettingsIsRefused) {
    struct Case {
        const char *setting;
        const char *named;  // in the refusal
    };
    const Case cases[] = {
        {"SET DateStyle TO SQL, DMY", "DateStyle"},
        {"SET DateStyle TO German", "DateStyle"},
        {"SET client_encoding TO 'LATIN1'", "LATIN1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        PGconn *conn = PQconnectdb(m_pg->conninfo().toUtf8().constData());
        ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
        PQclear(PQexec(conn, c.setting));
        try {
            m_db->setHandle({Driver::PostgreSQL, conn});
            ADD_FAILURE() << "adopted";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.named))) << e.what();
        }
        EXPECT_FALSE(m_db->Connected());
        PQfinish(conn);
    }
    // ISO dates in either order are read right.
    PGconn *conn = PQconnectdb(m_pg->conninfo().toUtf8().constData());
    PQclear(PQexec(conn, "SET DateStyle TO ISO, DMY"));
    m_db->setHandle({Driver::PostgreSQL, conn});
    EXPECT_EQ(open(QStringLiteral("SELECT DATE '2026-10-05' AS d"))->Fields(0).AsDate(), QDate(2026, 10, 5));
    m_db->setHandle(nullptr);
    PQfinish(conn);
}
#endif

TEST_P(DbTest, DatabaseIsFoundByNameInAnyCase) {
    EXPECT_EQ(db::Database::find(QStringLiteral("data_base")), m_db.get());
    EXPECT_EQ(db::Database::find(QStringLiteral("DATA_BASE")), m_db.get());
    EXPECT_EQ(db::Database::find(QStringLiteral("Data_Bases")), nullptr);
    m_db->setDatabaseName(QStringLiteral("Renamed"));
    EXPECT_EQ(db::Database::find(QStringLiteral("data_base")), nullptr);
    EXPECT_EQ(db::Database::find(QStringLiteral("renamed")), m_db.get());
    db::Database *raw = m_db.get();
    m_db.reset();
    EXPECT_EQ(db::Database::find(QStringLiteral("renamed")), nullptr);
    (void)raw;
}

// ---- query life cycle ----

TEST_P(DbTest, ChangingSqlClosesTheQueryAndKeepsValuesOfNamesThatStay) {
    db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT :a AS x"));
    q.ParamByName(QStringLiteral("a")).setAsInteger(4);
    q.Open();
    ASSERT_TRUE(q.Active());

    q.SQL().Add(QStringLiteral(", :b AS y"));
    EXPECT_FALSE(q.Active());
    ASSERT_EQ(q.ParamCount(), 2);
    EXPECT_EQ(q.ParamByName(QStringLiteral("A")).Value().toLongLong(), 4);
    EXPECT_EQ(q.ParamByName(QStringLiteral("b")).DataType(), db::ParamType::Unbound);
    q.ParamByName(QStringLiteral("b")).setAsString(QStringLiteral("z"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("x")).AsInteger(), 4);
    EXPECT_EQ(q.FieldByName(QStringLiteral("y")).AsString(), QStringLiteral("z"));

    q.SQL().Clear();
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(q.ParamCount(), 0);
    EXPECT_EQ(q.FindParam(QStringLiteral("a")), nullptr);
}

TEST_P(DbTest, ClosingOrDeletingTheDatabaseClosesItsQueries) {
    auto a = open(QStringLiteral("SELECT 1 AS v UNION ALL SELECT 2"));
    auto b = open(QStringLiteral("SELECT 3 AS v"), true);
    m_db->Close();
    EXPECT_FALSE(a->Active());
    EXPECT_FALSE(b->Active());
    EXPECT_TRUE(a->Eof());
    EXPECT_TRUE(a->Fields(0).IsNull());
    EXPECT_FALSE(m_db->Connected());

    a->Open();  // reconnects on demand
    EXPECT_TRUE(m_db->Connected());
    m_db.reset();
    EXPECT_FALSE(a->Active());
    a->Next();
    EXPECT_TRUE(a->Fields(0).IsNull());
    EXPECT_THROW(a->Open(), db::Error);
}

TEST_P(DbTest, BufferedAndStreamedReading) {
    const QString many = QStringLiteral(
        "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < :count) SELECT n FROM c");
    auto sumAll = [](db::Query &q) {
        qint64 sum = 0;
        int rows = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            sum += q.Fields(0).AsInteger();
            ++rows;
        }
        return std::make_pair(rows, sum);
    };
    const int count = 100000;
    const qint64 expected = qint64(count) * (count + 1) / 2;

    db::Query s;
    s.setDatabaseName(QStringLiteral("Data_Base"));
    s.setUniDirectional(true);
    s.SQL().Add(many);
    s.ParamByName(QStringLiteral("count")).setAsInteger(count);
    s.Open();
    EXPECT_EQ(sumAll(s), std::make_pair(count, expected));
    EXPECT_EQ(sumAll(s), std::make_pair(count, expected)) << "First reruns a forward-only query";
    EXPECT_THROW(s.RecordCount(), db::Error);

    // A statement on the same connection while a stream is half read: both keep working.
    s.First();
    for (int i = 0; i < 10; ++i) s.Next();
    EXPECT_EQ(s.Fields(0).AsInteger(), 11);
    auto other = open(QStringLiteral("SELECT 99 AS x"));
    EXPECT_EQ(other->Fields(0).AsInteger(), 99);
    qint64 rest = 0;
    int rows = 0;
    for (; !s.Eof(); s.Next(), ++rows) rest += s.Fields(0).AsInteger();
    EXPECT_EQ(rows, count - 10);
    EXPECT_EQ(rest, expected - 55);

    db::Query b;
    b.setDatabaseName(QStringLiteral("Data_Base"));
    b.SQL().Add(many);
    b.ParamByName(QStringLiteral("count")).setAsInteger(1000);
    b.Open();
    EXPECT_EQ(b.RecNo(), 0);
    b.Next();
    b.Next();
    EXPECT_EQ(b.Fields(0).AsInteger(), 3);
    EXPECT_EQ(b.RecordCount(), 1000);
    EXPECT_EQ(b.Fields(0).AsInteger(), 3) << "counting does not move";
    b.MoveTo(999);
    EXPECT_EQ(b.Fields(0).AsInteger(), 1000);
    b.Next();
    EXPECT_TRUE(b.Eof());
    b.First();
    EXPECT_FALSE(b.Eof());
    EXPECT_EQ(b.Fields(0).AsInteger(), 1);
    EXPECT_THROW(b.MoveTo(1000), db::Error);

    b.ParamByName(QStringLiteral("count")).setAsInteger(0);
    b.SQL().Set(0, many + QStringLiteral(" WHERE n > 1"));
    b.Open();
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_TRUE(b.Eof());
    EXPECT_EQ(b.RecordCount(), 0);
}

TEST_P(DbTest, FieldsByIndexAndNameWithDisplayName) {
    auto q = open(QStringLiteral("SELECT 1 AS codigo, 'x' AS nome"));
    ASSERT_EQ(q->FieldCount(), 2);
    EXPECT_EQ(q->Fields(1).Index(), 1);
    EXPECT_EQ(&q->FieldByName(QStringLiteral("NOME")), &q->Fields(1));
    EXPECT_EQ(q->FindField(QStringLiteral("absent")), nullptr);
    EXPECT_THROW(q->FieldByName(QStringLiteral("absent")), db::Error);
    EXPECT_EQ(q->Fields(0).DisplayName(), q->Fields(0).FieldName());
    q->Fields(0).setDisplayName(QStringLiteral("Código"));
    q->Open();
    EXPECT_EQ(q->Fields(0).DisplayName(), QStringLiteral("Código")) << "kept when the same column comes back";
}

// ---- read-only statements ----

TEST_P(DbTest, ReadOnlyQueriesRunQueriesAndRefuseEverythingElse) {
    exec(QStringLiteral("CREATE TABLE orvel.alvo (x integer)"));
    exec(QStringLiteral("INSERT INTO orvel.alvo VALUES (1), (2), (3)"));
    const QString files = m_dir.path();
    auto fingerprint = [&] {
        auto q = open(per("SELECT (SELECT group_concat(x) FROM orvel.alvo) || '|' || "
                          "(SELECT group_concat(name) FROM pragma_database_list) || '|' || "
                          "(SELECT group_concat(name) FROM orvel.sqlite_master) || '|' || "
                          "(SELECT journal_mode FROM pragma_journal_mode('orvel')) || '|' || "
                          "(SELECT user_version FROM pragma_user_version) AS f",
                          "SELECT (SELECT string_agg(x::text, ',' ORDER BY x) FROM orvel.alvo) || '|' || "
                          "(SELECT string_agg(table_name, ',' ORDER BY table_name) FROM information_schema.tables "
                          "WHERE table_schema NOT IN ('pg_catalog', 'information_schema')) || '|' || "
                          "current_setting('search_path') AS f"));
        const QString rows = q->Fields(0).AsString();
        return rows + QLatin1Char('|') + QDir(files).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(','));
    };
    const QString before = fingerprint();
    auto readOnly = [&](const QString &sql) {
        auto q = std::make_unique<db::Query>();
        q->setDatabaseName(QStringLiteral("Data_Base"));
        q->setReadOnly(true);
        q->SQL().Add(sql);
        q->Open();
        return q;
    };
    const QString evil = QDir(files).filePath(QStringLiteral("evil.db"));
    const QString copy = QDir(files).filePath(QStringLiteral("copy.db"));
    const QString both[] = {
        QStringLiteral("DELETE FROM orvel.alvo"),
        QStringLiteral("UPDATE orvel.alvo SET x = 9 RETURNING x"),
        QStringLiteral("DELETE FROM orvel.alvo RETURNING x"),
        QStringLiteral("DROP TABLE orvel.alvo"),
        QStringLiteral("CREATE TABLE orvel.neu AS SELECT 1 AS a"),
        QStringLiteral("SELECT 1 AS a; DELETE FROM orvel.alvo"),
        QStringLiteral("SELECT 1 AS a ; DELETE FROM orvel.alvo; SELECT * FROM (SELECT 1 AS a) s"),
        QStringLiteral("/* SELECT */ DELETE FROM orvel.alvo RETURNING x"),
        QStringLiteral("-- SELECT\nINSERT INTO orvel.alvo VALUES (4) RETURNING x"),
        QStringLiteral("(DELETE FROM orvel.alvo RETURNING x)"),
        QStringLiteral("BEGIN"),
        QStringLiteral(""),
        QStringLiteral(" ; -- nothing"),
    };
    const QString sqliteOnly[] = {
        QStringLiteral("SELECT $$; DELETE FROM orvel.alvo; $$"),  // one literal on PostgreSQL, three statements here
        QStringLiteral("WITH d AS (SELECT 1) DELETE FROM orvel.alvo RETURNING x"),
        QStringLiteral("PRAGMA orvel.journal_mode = WAL"),
        QStringLiteral("PRAGMA user_version = 7"),
        QStringLiteral("PRAGMA soft_heap_limit = 10"),
        QStringLiteral("ATTACH DATABASE '%1' AS evil").arg(evil),
        QStringLiteral("VACUUM orvel INTO '%1'").arg(copy),
        QStringLiteral("SELECT 1; ATTACH DATABASE '%1' AS evil").arg(evil),
        QStringLiteral("SELECT 1; PRAGMA soft_heap_limit = 10"),
        QStringLiteral("SELECT * FROM pragma_optimize"),
        QStringLiteral("SELECT load_extension('libnothing')"),
    };
    const QString postgresOnly[] = {
        QStringLiteral("WITH d AS (DELETE FROM orvel.alvo RETURNING x) SELECT * FROM d"),
        QStringLiteral("SELECT 1 AS a INTO orvel.neu2"),
        QStringLiteral("COPY (SELECT 1) TO PROGRAM 'touch %1'").arg(QDir(files).filePath(QStringLiteral("copied"))),
        QStringLiteral("COPY orvel.alvo FROM PROGRAM 'echo 5'"),
        QStringLiteral("EXPLAIN ANALYZE DELETE FROM orvel.alvo"),
        QStringLiteral("DO $$BEGIN DELETE FROM orvel.alvo; END$$"),
        QStringLiteral("SET search_path TO elsewhere"),
        QStringLiteral("SELECT set_config('search_path', 'elsewhere', false) FROM orvel.alvo WHERE x = 1; SELECT 1"),
    };
    std::vector<QString> cases(std::begin(both), std::end(both));
    if (pg()) cases.insert(cases.end(), std::begin(postgresOnly), std::end(postgresOnly));
    else cases.insert(cases.end(), std::begin(sqliteOnly), std::end(sqliteOnly));
    for (const QString &sql : cases) {
        try {
            readOnly(sql);
            ADD_FAILURE() << "ran: " << sql.toStdString();
        } catch (const db::Error &e) {
            EXPECT_FALSE(e.message().isEmpty()) << sql.toStdString();
        }
        EXPECT_EQ(fingerprint(), before) << sql.toStdString();
    }
    // ExecSQL of a read-only query is a command: refused whatever it says.
    {
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setReadOnly(true);
        q.SQL().Add(QStringLiteral("SELECT 1"));
        EXPECT_THROW(q.ExecSQL(), db::Error);
    }

    // Queries of every form still run, parameters bound.
    struct Query {
        const char *sqlite, *postgres;
        const char *expected;
    };
    const Query queries[] = {
        {"SELECT x FROM orvel.alvo WHERE x >= :m ORDER BY x", "SELECT x FROM orvel.alvo WHERE x >= :m ORDER BY x", "2,3"},
        {"  -- the list\n/* of codes */ select x from orvel.alvo where x >= :m order by x;  ",
         "  -- the list\n/* of codes */ select x from orvel.alvo where x >= :m order by x;  ", "2,3"},
        {"WITH RECURSIVE r(n) AS (SELECT :m UNION ALL SELECT n + 1 FROM r WHERE n < 3) SELECT n FROM r",
         "WITH RECURSIVE r(n) AS (SELECT CAST(:m AS integer) UNION ALL SELECT n + 1 FROM r WHERE n < 3) SELECT n FROM r", "2,3"},
        {"VALUES (:m), (3)", "VALUES (CAST(:m AS integer)), (3)", "2,3"},
        {"SELECT * FROM (SELECT x FROM orvel.alvo WHERE x >= :m ORDER BY x) AS s", "(SELECT x FROM orvel.alvo WHERE x >= :m ORDER BY x)", "2,3"},
        {"SELECT ';' || :m AS a", "SELECT ';' || :m AS a", ";2"},
    };
    for (const Query &c : queries) {
        const QString sql = per(c.sqlite, c.postgres);
        try {
            auto q = std::make_unique<db::Query>();
            q->setDatabaseName(QStringLiteral("Data_Base"));
            q->setReadOnly(true);
            q->SQL().Add(sql);
            q->ParamByName(QStringLiteral("m")).setAsInteger(2);
            q->Open();
            QStringList got;
            for (; !q->Eof(); q->Next()) got << q->Fields(0).AsString();
            EXPECT_EQ(got.join(QLatin1Char(',')), QString::fromLatin1(c.expected)) << sql.toStdString();
        } catch (const db::Error &e) {
            ADD_FAILURE() << sql.toStdString() << ": " << e.what();
        }
    }
    EXPECT_EQ(fingerprint(), before);

    // A read-only stream still open when a write needs the connection ends its read-only
    // scope first; the write goes through.
    auto stream = readOnly(QStringLiteral("SELECT x FROM orvel.alvo ORDER BY x"));
    stream->setUniDirectional(true);
    exec(QStringLiteral("INSERT INTO orvel.alvo VALUES (4)"));
    int rows = 0;
    for (; !stream->Eof(); stream->Next()) ++rows;
    EXPECT_GE(rows, 3);
    stream.reset();
    // Inside a transaction of the caller's: only the statement is read-only, the transaction
    // goes on after a refused write too.
    exec(QStringLiteral("BEGIN"));
    exec(QStringLiteral("INSERT INTO orvel.alvo VALUES (5)"));
    EXPECT_THROW(readOnly(QStringLiteral("DELETE FROM orvel.alvo RETURNING x")), db::Error);
    EXPECT_EQ(readOnly(QStringLiteral("SELECT count(*) FROM orvel.alvo"))->Fields(0).AsInteger(), 5);
    exec(QStringLiteral("INSERT INTO orvel.alvo VALUES (6)"));
    exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(open(QStringLiteral("SELECT count(*) FROM orvel.alvo"))->Fields(0).AsInteger(), 6);
}

// Planner settings hold for their statement alone: the connection, and a transaction of the
// caller's, go on with their own afterwards. SQLite has none and runs the statement as it is.
TEST_P(DbTest, PlannerSettingsHoldForTheirStatementOnly) {
    const QString shown = per("SELECT 'none' AS s", "SELECT current_setting('enable_nestloop') AS s");
    auto withSettings = [&] {
        auto q = std::make_unique<db::Query>();
        q->setDatabaseName(QStringLiteral("Data_Base"));
        q->setUniDirectional(true);
        q->SQL().Add(shown);
        q->setPlannerSettings({QStringLiteral("enable_nestloop = off")});
        q->Open();
        return q;
    };
    const QString inside = pg() ? QStringLiteral("off") : QStringLiteral("none");
    const QString outside = pg() ? QStringLiteral("on") : QStringLiteral("none");
    EXPECT_EQ(withSettings()->Fields(0).AsString(), inside);
    EXPECT_EQ(open(shown)->Fields(0).AsString(), outside);
    // A new text clears them.
    auto q = withSettings();
    q->SQL().Assign(QStringList{shown});
    EXPECT_TRUE(q->PlannerSettings().isEmpty());
    // A stream still open when another statement needs the connection.
    auto stream = withSettings();
    EXPECT_EQ(open(shown)->Fields(0).AsString(), outside);
    EXPECT_EQ(stream->Fields(0).AsString(), inside);
    stream.reset();
    // Inside the caller's transaction: its writes stay, and so does the transaction.
    exec(QStringLiteral("CREATE TABLE orvel.marca (x integer)"));
    exec(QStringLiteral("BEGIN"));
    exec(QStringLiteral("INSERT INTO orvel.marca VALUES (1)"));
    EXPECT_EQ(withSettings()->Fields(0).AsString(), inside);
    EXPECT_EQ(open(shown)->Fields(0).AsString(), outside);
    exec(QStringLiteral("INSERT INTO orvel.marca VALUES (2)"));
    exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(open(QStringLiteral("SELECT count(*) FROM orvel.marca"))->Fields(0).AsInteger(), 2);
    // A failing statement ends its transaction too.
    auto bad = std::make_unique<db::Query>();
    bad->setDatabaseName(QStringLiteral("Data_Base"));
    bad->SQL().Add(QStringLiteral("SELECT x FROM orvel.no_such_table"));
    bad->setPlannerSettings({QStringLiteral("enable_nestloop = off")});
    EXPECT_THROW(bad->Open(), db::Error);
    EXPECT_EQ(open(shown)->Fields(0).AsString(), outside);
}

// ---- direct connections: scripts and bulk loads ----

std::unique_ptr<db::DirectConnection> directTo(Driver driver, const QString &target) {
    if (driver == Driver::PostgreSQL) return db::DirectConnection::connectPostgres(target);
    QStringList files;
    for (const QString &s : erpSqliteSchemas()) files << QDir(target).filePath(s + QStringLiteral(".db"));
    return db::DirectConnection::openSqliteFiles(erpSqliteSchemas(), files);
}

// Every kind of value a load takes, the characters COPY's text format escapes among them, reads
// back through the layer's own queries as written; a load abandoned halfway leaves nothing.
TEST_P(DbTest, DirectLoadWritesEveryKindOfValue) {
    auto direct = directTo(GetParam(), m_target);
    direct->exec(per("CREATE TABLE orvel.loaded (i INTEGER, n REAL, t TEXT, d DATE, b BLOB); "
                     "CREATE INDEX orvel.ix_loaded ON loaded (i)",
                     "CREATE TABLE orvel.loaded (i bigint, n numeric, t text, d date, b bytea); "
                     "CREATE INDEX ix_loaded ON orvel.loaded (i)"));
    const QByteArray blob("\x00\xff\\\t\n", 5);
    const std::string text = "tab\there\nline\\back\r Ação";
    const QStringList columns{QStringLiteral("i"), QStringLiteral("n"), QStringLiteral("t"), QStringLiteral("d"),
                              QStringLiteral("b")};
    using V = db::BulkValue;
    direct->exec(QStringLiteral("BEGIN"));
    direct->beginLoad(QStringLiteral("orvel.loaded"), columns);
    const V first[] = {V::integer(-9007199254740993LL), V::dec(-12345, 3), V::text(text), V::date(QDate(2024, 2, 29).toJulianDay()),
                       V::blob(blob)};
    const V second[] = {V::integer(2), V::dec(7, 0), V::null(), V::null(), V::null()};
    const V third[] = {V::integer(3), V::dec(5, 6), V::text(""), V::date(QDate(1999, 12, 31).toJulianDay()), V::blob(QByteArray())};
    direct->loadRow(first, 5);
    direct->loadRow(second, 5);
    direct->loadRow(third, 5);
    direct->endLoad();
    direct->exec(QStringLiteral("COMMIT"));

    const auto counted = direct->rows(QStringLiteral("SELECT count(*), min(i) FROM orvel.loaded"));
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0][0].toLongLong(), 3);
    EXPECT_EQ(counted[0][1].toLongLong(), -9007199254740993LL);

    auto q = open(QStringLiteral("SELECT i, n, t, d, b FROM orvel.loaded ORDER BY abs(i)"));
    EXPECT_EQ(q->Fields(0).AsInteger(), 2);
    EXPECT_DOUBLE_EQ(q->Fields(1).AsFloat(), 7.0);
    for (int i = 2; i < 5; ++i) EXPECT_TRUE(q->Fields(i).IsNull()) << "column " << i;
    q->Next();
    EXPECT_DOUBLE_EQ(q->Fields(1).AsFloat(), 0.000005);
    EXPECT_FALSE(q->Fields(2).IsNull());
    EXPECT_TRUE(q->Fields(2).AsString().isEmpty());
    EXPECT_EQ(q->Fields(3).AsDate(), QDate(1999, 12, 31));
    EXPECT_FALSE(q->Fields(4).IsNull());
    EXPECT_TRUE(q->Fields(4).AsBytes().isEmpty());
    q->Next();
    EXPECT_DOUBLE_EQ(q->Fields(1).AsFloat(), -12.345);
    EXPECT_EQ(q->Fields(2).AsString(), QString::fromStdString(text));
    EXPECT_EQ(q->Fields(3).AsDate(), QDate(2024, 2, 29));
    EXPECT_EQ(q->Fields(4).AsBytes(), blob);
    q.reset();

    direct->exec(QStringLiteral("BEGIN"));
    direct->beginLoad(QStringLiteral("orvel.loaded"), columns);
    direct->loadRow(second, 5);
    direct->rollback();
    EXPECT_EQ(direct->rows(QStringLiteral("SELECT count(*) FROM orvel.loaded"))[0][0].toLongLong(), 3);
    EXPECT_TRUE(direct->close());
}

// Failures carry the database's own text; a script stops at its first failing statement.
TEST_P(DbTest, DirectConnectionFailuresAreDatabaseErrors) {
    auto direct = directTo(GetParam(), m_target);
    EXPECT_THROW(direct->beginLoad(QStringLiteral("orvel.no_such_table"), {QStringLiteral("x")}), db::Error);
    EXPECT_THROW(direct->rows(QStringLiteral("SELECT x FROM orvel.no_such_table")), db::Error);
    try {
        direct->exec(QStringLiteral("CREATE TABLE orvel.made (x integer); SELECT x FROM orvel.no_such_table; "
                                    "CREATE TABLE orvel.not_made (x integer)"));
        ADD_FAILURE() << "the script ran through";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_table"))) << e.message().toStdString();
    }
    EXPECT_TRUE(direct->rows(per("SELECT 1 FROM orvel.sqlite_master WHERE name = 'not_made'",
                                 "SELECT 1 FROM pg_tables WHERE tablename = 'not_made'"))
                    .empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, DbTest, ::testing::ValuesIn(kBackends), backendName);

// ---- targets (no server needed) ----

#ifndef FREIGHT_DB_TEST_POSTGRES

TEST(DbTargets, DriverOfTarget) {
    QTemporaryDir dir;
    EXPECT_EQ(db::driverOfTarget(dir.path()), Driver::SQLite);
    EXPECT_EQ(db::driverOfTarget(QStringLiteral("postgresql://u@h/db")), Driver::PostgreSQL);
    EXPECT_EQ(db::driverOfTarget(QStringLiteral("postgres://h/db")), Driver::PostgreSQL);
    EXPECT_EQ(db::driverOfTarget(QStringLiteral("host=/tmp dbname=x")), Driver::PostgreSQL);
    EXPECT_EQ(db::driverOfTarget(dir.filePath(QStringLiteral("nothing"))), Driver::None);
    EXPECT_EQ(db::driverOfTarget(QString()), Driver::None);
}

TEST(DbTargets, OpenErrorsNameTheTargetAndHideThePassword) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("nothing"));
    try {
        db::openTarget(missing);
        FAIL() << "no error";
    } catch (const db::Error &e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.what();
    }
    // Port 1 on the loopback refuses at once.
    const QString targets[] = {QStringLiteral("postgresql://ana:Sekret99@127.0.0.1:1/erp"),
                               QStringLiteral("host=127.0.0.1 port=1 dbname=erp password=Sekret99 user=ana")};
    for (const QString &t : targets) {
        try {
            db::openTarget(t, QString(), QStringLiteral("Other-Sekret"));
            FAIL() << "no error";
        } catch (const db::Error &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("127.0.0.1"))) << e.what();
            EXPECT_FALSE(e.message().contains(QStringLiteral("Sekret"))) << e.what();
        }
    }
}

// Passwords in every form a target can carry them, malformed targets whose libpq error would
// echo them, and a one-letter password that must not mangle the message.
TEST(DbTargets, PasswordsNeverShowInTargetsOrErrors) {
    struct Case {
        const char *target;
        const char *password;  // PASSWORD parameter
        const char *secret;    // must never show
        const char *shows;     // must show (host or reason)
    };
    const Case cases[] = {
        {"postgresql://ana:Sekret99@127.0.0.1:1/erp", "", "Sekret99", "127.0.0.1"},
        {"postgresql://ana:Sekret99@[::1/erp", "", "Sekret99", "matching \"]\""},
        {"postgresql://ana:Sekret99@[::1x]:1/erp", "", "Sekret99", "::1x"},
        {"postgresql://ana:Sek%zzret99@127.0.0.1:1/erp", "", "ret99", "invalid percent-encoded token"},
        {"postgresql://ana@127.0.0.1:1/erp?password=Sekret99&sslmode=disable", "", "Sekret99", "127.0.0.1"},
        {"postgresql://ana:Sek%2Fret@127.0.0.1:1/erp", "", "Sek/ret", "127.0.0.1"},
        {"postgres://ana:Sekret99@127.0.0.1:1/erp?bogus=Sekret99", "", "Sekret99", "invalid URI query parameter"},
        {"host=127.0.0.1 port=1 dbname=erp password=Sekret99 user=ana", "", "Sekret99", "127.0.0.1"},
        {"host=127.0.0.1 port=1 password='Sek ret99'", "", "Sek ret99", "127.0.0.1"},
        {"host=127.0.0.1 port=1 password='Sekret99", "", "Sekret99", "unterminated quoted string"},
        {"host=127.0.0.1 port=1 password Sekret99", "", "Sekret99", "missing \"=\""},
        {"host=127.0.0.1 port=1 nosuchkey=Sekret99", "", "Sekret99", "invalid connection option"},
        {"dbname='postgresql://ana:Sekret99@h/erp' host=127.0.0.1 port=1", "", "Sekret99", "127.0.0.1"},
        {"host=127.0.0.1 port=1 dbname=erp", "Other-Sekret", "Other-Sekret", "127.0.0.1"},
        {"host=127.0.0.1 port=1 dbname=erp user=o", "o", "Cann***t", "Cannot open database"},
        {"host=127.0.0.1 port=1 dbname=erp password=o", "", "***pen", "Cannot open database"},
        {"host=127.0.0.1 port=1 dbname='host=x password=Sekret99 dbname=erp'", "", "Sekret99", "127.0.0.1"},
        {"host=127.0.0.1 port=1 dbname='postgresql://ana:Sek%72et99@/erp'", "", "Sekret99", "127.0.0.1"},
        {"postgresql:/ana:Sekret99@/erp", "", "Sekret99", "mistyped PostgreSQL connection URI"},
        {"postgresql//ana:Sekret99@/erp", "", "Sekret99", "mistyped PostgreSQL connection URI"},
        {"postgres:ana:Sekret99@db1/erp", "", "Sekret99", "mistyped PostgreSQL connection URI"},
        {"pgsql://ana:Sekret99@db1/erp", "", "Sekret99", "mistyped PostgreSQL connection URI"},
        {"/no/such/folder password=Sekret99", "", "Sekret99", "neither an existing directory"},
    };
    for (const Case &c : cases) {
        const QString target = QString::fromUtf8(c.target);
        const QString secret = QString::fromUtf8(c.secret);
        const QString shown = db::displayTarget(target);
        EXPECT_FALSE(shown.contains(secret)) << c.target << " -> " << shown.toStdString();
        try {
            db::openTarget(target, QString(), QString::fromUtf8(c.password));
            ADD_FAILURE() << "no error for " << c.target;
        } catch (const db::Error &e) {
            EXPECT_FALSE(e.message().contains(secret)) << c.target << ": " << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.shows))) << c.target << ": " << e.what();
        }
    }
    // Texts that echo a target, the server's among them, lose its secrets however nested.
    const struct {
        const char *target, *text, *expected;
    } echoes[] = {
        {"host=h user=u dbname='postgresql://pwuser:Sekret99@/erp'",
         "FATAL:  database \"postgresql://pwuser:Sekret99@/erp\" does not exist",
         "FATAL:  database \"postgresql://pwuser:***@/erp\" does not exist"},
        {"host=h dbname='host=x password=Sekret99 dbname=erp'",
         "FATAL:  database \"host=x password=Sekret99 dbname=erp\" does not exist",
         "FATAL:  database \"host=x password=*** dbname=erp\" does not exist"},
        {"host=h password='Sek ret99'", "role \"Sek ret99\" does not exist", "role \"***\" does not exist"},
        {"", "cannot open postgresql//ana:Sekret99@db1/erp", "cannot open postgresql//ana:***@db1/erp"},
        {"", "a plain message: 10:30 at home", "a plain message: 10:30 at home"},
    };
    for (const auto &e : echoes)
        EXPECT_EQ(db::maskSecrets(QString::fromUtf8(e.text), QString::fromUtf8(e.target)), QString::fromUtf8(e.expected));
    // Mistyped URIs are never folder names; folders that only look a little like one are.
    for (const char *t : {"postgresql:/u:p@/erp", "postgresql//u:p@h/erp", "POSTGRES:u@h", "pgsql://h/erp", "postgresql:\\\\h"})
        EXPECT_TRUE(db::isMistypedUri(QString::fromUtf8(t))) << t;
    for (const char *t : {"/srv/erp", "erp-data", "postgres_backup", "./postgresql/erp", "postgresql/erp", "dados:2024",
                          "postgresql://u@h/erp", "host=h"})
        EXPECT_FALSE(db::isMistypedUri(QString::fromUtf8(t))) << t;

    // What a target keeps: every option but the password, usable as a connection string.
    EXPECT_EQ(db::displayTarget(QStringLiteral("postgresql://ana:pw@db1:5433/erp?sslmode=require")),
              QStringLiteral("user=ana password=*** dbname=erp host=db1 port=5433 sslmode=require"));
    EXPECT_EQ(db::displayTarget(QStringLiteral("host=db1 application_name='my app'")),
              QStringLiteral("host=db1 application_name='my app'"));
}

// Only the named schema files, and only when all are there; nothing is ever created.
TEST(DbTargets, SqliteDirectoryOpensTheSchemaFilesItFinds) {
    db::setSqliteDirectorySchemas(erpSqliteSchemas());
    struct Case {
        const char *name;
        bool layout;                // the seven schema files
        QStringList extra;          // other files in the folder
        const char *missing;        // schema file removed again
        bool opens;
    };
    const Case cases[] = {
        {"empty folder", false, {}, nullptr, false},
        {"a folder of other things", false, {QStringLiteral("notes.txt"), QStringLiteral("other.db")}, nullptr, false},
        {"one schema file missing", true, {}, "orvel_pcp", false},
        {"ERP layout", true, {}, nullptr, true},
        {"ERP layout with other .db files and a main.db", true,
         {QStringLiteral("main.db"), QStringLiteral("temp.db"), QStringLiteral("a.db"), QStringLiteral("b.db"),
          QStringLiteral("c.db"), QStringLiteral("d.db"), QStringLiteral("e.db")},
         nullptr, true},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        if (c.layout) createEmptySqliteLayout(dir.path());
        for (const QString &f : c.extra) {
            QFile file(dir.filePath(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        if (c.missing) QFile::remove(dir.filePath(QString::fromLatin1(c.missing) + QStringLiteral(".db")));
        const QStringList before = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        try {
            auto backend = db::openTarget(dir.path());
            EXPECT_TRUE(c.opens) << c.name;
            backend->exec(QStringLiteral("CREATE TABLE orvel_fis.empresa (codigo_empresa INTEGER)"), {});
            auto rs = backend->run(QStringLiteral("SELECT count(*) FROM pragma_database_list"), {});
            std::vector<QVariant> row;
            ASSERT_TRUE(rs->next(row));
            EXPECT_EQ(row[0].toLongLong(), 8) << c.name;  // main and the seven schemas
        } catch (const db::Error &e) {
            EXPECT_FALSE(c.opens) << c.name << ": " << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("is missing the schema file"))) << e.what();
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), before) << c.name;
    }
}

#endif

}  // namespace

namespace db {
void PrintTo(Driver d, std::ostream *os) { *os << (d == Driver::SQLite ? "SQLite" : "PostgreSQL"); }
}  // namespace db
