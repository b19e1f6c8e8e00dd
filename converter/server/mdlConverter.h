#pragma once

// The server process's one pending start: the converter whose batch is scheduled and the
// timer that will run it. StartBatch, ConvertFile and ConvertListOfFile return at once; the
// batch runs when the message loop next dispatches the 1 ms timer.

#include "machine/WinTypes.h"

#include <functional>

namespace zintor::mdlConverter {

// The late-bound call of the scheduled object's Start; it holds the counted reference that
// keeps the object alive until its batch has ended.
using PendingStart = std::function<void()>;

// Throws the automation error kErrBatchBusy while a batch is scheduled or running: one slot
// per process, and a running batch's list must not change under it.
void CheckIdle();
// `cancel` does what the object's Cancel does, for the server's own end (CancelBatches).
void ScheduleStart(PendingStart start, std::function<void()> cancel);

bool IsScheduled();
bool IsRunning();
// The server was asked to end (CancelBatches).
bool IsStopping();

// The server is asked to end (SIGTERM): the scheduled or running batch ends as on Cancel,
// and no batch is scheduled any more (CO_E_SERVER_STOPPING).
void CancelBatches();

// Marks the batch that runs while it lives. Refused with kErrBatchBusy while another batch
// runs (a Start from an event handler of the running batch) or is scheduled.
class RunningBatch {
public:
    explicit RunningBatch(std::function<void()> cancel);
    ~RunningBatch();
    RunningBatch(const RunningBatch&) = delete;
    RunningBatch& operator=(const RunningBatch&) = delete;
};

} // namespace zintor::mdlConverter
