#include "mdlConverter.h"

#include "interface/ZintorCallErrors.h"
#include "machine/ComError.h"
#include "msgloop/MessageLoop.h"

namespace zintor::mdlConverter {

namespace {

// All objects of the process run on its one thread.
PendingStart PendingConverter;
win::UINT_PTR PendingTimerId = 0;
bool Running = false;

void TimerProc(win::UINT_PTR) {
    win::KillTimer(PendingTimerId);
    PendingTimerId = 0;
    // Moved out first, so that a batch may be scheduled again from inside this one's events
    // once it has ended, and the reference drops when the call returns.
    PendingStart start = std::move(PendingConverter);
    PendingConverter = nullptr;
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
    if (PendingConverter || PendingTimerId != 0 || Running) {
        throw win::ComError(kErrBatchBusy, kErrBatchBusyText);
    }
}

void ScheduleStart(PendingStart start) {
    CheckIdle();
    PendingConverter = std::move(start);
    PendingTimerId = win::SetTimer(1, TimerProc);
}

bool IsScheduled() {
    return static_cast<bool>(PendingConverter) || PendingTimerId != 0;
}

bool IsRunning() {
    return Running;
}

RunningBatch::RunningBatch() {
    // The timer's own call finds the slot emptied already; any other Start while a batch is
    // pending would leave that batch to fail unseen when its timer fires inside this one.
    CheckIdle();
    Running = true;
}

RunningBatch::~RunningBatch() {
    Running = false;
}

} // namespace zintor::mdlConverter
