#include "automation/LocalServer.h"

#include "automation/ClassRecords.h"
#include "automation/DBusConnection.h"
#include "automation/DBusObjects.h"
#include "automation/ObjectCount.h"
#include "machine/AsciiCase.h"
#include "machine/SelfExecutable.h"
#include "msgloop/MessageLoop.h"
#include "msgloop/TerminationSignals.h"
#include "registry/Registry.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

namespace win::automation {
namespace {

namespace fs = std::filesystem;

fs::path servicesFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (data && *data) {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home ? home : ".") / ".local" / "share";
    }
    return base / "dbus-1" / "services";
}

fs::path serviceFile(const LocalServerInfo& server) {
    return servicesFolder() / (busNameOf(server) + ".service");
}

// The bus reads Exec with the shell's quoting rules (without running a shell).
std::string quotedForExec(const std::string& path) {
    std::string out = "'";
    for (char c : path) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

bool writeServiceFile(const LocalServerInfo& server, const fs::path& executable) {
    std::error_code error;
    fs::create_directories(servicesFolder(), error);
    const fs::path target = serviceFile(server);
    const fs::path temporary = target.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "[D-BUS Service]\nName=" << busNameOf(server)
            << "\nExec=" << quotedForExec(executable.string()) << "\n";
        if (!out.flush())
            return false;
    }
    fs::rename(temporary, target, error);
    return !error;
}

bool isSwitch(std::string_view arg, std::string_view name) {
    while (!arg.empty() && (arg.front() == '-' || arg.front() == '/'))
        arg.remove_prefix(1);
    return win::equalsIgnoringCase(arg, name);
}

// Every event loop of the thread ends (a call waiting inside an object's code included);
// code that keeps the thread busy regardless is cut short after a grace period.
void endForLostBus() {
    static bool ending = false;
    if (ending)
        return;
    ending = true;
    std::cerr << "automation server: the bus connection is lost; ending\n";
    QCoreApplication::exit(0);
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        std::_Exit(0);
    }).detach();
}

} // namespace

std::string busNameOf(const LocalServerInfo& server) {
    return "org.zq." + server.name;
}

bool RegisterLocalServer(const LocalServerInfo& server, const fs::path& executable) {
    const TypeLibraryInfo* library = server.typeLibrary ? &*server.typeLibrary : nullptr;
    if (library && !detail::writeTypeLibraryRecords(*library, executable)) {
        std::cerr << server.name << ": cannot record the type library " << library->name
                  << " in the registry: " << registry::lastFailureText() << "\n";
        return false;
    }
    for (const auto& info : server.classes) {
        if (!detail::writeClassRecords(info, executable, busNameOf(server), library)) {
            std::cerr << server.name << ": cannot record the class " << info.progId
                      << " in the registry: " << registry::lastFailureText() << "\n";
            return false;
        }
    }
    if (!writeServiceFile(server, executable)) {
        std::cerr << server.name << ": cannot write " << serviceFile(server) << "\n";
        return false;
    }
    return true;
}

bool UnregisterLocalServer(const LocalServerInfo& server) {
    for (const auto& info : server.classes)
        detail::removeClassRecords(info);
    if (server.typeLibrary)
        detail::removeTypeLibraryRecords(*server.typeLibrary);
    std::error_code error;
    fs::remove(serviceFile(server), error);
    return !error;
}

int RunLocalServer(int argc, char** argv, const LocalServerInfo& server) {
    for (int i = 1; i < argc; ++i) {
        if (isSwitch(argv[i], "regserver")) {
            const fs::path self = host::selfExecutable();
            return !self.empty() && RegisterLocalServer(server, self) ? 0 : 1;
        }
        if (isSwitch(argv[i], "unregserver"))
            return UnregisterLocalServer(server) ? 0 : 1;
    }

    EnsureMessageLoop();
    for (const auto& info : server.classes)
        RegisterClassFactory(info);
    QDBusConnection connection = QDBusConnection::sessionBus();
    try {
        connection = dbus::bus();
    } catch (const ComError& error) {
        std::cerr << server.name << ": " << error.description() << "\n";
        return 1;
    }
    dbus::serveFactory();
    const QString name = QString::fromStdString(busNameOf(server));
    if (!connection.registerService(name)) {
        // Another process serves the name already: leave the bus to it.
        std::cerr << server.name << ": " << connection.lastError().message().toStdString() << "\n";
        return 1;
    }

    QEventLoop loop;
    auto endWhenNoObjectLeft = [&loop] {
        if (DispatchObject::liveObjects() == 0) {
            dbus::refuseCreation();
            loop.quit();
        }
    };
    detail::setObjectsGoneCallback([&] { QTimer::singleShot(0, &loop, endWhenNoObjectLeft); });
    // Started, but nobody created anything (or the creation failed).
    QTimer::singleShot(server.idleTimeout, &loop, endWhenNoObjectLeft);
    // The bus went away (a test's private bus ending): nobody can reach us any more.
    QTimer busCheck;
    QObject::connect(&busCheck, &QTimer::timeout, [] {
        if (!QDBusConnection::sessionBus().isConnected())
            endForLostBus();
    });
    busCheck.start(500);
    // SIGTERM: the program winds down, then the server ends as after its last object. The
    // signal reaches it in whatever wait the program is in (an event call to a client that
    // does not answer included: see DBusProxy.h).
    std::optional<TerminationWatch> termination;
    QTimer doneCheck;
    QObject::connect(&doneCheck, &QTimer::timeout, [&] {
        if (!server.busy || !server.busy())
            loop.quit();
    });
    if (server.stop && CatchTerminationSignals({SIGTERM})) {
        termination.emplace([&](int) {
            if (doneCheck.isActive())
                return;
            dbus::refuseCreation();
            server.stop();
            doneCheck.start(50);
        });
    }
    loop.exec();
    detail::setObjectsGoneCallback(nullptr);
    if (!connection.isConnected())
        return 0;

    // Free the name first, so that a creation from now on starts a new server; then answer
    // what reached us before (refused: the client retries), and make sure the answers left.
    busCheck.stop();
    connection.unregisterService(name);
    PumpMessages();
    const auto drainEnd = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (WaitMessage(std::chrono::milliseconds(20)) &&
           std::chrono::steady_clock::now() < drainEnd) {
    }
    QDBusMessage flush = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer", "Ping");
    connection.call(flush, QDBus::Block, 2000);
    return 0;
}

} // namespace win::automation
