#include "registry/Hives.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace win::registry_detail {
namespace {

// Tests make a machine per test; old machines' hives are closed rather than kept forever.
constexpr std::size_t kMaxOpenHives = 8;

struct OpenHive {
    std::unique_ptr<Hive> hive;
    dev_t device = 0;
    ino_t inode = 0;
    pid_t owner = 0;
    std::uint64_t lastUse = 0;

    OpenHive() = default;
    OpenHive(OpenHive&&) = default;
    OpenHive& operator=(OpenHive&&) = default;
    // A connection inherited through fork belongs to the parent: closing it here could
    // disturb the parent's use of the hive, so it is left alone.
    ~OpenHive() {
        if (hive && owner != getpid())
            (void)hive.release();
    }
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
    struct stat now {};
    const bool present = ::stat(name.c_str(), &now) == 0;

    auto it = hives.find(name);
    if (it != hives.end() && (it->second.owner != getpid() || !present ||
                              now.st_ino != it->second.inode || now.st_dev != it->second.device)) {
        hives.erase(it);
        it = hives.end();
    }
    if (it == hives.end()) {
        if (hives.size() >= kMaxOpenHives)
            closeLeastRecentlyUsed(hives);
        OpenHive opened;
        opened.hive = std::make_unique<Hive>(file);
        opened.owner = getpid();
        if (::stat(name.c_str(), &now) == 0) {
            opened.device = now.st_dev;
            opened.inode = now.st_ino;
        }
        it = hives.emplace(name, std::move(opened)).first;
    }
    it->second.lastUse = ++clock;
    return *it->second.hive;
}

} // namespace win::registry_detail
