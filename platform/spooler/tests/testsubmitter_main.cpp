// Submits jobs from a process of its own, for the ordering tests:
//   zq-test-submitter <printer> <count> <prefix>
// queues <count> jobs with the data "<prefix>-<n>" (n from 1), one after the other.

#include "spooler/PrintQueue.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    int count = std::atoi(argv[2]);
    for (int i = 1; i <= count; ++i) {
        std::string data = std::string(argv[3]) + "-" + std::to_string(i);
        if (win::spooler::PrintJob(argv[1], "doc", data) == 0)
            return 1;
    }
    return 0;
}
