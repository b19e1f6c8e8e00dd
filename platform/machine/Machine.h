#pragma once

// One folder holds one simulated machine: drive C: (drive_c/), the registry hives and the
// machine's own settings (Windows version, rights). The environment variable ZQ_MACHINE
// selects the folder; without it a folder under the user's data directory is used.

#include <filesystem>
#include <string_view>

namespace win::machine {

inline constexpr const char* kMachineEnvVar = "ZQ_MACHINE";

// The machine's folder, created when missing. Read anew on every call, so a test that
// points ZQ_MACHINE elsewhere gets a fresh machine at once.
std::filesystem::path root();

// The folder that drive C: maps to, created when missing.
std::filesystem::path driveC();

// A file of the machine's own (hives, settings), directly in root().
std::filesystem::path stateFile(std::string_view name);

} // namespace win::machine
