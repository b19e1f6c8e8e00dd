// The product's converter: runs the host's Ghostscript with this program's arguments.

#include "files/MachinePath.h"
#include "printer/ConverterLauncher.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        args = zq::printer::mapConverterArguments(args);
    } catch (const win::UnmappedPath& unmapped) {
        // The port monitor logs the last line it is told.
        std::fprintf(stderr, "%s\n", unmapped.what());
        return 1;
    }
    std::vector<char*> ptrs{const_cast<char*>("gs")};
    for (auto& a : args)
        ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
    execv(zq::printer::kHostGhostscript, ptrs.data());
    std::perror(zq::printer::kHostGhostscript);
    return 127;
}
