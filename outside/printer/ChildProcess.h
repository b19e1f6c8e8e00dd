#pragma once

// Running the product's helper programs on the platform's host processes: always an argument
// vector, never a shell, with the standard streams pointed where the caller says.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zq::printer {

struct ChildOptions {
    // Files for the child's standard streams; /dev/null when empty.
    std::filesystem::path input;
    std::filesystem::path output; // stdout and stderr, appended
    bool killOnTimeout = false;   // otherwise a program that outlives the wait runs on
};

struct ChildResult {
    bool started = false;  // false when the program could not be run at all
    bool finished = false; // false when it outlived the wait (it is left running)
    int exitCode = -1;     // exit status, or 128 + signal
};

// Runs the program in our process group and waits for it, at most `limit`.
ChildResult runAndWait(const std::vector<std::string>& argv, const ChildOptions& options,
                       std::chrono::milliseconds limit);

// Starts the program on its own, in a session of its own, and does not wait for it; its
// streams are /dev/null, so nobody reading ours waits for it either.
bool startDetached(const std::vector<std::string>& argv);

// The full path of a program looked up in PATH as exec would, or nothing.
std::optional<std::filesystem::path> findProgram(const std::string& name);

} // namespace zq::printer
