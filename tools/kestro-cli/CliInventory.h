#pragma once

// The inventory from the command line: where get, set, restore and provision
// record a row per unit, and what the inventory command reads from it.

#include "CliCommandLine.h"
#include "EachPort.h"

#include "inventory/Inventory.h"
#include "link/SetTransaction.h"

// The inventory the arguments name: --inventory URL, by default the SQLite
// file beside the set log.
TInventoryUrl InventoryUrlOf(const TCliArgs& args);
// The local SQLite file where rows wait for a shared inventory: that same
// default file.
QString InventoryQueuePath(const TCliArgs& args);

// The unit's row of a Get or a Set recorded. What became of it goes into the
// unit's report; a row not written at once is said in a warning.
void RecordGet(TInventory& inventory, TUnitWork& unit, const TParamRecord& record);
void RecordSet(TInventory& inventory, TUnitWork& unit, const TSetReport& report, const TParamRecord& sent);
