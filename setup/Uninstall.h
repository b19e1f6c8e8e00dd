#pragma once

// The uninstall road: the printer, its driver and its monitor with their registry keys and
// the Add/Remove-Programs entry go; no file is deleted. On Windows 95, 98 and ME it takes two
// runs with a reboot between them, as the settings key "Uninstall" records.

namespace setup {

// silent: no message box (the upgrade step of the install road). On the NT family a spooler
// that refuses for want of rights gets the user told so, and the uninstall entry stays.
void UninstallPrinter(bool silent);

// Stops the "Spooler" service and starts it again, each time waiting (bounded) until the
// service says it got there; a start that fails is logged. True when it runs again.
bool RestartSpooler();

// Removes the uninstall entry and tells the shell.
int DeleteUninstallEntry();

} // namespace setup
