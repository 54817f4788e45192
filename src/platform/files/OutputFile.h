#pragma once
// Where outputs go. A regular file (or a new one) is written whole or not at all: everything is
// first written into a private staging folder (mode 0700, unique name) beside it, so no other
// user can plant a link there and two runs writing one path never share a file; the staged file
// is then renamed over the target in one step: the last run to finish wins and the target is
// always complete. A link to a regular file is followed: the file it names is replaced and the
// link stays a link. A character device, a FIFO or a socket (or a link to one), "-", and
// whatever already is this process's standard output or error are streams: written through
// directly, never staged beside them, never renamed over. Anything else is refused.
//
// A staging folder not committed is removed by its owner's destructor and by
// installSignalCleanup's signals. Each one holds a lock file while its owner lives, so one left
// by a run killed outright (SIGKILL, a crash) is removed by the next run staging in that folder.

#include <QString>
#include <cstdio>
#include <memory>
#include <vector>
#include <sys/types.h>

#include "base/Error.h"

namespace files {

// A target that cannot be written. Its code is the errno of the failure, for callers that word
// the reason themselves.
class FileError : public base::Error {
public:
    explicit FileError(const QString &message, int errorNumber = 0)
        : base::Error(message, errorNumber ? QString::number(errorNumber) : QString()) {}
    int errorNumber() const { return code().toInt(); }  // 0 when the failure had none
};

// What writing a target means.
struct Target {
    enum Kind { File, Stream };
    Kind kind = File;
    QString shown;  // for messages: the target as given, "standard output" for "-"
    QString path;   // File: the regular file to create or replace, links resolved. Stream: what to open
    int fd = -1;    // Stream: this process's own descriptor it already is (standard output or error)
};

// Throws FileError, one line naming the target, for a target that cannot be written: a folder,
// a missing folder or one without write permission, a read-only file, a link to nothing, a block
// device, a closed standard output.
Target resolveTarget(const QString &target);

// True when `path` (a file or a folder that exists) may not be written: no permission, or no
// write bit at all (a file or folder made read-only stays so for root too).
bool isReadOnly(const QString &path);

// "standard output" for "-", else the target as given.
QString shownName(const QString &target);

// True when writing `target` lands on this process's standard output ("-", /dev/stdout, the file
// standard output was sent to): what the command says then belongs on standard error.
bool isStandardOutput(const QString &target);

// For commands, first thing in main: a standard stream that was closed is given a stand-in (an
// empty input; an output whose writes fail), so that no file opened later takes its number (a
// report written to "-" could land in the database otherwise); "-" then fails with "it is closed".
void guardStandardStreams();
bool standardStreamWasClosed(int fd);

// Streams: a descriptor open for writing (close-on-exec), and a finished file copied into one.
// Both throw FileError.
int openStream(const Target &stream);
void copyToStream(const QString &from, const Target &stream);

// A private folder beside `target` for files that become `target` (or files inside it) later.
class StagingDir {
public:
    // Throws FileError naming `target` when its folder does not take new files.
    explicit StagingDir(const QString &target);
    ~StagingDir();
    StagingDir(const StagingDir &) = delete;
    StagingDir &operator=(const StagingDir &) = delete;

    QString path() const { return m_dir; }
    // Where a staged file called `name` is written.
    QString filePath(const QString &name) const;
    // Puts the staged file `name` in the place of `destination` as resolveTarget has it: renamed
    // over a regular file (the one a link names), copied into a stream. Throws FileError.
    void commit(const QString &name, const QString &destination);
    // Moves the staged file `name` to `destination` only while nothing is there. Throws FileError.
    void commitNew(const QString &name, const QString &destination);
    // The staging folder itself becomes `destination`, a missing or an empty folder, with `mode`.
    // Throws FileError.
    void publishAs(const QString &destination, mode_t mode);

private:
    void removeNow();
    QString m_dir;
    int m_slot = -1;
    int m_lock = -1;
};

// Removes the staging folders in `folder` whose owners no longer live (every StagingDir does
// this for the folder it stages in).
void removeStaleStaging(const QString &folder);

// One output file.
class AtomicFile {
public:
    // Streaming: the writer writes front to back through open(), so a stream is written through
    // directly. NeedsFile: the writer needs a file name (path()); a stream gets the finished
    // file copied into it by commit().
    enum class Writer { Streaming, NeedsFile };
    explicit AtomicFile(const QString &target, Writer writer = Writer::NeedsFile);
    ~AtomicFile();
    AtomicFile(AtomicFile &&) noexcept;
    AtomicFile &operator=(AtomicFile &&) noexcept;

    bool streamed() const { return m_target.kind == Target::Stream; }
    QString path() const;            // NeedsFile: write here (a new file; nothing else is there)
    QByteArray nativePath() const;   // the same, for C APIs
    // Streaming: where to write (the staged file, or the stream itself); the caller closes it
    // and checks that close. Throws FileError.
    std::FILE *open();
    void commit();                   // throws FileError

private:
    Target m_target;
    std::unique_ptr<StagingDir> m_dir;
};

// errno as a sentence fragment ("No space left on device").
QString systemError(int err);

// Folders made for an output, removed again (deepest first, and only while empty) unless kept:
// on failure through the destructor, on a terminating signal through installSignalCleanup.
class NewFolders {
public:
    // Makes `dir` and whichever of its parents are missing. Throws FileError.
    explicit NewFolders(const QString &dir);
    ~NewFolders();
    NewFolders(const NewFolders &) = delete;
    NewFolders &operator=(const NewFolders &) = delete;
    void keep();

private:
    struct Made {
        QString path;
        int slot;
    };
    std::vector<Made> m_made;  // outermost first
};

}  // namespace files
