#pragma once

// Printing a whole job in one call, and waiting for a printer's queue, for programs and tests
// of our own. Jobs are queued in the machine's folder "spool" and run by the spooler's
// process one after the other per printer, in the order they came, from every process.

#include "machine/WinTypes.h"

#include <chrono>
#include <string_view>

namespace win::spooler {

// Queues the job and returns its identifier at once, before it runs; 0 on failure with the
// last error set (ERROR_INVALID_PRINTER_NAME for an unknown printer, RPC_S_SERVER_UNAVAILABLE
// while the service is stopped). A job that cannot run (no monitor serves the printer's port,
// the monitor's program is missing) is dropped and logged in the machine's "spooler.log".
DWORD PrintJob(std::string_view printer, std::string_view documentName, std::string_view data);

// True once no job of the printer (of any printer for "") is queued or running; false when
// the timeout passes first.
bool WaitForPrinterQueueEmpty(std::string_view printer, std::chrono::milliseconds timeout);

// Ends the machine's spooler process once its running jobs are done, as a reboot would: the
// service stays running and the next spooler call starts the process again, which loads the
// installed monitors afresh. For tests that leave no process behind; true once it ended.
bool EndSpoolerProcess(std::chrono::milliseconds timeout);

} // namespace win::spooler
