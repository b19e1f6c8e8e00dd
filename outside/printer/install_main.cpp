// Installs the printer product's folder: zintor-install [--root <Windows folder>]

#include "printer/ProductInstaller.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    zq::printer::InstallOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--root" && i + 1 < argc) {
            options.installRoot = argv[++i];
        } else {
            std::fprintf(stderr, "usage: zintor-install [--root <Windows folder>]\n");
            return 2;
        }
    }
    try {
        std::string folder = zq::printer::installProduct(options);
        std::printf("%s\n", folder.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zintor-install: %s\n", e.what());
        return 1;
    }
}
