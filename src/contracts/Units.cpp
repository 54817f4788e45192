/*
 * Keeps a mutex-guarded set of the units registered in this load. initializeUnits registers, in
 * allUnits order, only the units not yet in the set. finalizeUnits empties the set and then has
 * the run-time free its registries. unitInitialized answers from the same set.
 */
#include "contracts/Units.h"

#include <cstring>
#include <mutex>
#include <set>

#include "soap/Registry.h"

namespace contracts {

namespace {
// Function-local: the plug-in's own unit initialisation may run before this file's statics.
std::mutex g_lock;
std::set<const soap::UnitInfo *> &initialized() {
    static std::set<const soap::UnitInfo *> units;
    return units;
}
}  // namespace

const soap::UnitInfo *findUnit(const char *name) {
    for (const soap::UnitInfo *u : allUnits())
        if (std::strcmp(u->name, name) == 0) return u;
    return nullptr;
}

void initializeUnits() {
    std::lock_guard<std::mutex> g(g_lock);
    for (const soap::UnitInfo *u : allUnits()) {
        // A repeated call skips units already in the set, so each unit is registered once per
        // load.
        if (initialized().count(u)) continue;
        soap::registerUnit(*u);
        initialized().insert(u);
    }
}

void finalizeUnits() {
    {
        std::lock_guard<std::mutex> g(g_lock);
        initialized().clear();
    }
    // Called after the lock is released, so the registries are freed without holding g_lock.
    soap::freeRegistries();
}

bool unitInitialized(const soap::UnitInfo &unit) {
    std::lock_guard<std::mutex> g(g_lock);
    return initialized().count(&unit) != 0;
}

}  // namespace contracts
