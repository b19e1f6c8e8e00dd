#pragma once

// How a service's process and the service control manager meet, for the platform's own
// service programs (the spooler's zq-spoolsv). The state is the machine setting
// "service.<name>"; the process holds a lock on services/<name>.lock while it runs, creates
// services/<name>.ready once it serves, and watches the folder services/ for a change of
// state (a write of services/<name>.control).
//
// As on Windows, a stop or a start asked of the service control manager takes a moment: the
// service is pending for at least the machine setting "service.<name>.pending-ms" (300 ms
// when unset) from the request, and a stop until its process has ended as well.

#include <filesystem>
#include <optional>
#include <string>

namespace win::host {

bool serviceRunning(const std::string& name);
void setServiceRunning(const std::string& name, bool running);

enum class ServiceState { Stopped, StartPending, Running, StopPending };

// The state the service control manager reports, pending states included.
ServiceState serviceState(const std::string& name);
// A stop or start asked of the service control manager: the new state and when it was asked.
void requestServiceState(const std::string& name, bool running);

std::filesystem::path serviceFolder();

bool serviceProcessAlive(const std::string& name);

// Starts the service's program, detached, unless its process is alive already; true when it
// is alive or was started. The program is told which process started it (see below).
bool ensureServiceProcess(const std::string& name);
// In a service's process: whether the process that started it still runs. A service's process
// that has nothing to do ends once that one has gone, so that it does not outlive the
// programs it served; the next call of a program starts it again. True when it was started
// by nobody in particular.
bool serviceStarterAlive();
bool waitServiceReady(const std::string& name, int timeoutMs);
bool waitServiceProcessEnd(const std::string& name, int timeoutMs);
// Tells the service's process to look at its state again.
void wakeServiceProcess(const std::string& name);

// The lock a service's process holds while it runs; not held when another process has it.
class ServiceInstance {
public:
    explicit ServiceInstance(const std::string& name);
    ~ServiceInstance();
    ServiceInstance(const ServiceInstance&) = delete;
    ServiceInstance& operator=(const ServiceInstance&) = delete;
    bool held() const { return fd_ >= 0; }
    // Lets go of the lock (and the ready mark) and tries to take it again: what a process
    // does before it ends, so that no request written meanwhile is left unseen.
    void release();
    bool reacquire();
    void announceReady();

private:
    std::string name_;
    // Fixed at construction: a process whose machine folder went must not make it again.
    std::filesystem::path lockPath_;
    std::filesystem::path readyPath_;
    int fd_ = -1;
};

} // namespace win::host
