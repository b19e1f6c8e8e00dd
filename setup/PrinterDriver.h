#pragma once

// The printer driver "ZINTOR Printer Driver" (the system's PostScript driver with the
// product's description files) and the printer "ZINTOR" on the port "ZINTORPORT".

namespace setup {

struct InstallRoad;

// Windows 95, 98 and ME: false (the road stops) when the system's PostScript driver is
// missing, after leading the user to install one.
bool CheckPostScriptDriver(const InstallRoad& road);

// Sets road.rpcUnavailable when the spooler's RPC server could not be reached.
void AddZintorDriver(InstallRoad& road);

void AddZintorPrinter(const InstallRoad& road);

// Makes the machine-wide search path name the system folder, the Windows folder and the WBEM
// folder, then tells every top-level window that the environment changed.
void RepairSearchPath();

} // namespace setup
