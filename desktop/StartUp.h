#pragma once

// The start of the program: its registry object and key, then from the argument and the
// hand-over what this process is: the receiving instance (a window with the document, taking
// the documents later starts hand over), a handing instance (its document handed over, no
// window), or, without a document, a window of its own with an empty list.

#include "Program.h"
#include "frmMain.h"

#include <memory>
#include <string>

namespace lumatro {

class StartUp {
public:
    // programFolder: where "language" and "skins" lie; startFolder: the folder the user
    // started the program in.
    StartUp(std::string programFolder, std::string startFolder);
    ~StartUp();

    // The start procedure. False when the program ends at once (its document handed over,
    // or a fatal start); true when a window is shown and the program lives until it closes.
    bool Main(const std::string& argument);
    // The process's exit code once the program has ended.
    int exitCode() const { return exitCode_; }

    frmMain* window() const { return window_.get(); }
    Program& program() { return program_; }

private:
    bool loadWindow();

    Program program_;
    std::unique_ptr<frmMain> window_;
    int exitCode_ = 0;
};

// The program's argument: the rest of its command line, its words joined by blanks, taken
// whole as one document.
std::string ArgumentOf(int argc, char** argv);

} // namespace lumatro
