#pragma once

// Named mutexes shared by every process of the machine, as CreateMutex makes them. A mutex
// held by a process that ends, however it ends, is free again: the next wait gets it with
// WAIT_ABANDONED. Each handle is an owner of its own: two handles of one name conflict even
// within one process, and a handle that holds the mutex may not wait for it again.
//
//   HANDLE lock = CreateMutexA(nullptr, FALSE, "Lumatro.HandOver");
//   if (WaitForSingleObject(lock, INFINITE) != WAIT_FAILED) { ...; ReleaseMutex(lock); }
//   CloseHandle(lock);

#include "machine/WinTypes.h"
#include "system/Processes.h" // WaitForSingleObject and CloseHandle take mutexes too

namespace win {

inline constexpr DWORD WAIT_ABANDONED = 0x00000080u;

// 0 (last error set) when the mutex cannot be made; ERROR_ALREADY_EXISTS is not reported.
// initialOwner TRUE waits for it at once, without a bound.
HANDLE CreateMutexA(void* securityAttributes, BOOL initialOwner, const char* name);
// WaitForSingleObject on a mutex: WAIT_OBJECT_0 or WAIT_ABANDONED when this handle holds it;
// WAIT_TIMEOUT after the bound (0: only a look); WAIT_FAILED for a handle that holds it
// already. CloseHandle releases a mutex that the handle holds.
BOOL ReleaseMutex(HANDLE handle);

namespace detail {
// For WaitForSingleObject and CloseHandle: false when the handle is no mutex.
bool isMutex(HANDLE handle);
DWORD waitForMutex(HANDLE handle, DWORD milliseconds);
BOOL closeMutex(HANDLE handle);
} // namespace detail

} // namespace win
