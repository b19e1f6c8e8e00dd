#pragma once

#include <filesystem>

namespace win::host {

// The host path of the running executable; empty when it cannot be read.
std::filesystem::path selfExecutable();

} // namespace win::host
