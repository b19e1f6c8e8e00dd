// The product's redirecting port monitor: the spooler runs it once per job on the port,
// with the job's data on standard input.

#include "printer/PrintJob.h"

#include <cstdio>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: zq-portmon --port <port> --printer <printer> --document "
                         "<document> --job <job id>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    zq::printer::JobRequest job;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc)
            return usage();
        std::string name = argv[i];
        std::string value = argv[i + 1];
        if (name == "--port")
            job.port = value;
        else if (name == "--printer")
            job.printer = value;
        else if (name == "--document")
            job.document = value;
        else if (name == "--job")
            job.jobId = value;
        else
            return usage();
    }
    if (job.port.empty())
        return usage();
    return zq::printer::runPrintJob(job, 0);
}
