#pragma once

// The machine's batch mutex "ZintorLib.Batch". A server holds it for the whole run of a
// batch, from the backup of the printer's settings file to its restore: servers of several
// sessions on one machine share the printer, its settings file and the end-of-job values,
// so only one of them may print at a time. A server that finds "Lock" "TRUE" while it holds
// the mutex knows the batch that set it has died.

#include "machine/WinTypes.h"

#include <chrono>
#include <functional>

namespace win {
class zqRegistry;
}

namespace zintor {

inline constexpr const char* kBatchMutexName = "ZintorLib.Batch";

// "BatchWaitTimeout" (seconds, as text) in the server's key under HKEY_CURRENT_USER: how
// long a batch waits for another server's batch; 600 s when missing.
inline constexpr std::chrono::milliseconds kDefaultBatchWaitTimeout{600'000};
std::chrono::milliseconds BatchWaitTimeout(win::zqRegistry& registry);

class MachineBatchLock {
public:
    MachineBatchLock() = default;
    ~MachineBatchLock();
    MachineBatchLock(const MachineBatchLock&) = delete;
    MachineBatchLock& operator=(const MachineBatchLock&) = delete;

    // Takes the mutex, waiting at most `bound` while the thread's messages are dispatched
    // (clients' calls, Cancel among them, are served); gives up as soon as `stop` says so.
    // True when held.
    bool Acquire(std::chrono::milliseconds bound, const std::function<bool()>& stop);
    // Takes it only when nobody holds it now.
    bool TryAcquire();
    void Release();

private:
    bool Open();

    win::HANDLE handle_ = 0;
    bool held_ = false;
};

} // namespace zintor
