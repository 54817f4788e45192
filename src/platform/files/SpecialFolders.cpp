#include "files/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/vfs.h>

namespace files {

namespace {

// Pseudo file systems by their magic number (linux/magic.h).
bool pseudoFileSystem(long type) {
    switch (static_cast<unsigned long>(type)) {
    case 0x9fa0:      // proc
    case 0x62656572:  // sysfs
    case 0x64626720:  // debugfs
    case 0x74726163:  // tracefs
    case 0x73636673:  // securityfs
    case 0x27e0eb:    // cgroup
    case 0x63677270:  // cgroup2
    case 0x1cd1:      // devpts
    case 0x62656570:  // configfs
    case 0xcafe4a11:  // bpf
    case 0x6165676c:  // pstore
    case 0xde5e81e4:  // efivarfs
    case 0x65735543:  // fusectl
    case 0x42494e4d:  // binfmt_misc
        return true;
    default:
        return false;
    }
}

bool under(const QString &path, const QString &root) {
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

}  // namespace

bool isSpecialFolder(const QString &folder) {
    if (folder.isEmpty()) return false;
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty()) return false;  // missing
    // /dev is an ordinary memory file system by its type; its entries are devices.
    for (const QString &root : {QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev")})
        if (under(canonical, root)) return true;
    struct statfs fs {};
    if (::statfs(QFile::encodeName(canonical).constData(), &fs) != 0) return false;
    return pseudoFileSystem(static_cast<long>(fs.f_type));
}

}  // namespace files
