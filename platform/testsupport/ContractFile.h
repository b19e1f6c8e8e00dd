#pragma once

// A file in the tree that holds, for review, what a program offers its clients (the
// introspection data of an interface, texts); a test holds the program to it.

#include <filesystem>
#include <string>

namespace zq::test {

// Empty when `contract` holds exactly `offered`. Otherwise says where they first differ and
// writes `offered` to `proposal`, to be reviewed and copied over the contract when the change
// is meant.
std::string contractMismatch(const std::filesystem::path& contract, const std::string& offered,
                             const std::filesystem::path& proposal);

} // namespace zq::test
