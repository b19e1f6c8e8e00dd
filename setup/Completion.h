#pragma once

// The end of a completed install: the uninstall entry (or the page on configuring by hand
// when the spooler's RPC server was out of reach), the readme page unless "Quiet" says not,
// and the check of the product's PDF editor.

#include <string>

namespace setup {

struct InstallRoad;

void CompleteInstall(const InstallRoad& road);

// The message on the RPC service, then the page on configuring by hand given its ".html"
// name; returns the command that opens the page.
std::string ShowRpcInstructions(const InstallRoad& road);
// Starts a page command unless "Quiet" says not (anything but exactly "0"; missing is "0").
void OpenPageUnlessQuiet(const InstallRoad& road, const std::string& pageCommand);

// "DisplayName" and "UninstallString" of the Add/Remove-Programs entry; the program's path
// quoted, so that an install folder with blanks still names it whole.
bool WriteUninstallEntry();
std::string UninstallCommand(const std::string& installDir);

// Warns when the editor's readme names a version below minVersion.
void CheckEditorVersion(float minVersion);

} // namespace setup
