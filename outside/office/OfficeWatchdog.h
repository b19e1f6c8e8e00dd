#pragma once

// One thread per process that keeps the office processes from outliving what they serve,
// whatever the thread that calls them is doing (a call into a hung office included):
// - a call's deadline passes: that office's process group is killed, so the call returns;
// - the client an office serves leaves: its office is killed, and once no client is left
//   the whole process ends if it has not ended by itself a few seconds later;
// - the process is asked to end (SIGTERM, SIGINT, SIGHUP): every office is killed first.
// Offices are process groups whose leader is a child of ours that has not been reaped: the
// owner takes it out of the watch before it reaps it, so no other group is ever hit.

#include <chrono>
#include <filesystem>
#include <sys/types.h>

namespace zq::office::watchdog {

// `client` is the process the office serves (0: this process itself, nothing to watch);
// `profile` is removed when the watchdog ends the process.
void AddOffice(pid_t leader, pid_t client, const std::filesystem::path& profile);
void RemoveOffice(pid_t leader);
// Kills the office's process group now (nothing when it is not watched).
void KillOffice(pid_t leader);

// Ends the office when it has not returned within `limit`. Disarmed when destroyed.
class Deadline {
public:
    Deadline(pid_t leader, std::chrono::milliseconds limit);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    // True once the deadline passed and the office was killed for it.
    bool Passed() const;

private:
    int id_;
};

// Watches a client process (once per client; 0 is ignored).
void WatchClient(pid_t client);

// SIGTERM, SIGINT and SIGHUP kill every office and end the process (caught through
// msgloop/TerminationSignals.h, so that the loop's own watches see them too).
void EndOfficesOnTermination();

} // namespace zq::office::watchdog
