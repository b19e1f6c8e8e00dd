#include "registry/Hives.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace win::registry_detail {
namespace {

// Tests make a machine per test; old machines' hives are closed rather than kept forever.
constexpr std::size_t kMaxOpenHives = 8;

struct OpenHive {
    std::unique_ptr<Hive> hive;
    std::uint64_t lastUse = 0;
};

// Never destroyed, so that no other static's destructor finds the cache gone; the hives in it
// are closed when the process exits normally (closeAtExit), and a killed process leaves them
// as they are, which they are made to survive.
std::map<std::string, OpenHive>& openHives() {
    static auto* hives = new std::map<std::string, OpenHive>;
    return *hives;
}

// Closing checkpoints a hive's WAL into its file: what the process wrote then lives in the
// file alone, and a WAL damaged later can take nothing with it. A lock that stays taken (a
// call of another thread, or of the parent in a forked child) leaves the hives as they are.
void closeAllHives() {
    std::unique_lock lock(registryMutex(), std::defer_lock);
    for (int attempt = 0; attempt < 200 && !lock.try_lock(); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (lock.owns_lock())
        openHives().clear();
}

void closeAtExit() {
    static const bool registered = std::atexit(closeAllHives) == 0;
    (void)registered;
}

void closeLeastRecentlyUsed(std::map<std::string, OpenHive>& hives) {
    auto oldest = hives.begin();
    for (auto it = hives.begin(); it != hives.end(); ++it)
        if (it->second.lastUse < oldest->second.lastUse)
            oldest = it;
    hives.erase(oldest);
}

} // namespace

std::mutex& registryMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

Hive& hiveAt(const std::filesystem::path& file) {
    static std::uint64_t clock = 0;
    closeAtExit();
    auto& hives = openHives();
    const std::string name = file.string();

    auto it = hives.find(name);
    if (it != hives.end() && it->second.hive->stale()) {
        hives.erase(it);
        it = hives.end();
    }
    if (it == hives.end()) {
        if (hives.size() >= kMaxOpenHives)
            closeLeastRecentlyUsed(hives);
        it = hives.emplace(name, OpenHive{std::make_unique<Hive>(file), 0}).first;
    }
    it->second.lastUse = ++clock;
    return *it->second.hive;
}

} // namespace win::registry_detail
