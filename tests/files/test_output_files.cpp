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
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "files/Cleanup.h"
#include "files/OutputFile.h"
#include "files/SpecialFolders.h"

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare alike; the tests that need absence check QFile::exists instead.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// NewOnly makes the open fail when anything already sits at the path, including a link. Each call
// on a staged path therefore also asserts that the staged name was fresh. ASSERT_TRUE inside this
// void helper returns from the helper only, and the calling test goes on.
void writeFile(const QString &path, const QByteArray &data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) << path.toStdString();
    f.write(data);
}

// Hidden and System are included so that dot-prefixed staging folders, FIFOs and sockets all show
// up. Sorting by name keeps comparisons against fixed lists stable.
QStringList entries(const QString &dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Each case runs in its own fresh folder with a regular file "victim" holding "victim". Only a
// commit may change what the target names, and a link is followed only when it is the target
// itself.
TEST(OutputFile, CommitReplacesTheTargetAndNothingElse) {
    struct Case {
        const char *name;
        bool plantPartLink;    // another user's link at "<target>.part"
        bool targetIsLink;     // the target itself is a link to a regular file: that file is replaced
        bool commit;
        QByteArray expectTarget;  // empty: target absent
        QByteArray expectVictim;
    };
    // Trace of "target is a link": out.pdf links to victim, so staging happens beside victim under
    // ".victim.", and the commit puts "new" into victim. The target stays a link and reads "new".
    // In "abandoned over a link" nothing is committed, so both names still read "victim".
    const Case cases[] = {
        {"plain commit", false, false, true, "new", "victim"},
        {"planted .part link", true, false, true, "new", "victim"},
        {"target is a link", false, true, true, "new", "new"},
        {"abandoned", false, false, false, "", "victim"},
        {"abandoned over a link", false, true, false, "victim", "victim"},
    };
    for (const Case &c : cases) {
        // A new temporary folder per case keeps the leftovers of one case from passing or failing
        // the next.
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("out.pdf"));
        const QString victim = dir.filePath(QStringLiteral("victim"));
        writeFile(victim, "victim");
        if (c.plantPartLink) {
            // The planted link at "<target>.part" points at the victim; the victim still reading
            // "victim" afterwards shows the writer did not write through it.
            ASSERT_TRUE(QFile::link(victim, target + QStringLiteral(".part")));
        }
        if (c.targetIsLink) {
            ASSERT_TRUE(QFile::link(victim, target));
        }
        {
            // The writer lives only inside this block, so leaving the block without commit is the
            // abandon path whose cleanup is checked below.
            files::AtomicFile out(target);
            // The staging prefix is the folder, a dot, the name of the file actually replaced, and
            // a dot. For a link target that file is victim, so the prefix is "/.victim.".
            const QString stagedBeside = dir.path() + (c.targetIsLink ? QStringLiteral("/.victim.") : QStringLiteral("/.out.pdf."));
            EXPECT_TRUE(out.path().startsWith(stagedBeside)) << c.name << ": " << out.path().toStdString();
            // writeFile opens with NewOnly, so this also fails if the staged path already existed.
            writeFile(out.path(), "new");
            if (c.commit) out.commit();
        }
        // The victim changes only in "target is a link" with commit, where it is the file the link
        // names.
        EXPECT_EQ(readAll(victim), c.expectVictim) << c.name;
        if (c.expectTarget.isEmpty()) {
            EXPECT_FALSE(QFile::exists(target)) << c.name;
        } else {
            EXPECT_EQ(readAll(target), c.expectTarget) << c.name;
        }
        // A target that was a link is still a link afterwards: the commit replaced the file behind
        // it, not the link.
        EXPECT_EQ(QFileInfo(target).isSymLink(), c.targetIsLink) << c.name;
        // Nothing of the writer is left: no staging folder, no stray file.
        for (const QString &e : entries(dir.path()))
            EXPECT_FALSE(e.startsWith(QStringLiteral(".out.pdf.")) || e.startsWith(QStringLiteral(".victim.")))
                << c.name << ": " << e.toStdString();
    }
}

// Two writers of the same target stage under different names, so neither sees the other's partial
// data.
TEST(OutputFile, TwoWritersOfOnePathEachStageAlone) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("same.csv"));
    files::AtomicFile a(target), b(target);
    EXPECT_NE(a.path(), b.path());
    writeFile(a.path(), "first\n");
    writeFile(b.path(), "second\n");
    // b commits first and a last; the target ends holding all of a's bytes and none of b's.
    b.commit();
    a.commit();  // the last to finish wins, whole
    EXPECT_EQ(readAll(target), QByteArray("first\n"));
}

// Two cases: a parent folder that does not exist, and one whose owner lacks write permission. Both
// must fail at construction with a message naming the target.
TEST(OutputFile, AFolderThatTakesNoFilesIsAClearError) {
    QTemporaryDir dir;
    const QString sub = dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkdir(sub));
    // Owner read and search only, so no file can be created inside.
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner);
    const QString cases[] = {dir.filePath(QStringLiteral("missing/out.csv")), sub + QStringLiteral("/out.csv")};
    for (const QString &target : cases) {
        // Root ignores permission bits, so the read-only case cannot fail for root and is skipped;
        // the missing-folder case still runs.
        if (target.startsWith(sub) && geteuid() == 0) continue;  // root writes anywhere
        // Constructing the writer must throw. Reaching ADD_FAILURE means it accepted the folder.
        try {
            files::AtomicFile out(target);
            ADD_FAILURE() << "no error for " << target.toStdString();
        } catch (const files::FileError &e) {
            // The message must contain the full target path as given.
            EXPECT_TRUE(e.message().contains(target)) << e.what();
        }
    }
    // Write permission is given back so QTemporaryDir can remove the folder when it goes out of
    // scope.
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A child stages a file, then receives the signal: the staging folder is removed and the child
// dies of that very signal.
TEST(OutputFile, TerminatingSignalsRemoveStagedFiles) {
    // Each signal gets its own child process, since the child is expected to die of it.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("report.pdf"));
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The cleanup handlers are installed before anything is staged, so every later staging
            // is covered.
            files::installSignalCleanup();
            files::AtomicFile out(target);
            QFile f(out.path());
            // Distinct exit codes 10, 11 and 12 show up in the parent's failure message as the
            // status and tell which step went wrong.
            if (!f.open(QIODevice::WriteOnly)) _exit(10);
            // 1 << 20 is 1,048,576 bytes, written and flushed so a real, non-empty staged file
            // exists when the signal arrives.
            f.write(QByteArray(1 << 20, 'x'));
            f.flush();
            // A second kind of staging, a folder prefixed "page" inside dir, holding three empty
            // files that must also go.
            files::StagingDir pages(dir.filePath(QStringLiteral("page")));
            for (int i = 0; i < 3; ++i) {
                QFile p(pages.filePath(QStringLiteral("page-%1.png").arg(i)));
                // Opening for writing creates the empty file; it is closed again when p leaves
                // scope.
                if (!p.open(QIODevice::WriteOnly)) _exit(11);
            }
            ::raise(sig);
            // Reached only if raise returns, that is, if the handler did not end the process with
            // the same signal.
            _exit(12);  // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The child must have died by a signal rather than exiting. WTERMSIG must match the signal
        // raised, so cleanup ends with the process dying of that signal.
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << ", status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        // The folder must be completely empty: no staged output, no page folder, nothing else.
        EXPECT_TRUE(entries(dir.path()).isEmpty()) << "signal " << sig << ": " << entries(dir.path()).join(u' ').toStdString();
    }
}

// The child caps its file size; the oversized write must come back as a failed call with EFBIG,
// and the process must exit normally.
TEST(OutputFile, FileSizeLimitIsAWriteErrorNotADeath) {
    QTemporaryDir dir;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        files::installSignalCleanup();
        // Soft and hard limits of 4096 bytes. Writing past RLIMIT_FSIZE raises SIGXFSZ, whose
        // default action kills the process. The expected normal exit shows that this does not
        // happen once installSignalCleanup has run.
        rlimit lim{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &lim);
        // The work runs in a lambda so the writer's destructor runs before _exit, which skips
        // destructors.
        const int code = [&] {
            files::AtomicFile out(dir.filePath(QStringLiteral("big.csv")));
            // nativePath gives the encoded bytes of the staged path for the C library's fopen.
            FILE *f = std::fopen(out.nativePath().constData(), "wb");
            if (!f) return 10;
            // 8192 bytes is twice the limit, so the data cannot all land.
            const std::string chunk(8192, 'x');
            // stdio may buffer the data, so the failure can surface in fwrite or only in fflush;
            // either one counts.
            const bool failed = std::fwrite(chunk.data(), 1, chunk.size(), f) != chunk.size() || std::fflush(f) != 0;
            // errno is read at once, before fclose can overwrite it.
            const bool efbig = errno == EFBIG;
            std::fclose(f);
            // 0 only when the write failed and the reason was EFBIG, 13 otherwise.
            return failed && efbig ? 0 : 13;
        }();
        // _exit keeps the forked child from running gtest's and the process's exit handlers.
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // WTERMSIG is printed only to explain a failure, that is, a child killed rather than exited.
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The abandoned writer left nothing behind in the folder.
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

// What each kind of target resolves to: streams are written through, a link to a regular file
// names that file, everything else is refused with one line naming the target.
TEST(OutputTarget, EachKindResolvesOrIsRefused) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo")), file = dir.filePath(QStringLiteral("file.csv"));
    // A FIFO with owner read and write; nothing ever opens it here, so resolving must inspect it
    // without opening it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    writeFile(file, "x");
    // Three links: to the FIFO, to the regular file, and to "gone", which does not exist, so the
    // last one dangles.
    ASSERT_TRUE(QFile::link(fifo, dir.filePath(QStringLiteral("to-fifo"))));
    ASSERT_TRUE(QFile::link(file, dir.filePath(QStringLiteral("to-file"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("to-nothing"))));
    const QString sock = dir.filePath(QStringLiteral("sock"));
    // The socket is bound, so a socket file exists at sock, but it never listens.
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address was zero-filled, and at most size minus one bytes are copied, so sun_path always
    // ends in a zero byte.
    std::strncpy(addr.sun_path, QFile::encodeName(sock).constData(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    const QString readOnly = dir.filePath(QStringLiteral("ro.csv"));
    writeFile(readOnly, "keep");
    // Owner read only, so resolving must refuse it as read-only.
    QFile::setPermissions(readOnly, QFile::ReadOwner);

    struct Case {
        QString target;
        bool stream;
        QString path;        // File: the file replaced
        const char *refused; // part of the message; nullptr: accepted
    };
    // Traces: "-" becomes a stream at /dev/stdout, and a link to the FIFO is a stream whose path
    // is the link itself. A link to the regular file resolves to that file's path. A name that
    // does not exist yet is accepted as a file at that same path.
    const Case cases[] = {
        {QStringLiteral("-"), true, QStringLiteral("/dev/stdout"), nullptr},
        {fifo, true, fifo, nullptr},
        {dir.filePath(QStringLiteral("to-fifo")), true, dir.filePath(QStringLiteral("to-fifo")), nullptr},
        {sock, true, sock, nullptr},
        {QStringLiteral("/dev/null"), true, QStringLiteral("/dev/null"), nullptr},
        {file, false, file, nullptr},
        {dir.filePath(QStringLiteral("to-file")), false, file, nullptr},
        {dir.filePath(QStringLiteral("new.csv")), false, dir.filePath(QStringLiteral("new.csv")), nullptr},
        {dir.filePath(QStringLiteral("to-nothing")), false, {}, "it is a link to nothing"},
        {dir.path(), false, {}, "is a folder, not a file"},
        {dir.filePath(QStringLiteral("missing/x.csv")), false, {}, "no such folder or no permission"},
        {readOnly, false, {}, "the file is read-only"},
    };
    for (const Case &c : cases) {
        try {
            // Either returns a Target or throws FileError; each branch checks what the case
            // expects.
            const files::Target t = files::resolveTarget(c.target);
            // An accepted target whose case expected refusal is a failure, and the remaining
            // checks are skipped.
            EXPECT_EQ(c.refused, nullptr) << c.target.toStdString() << " was accepted";
            if (c.refused) continue;
            EXPECT_EQ(t.kind == files::Target::Stream, c.stream) << c.target.toStdString();
            // The path is compared only when the case gives one.
            if (!c.path.isEmpty() && c.target != readOnly) {
                EXPECT_EQ(t.path, c.path) << c.target.toStdString();
            }
        } catch (const files::FileError &e) {
            // A throw where acceptance was expected stops the test, printing the message.
            ASSERT_NE(c.refused, nullptr) << c.target.toStdString() << ": " << e.what();
            // The message must hold the case's phrase, name the target as given, and stay on a
            // single line.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.refused))) << e.what();
            EXPECT_TRUE(e.message().contains(c.target)) << e.what();
            EXPECT_FALSE(e.message().contains(u'\n')) << e.what();
        }
    }
    // A block device is no stream to write a report through.
    for (const char *dev : {"/dev/loop0", "/dev/sda", "/dev/vda", "/dev/nvme0n1"}) {
        // The first of these names that exists as a block device is checked, and the loop stops
        // there; where none exists, the check is skipped.
        struct stat st {};
        if (::stat(dev, &st) != 0 || !S_ISBLK(st.st_mode)) continue;
        EXPECT_THROW(files::resolveTarget(QString::fromUtf8(dev)), files::FileError) << dev;
        break;
    }
    ::close(s);
    // Write permission is restored so the temporary folder can be removed.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner);
}

// A FIFO and a socket are written through by both kinds of writer: what arrives is the whole
// output, the target stays what it was, and nothing is staged beside it.
TEST(OutputTarget, StreamsAreWrittenThroughNeverReplaced) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString sock = dir.filePath(QStringLiteral("sock"));
    // One listening socket serves both writer kinds in turn; each reader thread accepts one
    // connection from it.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, QFile::encodeName(sock).constData(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    // 300 KiB is larger than a default Linux pipe buffer of 64 KiB, so the writer blocks until the
    // reader drains it. Without a concurrent reader the transfer would stall.
    const QByteArray data(300 * 1024, 'r');  // more than a pipe holds
    for (const QString &target : {fifo, sock}) {
        // Both writer kinds must write through the same two stream targets.
        for (auto writer : {files::AtomicFile::Writer::Streaming, files::AtomicFile::Writer::NeedsFile}) {
            QByteArray got;
            // The reader starts before the writer. Opening a FIFO for writing blocks until a
            // reader has it open, and the socket data needs someone accepting and reading.
            std::thread reader([&] {
                // The FIFO is opened for reading by name; for the socket the reader takes the
                // writer's incoming connection.
                const int fd = target == fifo ? ::open(QFile::encodeName(fifo).constData(), O_RDONLY) : ::accept(listener, nullptr, nullptr);
                char buf[8192];
                // Reads until end of data, which comes when the writer side closes, or until an
                // error.
                for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, n);
                ::close(fd);
            });
            {
                files::AtomicFile out(target, writer);
                // Both kinds must report streaming for a FIFO or a socket.
                EXPECT_TRUE(out.streamed());
                if (writer == files::AtomicFile::Writer::Streaming) {
                    // The streaming writer hands out a stdio stream; closing it must succeed, so
                    // all buffered data left without error.
                    std::FILE *f = out.open();
                    ASSERT_NE(f, nullptr);
                    EXPECT_EQ(std::fwrite(data.constData(), 1, size_t(data.size()), f), size_t(data.size()));
                    EXPECT_EQ(std::fclose(f), 0);
                } else {
                    // The needs-a-file writer gets a path outside the target's folder, since
                    // nothing may be staged beside a stream. The data written there are expected
                    // at the reader after commit.
                    EXPECT_FALSE(out.path().startsWith(dir.path())) << out.path().toStdString();
                    writeFile(out.path(), data);
                }
                out.commit();
            }
            // The reader thread fills got, so it is joined before got is compared.
            reader.join();
            EXPECT_EQ(got.size(), data.size()) << target.toStdString();
            EXPECT_TRUE(got == data) << target.toStdString();
            struct stat st {};
            // lstat examines the name itself without following it, so the target must still be the
            // same FIFO or socket.
            ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &st), 0);
            EXPECT_TRUE(target == fifo ? S_ISFIFO(st.st_mode) : S_ISSOCK(st.st_mode)) << target.toStdString();
            // Only the FIFO and the socket remain: no staged file and no staging folder beside
            // them.
            EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("fifo"), QStringLiteral("sock")}));
        }
    }
    ::close(listener);
}

// A run killed outright leaves its staging folder; the next run staging in that folder removes
// it, and never one whose owner still lives.
TEST(OutputFile, StagingOfADeadRunIsRemovedByTheNext) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.csv"));
    // Forks a child that stages a 4096-byte file, reports over a pipe that it has done so, then
    // either waits to be killed or kills itself. SIGKILL cannot be caught, so no cleanup runs and
    // the staging stays.
    auto stageIn = [&](bool hold) {
        int ready[2];
        // The pipe lets the parent wait until the staged file exists before going on.
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            ::close(ready[0]);
            files::AtomicFile out(target);
            writeFile(out.path(), QByteArray(4096, 'x'));
            (void)!::write(ready[1], "k", 1);
            // pause blocks until a signal arrives; the living child is ended only by SIGKILL from
            // the parent.
            if (hold) ::pause();
            ::raise(SIGKILL);
            _exit(1);
        }
        ::close(ready[1]);
        // The read blocks until the child has written its byte; a child that died before that
        // gives 0 here instead of 1.
        char c;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        return pid;
    };
    const pid_t alive = stageIn(true);
    // The guard kills and reaps the living child when the test returns early, as an ASSERT failure
    // does, so no process is left running.
    struct Reap {
        pid_t pid;
        ~Reap() {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reap{alive};
    const pid_t dead = stageIn(false);
    int status = 0;
    // The dead child is waited for, so its pid no longer names any process, not even a zombie.
    ASSERT_EQ(waitpid(dead, &status, 0), dead);
    const QStringList before = entries(dir.path());
    // One staging folder per child.
    ASSERT_EQ(before.size(), 2) << before.join(u' ').toStdString();

    // Another name in the same folder is enough: staging folders are removed by folder.
    files::AtomicFile next(dir.filePath(QStringLiteral("other.pdf")));
    QStringList left = entries(dir.path());
    // next.path() is a file inside next's own staging folder; that folder's name is taken out of
    // the list, leaving only other runs' folders.
    left.removeAll(QFileInfo(QFileInfo(next.path()).absolutePath()).fileName());
    // Of the two earlier folders, only one may be left: the dead run's was removed when next was
    // constructed.
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_TRUE(before.contains(left.first()));  // the living run's, untouched
    // The living run's staged file, named "output", is still inside its folder.
    EXPECT_TRUE(QFile::exists(dir.filePath(left.first() + QStringLiteral("/output"))));
    // A folder of another name pattern or without a lock file is never touched.
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral(".mine.abcdefghij"))));
    // Called directly with the folder, outside any writer.
    files::removeStaleStaging(dir.path());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral(".mine.abcdefghij"))).isDir());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(left.first())));
    ::kill(alive, SIGKILL);
    waitpid(alive, &status, 0);
    // With the living child now killed and reaped, its folder counts as stale too.
    files::removeStaleStaging(dir.path());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(left.first())));  // now its owner is dead too
}

// Folders made for an output go again on failure and on a terminating signal, deepest first
// and only while empty; kept, they stay.
TEST(OutputFile, MadeFoldersAreUndone) {
    // Three new levels a, a/b and a/b/c are made, none of which existed before.
    QTemporaryDir dir;
    const QString deep = dir.filePath(QStringLiteral("a/b/c"));
    { files::NewFolders made(deep); EXPECT_TRUE(QFileInfo(deep).isDir()); }
    // Without keep, all three made levels are removed again, leaving the temporary folder empty.
    EXPECT_TRUE(entries(dir.path()).isEmpty());
    {
        files::NewFolders made(deep);
        // keep makes the folders stay after the object goes.
        made.keep();
    }
    EXPECT_TRUE(QFileInfo(deep).isDir());
    // From here on "a" exists beforehand and holds someone else's file, so only b and c are made
    // for the output.
    QDir(dir.filePath(QStringLiteral("a"))).removeRecursively();
    QDir().mkpath(dir.filePath(QStringLiteral("a")));
    writeFile(dir.filePath(QStringLiteral("a/theirs")), "x");  // a folder that was there stays, with its files
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        files::installSignalCleanup();
        files::NewFolders made(deep);
        // A staging folder inside the deepest made level, with a file in it, so c is not empty
        // until the staging has gone.
        files::StagingDir pages(deep + QStringLiteral("/page"));
        writeFile(pages.filePath(QStringLiteral("page-0001.png")), "png");
        ::raise(SIGTERM);
        // Reached only if SIGTERM did not end the child.
        _exit(12);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    // The staging, c and b are gone, while a and its file "theirs" remain.
    EXPECT_EQ(entries(dir.filePath(QStringLiteral("a"))), QStringList{QStringLiteral("theirs")});
}

}  // namespace

// The kernel's views are special, by place or by file system; ordinary and missing folders not.
TEST(SpecialFolders, KernelViewsAndOrdinaryFolders) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // "/sys/kernel/../class" is expected to be special after its ".." is resolved, and
    // "/proc/self/fd/" with its trailing slash as well. The root, an empty string and a missing
    // folder are not special.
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
    // A link inside an ordinary folder that names /proc is special because of where it leads.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc"), link));
    EXPECT_TRUE(files::isSpecialFolder(link));
}
