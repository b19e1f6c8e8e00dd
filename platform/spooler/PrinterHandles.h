#pragma once

// The printer handles of this process: which printer, with which access, and the document
// being written on it.

#include "machine/WinTypes.h"

#include <optional>
#include <string>

namespace win::spooler_detail {

struct PrinterHandle {
    std::string printer; // as the printer's key spells it
    DWORD access = 0;
    bool inDocument = false;
    DWORD jobId = 0;
    std::string documentName;
    std::string data;
};

std::uintptr_t openHandle(PrinterHandle handle);
// A copy of the handle's state; nothing for a handle that is not open.
std::optional<PrinterHandle> handleState(std::uintptr_t handle);
bool updateHandle(std::uintptr_t handle, const PrinterHandle& state);
// Adds to the document's data in place; false when the handle is not open or has no document.
bool appendData(std::uintptr_t handle, const void* data, std::size_t size);
bool closeHandle(std::uintptr_t handle);

} // namespace win::spooler_detail
