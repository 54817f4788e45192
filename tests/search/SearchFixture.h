/*
 * Builds one SQLite database per suite in a temporary folder, opens it as the "Data_Base"
 * connection and fills pessoa_teste with eight rows; it also creates an empty orvel_ven.alvo. The
 * derived pick-list fixtures reach that connection by name, directly and through exec and count.
 * Handler exceptions are routed into the harness's error list once the data is in place. After
 * each test, TearDown fails the test if an override cursor was left set.
 */
#pragma once
// A small SQLite database for the pick-list tests: eight people, one of them without a name,
// and names with an apostrophe, a percent sign, an underscore, a backslash and accents.

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "SqliteLayout.h"
#include "SearchDialogHarness.h"
#include "db/Database.h"

namespace searchtest {

class SqliteSearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir();
        ASSERT_TRUE(dir->isValid());
        database = new db::Database();
        database->setDatabaseName(QStringLiteral("Data_Base"));
        // The empty layout is created in the folder before the connection is opened on it, with
        // the folder given as SERVER NAME.
        createEmptySqliteLayout(dir->path());
        database->Params().Add(QStringLiteral("SERVER NAME=") + dir->path());
        database->Open();
        exec(QStringLiteral("CREATE TABLE orvel_ven.pessoa_teste (codigo INTEGER, nome TEXT, uf TEXT)"));
        exec(QStringLiteral("CREATE TABLE orvel_ven.alvo (x INTEGER)"));
        // Entry i becomes code i + 1, so the missing name is code 7; Clear stores it as NULL
        // rather than as an empty text.
        const char *names[] = {"Ana Souza", "André Lima", "Bruno Dias", "O'Brien Carne",
                               "50% Gado", "ÃNGELO REIS", nullptr, "Carla_Nunes\\Filho"};
        const char *ufs[] = {"SP", "MG", "SP", "RS", "GO", "MG", "SP", "PR"};
        for (int i = 0; i < 8; ++i) {
            db::Query q;
            q.setDatabaseName(QStringLiteral("Data_Base"));
            q.SQL().Add(QStringLiteral("INSERT INTO orvel_ven.pessoa_teste VALUES (:c, :n, :u)"));
            q.ParamByName(QStringLiteral("c")).setAsInteger(i + 1);
            if (names[i]) q.ParamByName(QStringLiteral("n")).setAsString(QString::fromUtf8(names[i]));
            else q.ParamByName(QStringLiteral("n")).Clear();
            q.ParamByName(QStringLiteral("u")).setAsString(QString::fromUtf8(ufs[i]));
            q.ExecSQL();
        }
        // Installed last, so exceptions raised by the dialogs' handlers during the tests are
        // collected instead of shown.
        installErrorSink();
    }
    static void TearDownTestSuite()
    {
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
    // The table name is concatenated into the statement. The search tests use this to check that
    // orvel_ven.alvo is still there and still empty.
    static int count(const QString &table)
    {
        db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QStringLiteral("SELECT count(*) FROM ") + table);
        q.Open();
        return int(q.Fields(0).AsInteger());
    }
    // Fails the test when an override cursor is still set after it, whatever the test itself
    // checked.
    void TearDown() override { EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "hourglass left on"; }

    static QTemporaryDir *dir;
    static db::Database *database;
};
// Inline variables, so the static members are defined once even though this header is included by
// several test files.
inline QTemporaryDir *SqliteSearchTest::dir = nullptr;
inline db::Database *SqliteSearchTest::database = nullptr;

}  // namespace searchtest
