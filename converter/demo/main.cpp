// zq-demo [--merge DST] [--quality 1-4] [--language NAME] FILE...
// zq-demo --installed
// Converts the files through the conversion server and prints what the server reports; or
// says whether the server finds the printer product installed (exit code 0 yes, 1 no, 2 when
// it cannot tell).

#include "DemoClient.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    zintor::demo::DemoOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << arg << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--installed" && argc == 2) {
            return zintor::demo::ReportInstalled();
        } else if (arg == "--merge") {
            options.merge = true;
            options.mergedDestination = value();
        } else if (arg == "--quality") {
            options.quality = std::atoi(value().c_str());
        } else if (arg == "--language") {
            options.language = value();
        } else if (arg.starts_with("--")) {
            std::cerr << "usage: zq-demo [--merge DST] [--quality 1-4] [--language NAME] FILE...\n"
                         "       zq-demo --installed\n";
            return 2;
        } else {
            options.files.emplace_back(arg);
        }
    }
    if (options.files.empty()) {
        std::cerr << "usage: zq-demo [--merge DST] [--quality 1-4] [--language NAME] FILE...\n";
        return 2;
    }
    return zintor::demo::RunDemo(options);
}
