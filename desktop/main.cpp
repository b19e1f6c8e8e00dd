// Lumatro: the desktop program. One optional argument, a document; a later start with a
// document hands it to the window that was itself started with one.

#include "StartUp.h"
#include "files/Files.h"
#include "ui/Form.h"
#include "ui/Toolkit.h"
#include "ui/qt/StartToolkit.h"

int main(int argc, char** argv) {
    // The argument goes first: the toolkit takes its own options out of the command line.
    const std::string argument = lumatro::ArgumentOf(argc, argv);
    const std::string startFolder = win::GetCurrentDirectory();
    win::ui::StartToolkit(argc, argv, win::ui::ToolkitUse::Windows);
    lumatro::StartUp program(win::ui::AppPath(), startFolder);
    if (program.Main(argument))
        win::ui::RunForms();
    return program.exitCode();
}
