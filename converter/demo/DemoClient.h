#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace zintor::demo {

struct DemoOptions {
    std::vector<std::string> files;
    bool merge = false;
    int quality = 1;
    std::string language = "english";
    std::string mergedDestination;
    std::chrono::seconds timeout{600};
};

// Creates a cZintorConverter, converts the files and prints every event and the error state
// on standard output. The result is the process's exit code: 0 when every file converted.
int RunDemo(const DemoOptions& options);

} // namespace zintor::demo
