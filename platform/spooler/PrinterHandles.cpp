#include "spooler/PrinterHandles.h"

#include <map>
#include <mutex>

namespace win::spooler_detail {
namespace {

std::mutex tableMutex;
std::map<std::uintptr_t, PrinterHandle> table;
std::uintptr_t nextHandle = 0x3000;

} // namespace

std::uintptr_t openHandle(PrinterHandle handle) {
    std::lock_guard lock(tableMutex);
    std::uintptr_t id = nextHandle;
    nextHandle += 4;
    table[id] = std::move(handle);
    return id;
}

std::optional<PrinterHandle> handleState(std::uintptr_t handle) {
    std::lock_guard lock(tableMutex);
    auto it = table.find(handle);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

bool updateHandle(std::uintptr_t handle, const PrinterHandle& state) {
    std::lock_guard lock(tableMutex);
    auto it = table.find(handle);
    if (it == table.end())
        return false;
    it->second = state;
    return true;
}

bool appendData(std::uintptr_t handle, const void* data, std::size_t size) {
    std::lock_guard lock(tableMutex);
    auto it = table.find(handle);
    if (it == table.end() || !it->second.inDocument)
        return false;
    it->second.data.append(static_cast<const char*>(data), size);
    return true;
}

bool closeHandle(std::uintptr_t handle) {
    std::lock_guard lock(tableMutex);
    return table.erase(handle) > 0;
}

} // namespace win::spooler_detail
