#pragma once

// The files of the product's payload that the setup program copies or reads from
// res\drivedir, with contents of the product's own.

#include <string>
#include <vector>

namespace zq::printer {

struct PayloadFile {
    std::string name; // spelled as the setup program asks for it
    std::string content;
};

// Every monitor DLL holds the line "program=<host path of the port monitor>", which the
// spooler reads to know what to run for a job.
std::vector<PayloadFile> payloadFiles(const std::string& portMonitorHostPath);

} // namespace zq::printer
