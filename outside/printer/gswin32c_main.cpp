// The product's converter: runs the host's Ghostscript with this program's arguments.

#include "printer/ConverterLauncher.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    args = zq::printer::mapConverterArguments(args);
    std::vector<char*> ptrs{const_cast<char*>("gs")};
    for (auto& a : args)
        ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
    execv(zq::printer::kHostGhostscript, ptrs.data());
    std::perror(zq::printer::kHostGhostscript);
    return 127;
}
