#pragma once

// The process's open hives, one connection per database file, kept open between calls.

#include "registry/Hive.h"

#include <filesystem>
#include <mutex>

namespace win::registry_detail {

// Every registry call of the process holds it: the handle table and the hives' connections
// are shared by all threads.
std::mutex& registryMutex();

// The hive stored in `file`, opened on first use. It is opened anew when the file was
// replaced or removed since, and in a child process (a connection must not cross a fork).
// The caller holds registryMutex().
Hive& hiveAt(const std::filesystem::path& file);

} // namespace win::registry_detail
