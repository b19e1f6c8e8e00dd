#pragma once

// What the user is told where the install road cannot do its job and its steps would stop
// without a word, and what such a stop leaves so that the machine can still be uninstalled.

#include "machine/WinTypes.h"

namespace setup {

struct InstallRoad;

// The product's folder of data files, pages and the log, under the install root. When it is
// not there ("Path" names no product) the user is told, and the road must stop before it
// changes anything: the install could never complete.
bool ProductFolderPresent(const InstallRoad& road);

// The spooler did not give its driver folder and nothing was changed: with its RPC server
// out of reach, the message and the page on configuring by hand; otherwise a message naming
// the log.
void ReportDriverFolderFailure(const InstallRoad& road, win::DWORD error);

// The road stopped after the printer was added: the uninstall entry, so that what was added
// can be removed, and a message naming the log.
void ReportUnfinishedInstall(const InstallRoad& road);

} // namespace setup
