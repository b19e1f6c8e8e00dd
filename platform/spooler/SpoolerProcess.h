#pragma once

// The spooler's own process (zq-spoolsv): one per machine while the "Spooler" service runs
// and there is something to do. It loads the installed port monitors (holding their DLL
// files), runs the queued jobs one after the other per printer through the program each
// monitor's file names, and ends when it has been idle a while with no monitor loaded (or with
// monitors, once the program that started it has gone), when the service is stopped, or when
// its machine folder goes away.

#include "files/Files.h"
#include "spooler/SpoolFolder.h"

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>

namespace win::spooler_detail {

class SpoolerProcess {
public:
    SpoolerProcess();
    int run();

private:
    struct LoadedMonitor {
        std::string name;
        std::unique_ptr<FileHold> hold;
        std::string program; // from the file's "program=" line
    };
    struct RunningJob {
        pid_t pid = -1;
        QueuedJob job;
        int input = -1;
        bool deleted = false;
    };

    bool machineGone() const;
    bool serviceStopped() const;
    void log(const std::string& line) const;
    void loadAll();
    void load(const std::string& name);
    void unload(const std::string& name);
    void serveRequests();
    void reapJobs();
    bool startJobs();
    bool start(const QueuedJob& job);
    void drop(const QueuedJob& job, const std::string& reason);
    // Out of the queue, or stopped where it runs.
    void deleteJob(DWORD id);
    bool hasWork() const;

    std::filesystem::path root_;
    std::filesystem::path spool_;
    std::filesystem::path logFile_;
    dev_t rootDevice_ = 0;
    ino_t rootInode_ = 0;
    std::map<std::string, LoadedMonitor> monitors_; // by lower-case name
    std::map<std::string, RunningJob> running_;     // by lower-case printer name
    bool exitRequested_ = false;
};

} // namespace win::spooler_detail
