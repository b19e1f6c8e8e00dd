#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zq::test {

// A simulated machine in a temporary folder for the life of the object: ZQ_MACHINE points
// at it, and both are put back (and the folder removed) when it goes.
class TestMachine {
public:
    TestMachine();
    ~TestMachine();
    TestMachine(const TestMachine&) = delete;
    TestMachine& operator=(const TestMachine&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path driveC() const { return path_ / "drive_c"; }

private:
    std::filesystem::path path_;
    std::optional<std::string> previous_;
};

// Puts `size` bytes that are no SQLite database (none: an empty file) in place of the
// machine's state file `name` (a registry hive), with its -wal and -shm gone so that nothing
// of the old one is read back. Returns the bytes written.
std::string DamageStateFile(std::string_view name, std::size_t size = 8192);

} // namespace zq::test
