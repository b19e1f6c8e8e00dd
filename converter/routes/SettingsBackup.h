#pragma once

// The settings file's backup (".qld") as a server that finds a killed batch judges it: it is
// put back only when it reads as a settings file of the printer product; otherwise the
// settings file is kept and what a batch writes for its own jobs is cleared from it.

#include <string>
#include <string_view>

namespace zintor {

// An INI text without zero bytes, each line a section, a key, a comment or blank, whose
// section "Parameters" holds at least one of the keys the server writes.
bool ReadsAsPrinterSettings(std::string_view bytes);

// The keys a batch sets for its jobs, as a batch leaves them when it did not run: no output
// name or folder (the product's own), no post-processing command, no combining, opening or
// mailing. Keys the server loads as the user's options (quality, "Fixed Dir") are kept.
// False when the file cannot be loaded or saved.
bool ClearBatchSettings(const std::string& settingsPath);

} // namespace zintor
