#pragma once

// One job on the product's port, from the spooled data to the finished PDF: convert, name,
// append, open, mail, and last the post-processing command, which runs whatever happened
// before it so that a waiting server always sees the job end.

#include <string>

namespace zq::printer {

struct JobRequest {
    std::string port;
    std::string printer;
    std::string document;
    std::string jobId;
};

// Reads the job's data from inputFd to its end. Returns 0 when the PDF reached its
// destination, 1 otherwise (the reason is in the product's log).
int runPrintJob(const JobRequest& job, int inputFd);

} // namespace zq::printer
