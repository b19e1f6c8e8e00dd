#pragma once

// The printer product's own installer: lays out its folder under an install root (settings
// file, payload for the setup program, pages, converter, response file, end-process
// program) and records where it is in the registry.

#include <filesystem>
#include <string>

namespace zq::printer {

// The product's programs on the host.
struct ProductPrograms {
    std::filesystem::path portMonitor;       // named by the monitor DLLs' "program=" line
    std::filesystem::path endProcess;        // copied into the product folder
    std::filesystem::path converterLauncher; // copied as res\convert\gswin32c.exe
    std::filesystem::path setup;             // copied as setup.exe when given
};

// The programs in the folder of the running executable (all programs of the build land in
// one folder), the setup program left out.
ProductPrograms programsBesideThisExecutable();
// The setup program in that folder ("setup").
std::filesystem::path setupBesideThisExecutable();

struct InstallOptions {
    std::string installRoot = "C:\\"; // a Windows folder; a trailing backslash is added
    ProductPrograms programs = programsBesideThisExecutable();
    std::string editorVersion = "4.6"; // behind the marker of the editor's readme
    // The setting "Quiet" of the settings file: "1" has the next setup run open no page.
    bool quietSetup = false;
};

// Returns the product folder (install root + "zintor\"). Throws std::runtime_error when the
// root is on no drive of the machine or a file cannot be written.
std::string installProduct(const InstallOptions& options = {});

} // namespace zq::printer
