#pragma once

// Calls of cZintorConverter that cannot be carried out fail with these automation errors
// (beside the standard ones of the automation layer). A conversion's own failure is never a
// failed call: it arrives as events and as the error state. The codes keep clear of the
// interface codes the automation runtime itself uses (0x80040200 and on, connection points).

#include "machine/WinTypes.h"

namespace zintor {

// StartBatch, ConvertFile, ConvertListOfFile or Start while a batch of the same server process
// is scheduled or running: the process has one pending start, and a batch's list is not to
// change under it.
inline constexpr win::HRESULT kErrBatchBusy = static_cast<win::HRESULT>(0x80040A01u);
inline constexpr const char* kErrBatchBusyText =
    "A batch is already scheduled or running in this server: wait for BatchTerminated";

// A file list beyond the 32767 entries a batch can count.
inline constexpr win::HRESULT kErrListTooLong = static_cast<win::HRESULT>(0x80040A02u);
inline constexpr const char* kErrListTooLongText =
    "The file list cannot hold more than 32767 files";

// A path beyond 32767 characters; the description starts with the argument's or property's
// name.
inline constexpr win::HRESULT kErrPathTooLong = static_cast<win::HRESULT>(0x80040A03u);
inline constexpr const char* kErrPathTooLongText = "a path cannot be longer than 32767 characters";

// A path property written with a line break (CR or LF); the description starts with the
// property's name.
inline constexpr win::HRESULT kErrPathLineBreak = static_cast<win::HRESULT>(0x80040A04u);
inline constexpr const char* kErrPathLineBreakText = "a path cannot hold a line break";

} // namespace zintor
