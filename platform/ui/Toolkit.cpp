#include "ui/Toolkit.h"

#include "files/Files.h"
#include "machine/SelfExecutable.h"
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
    const auto self = host::selfExecutable();
    std::string path =
        WindowsPath(self.empty() ? std::filesystem::current_path() : self.parent_path());
    if (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

} // namespace win::ui
