// `freight pick` as a shell script meets it: what it prints and its exit status for a chosen
// row, an empty list, a null column and a cancel, in each variant.

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestRun.h"

#include "NoDisplay.h"
#include "erpdb/ErpDb.h"

namespace {

// code stays -1 when the process did not exit normally. No case expects -1, so a crash always
// fails the comparison.
struct Outcome {
    int code = -1;
    QString out, err;
};

// Suite-level fixture: one demo database is built once for all tests. dir is a raw static pointer,
// deleted in TearDownTestSuite, so the files are removed after the last test.
class PickCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir();
        target = dir->filePath(QStringLiteral("erp"));
        erpdb::installSqliteRoutines();
        erpdb::generateDemo(target, 12);
    }
    static void TearDownTestSuite() { delete dir; }

    // Runs the autorun binary on the offscreen platform, so the pick-list can show without a real
    // display. FREIGHT_PICK_ANSWER tells its event filter whether to click OK or press Esc.
    static Outcome pick(const char *answer, const QString &variant, const QString &sql) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("FREIGHT_PICK_ANSWER"), QString::fromLatin1(answer));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(FREIGHT_PICK_AUTORUN_EXE),
                {QStringLiteral("pick"), QStringLiteral("--database"), target, QStringLiteral("--variant"), variant,
                 QStringLiteral("--sql"), sql});
        // If the process does not end within 120 s the check fails, but the outputs are still read
        // and returned.
        EXPECT_TRUE(p.waitForFinished(120000)) << "freight pick did not end";
        // The exit code counts only for a normal exit. A crash yields -1.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    static QTemporaryDir *dir;
    static QString target;
};
QTemporaryDir *PickCommand::dir = nullptr;
QString PickCommand::target;

TEST_F(PickCommand, NullIsNoAnswerLikeACancel) {
    const QString cities = QStringLiteral("SELECT id_cidade AS Codigo, descricao AS Nome FROM orvel_fin.cidade WHERE id_cidade = 1");
    const QString none = QStringLiteral("SELECT id_cidade AS Codigo, descricao AS Nome FROM orvel_fin.cidade WHERE id_cidade < 0");
    const QString nullColumn = QStringLiteral("SELECT NULL AS Codigo, descricao AS Nome FROM orvel_fin.cidade WHERE id_cidade = 1");
    // Only a chosen row with a non-null first column exits 0 and prints that column, "1\n" for
    // city 1. An empty list, a null column and a cancel all exit 1 with nothing on stdout.
    struct Case {
        const char *what, *answer;
        QString sql;
        int code;
        const char *out;
    } cases[] = {
        {"a row", "ok", cities, 0, "1\n"},
        {"an empty list", "ok", none, 1, ""},
        {"a null column", "ok", nullColumn, 1, ""},
        {"cancelled", "cancel", cities, 1, ""},
    };
    // The same four cases run under each of the variants 5, 2 and 1.
    for (const char *variant : {"5", "2", "1"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string("variant ") + variant + ": " + c.what);
            const Outcome r = pick(c.answer, QString::fromLatin1(variant), c.sql);
            EXPECT_EQ(r.code, c.code) << r.err.toStdString();
            EXPECT_EQ(r.out, QString::fromLatin1(c.out));
            // A "freight pick:" line on stderr marks a failure. Exit 1 here is an answer, so no
            // such line may appear.
            EXPECT_FALSE(r.err.contains(QStringLiteral("freight pick:"))) << r.err.toStdString();  // no failure line
        }
    }
}

// No display, or one nobody answers on (where Qt would end the process): one line, exit status 2.
TEST_F(PickCommand, WithoutADisplayFailsWithOneLine) {
    // dead names an X display built from unusedDisplay(). runtime is a fresh empty directory, used
    // as XDG_RUNTIME_DIR so the Wayland display "freight-none" is looked for where nothing is
    // listening.
    const QString dead = QStringLiteral(":%1").arg(unusedDisplay());
    QTemporaryDir runtime;
    const struct {
        const char *what;
        QStringList set;
        QString told;
    } cases[] = {
        {"nothing set", {}, QStringLiteral("no display: DISPLAY is not set")},
        {"an X display nobody serves", {QStringLiteral("DISPLAY=") + dead},
         QStringLiteral("no display: cannot connect to the X display \"%1\"").arg(dead)},
        {"a Wayland display nobody serves",
         {QStringLiteral("WAYLAND_DISPLAY=freight-none"), QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path()},
         QStringLiteral("no display: cannot connect to the Wayland display \"freight-none\", DISPLAY is not set")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // All four display variables are removed first, so the first case runs with none of them
        // set and the others with only what c.set inserts.
        for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) env.remove(QString::fromLatin1(v));
        // Splits each "NAME=value" entry at '=' into the variable's name and its value.
        for (const QString &s : c.set) env.insert(s.section(QLatin1Char('='), 0, 0), s.section(QLatin1Char('='), 1));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(FREIGHT_PICK_AUTORUN_EXE),
                {QStringLiteral("pick"), QStringLiteral("--database"), target, QStringLiteral("--sql"),
                 QStringLiteral("SELECT id_cidade AS Codigo, descricao AS Nome FROM orvel_fin.cidade")});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << err.toStdString();
        // A missing display is an error, not an answer. The process exits with status 2, prints
        // nothing on stdout, and writes exactly one stderr line starting with "freight pick: " and
        // the reason.
        EXPECT_EQ(p.exitCode(), 2) << err.toStdString();
        EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
        EXPECT_TRUE(err.startsWith(QStringLiteral("freight pick: ") + c.told)) << err.toStdString();
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << err.toStdString();
    }
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
