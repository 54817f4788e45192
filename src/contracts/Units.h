#pragma once
// The contract units in the module's unit order, and their load and unload.

#include <vector>

#include "soap/TypeInfo.h"

namespace contracts {

// Every unit described in src/contracts, in load order.
const std::vector<const soap::UnitInfo *> &allUnits();
const soap::UnitInfo *findUnit(const char *name);

// Registers each unit not yet initialised in this load, in unit order.
void initializeUnits();
// Marks every unit finalised (no entry is withdrawn), then the run-time frees both registries
// with all their entries; a later initializeUnits registers everything afresh.
void finalizeUnits();
bool unitInitialized(const soap::UnitInfo &unit);

}  // namespace contracts
