/*
 * Gives each test a fresh machine folder and points the machine variable at it for the object's
 * life. Afterwards it restores the earlier value, or its absence. DamageStateFile replaces one of
 * the machine's state files with garbage.
 */
#include "testsupport/TestMachine.h"

#include "machine/Machine.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace zq::test {

TestMachine::TestMachine() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zq-machine-XXXXXX").string();
    // The constructor throws before the variable is touched, so a failed construction leaves the
    // environment as it was.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary machine folder");
    path_ = pattern;
    if (const char* old = std::getenv(win::machine::kMachineEnvVar))
        previous_ = old;
    setenv(win::machine::kMachineEnvVar, path_.c_str(), 1);
}

TestMachine::~TestMachine() {
    if (previous_)
        setenv(win::machine::kMachineEnvVar, previous_->c_str(), 1);
    else
        unsetenv(win::machine::kMachineEnvVar);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string DamageStateFile(std::string_view name, std::size_t size) {
    const auto file = win::machine::stateFile(name);
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(file.string() + suffix);
    const std::string garbage(size, '\x5a');
    // A size of 0 still creates the file, empty.
    std::ofstream(file, std::ios::binary) << garbage;
    return garbage;
}

} // namespace zq::test
