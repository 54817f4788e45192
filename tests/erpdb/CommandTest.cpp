// `freight db init|demo` as a user runs it: exit codes, messages, nothing left behind on bad input.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Result of one run of the binary. code stays -1 unless the process ended with a normal exit, so a
// crash can never pass for the exit code 0 or 2 that the tests expect.
struct Outcome {
    int code = -1;
    QString out, err;
};

// Runs the built freight binary found under FREIGHT_BINARY_DIR with the given arguments and waits
// for it to end. Both output streams are read whole and decoded as UTF-8, so the tests compare
// exact text, newlines included.
Outcome freight(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral(FREIGHT_BINARY_DIR "/bin/freight"), args);
    // Allows up to two minutes, which leaves room for the runs that write a whole demo database.
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Every malformed or impossible invocation must exit with 2, print nothing on standard output and
// leave the scratch directory exactly as it was, holding only plain.txt.
TEST(DbCommand, BadInputFailsWithOneLineAndCreatesNothing) {
    QTemporaryDir dir;
    const QString d = dir.path();
    // An empty regular file serves as a target that exists but is not a directory. It is also the
    // one entry the directory may hold after each case.
    QFile file(d + QStringLiteral("/plain.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        QStringList args;
        // Expected to appear in standard error. Those messages must also be exactly one line.
        QString errContains;  // empty: usage text
    };
    // Embedded in the two PostgreSQL connection strings below. It is checked after every case so
    // that no error message repeats it.
    const QString secret = QStringLiteral("s3cretpw");
    const std::vector<Case> cases = {
        {{QStringLiteral("db")}, {}},
        {{QStringLiteral("db"), QStringLiteral("create"), d + QStringLiteral("/x")}, QStringLiteral("unknown command \"create\"")},
        {{QStringLiteral("db"), QStringLiteral("demo"), d + QStringLiteral("/x"), QStringLiteral("--rows"), QStringLiteral("3")}, QStringLiteral("unknown option --rows")},
        {{QStringLiteral("db"), QStringLiteral("demo"), d + QStringLiteral("/x"), QStringLiteral("--until"), QStringLiteral("2026-02-30")}, QStringLiteral("--until")},
        {{QStringLiteral("db"), QStringLiteral("init")}, {}},
        {{QStringLiteral("db"), QStringLiteral("demo"), d + QStringLiteral("/x"), QStringLiteral("extra")}, {}},
        {{QStringLiteral("db"), QStringLiteral("init"), d + QStringLiteral("/missing/x")}, d + QStringLiteral("/missing")},
        {{QStringLiteral("db"), QStringLiteral("demo"), d + QStringLiteral("/missing/x")}, d + QStringLiteral("/missing")},
        {{QStringLiteral("db"), QStringLiteral("demo"), d + QStringLiteral("/plain.txt")}, QStringLiteral("not a directory")},
        {{QStringLiteral("db"), QStringLiteral("init"), d + QStringLiteral("/plain.txt")}, QStringLiteral("not a directory")},
        {{QStringLiteral("db"), QStringLiteral("demo"), d + QStringLiteral("/x"), QStringLiteral("--orders"), QStringLiteral("many")}, QStringLiteral("--orders")},
        {{QStringLiteral("db"), QStringLiteral("demo"), d + QStringLiteral("/x"), QStringLiteral("--orders"), QStringLiteral("-3")}, QStringLiteral("--orders")},
        {{QStringLiteral("db"), QStringLiteral("demo"), d + QStringLiteral("/x"), QStringLiteral("--seed")}, QStringLiteral("--seed")},
        {{QStringLiteral("db"), QStringLiteral("init"), QStringLiteral("postgresql://someone:%1@127.0.0.1:1/erp").arg(secret)}, QStringLiteral("127.0.0.1")},
        {{QStringLiteral("db"), QStringLiteral("demo"), QStringLiteral("host=127.0.0.1 port=1 dbname=erp password=%1").arg(secret)}, QStringLiteral("127.0.0.1")},
    };
    for (const Case &c : cases) {
        // Labels any failure with the command line that caused it, for example "db demo <dir>/x
        // --rows 3".
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Outcome r = freight(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        if (c.errContains.isEmpty()) {
            EXPECT_TRUE(r.err.startsWith(QLatin1String("usage:"))) << r.err.toStdString();
        } else {
            EXPECT_TRUE(r.err.contains(c.errContains)) << r.err.toStdString();
            // Exactly one newline means a single line that ends with a newline. A wrapped message
            // or a trailing usage text would count two or more.
            EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        }
        EXPECT_FALSE(r.err.contains(secret)) << "the password is never shown";
        // Hidden entries are listed as well, so a half-made "x" or "missing" directory, or a
        // hidden temporary file, shows up as something left behind.
        EXPECT_EQ(QDir(d).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("plain.txt")});
    }
}

// Every command answers --help/-h with its manual on stdout and --version, and names the option
// it does not know on one line.
TEST(FreightCommandLine, HelpVersionAndUnknownOptions) {
    // The empty list is the bare freight command. Each entry is checked for help, version and
    // unknown-option handling.
    const QStringList commands[] = {{},
                                    {QStringLiteral("view")},
                                    {QStringLiteral("report")},
                                    {QStringLiteral("db")},
                                    {QStringLiteral("db"), QStringLiteral("init")},
                                    {QStringLiteral("db"), QStringLiteral("demo")},
                                    {QStringLiteral("contracts")},
                                    {QStringLiteral("codes")},
                                    {QStringLiteral("pick")}};
    for (const QStringList &cmd : commands) {
        SCOPED_TRACE(cmd.join(QLatin1Char(' ')).toStdString());
        // Both spellings must give the same kind of manual, with exit code 0 and nothing on
        // standard error.
        for (const char *help : {"--help", "-h"}) {
            const Outcome r = freight(cmd + QStringList{QString::fromLatin1(help)});
            EXPECT_EQ(r.code, 0) << r.err.toStdString();
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
            for (const char *part : {"NAME\n", "SYNOPSIS\n", "DESCRIPTION\n", "OPTIONS\n", "    -h, --help\n", "EXAMPLE"})
                EXPECT_TRUE(r.out.contains(QLatin1String(part))) << part << "\n" << r.out.toStdString();
            // The manual names the full command. For db init it must contain "freight db init";
            // for the bare command only "freight " is required.
            EXPECT_TRUE(r.out.contains(QStringLiteral("freight ") + cmd.join(QLatin1Char(' ')))) << r.out.toStdString();
        }
        const Outcome v = freight(cmd + QStringList{QStringLiteral("--version")});
        EXPECT_EQ(v.code, 0);
        EXPECT_TRUE(v.out.startsWith(QLatin1String("freight "))) << v.out.toStdString();

        // An unknown option followed by a value. The message names the option but not the value.
        const Outcome bad = freight(cmd + QStringList{QStringLiteral("--colour"), QStringLiteral("red")});
        EXPECT_EQ(bad.code, 2);
        EXPECT_TRUE(bad.out.isEmpty());
        // For the db init command the expected text is "freight db init: unknown option --colour"
        // plus a newline. For the bare command it is "freight: unknown option --colour".
        EXPECT_EQ(bad.err, QStringList(QStringList{QStringLiteral("freight")} + cmd).join(QLatin1Char(' ')) +
                               QStringLiteral(": unknown option --colour\n"))
            << bad.err.toStdString();
    }
    // every option of a command is in its manual
    const Outcome report = freight({QStringLiteral("report"), QStringLiteral("--help")});
    // Each option with its argument placeholder must stand on its own line, indented four spaces.
    // A placeholder that differs from the one listed here fails the check.
    for (const char *option : {"--database TARGET", "--line ID", "--from YYYY-MM-DD", "--to YYYY-MM-DD", "--supplier N", "--carrier N",
                               "--city N", "--language 1|2|3", "--pdf FILE", "--xlsx FILE", "--csv FILE", "--png DIR", "--version"})
        EXPECT_TRUE(report.out.contains(QLatin1String("\n    ") + QLatin1String(option) + QLatin1Char('\n'))) << option;
    // An out-of-range --variant is refused with exit code 2. The one-line message lists the values
    // it accepts and quotes the rejected one.
    const Outcome pick = freight({QStringLiteral("pick"), QStringLiteral("--variant"), QStringLiteral("3"), QStringLiteral("--sql"), QStringLiteral("SELECT 1")});
    EXPECT_EQ(pick.code, 2);
    EXPECT_EQ(pick.err, QStringLiteral("freight pick: --variant needs 1, 2 or 5, not \"3\"\n"));
    const Outcome demo = freight({QStringLiteral("db"), QStringLiteral("demo"), QStringLiteral("-h")});
    // The demo options appear in the same indented one-per-line form as the report options.
    for (const char *option : {"--orders N", "--seed S", "--until YYYY-MM-DD"})
        EXPECT_TRUE(demo.out.contains(QLatin1String("\n    ") + QLatin1String(option) + QLatin1Char('\n'))) << option;
}

// --quiet: the one line that says where the demo went, nothing on standard error.
TEST(DbCommand, DemoQuietSaysOnlyWhere) {
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/erp");
    // No --seed is given, so the line must report seed 1, the value used when none is chosen.
    const Outcome r = freight({QStringLiteral("db"), QStringLiteral("demo"), target, QStringLiteral("--orders"), QStringLiteral("5"),
                               QStringLiteral("--quiet")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("demo database written to %1 (SQLite, seed 1)\n").arg(target));
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

// freight --help names every variable and file the command reads.
TEST(FreightCommandLine, HelpHasEnvironmentAndFiles) {
    const Outcome r = freight({QStringLiteral("--help")});
    ASSERT_EQ(r.code, 0);
    // Both headings must exist, with ENVIRONMENT first. Each variable is then looked for only in
    // the text between the two headings.
    const qsizetype environment = r.out.indexOf(QLatin1String("\nENVIRONMENT\n")), files = r.out.indexOf(QLatin1String("\nFILES\n"));
    ASSERT_GT(environment, 0);
    ASSERT_GT(files, environment);
    for (const char *name : {"FREIGHT_DATABASE", "FREIGHT_DB_USER", "FREIGHT_DB_PASSWORD", "FREIGHT_ROLE_PASSWORD",
                             "FREIGHT_LOCK_TIMEOUT", "FREIGHT_CONFIG", "FREIGHT_DEMO_DB", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                             "FREIGHT_PLUGIN", "DISPLAY", "QT_QPA_PLATFORM", "RPT_FONT_DIR"})
        EXPECT_TRUE(r.out.mid(environment, files - environment).contains(QLatin1String(name))) << name;
    // File names only have to occur somewhere after the FILES heading.
    for (const char *file : {"connection.ini", "demo-db", "libfreightplugin.so", "traducaodevexpress.ini"})
        EXPECT_GT(r.out.indexOf(QLatin1String(file), files), files) << file;
}

// Fills a new directory with a demo, checks that a second demo into it is refused while init
// leaves its data alone, and checks that init creates a fresh target.
TEST(DbCommand, DemoThenInit) {
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/erp");
    // The fixed --until date pins the period, so the summary lines below can be checked as exact
    // text.
    const Outcome demo = freight({QStringLiteral("db"), QStringLiteral("demo"), target, QStringLiteral("--orders"), QStringLiteral("30"),
                              QStringLiteral("--seed"), QStringLiteral("5"), QStringLiteral("--until"), QStringLiteral("2026-11-30")});
    ASSERT_EQ(demo.code, 0) << demo.err.toStdString();
    // The period start is matched only by its month, 2026-10-, while its end must be exactly the
    // chosen day.
    for (const char *line : {"companies:           4", "production lines:    9", "purchase orders:     30", "freight invoices:",
                             "period covered:      2026-10-", ".. 2026-11-30"})
        EXPECT_TRUE(demo.out.contains(QLatin1String(line))) << line << "\n" << demo.out.toStdString();
    // With only 30 orders the command prints no progress, so standard error stays empty.
    EXPECT_TRUE(demo.err.isEmpty()) << "no progress for small sizes: " << demo.err.toStdString();

    // a second demo into the same directory is refused; init keeps what is there
    const Outcome again = freight({QStringLiteral("db"), QStringLiteral("demo"), target});
    EXPECT_EQ(again.code, 2);
    EXPECT_TRUE(again.err.contains(QLatin1String("not empty"))) << again.err.toStdString();
    // The file size is recorded before init. An unchanged size after init shows that the existing
    // data was not rebuilt or truncated.
    const qint64 size = QFileInfo(target + QStringLiteral("/orvel_pec.db")).size();
    const Outcome init = freight({QStringLiteral("db"), QStringLiteral("init"), target});
    EXPECT_EQ(init.code, 0) << init.err.toStdString();
    EXPECT_EQ(QFileInfo(target + QStringLiteral("/orvel_pec.db")).size(), size);

    // This directory does not exist yet, but its parent does, so init must create it together with
    // the database files.
    const QString fresh = dir.path() + QStringLiteral("/empty-erp");
    const Outcome init2 = freight({QStringLiteral("db"), QStringLiteral("init"), fresh});
    EXPECT_EQ(init2.code, 0) << init2.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(fresh + QStringLiteral("/orvel_mat.db")));
}

}  // namespace
