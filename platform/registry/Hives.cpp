#include "registry/Hives.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace win::registry_detail {
namespace {

// Tests make a machine per test; old machines' hives are closed rather than kept forever.
constexpr std::size_t kMaxOpenHives = 8;

struct OpenHive {
    std::unique_ptr<Hive> hive;
    std::uint64_t lastUse = 0;
};

// Never destroyed: a process that exits leaves its hives as a killed one would, which they
// are made to survive, and no other static's destructor finds the cache gone.
std::map<std::string, OpenHive>& openHives() {
    static auto* hives = new std::map<std::string, OpenHive>;
    return *hives;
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
