/* Entries of the freight statement plug-in, for a host that loads it with dlopen.
 *
 * Order: DBSync once, Ex_F_RDemonstrativoFreteCompraMateriaPrima any number of times,
 * LibExit once, then dlclose. All calls come from the host's user-interface thread.
 * No entry lets a failure escape: LibLastError tells what went wrong with the last call. */
#ifndef ERP_PLUGIN_H
#define ERP_PLUGIN_H

#include <stdbool.h>
#include <stdint.h>

#include "erp_plugin_version.h"

#if defined(__i386__)
#define ERP_CALL __attribute__((regparm(3)))
#else
#define ERP_CALL
#endif
#define ERP_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ErpDatabaseHandle {
    uint32_t size;      /* sizeof(ErpDatabaseHandle), checked by the module */
    uint32_t driver;    /* ERP_DRIVER_SQLITE or ERP_DRIVER_POSTGRESQL */
    void    *native;    /* the host's open sqlite3* or PGconn*; the host keeps owning it */
} ErpDatabaseHandle;

enum { ERP_DRIVER_SQLITE = 1, ERP_DRIVER_POSTGRESQL = 2 };

/* Adopts the host's connection, reads (and deletes) the parameters the host wrote into
 * orvel.orvel_session (its own rows only), and selects the interface language from LANGUAGE.
 * Without a display it fails ("no display: ...") and changes nothing. */
ERP_EXPORT ERP_CALL void DBSync(int32_t unused1, const ErpDatabaseHandle *handle, int32_t unused3);
/* Opens the report's filter window: modal (returns when it closes) or modeless (served by the
 * host's Qt event loop; refused with "no event loop: ..." in a host without a QApplication). */
ERP_EXPORT ERP_CALL void Ex_F_RDemonstrativoFreteCompraMateriaPrima(int32_t unused, bool modal);
/* Frees the module's shared objects; call before dlclose. */
ERP_EXPORT ERP_CALL void LibExit(void);
/* "" when the last entry succeeded, else its message; valid until the next call. */
ERP_EXPORT ERP_CALL const char *LibLastError(void);
/* The loaded library's ERP_PLUGIN_VERSION_NUMBER; callable at any time, even after LibExit. */
ERP_EXPORT ERP_CALL int32_t LibVersion(void);

/* The entries' types, for the pointers a host gets from dlsym. */
typedef void (ERP_CALL *ErpDBSyncFn)(int32_t unused1, const ErpDatabaseHandle *handle, int32_t unused3);
typedef void (ERP_CALL *ErpReportFn)(int32_t unused, bool modal);
typedef void (ERP_CALL *ErpLibExitFn)(void);
typedef const char *(ERP_CALL *ErpLibLastErrorFn)(void);
typedef int32_t (ERP_CALL *ErpLibVersionFn)(void);

#ifdef __cplusplus
}
#endif

#endif /* ERP_PLUGIN_H */
