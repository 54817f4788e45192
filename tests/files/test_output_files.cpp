// Output files: staged privately beside the target, renamed over it whole, never following a
// link someone planted, and gone again after a failure or a terminating signal.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/Cleanup.h"
#include "files/OutputFile.h"
#include "files/SpecialFolders.h"

namespace {

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) << path.toStdString();
    f.write(data);
}

QStringList entries(const QString &dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(OutputFile, CommitReplacesTheTargetAndNothingElse) {
    struct Case {
        const char *name;
        bool plantPartLink;    // another user's link at "<target>.part"
        bool targetIsLink;     // the target itself is a link to a regular file: that file is replaced
        bool commit;
        QByteArray expectTarget;  // empty: target absent
        QByteArray expectVictim;
    };
    const Case cases[] = {
        {"plain commit", false, false, true, "new", "victim"},
        {"planted .part link", true, false, true, "new", "victim"},
        {"target is a link", false, true, true, "new", "new"},
        {"abandoned", false, false, false, "", "victim"},
        {"abandoned over a link", false, true, false, "victim", "victim"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("out.pdf"));
        const QString victim = dir.filePath(QStringLiteral("victim"));
        writeFile(victim, "victim");
        if (c.plantPartLink) {
            ASSERT_TRUE(QFile::link(victim, target + QStringLiteral(".part")));
        }
        if (c.targetIsLink) {
            ASSERT_TRUE(QFile::link(victim, target));
        }
        {
            files::AtomicFile out(target);
            const QString stagedBeside = dir.path() + (c.targetIsLink ? QStringLiteral("/.victim.") : QStringLiteral("/.out.pdf."));
            EXPECT_TRUE(out.path().startsWith(stagedBeside)) << c.name << ": " << out.path().toStdString();
            writeFile(out.path(), "new");
            if (c.commit) out.commit();
        }
        EXPECT_EQ(readAll(victim), c.expectVictim) << c.name;
        if (c.expectTarget.isEmpty()) {
            EXPECT_FALSE(QFile::exists(target)) << c.name;
        } else {
            EXPECT_EQ(readAll(target), c.expectTarget) << c.name;
        }
        EXPECT_EQ(QFileInfo(target).isSymLink(), c.targetIsLink) << c.name;
        // Nothing of the writer is left: no staging folder, no stray file.
        for (const QString &e : entries(dir.path()))
            EXPECT_FALSE(e.startsWith(QStringLiteral(".out.pdf.")) || e.startsWith(QStringLiteral(".victim.")))
                << c.name << ": " << e.toStdString();
    }
}

TEST(OutputFile, TwoWritersOfOnePathEachStageAlone) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("same.csv"));
    files::AtomicFile a(target), b(target);
    EXPECT_NE(a.path(), b.path());
    writeFile(a.path(), "first\n");
    writeFile(b.path(), "second\n");
    b.commit();
    a.commit();  // the last to finish wins, whole
    EXPECT_EQ(readAll(target), QByteArray("first\n"));
}

TEST(OutputFile, AFolderThatTakesNoFilesIsAClearError) {
    QTemporaryDir dir;
    const QString sub = dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkdir(sub));
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner);
    const QString cases[] = {dir.filePath(QStringLiteral("missing/out.csv")), sub + QStringLiteral("/out.csv")};
    for (const QString &target : cases) {
        if (target.startsWith(sub) && geteuid() == 0) continue;  // root writes anywhere
        try {
            files::AtomicFile out(target);
            ADD_FAILURE() << "no error for " << target.toStdString();
        } catch (const files::FileError &e) {
            EXPECT_TRUE(e.message().contains(target)) << e.what();
        }
    }
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A child stages a file, then receives the signal: the staging folder is removed and the child
// dies of that very signal.
TEST(OutputFile, TerminatingSignalsRemoveStagedFiles) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("report.pdf"));
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            files::installSignalCleanup();
            files::AtomicFile out(target);
            QFile f(out.path());
            if (!f.open(QIODevice::WriteOnly)) _exit(10);
            f.write(QByteArray(1 << 20, 'x'));
            f.flush();
            files::StagingDir pages(dir.filePath(QStringLiteral("page")));
            for (int i = 0; i < 3; ++i) {
                QFile p(pages.filePath(QStringLiteral("page-%1.png").arg(i)));
                if (!p.open(QIODevice::WriteOnly)) _exit(11);
            }
            ::raise(sig);
            _exit(12);  // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << ", status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_TRUE(entries(dir.path()).isEmpty()) << "signal " << sig << ": " << entries(dir.path()).join(u' ').toStdString();
    }
}

TEST(OutputFile, FileSizeLimitIsAWriteErrorNotADeath) {
    QTemporaryDir dir;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        files::installSignalCleanup();
        rlimit lim{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        const int code = [&] {
            files::AtomicFile out(dir.filePath(QStringLiteral("big.csv")));
            FILE *f = std::fopen(out.nativePath().constData(), "wb");
            if (!f) return 10;
            const std::string chunk(8192, 'x');
            const bool failed = std::fwrite(chunk.data(), 1, chunk.size(), f) != chunk.size() || std::fflush(f) != 0;
            const bool efbig = errno == EFBIG;
            std::fclose(f);
            return failed && efbig ? 0 : 13;
        }();
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

}  // namespace

// The kernel's views are special, by place or by file system; ordinary and missing folders not.
TEST(SpecialFolders, KernelViewsAndOrdinaryFolders) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const struct {
        QString folder;
        bool special;
    } cases[] = {
        {QStringLiteral("/proc"), true},          {QStringLiteral("/proc/self"), true},
        {QStringLiteral("/proc/self/fd/"), true}, {QStringLiteral("/sys"), true},
        {QStringLiteral("/dev"), true},           {QStringLiteral("/sys/kernel/../class"), true},
        {tmp.path(), false},                      {tmp.filePath(QStringLiteral("missing")), false},
        {QString(), false},                       {QStringLiteral("/"), false},
    };
    for (const auto &c : cases) EXPECT_EQ(files::isSpecialFolder(c.folder), c.special) << c.folder.toStdString();
    // A link to /proc leads there.
    const QString link = tmp.filePath(QStringLiteral("p"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc"), link));
    EXPECT_TRUE(files::isSpecialFolder(link));
}
