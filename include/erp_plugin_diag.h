/* Diagnostics of the freight statement plug-in, beside the entries of erp_plugin.h. */
#ifndef ERP_PLUGIN_DIAG_H
#define ERP_PLUGIN_DIAG_H

#include "erp_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The module's interface language: 1 Portuguese, 2 Spanish, 3 English; 0 while the module is
 * not loaded or after LibExit. */
ERP_EXPORT ERP_CALL int32_t LibActiveLanguage(void);
typedef int32_t (ERP_CALL *ErpLibActiveLanguageFn)(void);

#ifdef __cplusplus
}
#endif

#endif /* ERP_PLUGIN_DIAG_H */
