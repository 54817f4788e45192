// The filter window's lookups and `freight view` on PostgreSQL.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestRun.h"

#include "db/Database.h"
#include "db/Query.h"
#include "erpdb/ErpDb.h"
#include "pg/PgTestDb.h"
#include "report/StatementRequest.h"

namespace {

// The test skips, giving PgTestDb's reason, when no PostgreSQL test database is available.
// Otherwise the demo data is generated into that database and both parts run against it.
TEST(ReportWindowPg, LookupStatementsAndFreightView) {
    PgTestDb pg;
    if (!pg.available()) GTEST_SKIP() << pg.skipReason().toStdString();
    erpdb::generateDemo(pg.conninfo(), 12);

    {
        // The block ends before the child process starts, so this connection named "Data_Base" is
        // destroyed before freight view opens the same database.
        db::Database database;
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.Params().setValues(QStringLiteral("SERVER NAME"), pg.conninfo());
        database.Open();
        // As the search dialog runs them: wrapped as a sub-query.
        for (const QString &sql : {report::lookupStatement(report::Filter::Supplier), report::lookupStatement(report::Filter::Carrier),
                                  report::lookupStatement(report::Filter::City)}) {
            db::Query q;
            q.setDatabaseName(QStringLiteral("Data_Base"));
            q.SQL().Add(QStringLiteral("SELECT * FROM ("));
            q.SQL().Add(sql);
            q.SQL().Add(QStringLiteral(") pesq"));
            q.Open();
            ASSERT_EQ(q.FieldCount(), 2);
            EXPECT_EQ(q.Fields(0).FieldName(), QStringLiteral("Código"));
            EXPECT_EQ(q.Fields(1).FieldName(), QStringLiteral("Nome"));
            int todos = 0, rows = 0;
            for (; !q.Eof(); q.Next(), ++rows) {
                if (q.Fields(1).AsString() == QLatin1String("<Todos>")) {
                    ++todos;
                    EXPECT_EQ(q.Fields(0).AsInteger(), 0);
                }
            }
            EXPECT_EQ(todos, 1);
            EXPECT_GT(rows, 1);
        }
    }

    QTemporaryDir shots;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("FREIGHT_VIEW_AUTORUN"), QStringLiteral("1"));
    env.insert(QStringLiteral("FREIGHT_SCREENSHOT_DIR"), shots.path());
    QProcess p;
    p.setProcessEnvironment(env);
    // Language 2 is asked for, so the preview picture is looked for as F_Preview-2.png in the
    // shots folder.
    p.start(QStringLiteral(FREIGHT_VIEW_AUTORUN_EXE), {QStringLiteral("view"), QStringLiteral("--database"), pg.conninfo(),
                                          QStringLiteral("--language"), QStringLiteral("2")});
    ASSERT_TRUE(p.waitForFinished(240000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_FALSE(QImage(QDir(shots.path()).filePath(QStringLiteral("F_Preview-2.png"))).isNull());
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
