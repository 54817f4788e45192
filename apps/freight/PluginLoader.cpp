/*
 * Loads the plug-in library with dlopen and resolves its four entry points by name, refusing the
 * library unless all of them resolve. pluginPath() chooses which file to load. RTLD_NOW resolves
 * the library's undefined symbols at load time, so an unresolved dependency fails here rather than
 * at the first call. RTLD_LOCAL keeps the library's symbols out of later lookups.
 */
#include "PluginLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <dlfcn.h>

#include "HostConnection.h"

Plugin::Plugin(const QString &path) {
    m_lib = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_lib) throw HostError{QStringLiteral("cannot load the plug-in: %1").arg(QString::fromLocal8Bit(dlerror()))};
    DBSync = reinterpret_cast<DBSyncFn>(dlsym(m_lib, "DBSync"));
    Ex_F_RDemonstrativoFreteCompraMateriaPrima =
        reinterpret_cast<ReportFn>(dlsym(m_lib, "Ex_F_RDemonstrativoFreteCompraMateriaPrima"));
    LibExit = reinterpret_cast<ExitFn>(dlsym(m_lib, "LibExit"));
    LibLastError = reinterpret_cast<LastErrorFn>(dlsym(m_lib, "LibLastError"));
    // The handle is closed before throwing because no destructor runs for a constructor that
    // throws.
    if (!DBSync || !Ex_F_RDemonstrativoFreteCompraMateriaPrima || !LibExit || !LibLastError) {
        dlclose(m_lib);
        throw HostError{QStringLiteral("%1 does not export the plug-in entries").arg(path)};
    }
}

Plugin::~Plugin() { dlclose(m_lib); }

// A null from the entry reads as empty text.
QString Plugin::lastError() const {
    const char *e = LibLastError();
    return e ? QString::fromUtf8(e) : QString();
}

// A non-empty FREIGHT_PLUGIN wins. Otherwise the installed path is preferred, and the build-tree
// lib/ path is used only when it exists and the installed one does not. When neither exists, the
// installed path is returned and the load reports the failure.
QString pluginPath() {
    const QString env = qEnvironmentVariable("FREIGHT_PLUGIN");
    if (!env.isEmpty()) return env;
    // Installed: the libdir as seen from the bindir; build tree: lib/ beside bin/.
    const QDir bin(QCoreApplication::applicationDirPath());
    const QString file = QStringLiteral(FREIGHT_PLUGIN_FILE);
    const QString installed = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral(FREIGHT_BIN_TO_LIB "/") + file));
    const QString built = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../lib/") + file));
    return QFile::exists(installed) || !QFile::exists(built) ? installed : built;
}
