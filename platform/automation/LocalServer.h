#pragma once

// An executable that serves automation classes to other processes over the D-Bus session bus.
//
// clang-format off
//   int main(int argc, char** argv) {
//       return win::automation::RunLocalServer(argc, argv, {"ZintorLib", {converterClass()}});
//   }
//
//   server --regserver     records every class and the type library in HKEY_CLASSES_ROOT
//                          (see CreateObject.h) and writes the D-Bus activation file
//                          org.zq.<name>.service into the user's services folder
//                          ($XDG_DATA_HOME/dbus-1/services, else ~/.local/share/dbus-1/services);
//                          exit code 0 on success
//   server --unregserver   removes both; what it cannot remove it names on stderr, with why,
//                          removes the rest and exits 1 (what is not there is no failure)
//   server                 (as D-Bus activation starts it) owns org.zq.<name> and serves
// clang-format on
//
// The server runs every object on its one thread. It ends when its last object is gone: the
// clients released them, or every client that held them left the bus (a crashed client
// included). A server started but given no object ends after `idleTimeout`. Ending, it
// refuses creations (CO_E_SERVER_STOPPING, on which CreateObject starts a new server) and
// gives up its bus name before it exits. It also ends when its bus connection is lost, and on
// SIGTERM once the program is done (see LocalServerInfo::stop).
//
// The activated server uses the creating client's machine: the client passes its ZQ_MACHINE
// (and XDG_DATA_HOME) to the bus's activation environment before it creates.
// Only the user's own session bus reaches the server.

#include "automation/CreateObject.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace win::automation {

struct LocalServerInfo {
    std::string name; // "ZintorLib": D-Bus name org.zq.ZintorLib
    std::vector<ClassInfo> classes;
    std::chrono::milliseconds idleTimeout{30000};
    // Registered with the classes when given (layout in CreateObject.h).
    std::optional<TypeLibraryInfo> typeLibrary{};
    // With `stop`, SIGTERM makes the server refuse new objects and call it, to wind down what
    // the program is doing as a user's request would; the server ends once `busy` answers
    // false (at once without it). Without `stop`, SIGTERM ends the process as it always does.
    std::function<void()> stop{};
    std::function<bool()> busy{};
};

// The server's well-known D-Bus name.
std::string busNameOf(const LocalServerInfo& server);

// What --regserver and --unregserver do; false (with a message on stderr) on failure.
bool RegisterLocalServer(const LocalServerInfo& server, const std::filesystem::path& executable);
bool UnregisterLocalServer(const LocalServerInfo& server);

// The whole main of a server executable; returns the process's exit code.
int RunLocalServer(int argc, char** argv, const LocalServerInfo& server);

} // namespace win::automation
