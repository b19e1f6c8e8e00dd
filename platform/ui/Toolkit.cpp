#include "ui/Toolkit.h"

#include "files/Files.h"
#include "ui/HeadlessToolkit.h"

#include <filesystem>

namespace win::ui {

namespace {
Toolkit* chosenToolkit = nullptr;
} // namespace

Toolkit& CurrentToolkit() {
    if (chosenToolkit)
        return *chosenToolkit;
    static HeadlessToolkit headless;
    return headless;
}

void SetToolkit(Toolkit* toolkit) {
    chosenToolkit = toolkit;
}

std::string AppPath() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::string path = WindowsPath(error ? std::filesystem::current_path() : self.parent_path());
    if (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

} // namespace win::ui
