#pragma once

// The printer's ready-made configuration, taken byte for byte from the product's data files:
// the driver's private data (font substitution table, printer data) and the default DevMode.

namespace setup {

struct InstallRoad;

// Both false when the install road stops here (a data file that cannot be read, logged).
// The printer's keys are only written when the printer exists.
bool StoreDriverData(const InstallRoad& road);
bool StoreDefaultDevMode(const InstallRoad& road);

} // namespace setup
