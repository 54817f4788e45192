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
#include <sys/stat.h>
#include <unistd.h>

#include "files/Cleanup.h"

namespace files {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

StagingDir::StagingDir(const QString &target) {
    const QFileInfo info(target);
    const QString base = QDir(info.absolutePath()).filePath(QStringLiteral(".") + info.fileName() + QStringLiteral("."));
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString dir = base;
        for (int i = 0; i < 10; ++i) dir += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(62)]);
        // Registered before it exists: a signal at any moment finds it.
        const int slot = registerCleanup(dir);
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) == 0) {
            m_dir = dir;
            m_slot = slot;
            return;
        }
        const int err = errno;
        unregisterCleanup(slot);
        if (err != EEXIST) throw FileError(QStringLiteral("cannot write %1: %2").arg(target, systemError(err)), err);
    }
    throw FileError(QStringLiteral("cannot write %1: no unique temporary name").arg(target));
}

StagingDir::~StagingDir() {
    const QByteArray dir = QFile::encodeName(m_dir);
    if (DIR *d = ::opendir(dir.constData())) {
        while (const dirent *e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            ::unlinkat(::dirfd(d), e->d_name, 0);
        }
        ::closedir(d);
    }
    ::rmdir(dir.constData());
    unregisterCleanup(m_slot);  // only now: a signal meanwhile still finds it
}

QString StagingDir::filePath(const QString &name) const { return m_dir + QLatin1Char('/') + name; }

void StagingDir::commit(const QString &name, const QString &destination) {
    if (std::rename(QFile::encodeName(filePath(name)).constData(), QFile::encodeName(destination).constData()) != 0) {
        const int err = errno;
        throw FileError(QStringLiteral("cannot write %1: %2").arg(destination, systemError(err)), err);
    }
}

AtomicFile::AtomicFile(const QString &target) : m_target(target), m_dir(target) {}

QString AtomicFile::path() const { return m_dir.filePath(QStringLiteral("output")); }

QByteArray AtomicFile::nativePath() const { return QFile::encodeName(path()); }

void AtomicFile::commit() {
    m_dir.commit(QStringLiteral("output"), m_target);
    m_committed = true;
}

}  // namespace files
