#pragma once
// The plug-in as a host loads it: dlopen, then the entries of include/erp_plugin.h by name.

#include <QString>
#include <cstdint>

#include "erp_plugin.h"

class Plugin {
public:
    // Throws HostError when the library cannot be loaded or lacks an entry.
    explicit Plugin(const QString &path);
    ~Plugin();
    Plugin(const Plugin &) = delete;
    Plugin &operator=(const Plugin &) = delete;

    // The last entry's failure, or an empty text.
    QString lastError() const;

    // The header's types: they carry the entries' calling convention.
    using DBSyncFn = ErpDBSyncFn;
    using ReportFn = ErpReportFn;
    using ExitFn = ErpLibExitFn;
    using LastErrorFn = ErpLibLastErrorFn;

    DBSyncFn DBSync = nullptr;
    ReportFn Ex_F_RDemonstrativoFreteCompraMateriaPrima = nullptr;
    ExitFn LibExit = nullptr;
    LastErrorFn LibLastError = nullptr;

private:
    void *m_lib = nullptr;
};

// The plug-in in the library folder beside the executable's, or the one FREIGHT_PLUGIN names.
QString pluginPath();
