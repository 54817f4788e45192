// `freight view` end to end, offscreen: the host opens the database, writes the session rows,
// loads the plug-in with dlopen, and the modal window previews the demo period and closes
// (FREIGHT_VIEW_AUTORUN of the test program freight_view_autorun); the windows are saved as
// pictures on the way.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestRun.h"

#include <memory>
#include <vector>

#include "NoDisplay.h"
#include "db/Database.h"
#include "db/Query.h"
#include "erpdb/ErpDb.h"

namespace {

// Outcome of one child run; exitCode stays -1 unless the process exited normally, so a crash shows
// up as -1 rather than as a code the process never returned.
struct ViewRun {
    int exitCode = -1;
    QString out, err;
};

// Runs the autorun test program with "view" put before the caller's arguments and waits up to 240
// seconds. The wait is an EXPECT, not an ASSERT, so a run that does not end is recorded as a
// failure and the output read so far is still returned.
ViewRun freightView(const QStringList &args, const QProcessEnvironment &env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(FREIGHT_VIEW_AUTORUN_EXE), QStringList{QStringLiteral("view")} + args);
    EXPECT_TRUE(p.waitForFinished(240000)) << "freight view did not end";
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Opens a connection of its own to the demo database and counts the rows of orvel.orvel_session.
// The tests call it after the child processes end and expect 0, meaning the module consumed every
// row the host wrote.
qint64 sessionRows(const QString &target) {
    db::Database database;
    // The database and the query are both given the name "Check", and the query reaches the
    // connection through that shared name, so the two calls must agree.
    database.setDatabaseName(QStringLiteral("Check"));
    database.Params().setValues(QStringLiteral("SERVER NAME"), target);
    database.Open();
    db::Query q;
    q.setDatabaseName(QStringLiteral("Check"));
    q.SQL().Add(QStringLiteral("SELECT count(*) FROM orvel.orvel_session"));
    q.Open();
    return q.Fields(0).AsInteger();
}

// The production line the filter window opens on for a company: its first active slaughter line.
QString firstLineOf(const QString &target, int company) {
    db::Database database;
    database.setDatabaseName(QStringLiteral("Check"));
    database.Params().setValues(QStringLiteral("SERVER NAME"), target);
    database.Open();
    db::Query q;
    q.setDatabaseName(QStringLiteral("Check"));
    // Ordered by descricao, so "first" means the first name in alphabetical order among the
    // company's active lines with tipo_processo 'M'.
    q.SQL().Add(QStringLiteral("SELECT descricao FROM orvel_pcp.linha_producao WHERE codigo_empresa = :c AND ativa = 1 "
                               "AND tipo_processo = 'M' ORDER BY descricao"));
    q.ParamByName(QStringLiteral("c")).setAsInteger(company);
    q.Open();
    // With no matching line this returns an empty string; the company test asserts it is not empty
    // before using it as the expected text.
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

// Fixture whose demo database is built once for the whole suite in a temporary folder and shared
// by every test. The tests only read it, or leave it as they found it: the session rows go back to
// 0 after each run.
class FreightViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir();
        target = dir->filePath(QStringLiteral("erp"));
        // The SQLite routines are installed before the demo is generated into target.
        erpdb::installSqliteRoutines();
        erpdb::generateDemo(target, 12);
    }
    // Deleting the QTemporaryDir removes the folder, and the demo database inside it with it.
    static void TearDownTestSuite() { delete dir; }

    // Environment for the autorun program. The offscreen platform lets the windows open without a
    // display, the autorun flag makes the program drive the filter window and close it, and shots
    // is where each window's picture is saved.
    QProcessEnvironment env(const QString &shots) const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        e.insert(QStringLiteral("FREIGHT_VIEW_AUTORUN"), QStringLiteral("1"));
        e.insert(QStringLiteral("FREIGHT_SCREENSHOT_DIR"), shots);
        return e;
    }

    // Set by SetUpTestSuite; target is the "erp" path inside dir and is passed as --database to
    // every run.
    static QTemporaryDir *dir;
    static QString target;
};
QTemporaryDir *FreightViewTest::dir = nullptr;
QString FreightViewTest::target;

// Each language writes its pictures into its own folder shots-1, shots-2 or shots-3. The picture
// names also end in the language number, which is how the form and preview files of that run are
// found.
TEST_F(FreightViewTest, ModalWindowPreviewsAndClosesInEachLanguage) {
    for (int language : {1, 2, 3}) {
        SCOPED_TRACE(language);
        const QString shots = dir->filePath(QStringLiteral("shots-%1").arg(language));
        const ViewRun r = freightView({QStringLiteral("--database"), target, QStringLiteral("--language"),
                                   QString::number(language), QStringLiteral("--company"), QStringLiteral("1")},
                                  env(shots));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QImage form(QDir(shots).filePath(QStringLiteral("F_RDemonstrativoFreteCompraMateriaPrima-%1.png").arg(language)));
        // The picture is grabbed from the form itself, so its size is the form's size in that
        // language: 552 by 319 for each of the three languages.
        EXPECT_EQ(form.size(), QSize(552, 319));
        const QImage preview(QDir(shots).filePath(QStringLiteral("F_Preview-%1.png").arg(language)));
        EXPECT_FALSE(preview.isNull()) << "the preview was not shown";
        // DBSync consumed the parameters the host left.
        EXPECT_EQ(sessionRows(target), 0);
    }
}

// The host makes the company current on its connection; the module, adopting it, lists that
// company's lines first.
TEST_F(FreightViewTest, TheHostsCompanyIsCurrentInTheModule) {
    // Companies 1 and 2 in turn; for each, the expected line is read from the database before the
    // run.
    for (int company : {1, 2}) {
        SCOPED_TRACE(company);
        const QString expected = firstLineOf(target, company);
        ASSERT_FALSE(expected.isEmpty());
        const ViewRun r = freightView({QStringLiteral("--database"), target, QStringLiteral("--company"),
                                       QString::number(company)},
                                      env(dir->filePath(QStringLiteral("shots-company"))));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The autorun program prints "line: " followed by the text of the filter window's line
        // combo box, and that text must equal the company's first line.
        EXPECT_TRUE(r.out.contains(QStringLiteral("line: ") + expected)) << r.out.toStdString();
    }
}

// No --language is given, and the test expects the preview picture to carry the suffix 1.
TEST_F(FreightViewTest, ModelessRunsUntilTheWindowCloses) {
    const QString shots = dir->filePath(QStringLiteral("shots-modeless"));
    const ViewRun r = freightView({QStringLiteral("--database"), target, QStringLiteral("--modeless")}, env(shots));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(shots).filePath(QStringLiteral("F_Preview-1.png"))));
}

// Each case passes only the arguments shown. Only the first names a database, and it points to a
// path inside dir that does not exist. Every case must end with status 2 and its message on
// stderr.
TEST_F(FreightViewTest, FailuresAreReportedWithExitStatus2) {
    struct Case {
        QStringList args;
        const char *message;
    };
    const Case cases[] = {
        {{QStringLiteral("--database"), dir->filePath(QStringLiteral("nothing-here"))}, "no ERP database here"},
        {{QStringLiteral("--language"), QStringLiteral("4")}, "--language needs 1, 2 or 3"},
        {{QStringLiteral("--company"), QStringLiteral("x")}, "--company needs a company code"},
        {{QStringLiteral("--bogus")}, "unknown option --bogus"},
    };
    for (const Case &c : cases) {
        const ViewRun r = freightView(c.args, env(dir->filePath(QStringLiteral("shots-bad"))));
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
}

// No display named, or one named that nobody serves (Qt would end the process on it): the PDF
// instead, and when a display was named, why it was not used.
TEST_F(FreightViewTest, WithoutADisplayWritesThePdfAndSaysWhere) {
    // A display number that, by the comment above, no server answers; the second case names it
    // through DISPLAY.
    const QString dead = QStringLiteral(":%1").arg(unusedDisplay());
    const struct {
        QString display, told;
    } cases[] = {
        {QString(), QString()},
        {dead, QStringLiteral("freight view: no display: cannot connect to the X display \"%1\"").arg(dead)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.display.toStdString());
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Every variable that could point Qt at a display is removed, including XDG_SESSION_TYPE.
        // DISPLAY is put back only in the dead-display case.
        for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) e.remove(QString::fromLatin1(v));
        if (!c.display.isEmpty()) e.insert(QStringLiteral("DISPLAY"), c.display);
        // A fresh working folder for each case: the production program writes
        // freight-statement.pdf into its working directory and prints that path on stdout.
        QTemporaryDir work;
        QProcess p;
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(work.path());
        // FREIGHT_EXE is the production program without the autorun hooks, so nothing here opens a
        // window.
        p.start(QStringLiteral(FREIGHT_EXE), {QStringLiteral("view"), QStringLiteral("--database"), target,
                                              QStringLiteral("--company"), QStringLiteral("2")});
        ASSERT_TRUE(p.waitForFinished(240000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
        const QString pdf = QDir(work.path()).filePath(QStringLiteral("freight-statement.pdf"));
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(pdf));
        EXPECT_GT(QFileInfo(pdf).size(), 2000);
        // The company asked for is the current one: its production line is the statement's.
        QProcess text;
        // pdftotext with "-" as its output writes the PDF's text to stdout, where the company
        // header "Empresa: 2 - " is looked for.
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        EXPECT_TRUE(text.readAllStandardOutput().contains("Empresa: 2 - "));
        // Without any display named, stderr must not mention "no display". With the dead display,
        // stderr must begin with the exact sentence that names it.
        if (c.told.isEmpty()) EXPECT_FALSE(err.contains(QStringLiteral("no display"))) << err.toStdString();
        else EXPECT_TRUE(err.startsWith(c.told)) << err.toStdString();
    }
}

// Four hosts started at once on one SQLite database: each writes its session rows while the
// others read and delete theirs; lock waits take turns instead of failing at once. Then four
// `freight view` without a display, each writing its PDF in its own folder.
TEST_F(FreightViewTest, FourWindowsStartedAtOnceAllOpen) {
    // QProcess and QTemporaryDir cannot be copied, so each Run holds them through unique_ptr and
    // the vector can default-construct four of them.
    struct Run {
        std::unique_ptr<QProcess> p = std::make_unique<QProcess>();
        std::unique_ptr<QTemporaryDir> work = std::make_unique<QTemporaryDir>();
    };
    // All four hosts are started before any is waited for, so their writes and deletes of session
    // rows overlap on the same SQLite file.
    std::vector<Run> hosts(4);
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        hosts[i].p->setProcessEnvironment(env(dir->filePath(QStringLiteral("shots-four-%1").arg(i))));
        hosts[i].p->start(QStringLiteral(FREIGHT_VIEW_AUTORUN_EXE),
                          {QStringLiteral("view"), QStringLiteral("--database"), target, QStringLiteral("--company"),
                           QString::number(i % 2 + 1)});
    }
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        QProcess &h = *hosts[i].p;
        // The ASSERT stops the test at the first host that does not end; the hosts that follow are
        // not checked.
        ASSERT_TRUE(h.waitForFinished(240000)) << "freight view did not end";
        EXPECT_EQ(h.exitCode(), 0) << h.readAllStandardError().toStdString();
        // Each window works for its own host's company, whatever the others left meanwhile.
        const QString out = QString::fromUtf8(h.readAllStandardOutput());
        // The same i % 2 + 1 mapping picks the expected company, so a window that picked up
        // another host's company would print the other company's line.
        EXPECT_TRUE(out.contains(QStringLiteral("line: ") + firstLineOf(target, int(i % 2 + 1)))) << out.toStdString();
    }
    // Only after all four have ended must the session table be empty again.
    EXPECT_EQ(sessionRows(target), 0);

    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    // Unlike the single-PDF test, XDG_SESSION_TYPE is left in place here; only the display
    // variables are removed.
    for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) noDisplay.remove(QString::fromLatin1(v));
    std::vector<Run> views(4);
    for (Run &v : views) {
        v.p->setProcessEnvironment(noDisplay);
        v.p->setWorkingDirectory(v.work->path());
        // No --company is given. Each process writes into its own working folder, so the four PDFs
        // cannot overwrite one another.
        v.p->start(QStringLiteral(FREIGHT_EXE), {QStringLiteral("view"), QStringLiteral("--database"), target});
    }
    for (Run &v : views) {
        ASSERT_TRUE(v.p->waitForFinished(240000)) << "freight view did not end";
        EXPECT_EQ(v.p->exitCode(), 0) << v.p->readAllStandardError().toStdString();
        EXPECT_GT(QFileInfo(QDir(v.work->path()).filePath(QStringLiteral("freight-statement.pdf"))).size(), 2000);
    }
}

}  // namespace

int main(int argc, char **argv) {
    // The QCoreApplication exists before any test runs, for the QProcess calls made by every test.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
