#pragma once

// What the Word, Excel and PowerPoint stand-ins share: their failures as automation errors,
// the profile folder of each application object, the file a path names, the print job.

#include "automation/Dispatch.h"
#include "office/OfficeProcess.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace zq::office {

// The application's own error number, as a client sees it (0x800A0000 + number).
[[noreturn]] void raise(std::int32_t number, const std::string& description);
// An office failure: the office process gone becomes the failed call of a gone server,
// anything else the application's error `number`.
[[noreturn]] void raise(const OfficeError& error, std::int32_t number);
// Every call after Quit.
[[noreturn]] void raiseQuit();

// A new profile folder under the machine folder for one application object.
std::filesystem::path NewProfileFolder(const std::string& application);

// The host file a client's path names (a Windows path or a host path).
std::filesystem::path HostFileOf(const std::string& path);

// Submits the PDF to the printer as one print job; false when the spooler refused it.
bool SubmitPrintJob(const std::string& printer, const std::string& documentName,
                    const std::string& pdf);

inline constexpr std::int32_t kFileNotFound = 5174;

} // namespace zq::office
