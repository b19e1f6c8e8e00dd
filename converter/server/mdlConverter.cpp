#include "server/mdlConverter.h"

#include "interface/ZintorCallErrors.h"
#include "machine/ComError.h"
#include "msgloop/MessageLoop.h"

namespace zintor::mdlConverter {

namespace {

// All objects of the process run on its one thread.
PendingStart PendingConverter;
win::UINT_PTR PendingTimerId = 0;
bool gRunning = false;
std::function<void()> gPendingCancel;
std::function<void()> gRunningCancel;
bool gStopping = false;

// A server that was asked to end makes no new object; a batch of an object it has is
// refused the same way.
constexpr win::HRESULT kServerStopping = static_cast<win::HRESULT>(0x80080008u);

void TimerProc(win::UINT_PTR) {
    win::KillTimer(PendingTimerId);
    PendingTimerId = 0;
    // Moved out first, so that a batch may be scheduled again from inside this one's events
    // once it has ended, and the reference drops when the call returns.
    PendingStart start = std::move(PendingConverter);
    PendingConverter = nullptr;
    gPendingCancel = nullptr;
    if (start) {
        try {
            start();
        } catch (const std::exception&) {
            // Nobody waits for this call: its failure is the batch's own business.
        }
    }
}

} // namespace

void CheckIdle() {
    if (PendingConverter || PendingTimerId != 0 || gRunning)
        throw win::ComError(kErrBatchBusy, kErrBatchBusyText);
    if (gStopping)
        throw win::ComError(kServerStopping, "The server is stopping");
}

void ScheduleStart(PendingStart start, std::function<void()> cancel) {
    CheckIdle();
    PendingConverter = std::move(start);
    gPendingCancel = std::move(cancel);
    PendingTimerId = win::SetTimer(1, TimerProc);
}

void CancelBatches() {
    gStopping = true;
    for (const auto& cancel : {gPendingCancel, gRunningCancel}) {
        if (cancel)
            cancel();
    }
}

bool IsScheduled() {
    return static_cast<bool>(PendingConverter) || PendingTimerId != 0;
}

bool IsRunning() {
    return gRunning;
}

bool IsStopping() {
    return gStopping;
}

RunningBatch::RunningBatch(std::function<void()> cancel) {
    // The timer's own call finds the slot emptied already; any other Start while a batch is
    // pending would leave that batch to fail unseen when its timer fires inside this one.
    if (PendingConverter || PendingTimerId != 0 || gRunning)
        throw win::ComError(kErrBatchBusy, kErrBatchBusyText);
    gRunning = true;
    gRunningCancel = std::move(cancel);
    // Asked to end before this batch began (a Start called directly): it ends as on Cancel.
    if (gStopping)
        gRunningCancel();
}

RunningBatch::~RunningBatch() {
    gRunning = false;
    gRunningCancel = nullptr;
}

} // namespace zintor::mdlConverter
