#pragma once

// What the whole program shares: its registry object (current key "Software\Quenlow\Lumatro"
// under HKEY_CURRENT_USER), its folder, the folder it was started in, and the hand-over.

#include "HandOver.h"
#include "machine/ComError.h"
#include "registry/zqRegistry.h"

#include <memory>
#include <string>

namespace lumatro {

inline constexpr const char* kProgramKey = "Software\\Quenlow\\Lumatro";

struct Program {
    std::unique_ptr<win::zqRegistry> registry;
    std::string folder;      // Windows path of the program's folder (language, skins)
    std::string startFolder; // the current folder when the program started
    std::unique_ptr<HandOver> handOver;
};

// A path as the user gave it, made absolute against the folder the program started in (a
// Windows path of the machine, Z:\... for a host path), so that neither the skin loader's
// change of folder nor the server, which runs elsewhere, changes what it names. The shell has
// taken the command line's quoting away, so a double quote is part of a file's name. A path
// that names no folder of the machine stays as it is.
std::string AbsolutePath(const std::string& text, const std::string& startFolder);

// A failure of the registry itself (a damaged or unreadable hive), of ours or the server's.
bool IsRegistryFailure(const win::ComError& error);
// Says, at a start it ends, that the registry failed and why (the hive's name included).
void ShowRegistryFailure(const win::ComError& error);

} // namespace lumatro
