#pragma once

// What a test of the roads replaces: the pauses the roads make (plain waits of the program's
// only thread) and the path of the running program, which tells where the payload lies.

#include "machine/WinTypes.h"

#include <functional>
#include <string>

namespace setup {

struct SetupHooks {
    std::function<void(win::DWORD milliseconds)> pause;
    std::function<std::string()> moduleFileName;
};

// Hooks left empty keep the real behaviour; an empty set puts everything back.
void SetSetupHooks(SetupHooks hooks);

void Pause(win::DWORD milliseconds);
// The Windows path of the running setup program.
std::string ModuleFileName();

} // namespace setup
