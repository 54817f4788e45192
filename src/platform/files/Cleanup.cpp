#include "files/Cleanup.h"

#include <QFile>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace files {

namespace {

constexpr int kSlots = 64;
// Each entry: 'F' + path (a flat folder to empty and remove) or 'E' + path (a folder to remove
// only while empty).
std::atomic<char *> g_dirs[kSlots];

// Only async-signal-safe calls from here on: raw getdents64, unlinkat, rmdir.
struct LinuxDirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

void removeFlatDir(const char *path) {
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        alignas(8) char buf[4096];
        for (;;) {
            const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
            if (n <= 0) break;
            for (long off = 0; off < n;) {
                const auto *e = reinterpret_cast<const LinuxDirent64 *>(buf + off);
                off += e->d_reclen;
                const char *name = e->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
                ::unlinkat(fd, name, 0);
            }
        }
        ::close(fd);
    }
    ::rmdir(path);
}

void onTerminate(int sig) {
    for (auto &slot : g_dirs) {
        char *entry = slot.load();
        if (entry && entry[0] == 'F' && slot.compare_exchange_strong(entry, nullptr)) removeFlatDir(entry + 1);
    }
    // Made folders, nested ones in any slot order: each pass removes the deepest still there.
    for (int pass = 0; pass < kSlots; ++pass) {
        bool removed = false;
        for (auto &slot : g_dirs) {
            char *entry = slot.load();
            if (entry && entry[0] == 'E' && ::rmdir(entry + 1) == 0) {
                slot.store(nullptr);
                removed = true;
            }
        }
        if (!removed) break;
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

}  // namespace

namespace {
int claimSlot(char kind, const QString &dir) {
    const QByteArray entry = kind + QFile::encodeName(dir);
    char *copy = ::strdup(entry.constData());
    if (!copy) return -1;
    for (int i = 0; i < kSlots; ++i) {
        char *expected = nullptr;
        if (g_dirs[i].compare_exchange_strong(expected, copy)) return i;
    }
    std::free(copy);
    return -1;
}
}  // namespace

int registerCleanup(const QString &dir) { return claimSlot('F', dir); }

int registerEmptyFolder(const QString &dir) { return claimSlot('E', dir); }

void unregisterCleanup(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    std::free(g_dirs[slot].exchange(nullptr));
}

void installSignalCleanup() {
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&sa.sa_mask, sig);
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction old {};
        // A signal ignored by whoever started us (nohup) stays ignored.
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &sa, nullptr);
    }
    ::signal(SIGXFSZ, SIG_IGN);
    // A reader that went away (a closed pipe) is a write error with a message, not a silent death.
    ::signal(SIGPIPE, SIG_IGN);
}

}  // namespace files
