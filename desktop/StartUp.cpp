/*
 * Runs the start. It creates the registry object, makes the argument absolute, opens the program
 * key and builds the hand-over, which decides for a document whether this process keeps it or
 * hands it over. Only then is a window loaded, with the document in its list or with an empty
 * list. A failure at any step ends with exit code 1 and false; a document handed over ends with
 * false and exit code 0.
 */
#include "StartUp.h"

#include "machine/ComError.h"
#include "registry/Registry.h"
#include "ui/MessageBox.h"

namespace lumatro {

StartUp::StartUp(std::string programFolder, std::string startFolder) {
    program_.folder = std::move(programFolder);
    program_.startFolder = std::move(startFolder);
}

StartUp::~StartUp() {
    window_.reset();
}

bool StartUp::loadWindow() {
    window_ = std::make_unique<frmMain>(program_);
    window_->Load();
    if (window_->loadedWell())
        return true;
    // A window that failed to load is discarded, and the start counts as failed with code 1.
    window_->Discard();
    exitCode_ = 1;
    return false;
}

bool StartUp::Main(const std::string& given) {
    try {
        program_.registry = win::zqRegistry::create();
    } catch (const win::ComError&) {
        win::MessageBox("Can't found the zqRegistry component", "Error",
                        win::MB_OK | win::MB_ICONERROR);
        exitCode_ = 1;
        return false;
    }
    const std::string argument = AbsolutePath(given, program_.startFolder);
    try {
        program_.registry->OpenKey(static_cast<win::LONG>(win::HKEY_CURRENT_USER), kProgramKey, 1);
        program_.handOver = std::make_unique<HandOver>(*program_.registry);
        // StartWith returning false means the document went to another instance: this process ends
        // without a window, and its exit code stays 0.
        if (!argument.empty() && !program_.handOver->StartWith(argument))
            return false;
    } catch (const win::ComError& e) {
        ShowRegistryFailure(e);
        exitCode_ = 1;
        return false;
    }

    if (!argument.empty()) {
        if (!loadWindow()) {
            // A receiver that could not start hands its part on: documents in "File" wait
            // for the next start.
            program_.handOver->Leave();
            return false;
        }
        // With a document, the list holds exactly the argument and Timer1 runs at 100 ms; without
        // one, the list is empty and the interval is 0.
        window_->CallMode = 1;
        window_->Show();
        window_->LstFile.Clear();
        window_->LstFile.AddItem(argument);
        window_->applyMailOptionRule();
        window_->Converted = false;
        window_->Timer1.setInterval(100);
        return true;
    }

    if (!loadWindow())
        return false;
    window_->CallMode = 0;
    window_->Show();
    window_->LstFile.Clear();
    window_->Timer1.setInterval(0);
    return true;
}

std::string ArgumentOf(int argc, char** argv) {
    std::string argument;
    // The words of argv are joined by single blanks, so "a b.txt" passed as two words becomes "a
    // b.txt"; any other spacing between the words is lost.
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            argument += ' ';
        argument += argv[i];
    }
    return argument;
}

} // namespace lumatro
