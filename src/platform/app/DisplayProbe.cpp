#include "app/DisplayProbe.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QStringList>
#include <dlfcn.h>

namespace app {

namespace {

// The client libraries are opened, not linked: a process without them has no such display.
struct Library {
    void *handle;
    explicit Library(const char *name) : handle(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle) dlclose(handle);
    }
    template <class F> F symbol(const char *name) const {
        return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
    }
};

QString x11Problem() {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) return QStringLiteral("DISPLAY is not set");
    Library xcb("libxcb.so.1");
    using Connect = void *(*)(const char *, int *);
    using HasError = int (*)(void *);
    using Disconnect = void (*)(void *);
    auto connect = xcb.symbol<Connect>("xcb_connect");
    auto hasError = xcb.symbol<HasError>("xcb_connection_has_error");
    auto disconnect = xcb.symbol<Disconnect>("xcb_disconnect");
    if (!connect || !hasError || !disconnect) return QStringLiteral("the X client library (libxcb) is not installed");
    void *c = connect(nullptr, nullptr);
    const bool failed = !c || hasError(c);
    if (c) disconnect(c);  // a failed connection is an object too
    if (failed) return QStringLiteral("cannot connect to the X display \"%1\"").arg(QString::fromLocal8Bit(display));
    return {};
}

QString waylandProblem() {
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    const QString shown = name.isEmpty() ? QStringLiteral("wayland-0") : QString::fromLocal8Bit(name);
    // The client library finds a relative display name there (and complains on stderr without it).
    if (!name.startsWith('/') && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return QStringLiteral("cannot reach the Wayland display \"%1\" (XDG_RUNTIME_DIR is not set)").arg(shown);
    Library wayland("libwayland-client.so.0");
    using Connect = void *(*)(const char *);
    using Disconnect = void (*)(void *);
    auto connect = wayland.symbol<Connect>("wl_display_connect");
    auto disconnect = wayland.symbol<Disconnect>("wl_display_disconnect");
    if (!connect || !disconnect) return QStringLiteral("the Wayland client library is not installed");
    void *d = connect(nullptr);
    if (!d) return QStringLiteral("cannot connect to the Wayland display \"%1\"").arg(shown);
    disconnect(d);
    return {};
}

// The platforms Qt tries, in its order: QT_QPA_PLATFORM (a ';' list, options after ':'),
// else Wayland in a Wayland session and X11.
QByteArrayList candidatePlatforms() {
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    QByteArrayList out;
    if (!chosen.trimmed().isEmpty()) {
        for (const QByteArray &p : chosen.split(';')) {
            const QByteArray name = p.split(':').first().trimmed();
            if (!name.isEmpty()) out << name;
        }
        return out;
    }
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland") out << "wayland";
    out << "xcb";
    return out;
}

}  // namespace

QString displayUnavailableReason() {
    QStringList problems;
    for (const QByteArray &platform : candidatePlatforms()) {
        QString problem;
        if (platform == "xcb") problem = x11Problem();
        else if (platform.startsWith("wayland")) problem = waylandProblem();
        // Other platforms (offscreen, minimal, vnc, eglfs, ...) need no display server.
        if (problem.isEmpty()) return {};
        problems << problem;
    }
    return QStringLiteral("no display: %1; the module's windows need a display (DISPLAY, WAYLAND_DISPLAY or "
                          "QT_QPA_PLATFORM)")
        .arg(problems.join(QLatin1String(", ")));
}

}  // namespace app
