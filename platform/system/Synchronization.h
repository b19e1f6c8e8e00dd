#pragma once

// Named mutexes shared by every process of the machine, as CreateMutex gives them. A thread
// owns a mutex after a wait on it succeeds, and may wait on it again (each wait needs its
// ReleaseMutex). A process that ends while it owns one lets go of it, and the next thread to
// get it is told so (WAIT_ABANDONED). WaitForSingleObject and CloseHandle (Processes.h) take
// these handles as well.

#include "machine/WinTypes.h"

#include <string_view>

namespace win {

inline constexpr DWORD WAIT_ABANDONED = 0x00000080;
inline constexpr DWORD ERROR_NOT_OWNER = 288;

// A handle to the mutex of that name (names are compared without regard to case), made when
// none exists (otherwise the last error is ERROR_ALREADY_EXISTS). With initialOwner the
// calling thread owns it at once unless another owns it. 0 on failure, with the last error.
HANDLE CreateMutex(const void* attributes, BOOL initialOwner, std::string_view name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);

namespace mutex_detail {
bool isMutex(HANDLE handle);
DWORD wait(HANDLE handle, DWORD milliseconds);
BOOL close(HANDLE handle);
} // namespace mutex_detail

} // namespace win
