#include "server/MachineBatchLock.h"

#include "msgloop/MessageLoop.h"
#include "routes/EndOfJobWait.h"
#include "system/Mutex.h"

namespace zintor {

namespace {

// Between two looks at the mutex the thread waits for a message this long.
constexpr std::chrono::milliseconds kLookInterval{50};

bool taken(win::DWORD result) {
    // Abandoned: its holder died, and "Lock" says whether in the middle of a batch.
    return result == win::WAIT_OBJECT_0 || result == win::WAIT_ABANDONED;
}

} // namespace

std::chrono::milliseconds BatchWaitTimeout(win::zqRegistry& registry) {
    return SecondsSetting(registry, "BatchWaitTimeout", kDefaultBatchWaitTimeout);
}

MachineBatchLock::~MachineBatchLock() {
    Release();
}

bool MachineBatchLock::Open() {
    if (!handle_)
        handle_ = win::CreateMutexA(nullptr, win::FALSE, kBatchMutexName);
    return handle_ != 0;
}

bool MachineBatchLock::TryAcquire() {
    if (!held_ && Open())
        held_ = taken(win::WaitForSingleObject(handle_, 0));
    return held_;
}

bool MachineBatchLock::Acquire(std::chrono::milliseconds bound, const std::function<bool()>& stop) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!TryAcquire()) {
        if (!handle_ || stop() || std::chrono::steady_clock::now() >= deadline)
            return false;
        win::PumpMessages();
        win::WaitMessage(kLookInterval);
    }
    return true;
}

void MachineBatchLock::Release() {
    if (!handle_)
        return;
    if (held_)
        win::ReleaseMutex(handle_);
    win::CloseHandle(handle_);
    handle_ = 0;
    held_ = false;
}

} // namespace zintor
