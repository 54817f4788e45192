// The plug-in's C entries. Nothing thrown inside crosses them: a failure stops the entry and
// its message is what LibLastError returns.

#include "erp_plugin.h"
#include "erp_plugin_diag.h"

#include <exception>

#include "datamodule/U_Datamodule_Library.h"
#include "datamodule/U_ORVEL.h"
#include "app/ModuleApplication.h"
#include "base/Error.h"
#include "db/Database.h"
#include "module/LastError.h"
#include "module/Lifecycle.h"
#include "module/ReportEntry.h"

namespace {

// Clears the last error first, so an entry that succeeds leaves it empty. After LibExit the body
// never runs, and the message names the entry that was called. The wrapper is noexcept, so an
// exception escaping it would end the host process; that is why each setLastError is wrapped
// again, since building the message can itself throw.
template <class Body> void entry(const char *name, Body &&body) noexcept {
    try {
        module::clearLastError();
        if (module::state() == module::State::Released)
            throw base::Error(QStringLiteral("module released: %1 called after LibExit").arg(QLatin1String(name)));
        body();
    } catch (const std::exception &e) {
        try {
            module::setLastError(QString::fromUtf8(e.what()));
        } catch (...) {
        }
    } catch (...) {
        try {
            module::setLastError(QStringLiteral("%1: unexpected failure").arg(QLatin1String(name)));
        } catch (...) {
        }
    }
}

// Checks the host's handle before anything is loaded. The size field must equal this build's
// struct size, so a host built against another layout is refused. Only the SQLite and PostgreSQL
// driver codes map to a db::Driver, and the connection pointer must be non-null.
db::NativeHandle checkedHandle(const ErpDatabaseHandle *handle) {
    if (!handle) throw base::Error(QStringLiteral("DBSync: no database handle given"));
    if (handle->size != sizeof(ErpDatabaseHandle))
        throw base::Error(QStringLiteral("DBSync: database handle of %1 bytes, expected %2 (ErpDatabaseHandle.size)")
                          .arg(handle->size)
                          .arg(sizeof(ErpDatabaseHandle)));
    db::NativeHandle h;
    switch (handle->driver) {
    case ERP_DRIVER_SQLITE: h.driver = db::Driver::SQLite; break;
    case ERP_DRIVER_POSTGRESQL: h.driver = db::Driver::PostgreSQL; break;
    default: throw base::Error(QStringLiteral("DBSync: unknown database driver %1").arg(handle->driver));
    }
    if (!handle->native) throw base::Error(QStringLiteral("DBSync: the database handle holds no connection"));
    h.native = handle->native;
    return h;
}

// "LANGUAGE" of the parameters: 1 when absent, empty or not a whole number.
int languageOf(const db::Database &database) {
    // toInt reports failure for empty or non-numeric text, so "abc" gives 1, while " 2 " is
    // trimmed and gives 2.
    bool ok = false;
    const int language = database.Params().Values(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    return ok ? language : 1;
}

}  // namespace

extern "C" {

ERP_EXPORT ERP_CALL void DBSync(int32_t, const ErpDatabaseHandle *handle, int32_t) {
    entry("DBSync", [&] {
        // The handle is checked before module::load, so a bad handle fails without creating
        // anything.
        const db::NativeHandle host = checkedHandle(handle);
        module::load();
        app::ModuleApplication::instance()->createHandle();
        module::installExceptionEvent();
        db::Database *database = DataModule_Library->Database1;
        database->CloseDataSets();
        database->Close();
        // The host connection is attached to read the session parameters, detached while they are
        // stored in Params, then attached again for use.
        try {
            database->setHandle(host);
            const QString parameters = ParametrosDaSessao();
            database->setHandle(nullptr);
            database->Params().setText(parameters);
            database->setHandle(host);
        } catch (...) {
            // The host may close a connection it was told failed: keep no pointer to it.
            database->setHandle(nullptr);
            throw;
        }
        // Set only after the connection is back in place, from the LANGUAGE parameter just stored.
        DataModule_Library->siLangDispatcher_Main->setActiveLanguage(languageOf(*database));
    });
}

ERP_EXPORT ERP_CALL void Ex_F_RDemonstrativoFreteCompraMateriaPrima(int32_t, bool modal) {
    entry("Ex_F_RDemonstrativoFreteCompraMateriaPrima", [&] {
        module::load();
        openFreightStatement(modal);
    });
}

ERP_EXPORT ERP_CALL void LibExit(void) {
    entry("LibExit", [] { module::release(); });
}

// The pointer refers to the stored message and stays valid until the next entry clears or replaces
// it.
ERP_EXPORT ERP_CALL const char *LibLastError(void) { return module::lastError(); }

ERP_EXPORT ERP_CALL int32_t LibVersion(void) { return ERP_PLUGIN_VERSION_NUMBER; }

// Not run through entry, so it neither clears the last error nor refuses calls after LibExit; any
// exception gives 0, the same as not loaded.
ERP_EXPORT ERP_CALL int32_t LibActiveLanguage(void) {
    try {
        return module::activeLanguage();
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
