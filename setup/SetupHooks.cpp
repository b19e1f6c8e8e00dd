/*
 * Keeps one process-wide set of hooks; Pause and ModuleFileName use a hook when it is set and
 * otherwise fall back to Sleep and the real module path.
 */
#include "SetupHooks.h"

#include "msgloop/MessageLoop.h"
#include "system/Processes.h"

namespace setup {
namespace {
SetupHooks hooks;
} // namespace

void SetSetupHooks(SetupHooks replacement) {
    hooks = std::move(replacement);
}

void Pause(win::DWORD milliseconds) {
    if (hooks.pause)
        hooks.pause(milliseconds);
    else
        win::Sleep(milliseconds);
}

std::string ModuleFileName() {
    return hooks.moduleFileName ? hooks.moduleFileName() : win::GetModuleFileName();
}

} // namespace setup
