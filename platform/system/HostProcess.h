#pragma once

// Starting a host program for the platform itself: always as an argument vector, never
// through a shell, with no descriptor of ours behind it but the three standard ones. Not a
// Windows call; the Windows calls (CreateProcess, ShellExecute) and the spooler build on it.

#include "machine/SelfExecutable.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace win::host {

struct SpawnRequest {
    std::vector<std::string> argv;          // argv[0] is the host path of the program
    std::map<std::string, std::string> env; // set (or replaced) on top of ours
    std::optional<std::vector<std::string>> wholeEnvironment; // "name=value" in place of ours
    int stdinFd = -1;                       // -1: /dev/null; the child reads from its offset
    std::filesystem::path outputFile;       // stdout and stderr appended there; empty: /dev/null
    std::filesystem::path workingDirectory; // empty: ours
    bool newProcessGroup = true;
    // A signal the child receives when the thread that started it ends (0: none). Start such
    // a child from a thread that lives as long as the process.
    int parentDeathSignal = 0;
    // Detached: a grandchild, not ours to wait for; it lives on whatever becomes of us.
    bool detached = false;
};

// The child's process id (for a detached start, the grandchild's), or -1 with errno set
// when the program could not be started: the errno of the step of the child's set-up or of
// the exec that failed, ECHILD when the child ended before it could tell.
pid_t spawn(const SpawnRequest& request);

// Waits up to timeoutMs (negative: for ever) for a child of ours; its exit code (128 + the
// signal for a killed one), or nothing while it still runs.
std::optional<int> waitChild(pid_t pid, int timeoutMs);

// Reaps the child in the background once it ends, so that it leaves no zombie.
void reapInBackground(pid_t pid);

// The program the name stands for: a path with a folder is taken as it is; a bare name is
// looked for in the given folders and then in PATH. Only an executable regular file counts.
std::optional<std::filesystem::path> findProgram(const std::string& name,
                                                 const std::vector<std::filesystem::path>& first);

} // namespace win::host
