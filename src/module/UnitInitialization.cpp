// Unit initialisation and finalisation of the plug-in, run by the loader at dlopen and
// dlclose: the contract units register in unit order, then the JSON tables are built; at
// unload the tables go first, then the contract units and the run-time's registries.
// Plain data only (no Qt objects), so they may live and die with the library. The SQLite
// function that stamps a host's session rows comes with the load and goes with the unload.

#include "erpdb/ErpDb.h"
#include "json/UDeDadosParaJSON.h"
#include "module/LastError.h"
#include "contracts/Units.h"

#include <exception>

namespace {

struct UnitInitialization {
    UnitInitialization() noexcept {
        try {
            // A host's SQLite connections opened from now on stamp their session rows.
            erpdb::installSessionOwnerForNewConnections();
            contracts::initializeUnits();
            json::initialize();
        } catch (const std::exception &e) {
            // Nothing may escape into the host's loader.
            try {
                module::setLastError(QString::fromUtf8(e.what()));
            } catch (...) {
            }
        } catch (...) {
        }
    }
    ~UnitInitialization() {
        json::finalize();
        contracts::finalizeUnits();
        erpdb::withdrawSessionOwner();
    }
};

const UnitInitialization g_units;

}  // namespace
