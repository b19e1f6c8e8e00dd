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

// Creates a cZintorConverter, converts the files and prints, for each one, its PDF with the
// PDF's page count and the time it took, or the error as the server reports it. The result
// is the process's exit code: 0 when every file converted.
int RunDemo(const DemoOptions& options);

// Prints whether the server finds the printer product installed (FullInstalled). The exit
// code is 0 when it does, 1 when it does not, and 2 when the server cannot be created or
// fails (its error on the standard error): a caller installs only on 1.
int ReportInstalled();

} // namespace zintor::demo
