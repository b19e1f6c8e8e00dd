#pragma once

// One job on the product's port, from the spooled data to the finished PDF: convert, name,
// append, open, mail, and last the post-processing command, which runs only after a PDF
// reached its destination (a job that made none ends without it).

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
