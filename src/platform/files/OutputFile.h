#pragma once
// Output files written whole or not at all. Everything is first written into a private staging
// folder (mode 0700, unique name) beside the target, so no other user can plant a link there
// and two runs writing one path never share a file; commit() renames it over the target in one
// step: the last run to finish wins and the target is always complete. A staging folder not
// committed is removed by the destructor, and by installSignalCleanup's signals.

#include <QString>
#include <stdexcept>

namespace files {

class FileError : public std::runtime_error {
public:
    explicit FileError(const QString &message, int code = 0)
        : std::runtime_error(message.toStdString()), m_code(code) {}
    QString message() const { return QString::fromStdString(what()); }
    int code() const { return m_code; }  // errno of the failure; 0 when it had none

private:
    int m_code = 0;
};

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
    // Renames the staged file `name` to `destination`, replacing it. Throws FileError.
    void commit(const QString &name, const QString &destination);

private:
    QString m_dir;
    int m_slot = -1;
};

// One output file.
class AtomicFile {
public:
    explicit AtomicFile(const QString &target);
    QString target() const { return m_target; }
    QString path() const;            // write here (a new file; nothing else is there)
    QByteArray nativePath() const;   // the same, for C APIs
    void commit();                   // throws FileError
    bool committed() const { return m_committed; }

private:
    QString m_target;
    StagingDir m_dir;
    bool m_committed = false;
};

// errno as a sentence fragment ("No space left on device").
QString systemError(int err);

}  // namespace files
