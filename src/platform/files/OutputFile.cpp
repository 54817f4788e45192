/*
 * Turns an output name into a writable target and writes it so that an interrupted run leaves no
 * partial file. resolveTarget checks a name, "-" meaning standard output, and classifies it as a
 * regular file or a stream (standard stream, device, FIFO, socket). AtomicFile writes a file into
 * a StagingDir beside it and renames it into place at commit, or copies staged output to a stream,
 * or writes a stream directly. Staging folders are registered with the signal cleanup and hold an
 * flock, so later runs remove only abandoned ones. guardStandardStreams fills g_closed, which
 * target resolution reads, so it runs first.
 */
#include "files/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "files/Cleanup.h"

namespace files {

namespace {

// The lock file inside each staging folder; while its flock is held the folder belongs to a live
// run, and removeStaleStaging removes only folders whose lock it can take.
constexpr char kLockName[] = ".lock";
// The name the lock is created under before being renamed to kLockName, so kLockName only ever
// appears already locked.
constexpr char kNewLockName[] = ".lock-new";
// Length of the random suffix of a staging folder name; stagingName checks exactly this many
// letters or digits.
constexpr int kRandomLetters = 10;

// Standard streams found closed at start (then opened on /dev/null).
bool g_closed[3] = {false, false, false};

QByteArray native(const QString &path) { return QFile::encodeName(path); }

// `code`: the errno that says why, for callers that word it themselves (0: none fits).
FileError cannotWrite(const QString &shown, const QString &why, int code) {
    return FileError(QStringLiteral("cannot write %1: %2").arg(shown, why), code);
}
FileError cannotWrite(const QString &shown, int err) { return cannotWrite(shown, systemError(err), err); }

// Two stats name the same file when device and inode agree, whatever path reached them.
bool sameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The standard stream (1 or 2) that `st` already is, else -1.
int standardStreamOf(const struct stat &st) {
    // A stream found closed at start is skipped, since the pipe put in its place is not what the
    // caller named.
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat s {};
        if (!g_closed[fd] && ::fstat(fd, &s) == 0 && sameFile(s, st)) return fd;
    }
    return -1;
}

// AT_EACCESS checks with the effective user and group, the ones a later open uses.
bool mayWrite(const QString &path, int how) { return ::faccessat(AT_FDCWD, native(path).constData(), how, AT_EACCESS) == 0; }

// Empties a flat folder (files only) and removes it; `dfd` is open on it.
void removeFlat(int dfd, const QByteArray &path) {
    // fdopendir takes over the descriptor it gets, so a duplicate is passed and the caller still
    // owns and closes dfd.
    if (DIR *d = ::fdopendir(::dup(dfd))) {
        while (const dirent *e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            ::unlinkat(::dirfd(d), e->d_name, 0);
        }
        ::closedir(d);
    }
    ::rmdir(path.constData());
}

// ".<name>.XXXXXXXXXX", as StagingDir names its folders.
bool stagingName(const char *name) {
    const size_t n = std::strlen(name);
    // For .out.csv.AbC123xyz9 the name starts with a dot and has a dot just before the last ten
    // characters; the minimum of 13 leaves room for both dots, a name of one character and the
    // suffix.
    if (n < size_t(kRandomLetters) + 3 || name[0] != '.' || name[n - kRandomLetters - 1] != '.') return false;
    for (size_t i = n - kRandomLetters; i < n; ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

int writeAll(int fd, const char *data, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        // A write of zero bytes would loop forever, so it is reported as EIO; the result is an
        // errno value, 0 when everything was written.
        if (w <= 0) return w < 0 ? errno : EIO;
        data += w;
        n -= size_t(w);
    }
    return 0;
}

}  // namespace

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

bool isReadOnly(const QString &path) {
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0) return false;
    // A folder needs write and search permission to change; a file with no write bits at all
    // counts as read-only even for a user whose access check passes.
    return !mayWrite(path, S_ISDIR(st.st_mode) ? W_OK | X_OK : W_OK) || (st.st_mode & 0222) == 0;
}

QString shownName(const QString &target) {
    return target == QLatin1String("-") ? QStringLiteral("standard output") : target;
}

void guardStandardStreams() {
    for (int fd = 0; fd < 3; ++fd) {
        // Only descriptors that are really closed (EBADF) are replaced; an open one is left as it
        // is.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        g_closed[fd] = true;
        // Input reads as empty; output fails (EPIPE: a pipe nobody reads), as it would closed.
        int p[2] = {-1, -1};
        // Closed stdin gets /dev/null; closed stdout or stderr gets the write end of a pipe whose
        // read end is closed next, so writes to it fail with EPIPE.
        const int stand = fd == STDIN_FILENO ? ::open("/dev/null", O_RDONLY) : (::pipe(p) == 0 ? p[1] : -1);
        if (p[0] >= 0) ::close(p[0]);
        if (stand >= 0 && stand != fd) {
            ::dup2(stand, fd);
            ::close(stand);
        }
    }
}

bool standardStreamWasClosed(int fd) { return fd >= 0 && fd < 3 && g_closed[fd]; }

Target resolveTarget(const QString &target) {
    Target t;
    t.shown = shownName(target);
    if (target == QLatin1String("-")) {
        if (g_closed[STDOUT_FILENO]) throw cannotWrite(t.shown, QStringLiteral("it is closed"), EBADF);
        t.kind = Target::Stream;
        t.path = QStringLiteral("/dev/stdout");
        t.fd = STDOUT_FILENO;
        return t;
    }
    const QFileInfo info(target);
    struct stat link {};
    // lstat looks at the name itself, so a link is seen as a link before it is followed.
    if (::lstat(native(target).constData(), &link) != 0) {
        if (errno != ENOENT) throw cannotWrite(t.shown, errno);
        // A new file.
        const QFileInfo parent(info.absolutePath());
        if (!parent.isDir()) throw cannotWrite(t.shown, QStringLiteral("no such folder or no permission"), ENOENT);
        if (!mayWrite(parent.absoluteFilePath(), W_OK | X_OK))
            throw cannotWrite(t.shown, QStringLiteral("no such folder or no permission"), EACCES);
        t.path = info.absoluteFilePath();
        return t;
    }
    struct stat st = link;
    // A link is followed to what it names, and a link to nothing gets its own wording.
    if (S_ISLNK(link.st_mode) && ::stat(native(target).constData(), &st) != 0)
        {
        const int err = errno;
        throw err == ENOENT ? cannotWrite(t.shown, QStringLiteral("it is a link to nothing"), ENOENT) : cannotWrite(t.shown, err);
    }
    if (S_ISDIR(st.st_mode)) throw FileError(QStringLiteral("%1 is a folder, not a file").arg(target), EISDIR);
    // A name that reaches stdout or stderr, such as /dev/stdout, is written through that
    // descriptor.
    if (const int fd = standardStreamOf(st); fd >= 0) {
        t.kind = Target::Stream;
        t.path = target;
        t.fd = fd;
        return t;
    }
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        // A socket is connected to rather than opened, so the write permission check is skipped
        // for it.
        if (!S_ISSOCK(st.st_mode) && !mayWrite(target, W_OK)) throw cannotWrite(t.shown, EACCES);
        t.kind = Target::Stream;
        t.path = target;
        return t;
    }
    if (!S_ISREG(st.st_mode))
        throw cannotWrite(t.shown, QStringLiteral("it is neither a file nor a character device, a FIFO or a socket"), 0);
    // For a link the resolved path is used, so the rename at commit replaces the file the link
    // names and the link itself stays.
    t.path = S_ISLNK(link.st_mode) ? info.canonicalFilePath() : info.absoluteFilePath();
    if (t.path.isEmpty()) throw cannotWrite(t.shown, QStringLiteral("the file its link names cannot be found"), ENOENT);
    if (isReadOnly(t.path)) throw cannotWrite(t.shown, QStringLiteral("the file is read-only"), EACCES);
    if (!mayWrite(QFileInfo(t.path).absolutePath(), W_OK | X_OK))
        throw cannotWrite(t.shown, QStringLiteral("no such folder or no permission"), EACCES);
    return t;
}

bool isStandardOutput(const QString &target) {
    if (target == QLatin1String("-")) return true;
    struct stat st {};
    return ::stat(native(target).constData(), &st) == 0 && standardStreamOf(st) == STDOUT_FILENO;
}

int openStream(const Target &stream) {
    int fd = -1;
    if (stream.fd >= 0) {
        // The stream is duplicated onto a descriptor of 3 or above, so closing the result never
        // closes the standard stream itself.
        fd = ::fcntl(stream.fd, F_DUPFD_CLOEXEC, 3);
    } else {
        const QByteArray path = native(stream.path);
        fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        // open gives ENXIO for a socket, which is then tried as a Unix socket connection.
        if (fd < 0 && errno == ENXIO) {
            // A socket is connected to, not opened.
            struct stat st {};
            sockaddr_un addr{};
            if (::stat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && size_t(path.size()) < sizeof addr.sun_path) {
                addr.sun_family = AF_UNIX;
                std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
                fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
                    const int err = errno;
                    ::close(fd);
                    fd = -1;
                    // errno is restored after close so the throw below reports the connect
                    // failure.
                    errno = err;
                }
            } else {
                // Anything that is not a socket with a short enough path keeps ENXIO as the
                // reason.
                errno = ENXIO;
            }
        }
    }
    if (fd < 0) throw cannotWrite(stream.shown, errno);
    return fd;
}

void copyToStream(const QString &from, const Target &stream) {
    const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw cannotWrite(stream.shown, errno);
    int out = -1;
    try {
        // If the stream cannot be opened, the input is closed before the error goes on.
        out = openStream(stream);
    } catch (...) {
        ::close(in);
        throw;
    }
    int err = 0;
    constexpr size_t kChunk = 1 << 16;
    const std::unique_ptr<char[]> buf(new char[kChunk]);
    for (;;) {
        const ssize_t n = ::read(in, buf.get(), kChunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        if ((err = writeAll(out, buf.get(), size_t(n))) != 0) break;
    }
    ::close(in);
    // A failure at close can be the first report of a write error, so it counts when nothing
    // failed before; EINTR from close is not counted.
    if (::close(out) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err) throw cannotWrite(stream.shown, err);
}

void removeStaleStaging(const QString &folder) {
    const QByteArray dirPath = native(folder);
    const int pfd = ::open(dirPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pfd < 0) return;
    DIR *d = ::fdopendir(pfd);
    if (!d) {
        ::close(pfd);
        return;
    }
    while (const dirent *e = ::readdir(d)) {
        // DT_UNKNOWN is kept because some file systems leave d_type unset; O_DIRECTORY on the next
        // open sorts those out.
        if (!stagingName(e->d_name) || (e->d_type != DT_DIR && e->d_type != DT_UNKNOWN)) continue;
        const int dfd = ::openat(pfd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dfd < 0) continue;
        // A folder without a lock file is not ours, or is being made this very moment.
        const int lock = ::openat(dfd, kLockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        // Taking the lock without waiting means the run that made the folder is gone, since a live
        // owner holds it until removeNow; only then is the folder emptied and removed.
        if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0) removeFlat(dfd, dirPath + '/' + e->d_name);
        if (lock >= 0) ::close(lock);
        ::close(dfd);
    }
    ::closedir(d);
}

StagingDir::StagingDir(const QString &target) {
    const QFileInfo info(target);
    // Stale staging folders beside the target are cleared first, so interrupted runs do not pile
    // up.
    removeStaleStaging(info.absolutePath());
    // Target /data/out.csv gives folders such as /data/.out.csv. plus ten random letters, beside
    // the target so that commit is a rename within one folder.
    const QString base = QDir(info.absolutePath()).filePath(QStringLiteral(".") + info.fileName() + QStringLiteral("."));
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Up to 100 names are tried; only EEXIST moves on to another name, any other failure throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString dir = base;
        for (int i = 0; i < kRandomLetters; ++i) dir += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(62)]);
        // Registered before it exists: a signal at any moment finds it.
        const int slot = registerCleanup(dir);
        // 0700 keeps the folder private to this user until publishAs sets its final mode.
        if (::mkdir(native(dir).constData(), 0700) == 0) {
            m_dir = dir;
            m_slot = slot;
            // The lock is taken under another name and then renamed into place, so that another
            // run never finds ".lock" unlocked while this one lives.
            const QByteArray fresh = native(dir + QLatin1Char('/') + QLatin1String(kNewLockName));
            const int fd = ::open(fresh.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0 ||
                ::rename(fresh.constData(), native(dir + QLatin1Char('/') + QLatin1String(kLockName)).constData()) != 0) {
                const int err = errno;
                if (fd >= 0) ::close(fd);
                removeNow();
                throw cannotWrite(target, err);
            }
            // m_lock stays open for the folder's lifetime; closing it in removeNow releases the
            // flock.
            m_lock = fd;
            const QByteArray owner = QByteArray::number(qint64(::getpid())) + '\n';
            (void)writeAll(fd, owner.constData(), size_t(owner.size()));  // for whoever looks; the lock is what counts
            return;
        }
        const int err = errno;
        unregisterCleanup(slot);
        if (err != EEXIST) throw cannotWrite(target, err);
    }
    throw cannotWrite(target, QStringLiteral("no unique temporary name"), EEXIST);
}

StagingDir::~StagingDir() { removeNow(); }

void StagingDir::removeNow() {
    if (!m_dir.isEmpty()) {
        const QByteArray dir = native(m_dir);
        // O_NOFOLLOW: if the folder's name has become a link, nothing behind it is emptied.
        const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dfd >= 0) {
            removeFlat(dfd, dir);
            ::close(dfd);
        }
        m_dir.clear();
    }
    if (m_lock >= 0) ::close(m_lock);
    m_lock = -1;
    unregisterCleanup(m_slot);  // only now: a signal meanwhile still finds it
    m_slot = -1;
}

QString StagingDir::filePath(const QString &name) const { return m_dir + QLatin1Char('/') + name; }

void StagingDir::commit(const QString &name, const QString &destination) {
    const Target t = resolveTarget(destination);
    // A stream destination is copied into, since a rename cannot reach it; a file destination is
    // replaced by rename.
    if (t.kind == Target::Stream) {
        copyToStream(filePath(name), t);
        return;
    }
    // rename replaces an existing file in one step, so readers see the old file or the new one,
    // never a partial one.
    if (std::rename(native(filePath(name)).constData(), native(t.path).constData()) != 0)
        throw cannotWrite(destination, errno);
}

void StagingDir::commitNew(const QString &name, const QString &destination) {
    const QByteArray from = native(filePath(name)), to = native(destination);
    // RENAME_NOREPLACE fails with EEXIST instead of replacing a file another run made.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return;
    // Where the file system cannot rename without replacing: link(2) never replaces anything, and
    // the staged name goes once the new one is there.
    if ((errno != EINVAL && errno != ENOSYS) || ::link(from.constData(), to.constData()) != 0) {
        const int err = errno;
        throw cannotWrite(destination, err == EEXIST ? QStringLiteral("another run made it meanwhile") : systemError(err), err);
    }
    ::unlink(from.constData());
}

void StagingDir::publishAs(const QString &destination, mode_t mode) {
    ::unlink(native(filePath(QLatin1String(kLockName))).constData());
    // The lock file was removed just before, so the published folder holds only the staged files;
    // renaming the folder whole makes the destination appear complete at once.
    if (::chmod(native(m_dir).constData(), mode) != 0 ||
        std::rename(native(m_dir).constData(), native(destination).constData()) != 0)
        throw cannotWrite(destination, errno);
    m_dir.clear();  // nothing left to remove
}

AtomicFile::AtomicFile(const QString &target, Writer writer) : m_target(resolveTarget(target)) {
    // A file target gets a staging folder beside it; a stream gets one in the temporary folder
    // only when the writer needs a file, and is otherwise written directly.
    if (m_target.kind == Target::File)
        m_dir = std::make_unique<StagingDir>(m_target.path);
    else if (writer == Writer::NeedsFile)
        m_dir = std::make_unique<StagingDir>(QDir::temp().filePath(QStringLiteral("freight-output")));
}

AtomicFile::~AtomicFile() = default;
AtomicFile::AtomicFile(AtomicFile &&) noexcept = default;
AtomicFile &AtomicFile::operator=(AtomicFile &&) noexcept = default;

// While staging, output goes to a file named output inside the folder; otherwise to the stream's
// own path.
QString AtomicFile::path() const { return m_dir ? m_dir->filePath(QStringLiteral("output")) : m_target.path; }

QByteArray AtomicFile::nativePath() const { return native(path()); }

std::FILE *AtomicFile::open() {
    int fd = -1;
    if (m_target.kind == Target::Stream && !m_dir) {
        fd = openStream(m_target);
    } else {
        // O_EXCL with O_NOFOLLOW: the file is made new by this call, never an existing file or a
        // link.
        fd = ::open(nativePath().constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) throw cannotWrite(m_target.shown, errno);
    }
    std::FILE *f = ::fdopen(fd, "wb");
    if (!f) {
        const int err = errno;
        ::close(fd);
        throw cannotWrite(m_target.shown, err);
    }
    return f;
}

void AtomicFile::commit() {
    // The staged output is renamed over a file target or copied to a stream; a direct stream needs
    // nothing more.
    if (m_target.kind == Target::File)
        m_dir->commit(QStringLiteral("output"), m_target.path);
    else if (m_dir)
        copyToStream(path(), m_target);
}

NewFolders::NewFolders(const QString &dir) {
    QStringList missing;
    // Walks up from dir to the first ancestor that exists or is a link, prepending, so for /a/b/c
    // with only /a present the list is /a/b then /a/b/c, outermost first.
    for (QString d = QFileInfo(dir).absoluteFilePath(); !QFileInfo::exists(d) && !QFileInfo(d).isSymLink();
         d = QFileInfo(d).absolutePath())
        missing.prepend(d);
    for (const QString &d : missing) {
        // Registered before mkdir, so a signal between the two still finds the folder; the handler
        // removes it only if empty.
        const int slot = registerEmptyFolder(d);
        if (::mkdir(native(d).constData(), 0777) != 0) {
            const int err = errno;
            unregisterCleanup(slot);
            if (err == EEXIST) continue;  // made by another run meanwhile: theirs
            throw FileError(QStringLiteral("cannot create folder %1: %2").arg(dir, systemError(err)), err);
        }
        m_made.push_back({d, slot});
    }
}

NewFolders::~NewFolders() {
    // Removed innermost first; rmdir removes only empty folders, so one that received a file
    // stays.
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
        ::rmdir(native(it->path).constData());
        unregisterCleanup(it->slot);
    }
}

void NewFolders::keep() {
    // Releasing the slots and forgetting the folders means neither the destructor nor a signal
    // removes them.
    for (const Made &m : m_made) unregisterCleanup(m.slot);
    m_made.clear();
}

}  // namespace files
