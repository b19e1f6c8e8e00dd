// Installs the printer product's folder with its setup program:
// zq-install [--root <Windows folder>] [--quiet]
// --quiet has the setup program's next run open no readme page.

#include "printer/ProductInstaller.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    zq::printer::InstallOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--root" && i + 1 < argc) {
            options.installRoot = argv[++i];
        } else if (arg == "--quiet") {
            options.quietSetup = true;
        } else {
            std::fprintf(stderr, "usage: zq-install [--root <Windows folder>] [--quiet]\n");
            return 2;
        }
    }
    options.programs.setup = zq::printer::setupBesideThisExecutable();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(options.programs.setup, ec)) {
        std::fprintf(stderr, "zq-install: the setup program %s is missing; build it first\n",
                     options.programs.setup.c_str());
        return 1;
    }
    try {
        std::string folder = zq::printer::installProduct(options);
        std::printf("%s\n", folder.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zq-install: %s\n", e.what());
        return 1;
    }
}
