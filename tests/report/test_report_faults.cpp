// `freight` under faults, on a demo database of each backend: signals mid-report, a file-size
// limit, two runs writing one path, the server dropping the connection mid-stream, a lock held
// elsewhere; and (backend-independent, SQLite build only) targets that must be refused,
// passwords that must never show, a standard output that cannot be written, an interrupted
// demo build. The runs are real processes of the built command.

#include <gtest/gtest.h>

#include "TestRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <libpq-fe.h>
#include <poll.h>
#include <cstdlib>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "erpdb/ErpDb.h"
#include "pg/PgTestDb.h"

namespace {

#ifdef FREIGHT_FAULTS_POSTGRES
constexpr bool kPostgres = true;
#else
constexpr bool kPostgres = false;
#endif

// Large enough that every output takes a while to write, small enough to build in seconds.
constexpr int kOrders = 1500;
const QDate kDemoUntil(2026, 11, 30);  // fixed, so the rows never depend on the day of the run

struct Outcome {
    int exitCode = -1;  // when it exited
    int signal = 0;     // when a signal ended it
    QString out, err;
};

struct Launch {
    Launch(const QStringList &a) : args(a) {}  // NOLINT: a command line is a launch
    QStringList args;
    QList<QPair<QByteArray, QByteArray>> env;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    QString stdoutPath;  // default: a file of its own
    int stdoutFd = -1;   // instead: this descriptor (a pipe, a terminal); kCloseStdout: none at all
};
constexpr int kCloseStdout = -2;

// One run of the built command, as its own process: fork/exec, so the test sees the signal that
// ended it and can set limits.
class Child {
public:
    Child(const QString &scratch, const Launch &l) {
        static int counter = 0;
        const QString base = QDir(scratch).filePath(QStringLiteral("run-%1").arg(++counter));
        m_outPath = l.stdoutPath.isEmpty() ? base + QStringLiteral(".out") : l.stdoutPath;
        m_errPath = base + QStringLiteral(".err");
        // The limit is set by prlimit, not between fork and exec here: a test program built to
        // count lines writes its counts at exec and would die of the limit itself.
        std::vector<QByteArray> argv;
        if (l.fileSizeLimit != RLIM_INFINITY)
            argv = {"/usr/bin/prlimit", "--fsize=" + QByteArray::number(qulonglong(l.fileSizeLimit)), "--"};
        argv.push_back(FREIGHT_BINARY_DIR "/bin/freight");
        for (const QString &a : l.args) argv.push_back(a.toUtf8());
        const QByteArray out = QFile::encodeName(m_outPath), err = QFile::encodeName(m_errPath);
        m_pid = fork();
        if (m_pid == 0) {
            std::vector<char *> ptrs;
            for (QByteArray &a : argv) ptrs.push_back(a.data());
            ptrs.push_back(nullptr);
            const int o = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = ::open(err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (o < 0 || e < 0) _exit(120);
            dup2(o, 1);
            if (l.stdoutFd >= 0) dup2(l.stdoutFd, 1);
            if (l.stdoutFd == kCloseStdout) ::close(1);
            dup2(e, 2);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            for (const auto &kv : l.env) setenv(kv.first.constData(), kv.second.constData(), 1);
            execv(ptrs[0], ptrs.data());
            _exit(121);
        }
    }
    ~Child() {
        if (m_pid > 0 && !m_done) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_pid; }
    bool running() {
        if (m_done) return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            finish(status);
            return false;
        }
        return true;
    }
    void signal(int sig) { ::kill(m_pid, sig); }
    Outcome wait() {
        if (!m_done) {
            int status = 0;
            waitpid(m_pid, &status, 0);
            finish(status);
        }
        return m_outcome;
    }

private:
    void finish(int status) {
        m_done = true;
        if (WIFEXITED(status)) m_outcome.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) m_outcome.signal = WTERMSIG(status);
        m_outcome.out = readText(m_outPath);
        m_outcome.err = readText(m_errPath);
    }
    static QString readText(const QString &path) {
        // Only what the run wrote: a device given as its output (/dev/full reads as endless zeros) is not read back.
        if (!QFileInfo(path).isFile()) return QString();
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    pid_t m_pid = -1;
    bool m_done = false;
    Outcome m_outcome;
    QString m_outPath, m_errPath;
};

QStringList hiddenEntries(const QString &dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

// Waits until a staging folder "<prefix>..." in `dir` carries its owner's lock (a kill from then on
// leaves it to the next run); false when the run ended first.
template <class C>
bool waitForOwnedStaging(const QString &dir, const QString &prefix, C &child) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000) {
        for (const QString &e : QDir(dir).entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden))
            if (QFileInfo::exists(QDir(dir).filePath(e + QStringLiteral("/.lock")))) return true;
        if (!child.running()) return false;
        QThread::usleep(200);
    }
    return false;
}

// Sees a folder's new entries as they are made: a signal sent on the event lands while the run
// is still writing, even for an output that takes only milliseconds.
class Watch {
public:
    explicit Watch(const QString &dir) {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(m_fd, QFile::encodeName(dir).constData(), IN_CREATE);
    }
    ~Watch() { ::close(m_fd); }
    // True once an entry named "<prefix>..." appeared while the child still ran.
    bool waitFor(const QString &prefix, Child &c, int timeoutMs = 60000) {
        const QByteArray want = QFile::encodeName(prefix);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 5) > 0) {
                alignas(inotify_event) char buf[4096];
                const ssize_t n = ::read(m_fd, buf, sizeof buf);
                for (ssize_t off = 0; off < n;) {
                    const auto *e = reinterpret_cast<const inotify_event *>(buf + off);
                    off += ssize_t(sizeof(inotify_event) + e->len);
                    if (e->len && QByteArray(e->name).startsWith(want)) return true;
                }
            }
            if (!c.running()) return false;
        }
        return false;
    }

private:
    int m_fd = -1;
};

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

struct Format {
    const char *option;
    const char *file;  // output name (a folder for PNG)
};
const Format kFormats[] = {{"--csv", "out.csv"}, {"--xlsx", "out.xlsx"}, {"--pdf", "out.pdf"}, {"--png", "pages"}};

class ReportFaults : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratchDir = new QTemporaryDir;
        if (kPostgres) {
            pg = new PgTestDb;
            if (!pg->available()) return;
            target = pg->conninfo();
        } else {
            target = scratchDir->filePath(QStringLiteral("erp"));
        }
        erpdb::generateDemo(target, kOrders, 3, kDemoUntil);
    }
    static void TearDownTestSuite() {
        delete pg;
        pg = nullptr;
        delete scratchDir;
        scratchDir = nullptr;
    }
    void SetUp() override {
        if (kPostgres && !pg->available()) GTEST_SKIP() << pg->skipReason().toStdString();
        ASSERT_TRUE(work.isValid());
    }

    static QStringList report(const QStringList &more) {
        return QStringList{QStringLiteral("report"), QStringLiteral("--database"), target, QStringLiteral("--from"),
                           erpdb::demoPeriodFirst(kDemoUntil).toString(Qt::ISODate), QStringLiteral("--to"),
                           erpdb::demoPeriodLast(kDemoUntil).toString(Qt::ISODate)} +
               more;
    }
    Outcome run(const Launch &l) {
        Child c(work.path(), l);
        return c.wait();
    }
    QString path(const char *name) const { return work.filePath(QString::fromUtf8(name)); }

    static inline QTemporaryDir *scratchDir = nullptr;
    static inline PgTestDb *pg = nullptr;
    static inline QString target;
    QTemporaryDir work;
};

// A terminating signal mid-report removes what the run was writing, leaves an earlier output
// as it was, and ends the process by that signal.
TEST_F(ReportFaults, SignalMidReportLeavesNothingBehind) {
    for (const Format &f : kFormats) {
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            const QString out = path(f.file);
            const bool png = QByteArray(f.option) == "--png";
            if (png) QDir().mkpath(out);
            else writeAll(out, "earlier output");
            Watch watch(png ? out : work.path());
            Child c(work.path(), {report({QString::fromUtf8(f.option), out})});
            const QString staging = QStringLiteral(".") + (png ? QStringLiteral("page") : QString::fromUtf8(f.file)) + QLatin1Char('.');
            ASSERT_TRUE(watch.waitFor(staging, c)) << f.option << ": no staging seen; " << c.wait().err.toStdString();
            c.signal(sig);
            const Outcome r = c.wait();
            EXPECT_EQ(r.signal, sig) << f.option << " exit " << r.exitCode << ": " << r.err.toStdString();
            EXPECT_TRUE(hiddenEntries(work.path()).isEmpty())
                << f.option << " signal " << sig << ": " << hiddenEntries(work.path()).join(u' ').toStdString();
            if (png) {
                EXPECT_TRUE(QDir(out).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                    << "signal " << sig << ": " << hiddenEntries(out).join(u' ').toStdString();
                QDir(out).removeRecursively();
            } else {
                EXPECT_EQ(readAll(out), QByteArray("earlier output")) << f.option << " signal " << sig;
            }
        }
    }
}

// Past a file-size limit the write fails with a message and exit code 2, instead of SIGXFSZ
// killing the process without a word.
TEST_F(ReportFaults, FileSizeLimitIsAMessage) {
    struct Case {
        Format format;
        rlim_t limit;
    };
    std::vector<Case> cases;
    for (const Format &f : kFormats) cases.push_back({f, 48 * 1024});
    // The workbook itself fits; only the library's temporary sheet data (several times larger) does not.
    cases.push_back({kFormats[1], 400 * 1024});
    for (const auto &[f, limit] : cases) {
        const QString out = path(f.file);
        const bool png = QByteArray(f.option) == "--png";
        if (!png) writeAll(out, "earlier output");
        Launch l{report({QString::fromUtf8(f.option), out})};
        l.fileSizeLimit = limit;
        const Outcome r = run(l);
        EXPECT_EQ(r.signal, 0) << f.option;
        EXPECT_EQ(r.exitCode, 2) << f.option << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("cannot write"), Qt::CaseInsensitive)) << f.option << ": " << r.err.toStdString();
        EXPECT_TRUE(hiddenEntries(work.path()).isEmpty()) << f.option;
        if (png) {
            QDir(out).removeRecursively();
        } else {
            EXPECT_EQ(readAll(out), QByteArray("earlier output")) << f.option;
        }
    }
}

// Two runs writing one path: both succeed, and the file is whole: one run's complete output.
TEST_F(ReportFaults, TwoRunsOnOnePathLeaveOneWholeFile) {
    const QString midPeriod = erpdb::demoPeriodFirst(kDemoUntil).addDays(20).toString(Qt::ISODate);
    for (const Format &f : kFormats) {
        if (QByteArray(f.option) == "--png") continue;
        const QString out = path(f.file);
        QStringList shorter = report({QString::fromUtf8(f.option), out});
        shorter[shorter.indexOf(QStringLiteral("--to")) + 1] = midPeriod;
        Child a(work.path(), {report({QString::fromUtf8(f.option), out})});
        Child b(work.path(), {shorter});
        const Outcome ra = a.wait(), rb = b.wait();
        ASSERT_EQ(ra.exitCode, 0) << ra.err.toStdString();
        ASSERT_EQ(rb.exitCode, 0) << rb.err.toStdString();
        static const QRegularExpression count(QStringLiteral("\\((\\d+) (rows|pages)\\)"));
        const qint64 na = count.match(ra.out).captured(1).toLongLong(), nb = count.match(rb.out).captured(1).toLongLong();
        ASSERT_NE(na, nb) << "the two runs must write different outputs";
        qint64 found = -1;
        if (QByteArray(f.option) == "--csv") {
            const QByteArray data = readAll(out);
            EXPECT_TRUE(data.endsWith('\n'));
            EXPECT_EQ(data.count('\0'), 0);
            found = data.count('\n') - 1;
        } else if (QByteArray(f.option) == "--xlsx") {
            QProcess p;
            p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), out, QStringLiteral("xl/worksheets/sheet1.xml")});
            p.waitForFinished(60000);
            EXPECT_EQ(p.exitCode(), 0);
            found = p.readAllStandardOutput().count("<row ") - 1;
        } else {
            QProcess p;
            p.start(QStringLiteral("pdfinfo"), {out});
            p.waitForFinished(60000);
            EXPECT_EQ(p.exitCode(), 0);
            EXPECT_TRUE(p.readAllStandardError().isEmpty());
            found = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).toLongLong();
        }
        EXPECT_TRUE(found == na || found == nb) << f.option << ": " << found << " not " << na << " or " << nb;
        EXPECT_TRUE(hiddenEntries(work.path()).isEmpty()) << f.option;
    }
}

// A run killed outright (SIGKILL) cannot clean up: its staging folder stays, the target is
// untouched, and the next run writing into that folder removes it.
TEST_F(ReportFaults, KilledRunsStagingIsRemovedByTheNextRun) {
    for (const Format &f : kFormats) {
        const QString out = path(f.file);
        const bool png = QByteArray(f.option) == "--png";
        if (png) QDir().mkpath(out);
        else writeAll(out, "earlier output");
        const QString folder = png ? out : work.path();
        {
            Watch watch(folder);
            Child c(work.path(), {report({QString::fromUtf8(f.option), out})});
            const QString staging = QStringLiteral(".") + (png ? QStringLiteral("page") : QString::fromUtf8(f.file)) + QLatin1Char('.');
            ASSERT_TRUE(watch.waitFor(staging, c)) << f.option << ": " << c.wait().err.toStdString();
            ASSERT_TRUE(waitForOwnedStaging(folder, staging, c)) << f.option;
            c.signal(SIGKILL);
            EXPECT_EQ(c.wait().signal, SIGKILL) << f.option;
        }
        ASSERT_FALSE(hiddenEntries(folder).isEmpty()) << f.option << ": the kill came too late to leave anything";
        if (!png) {
            EXPECT_EQ(readAll(out), QByteArray("earlier output")) << f.option;
        }
        const Outcome next = run({report({QString::fromUtf8(f.option), out})});
        EXPECT_EQ(next.exitCode, 0) << f.option << ": " << next.err.toStdString();
        EXPECT_TRUE(hiddenEntries(folder).isEmpty()) << f.option << ": " << hiddenEntries(folder).join(u' ').toStdString();
        if (png) QDir(out).removeRecursively();
    }
}

#ifdef FREIGHT_FAULTS_POSTGRES

// How many sessions on the test database, other than this one, meet `condition`.
int sessions(PGconn *admin, const PgTestDb &db, const QByteArray &condition) {
    const QByteArray sql = QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = '%1' "
                                          "AND pid <> pg_backend_pid() AND %2")
                               .arg(db.name(), QString::fromLatin1(condition))
                               .toUtf8();
    PGresult *r = PQexec(admin, sql.constData());
    const int n = PQresultStatus(r) == PGRES_TUPLES_OK ? atoi(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    return n;
}

// The server ends the report's session while its statement runs: a message, exit code 2, and an
// earlier output left as it was. A lock held here keeps the statement waiting on the server, so
// the session surely drops before the last row.
TEST_F(ReportFaults, ServerDroppingTheSessionMidStatement) {
    PGconn *admin = PQconnectdb(pg->adminConninfo().toUtf8().constData());
    ASSERT_EQ(PQstatus(admin), CONNECTION_OK);
    for (const Format &f : kFormats) {
        if (QByteArray(f.option) == "--png") continue;
        PGconn *holder = PQconnectdb(target.toUtf8().constData());
        ASSERT_EQ(PQstatus(holder), CONNECTION_OK);
        PQclear(PQexec(holder, "BEGIN"));
        PGresult *locked = PQexec(holder, "LOCK TABLE orvel_pec.lote_abate IN ACCESS EXCLUSIVE MODE");
        ASSERT_EQ(PQresultStatus(locked), PGRES_COMMAND_OK);
        PQclear(locked);
        const QByteArray others = "pid <> " + QByteArray::number(PQbackendPID(holder));
        const QString out = path(f.file);
        writeAll(out, "earlier output");
        Child c(work.path(), {report({QString::fromUtf8(f.option), out})});
        QElapsedTimer clock;
        clock.start();
        while (sessions(admin, *pg, others + " AND wait_event_type = 'Lock'") <= 0 && clock.elapsed() < 60000)
            QThread::msleep(20);
        ASSERT_GT(sessions(admin, *pg, others + " AND wait_event_type = 'Lock'"), 0) << f.option << ": the statement never waited";
        pg->admin(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1' "
                                 "AND pid <> pg_backend_pid() AND %2")
                      .arg(pg->name(), QString::fromLatin1(others)));
        while (sessions(admin, *pg, others) != 0 && clock.elapsed() < 60000) QThread::msleep(20);
        ASSERT_EQ(sessions(admin, *pg, others), 0) << f.option << ": the session stayed";
        PQclear(PQexec(holder, "ROLLBACK"));
        PQfinish(holder);
        const Outcome r = c.wait();
        EXPECT_EQ(r.signal, 0) << f.option;
        EXPECT_EQ(r.exitCode, 2) << f.option << ": " << r.err.toStdString();
        EXPECT_FALSE(r.err.trimmed().isEmpty()) << f.option;
        EXPECT_EQ(readAll(out), QByteArray("earlier output")) << f.option;
        EXPECT_TRUE(hiddenEntries(work.path()).isEmpty()) << f.option;
    }
    PQfinish(admin);
}

// A lock held by another session is waited for only as long as the setting says.
TEST_F(ReportFaults, LockHeldElsewhereEndsInAClearMessage) {
    PGconn *holder = PQconnectdb(target.toUtf8().constData());
    ASSERT_EQ(PQstatus(holder), CONNECTION_OK);
    PQclear(PQexec(holder, "BEGIN"));
    PGresult *r = PQexec(holder, "LOCK TABLE orvel_pec.lote_abate IN ACCESS EXCLUSIVE MODE");
    ASSERT_EQ(PQresultStatus(r), PGRES_COMMAND_OK);
    PQclear(r);
    Launch l{report({QStringLiteral("--csv"), path("locked.csv")})};
    l.env = {{"FREIGHT_LOCK_TIMEOUT", "1"}};
    QElapsedTimer t;
    t.start();
    const Outcome o = run(l);
    PQclear(PQexec(holder, "ROLLBACK"));
    PQfinish(holder);
    EXPECT_EQ(o.exitCode, 2) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains(QStringLiteral("waiting 1 s"))) << o.err.toStdString();
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_FALSE(QFile::exists(path("locked.csv")));
}

#else  // backend-independent cases, once

// Targets that must be refused with a clear message and exit code 2, leaving the database and
// the folder as they were.
TEST_F(ReportFaults, TargetsThatAreRefused) {
    const QString plain = path("not-erp");
    QDir().mkpath(plain);
    writeAll(plain + QStringLiteral("/notes.txt"), "mine");
    const QString dbFile = QDir(target).filePath(QStringLiteral("orvel_pec.db"));
    const QByteArray dbBefore = readAll(dbFile);
    const QString link = path("link-to-db.csv");
    ASSERT_TRUE(QFile::link(dbFile, link));
    struct Case {
        QStringList args;
        const char *message;
    };
    auto with = [](const QString &db, const QStringList &more) {
        QStringList a = report(more);
        a[a.indexOf(QStringLiteral("--database")) + 1] = db;
        return a;
    };
    const QString csv = path("x.csv");
    const Case cases[] = {
        {with(QString(), {"--csv", csv}), "--database needs a target"},
        {with(QStringLiteral("  "), {"--csv", csv}), "--database needs a target"},
        {with(plain, {"--csv", csv}), "is not an ERP database"},
        {report({"--pdf", dbFile}), "is a file of the database"},
        {report({"--csv", link}), "is a file of the database"},
        {report({"--supplier", "987654321", "--csv", csv}), "there is no supplier with code 987654321"},
        {report({"--carrier", "987654321", "--csv", csv}), "there is no carrier with code 987654321"},
        {report({"--city", "987654321", "--csv", csv}), "there is no city with code 987654321"},
        {{"view", "--database", plain}, "no ERP database here"},
        {{"view", "--database", ""}, "--database needs a target"},
    };
    for (const Case &c : cases) {
        const Outcome r = run({c.args});
        EXPECT_EQ(r.exitCode, 2) << c.args.join(u' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << c.message << " / " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(csv)) << c.message;
    }
    EXPECT_EQ(QDir(plain).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("notes.txt")});
    EXPECT_EQ(readAll(dbFile), dbBefore);
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    // Files that are not the ERP's, a main.db among them, are left alone and do not get in the way.
    const QStringList strangers{QStringLiteral("main.db"), QStringLiteral("temp.db"), QStringLiteral("x1.db"),
                                QStringLiteral("x2.db"), QStringLiteral("x3.db")};
    for (const QString &s : strangers) writeAll(QDir(target).filePath(s), "");
    const Outcome ok = run({report({QStringLiteral("--csv"), csv})});
    for (const QString &s : strangers) QFile::remove(QDir(target).filePath(s));
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
}

// A password never shows, whichever command fails on the target and however malformed it is.
TEST_F(ReportFaults, PasswordsNeverShowInCommandMessages) {
    const char *const targets[] = {
        "postgresql://ana:Sekret99@[::1/erp",
        "postgresql://ana:Sek%zzret99@127.0.0.1:1/erp",
        "postgresql://ana:Sekret99@127.0.0.1:1/erp",
        "postgresql://ana@127.0.0.1:1/erp?password=Sekret99",
        "host=127.0.0.1 port=1 dbname=erp password=Sekret99",
        "host=127.0.0.1 port=1 password='Sekret99",
        "host=127.0.0.1 port=1 nosuchkey=Sekret99",
    };
    for (const char *t : targets) {
        const QString target = QString::fromUtf8(t);
        const QList<QStringList> commands{
            report({QStringLiteral("--csv"), path("p.csv")}),
            {QStringLiteral("db"), QStringLiteral("init"), target},
            {QStringLiteral("db"), QStringLiteral("demo"), target, QStringLiteral("--orders"), QStringLiteral("1")},
            {QStringLiteral("view"), QStringLiteral("--database"), target},
        };
        for (QStringList args : commands) {
            const qsizetype i = args.indexOf(ReportFaults::target);
            if (i >= 0) args[i] = target;
            const Outcome r = run({args});
            EXPECT_EQ(r.exitCode, 2) << t << " " << args.first().toStdString() << ": " << r.err.toStdString();
            EXPECT_FALSE((r.err + r.out).contains(QStringLiteral("ret99"))) << t << ": " << r.err.toStdString();
            EXPECT_FALSE(r.err.trimmed().isEmpty()) << t;
        }
    }
}

// What a script reads must arrive: a standard output that cannot take it is a failure.
TEST_F(ReportFaults, UnwritableStandardOutputFails) {
    if (!QFile::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    Launch l{report({QStringLiteral("--csv"), path("s.csv")})};
    l.stdoutPath = QStringLiteral("/dev/full");
    const Outcome r = run(l);
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot write to standard output"))) << r.err.toStdString();
}

// Whatever a terminal or a pipe keeps receiving until it closes.
class Drain {
public:
    explicit Drain(int fd) : m_fd(fd), m_thread([this] {
        char buf[65536];
        for (ssize_t n; (n = ::read(m_fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
            if (n > 0) m_data.append(buf, n);
    }) {}
    ~Drain() {
        if (m_thread.joinable()) m_thread.join();
    }
    QByteArray take() {
        m_thread.join();
        return m_data;
    }

private:
    int m_fd;
    QByteArray m_data;
    std::thread m_thread;
};

// Targets that are no regular file are written through and stay what they were: a FIFO, a
// terminal in place of /dev/stdout, "-" into a pipe; a link to a file replaces the file and
// stays a link. What the command says then goes to standard error.
TEST_F(ReportFaults, StreamTargetsAreWrittenThroughNeverReplaced) {
    const Outcome ref = run({report({QStringLiteral("--csv"), path("ref.csv")})});
    ASSERT_EQ(ref.exitCode, 0) << ref.err.toStdString();
    const QByteArray csv = readAll(path("ref.csv"));
    ASSERT_GT(csv.count('\n'), 100);
    auto onlyOurs = [&](const char *what) {
        EXPECT_TRUE(hiddenEntries(work.path()).isEmpty()) << what << ": " << hiddenEntries(work.path()).join(u' ').toStdString();
    };

    {  // a FIFO
        const QString fifo = path("fifo");
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        Child c(work.path(), {report({QStringLiteral("--csv"), fifo})});
        const int rd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY);
        ASSERT_GE(rd, 0);
        Drain d(rd);
        const QByteArray got = d.take();
        ::close(rd);
        const Outcome r = c.wait();
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(got == csv) << got.size() << " bytes, not " << csv.size();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        onlyOurs("fifo");
    }
    {  // a terminal as standard output, written as /dev/stdout
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        Drain d(master);
        Launch l{report({QStringLiteral("--csv"), QStringLiteral("/dev/stdout")})};
        l.stdoutFd = slave;
        Child c(work.path(), l);
        const Outcome r = c.wait();
        ::close(slave);  // the reader sees the end once nobody holds the terminal
        const QByteArray got = d.take();
        ::close(master);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QByteArray expect = csv;
        expect.replace("\n", "\r\n");  // the terminal's line discipline
        EXPECT_TRUE(got == expect) << got.left(200).toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("CSV written to /dev/stdout"))) << r.err.toStdString();
        EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/stdout")).isSymLink());
        onlyOurs("pty");
    }
    // "-" into a pipe, each format; the pipe's reader gone; standard output closed.
    const struct {
        const char *option;
        QByteArray starts;
    } streamed[] = {{"--csv", csv.left(64)}, {"--pdf", "%PDF-"}, {"--xlsx", "PK\x03\x04"}};
    for (const auto &f : streamed) {
        int p[2];
        ASSERT_EQ(::pipe(p), 0);
        Launch l{report({QString::fromUtf8(f.option), QStringLiteral("-")})};
        l.stdoutFd = p[1];
        Child c(work.path(), l);
        ::close(p[1]);
        Drain d(p[0]);
        const QByteArray got = d.take();
        ::close(p[0]);
        const Outcome r = c.wait();
        EXPECT_EQ(r.exitCode, 0) << f.option << ": " << r.err.toStdString();
        EXPECT_TRUE(got.startsWith(f.starts)) << f.option;
        EXPECT_FALSE(got.contains("written to")) << f.option;
        EXPECT_TRUE(r.err.contains(QStringLiteral("written to standard output"))) << f.option << ": " << r.err.toStdString();
        if (QByteArray(f.option) == "--csv") {
            EXPECT_TRUE(got == csv);
        }
        if (QByteArray(f.option) == "--pdf") {
            EXPECT_TRUE(got.trimmed().endsWith("%%EOF"));
        }
        EXPECT_FALSE(QFile::exists(path("-"))) << f.option;
        onlyOurs(f.option);
    }
    for (const char *option : {"--csv", "--pdf", "--xlsx"}) {
        int p[2];
        ASSERT_EQ(::pipe(p), 0);
        ::close(p[0]);  // nobody reads
        Launch l{report({QString::fromUtf8(option), QStringLiteral("-")})};
        l.stdoutFd = p[1];
        const Outcome r = run(l);
        ::close(p[1]);
        EXPECT_EQ(r.signal, 0) << option;
        EXPECT_EQ(r.exitCode, 2) << option << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("cannot write standard output: Broken pipe"))) << option << ": " << r.err.toStdString();
        Launch closed{report({QString::fromUtf8(option), QStringLiteral("-")})};
        closed.stdoutFd = kCloseStdout;
        const Outcome rc = run(closed);
        EXPECT_EQ(rc.exitCode, 2) << option << ": " << rc.err.toStdString();
        EXPECT_TRUE(rc.err.contains(QStringLiteral("cannot write standard output: it is closed"))) << rc.err.toStdString();
        onlyOurs(option);
    }
    {  // a link to a regular file
        writeAll(path("real.csv"), "earlier");
        ASSERT_TRUE(QFile::link(path("real.csv"), path("link.csv")));
        const Outcome r = run({report({QStringLiteral("--csv"), path("link.csv")})});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(QFileInfo(path("link.csv")).isSymLink());
        EXPECT_TRUE(readAll(path("real.csv")) == csv);
        onlyOurs("link");
    }
    {  // a read-only file is refused, before any row is read
        writeAll(path("ro.csv"), "mine");
        QFile::setPermissions(path("ro.csv"), QFile::ReadOwner | QFile::ReadGroup);
        const Outcome r = run({report({QStringLiteral("--csv"), path("ro.csv")})});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("the file is read-only"))) << r.err.toStdString();
        EXPECT_EQ(readAll(path("ro.csv")), QByteArray("mine"));
        QFile::setPermissions(path("ro.csv"), QFile::ReadOwner | QFile::WriteOwner);
    }
}

// A PNG folder used again holds this run's pages only: earlier pages of our naming beyond the
// last go, other files stay. A failed or interrupted run removes the folders it made.
TEST_F(ReportFaults, PngFolderHoldsThisRunsPagesOnly) {
    auto all = [](const QString &dir) {
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    const QString dir = path("pages");
    QDir().mkpath(dir);
    QStringList strangers{QStringLiteral("notes.txt"), QStringLiteral("page-1.png"), QStringLiteral("page-00099.png")};
    for (const QString &n : strangers) writeAll(QDir(dir).filePath(n), "theirs");
    for (int i = 1; i <= 40; ++i) writeAll(QDir(dir).filePath(QStringLiteral("page-%1.png").arg(i, 4, 10, QLatin1Char('0'))), "stale");
    QStringList shortRun = report({QStringLiteral("--png"), dir});
    shortRun[shortRun.indexOf(QStringLiteral("--to")) + 1] = erpdb::demoPeriodFirst(kDemoUntil).addDays(3).toString(Qt::ISODate);
    const Outcome r = run({shortRun});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const int pages = QRegularExpression(QStringLiteral("\\((\\d+) pages?\\)")).match(r.out).captured(1).toInt();
    ASSERT_GT(pages, 0);
    ASSERT_LT(pages, 40);
    QStringList expect = strangers;
    for (int i = 1; i <= pages; ++i) expect << QStringLiteral("page-%1.png").arg(i, 4, 10, QLatin1Char('0'));
    expect.sort();
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), expect);
    EXPECT_TRUE(readAll(QDir(dir).filePath(QStringLiteral("page-0001.png"))).startsWith("\x89PNG"));

    // Failed (past a file-size limit) and interrupted runs into folders they had to make.
    QDir().mkpath(path("d"));
    Launch big{report({QStringLiteral("--png"), path("d/pages")})};
    big.fileSizeLimit = 16 * 1024;
    const Outcome failed = run(big);
    EXPECT_EQ(failed.exitCode, 2) << failed.err.toStdString();
    EXPECT_TRUE(all(path("d")).isEmpty()) << "a failed run left " << all(path("d")).join(u' ').toStdString();
    for (int sig : {SIGTERM, SIGINT}) {
        Watch watch(path("d"));
        Child c(work.path(), {report({QStringLiteral("--png"), path("d/o.png")})});
        ASSERT_TRUE(watch.waitFor(QStringLiteral("o.png"), c)) << c.wait().err.toStdString();
        c.signal(sig);
        EXPECT_EQ(c.wait().signal, sig);
        EXPECT_TRUE(all(path("d")).isEmpty()) << "signal " << sig << " left " << all(path("d")).join(u' ').toStdString();
    }
}

// db init and db demo leave the place as they found it when they fail or are stopped, and
// refuse a folder they may not write.
TEST_F(ReportFaults, DatabaseBuildsLeaveThePlaceAsFound) {
    auto all = [](const QString &dir) {
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    {  // a schema file that is no database
        const QString dir = path("garbage");
        QDir().mkpath(dir);
        writeAll(dir + QStringLiteral("/orvel_fin.db"), QByteArray(4096, 'g'));
        const Outcome r = run({{QStringLiteral("db"), QStringLiteral("init"), dir}});
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_EQ(all(dir), QStringList{QStringLiteral("orvel_fin.db")});
        EXPECT_EQ(readAll(dir + QStringLiteral("/orvel_fin.db")), QByteArray(4096, 'g'));
    }
    {  // stopped by a signal, then killed outright and run again
        const QString dir = path("fresh");
        for (int sig : {SIGTERM, SIGKILL}) {
            Watch watch(work.path());
            Child c(work.path(), {{QStringLiteral("db"), QStringLiteral("init"), dir}});
            if (!watch.waitFor(QStringLiteral(".fresh."), c)) continue;  // finished first: nothing to see
            if (sig == SIGKILL && !waitForOwnedStaging(work.path(), QStringLiteral(".fresh."), c)) continue;
            c.signal(sig);
            const Outcome r = c.wait();
            if (r.signal == 0) continue;
            EXPECT_FALSE(QFileInfo::exists(dir)) << "signal " << sig;
            if (sig == SIGTERM) {
                EXPECT_TRUE(hiddenEntries(work.path()).isEmpty()) << hiddenEntries(work.path()).join(u' ').toStdString();
            }
        }
        const Outcome r = run({{QStringLiteral("db"), QStringLiteral("init"), dir}});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(all(dir).size(), erpdb::schemaNames().size()) << all(dir).join(u' ').toStdString();
        EXPECT_TRUE(hiddenEntries(work.path()).isEmpty()) << hiddenEntries(work.path()).join(u' ').toStdString();
        // In a folder holding part of the schema only the missing files are added.
        QFile::remove(dir + QStringLiteral("/orvel_pec.db"));
        const Outcome again = run({{QStringLiteral("db"), QStringLiteral("init"), dir}});
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        EXPECT_EQ(all(dir).size(), erpdb::schemaNames().size()) << all(dir).join(u' ').toStdString();
    }
    {  // a demo build killed outright: the next build in the folder removes what it left
        Watch watch(work.path());
        Child c(work.path(), {{QStringLiteral("db"), QStringLiteral("demo"), path("big"), QStringLiteral("--orders"),
                               QStringLiteral("2000000")}});
        ASSERT_TRUE(watch.waitFor(QStringLiteral(".big."), c)) << c.wait().err.toStdString();
        ASSERT_TRUE(waitForOwnedStaging(work.path(), QStringLiteral(".big."), c));
        QThread::msleep(200);  // well into the rows
        c.signal(SIGKILL);
        EXPECT_EQ(c.wait().signal, SIGKILL);
        EXPECT_FALSE(hiddenEntries(work.path()).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(path("big")));
        const Outcome r = run({{QStringLiteral("db"), QStringLiteral("demo"), path("small"), QStringLiteral("--orders"), QStringLiteral("1")}});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(hiddenEntries(work.path()).isEmpty()) << hiddenEntries(work.path()).join(u' ').toStdString();
    }
    {  // an empty folder without write permission
        const QString dir = path("readonly");
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::ExeOther);
        for (const char *cmd : {"init", "demo"}) {
            QStringList args{QStringLiteral("db"), QString::fromUtf8(cmd), dir};
            if (QByteArray(cmd) == "demo") args << QStringLiteral("--orders") << QStringLiteral("5");
            const Outcome r = run({args});
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0555u) << cmd;
            EXPECT_EQ(r.exitCode, 2) << cmd << ": " << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("is read-only"))) << cmd << ": " << r.err.toStdString();
            EXPECT_TRUE(all(dir).isEmpty()) << cmd;
        }
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// An interrupted demo build removes its building folder and leaves no database behind.
TEST_F(ReportFaults, InterruptedDemoBuildLeavesNothing) {
    for (int sig : {SIGTERM, SIGINT}) {
        const QString demo = path("demo");
        Watch watch(work.path());
        Child c(work.path(), {{QStringLiteral("db"), QStringLiteral("demo"), demo, QStringLiteral("--orders"),
                               QStringLiteral("2000000")}});
        ASSERT_TRUE(watch.waitFor(QStringLiteral(".demo."), c)) << c.wait().err.toStdString();
        QThread::msleep(200);  // well into the rows
        c.signal(sig);
        const Outcome r = c.wait();
        EXPECT_EQ(r.signal, sig) << r.err.toStdString();
        EXPECT_TRUE(hiddenEntries(work.path()).isEmpty()) << hiddenEntries(work.path()).join(u' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(demo));
    }
}

#endif

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return freight_test::runAllTests();
}
