#pragma once

#include <filesystem>
#include <string>

namespace zq::test {

// The whole content of a file as bytes; empty when it cannot be read.
std::string readAll(const std::filesystem::path& file);

} // namespace zq::test
