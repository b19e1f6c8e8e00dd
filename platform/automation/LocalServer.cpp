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
    // Whatever stays is said, and the rest is removed all the same.
    bool removed = true;
    auto tell = [&](const std::string& what, const std::vector<std::string>& failures) {
        for (const std::string& failure : failures)
            std::cerr << server.name << ": cannot remove " << what
                      << " from the registry: " << failure << "\n";
        removed = removed && failures.empty();
    };
    for (const auto& info : server.classes)
        tell("the class " + info.progId, detail::removeClassRecords(info));
    if (server.typeLibrary)
        tell("the type library " + server.typeLibrary->name,
             detail::removeTypeLibraryRecords(*server.typeLibrary));
    std::error_code error;
    fs::remove(serviceFile(server), error);
    if (error) {
        std::cerr << server.name << ": cannot remove " << serviceFile(server) << ": "
                  << error.message() << "\n";
        removed = false;
    }
    return removed;
}

namespace {

// --regserver and --unregserver: the exit code of what they did, none without either.
std::optional<int> runRegistrationSwitch(int argc, char** argv, const LocalServerInfo& server) {
    for (int i = 1; i < argc; ++i) {
        if (isSwitch(argv[i], "regserver")) {
            const fs::path self = host::selfExecutable();
            return !self.empty() && RegisterLocalServer(server, self) ? 0 : 1;
        }
        if (isSwitch(argv[i], "unregserver"))
            return UnregisterLocalServer(server) ? 0 : 1;
    }
    return std::nullopt;
}

// The bus connection with the classes served and the server's name owned; none (with a
// message on stderr) when there is no bus or another process serves the name already.
std::optional<QDBusConnection> takeBusName(const LocalServerInfo& server) {
    for (const auto& info : server.classes)
        RegisterClassFactory(info);
    QDBusConnection connection = QDBusConnection::sessionBus();
    try {
        connection = dbus::bus();
    } catch (const ComError& error) {
        std::cerr << server.name << ": " << error.description() << "\n";
        return std::nullopt;
    }
    dbus::serveFactory();
    if (!connection.registerService(QString::fromStdString(busNameOf(server)))) {
        // Another process serves the name already: leave the bus to it.
        std::cerr << server.name << ": " << connection.lastError().message().toStdString() << "\n";
        return std::nullopt;
    }
    return connection;
}

// The bus's own notice that the connection is lost (a test's private bus ending): nobody can
// reach us any more. Told on the loop, after the message that brought it.
class BusLossNotice {
public:
    explicit BusLossNotice(QDBusConnection connection) {
        notice_.setSingleShot(true);
        notice_.setInterval(0);
        QObject::connect(&notice_, &QTimer::timeout, [] { endForLostBus(); });
        connection.connect(QString(), "/org/freedesktop/DBus/Local", "org.freedesktop.DBus.Local",
                           "Disconnected", &notice_, SLOT(start()));
        // Lost before the notice was in place.
        if (!connection.isConnected())
            notice_.start();
    }

private:
    QTimer notice_;
};

// With `stop`, SIGTERM makes the server refuse new objects and wind the program down, then
// ends `loop` once the program is no longer busy. The signal reaches it in whatever wait the
// program is in (an event call to a client that does not answer included: see DBusProxy.h).
class WindDownOnTermination {
public:
    WindDownOnTermination(const LocalServerInfo& server, QEventLoop& loop) {
        QObject::connect(&doneCheck_, &QTimer::timeout, [&server, &loop] {
            if (!server.busy || !server.busy())
                loop.quit();
        });
        if (!server.stop || !CatchTerminationSignals({SIGTERM}))
            return;
        watch_.emplace([this, &server](int signal) {
            if (signal != SIGTERM || doneCheck_.isActive())
                return;
            dbus::refuseCreation();
            server.stop();
            doneCheck_.start(50);
        });
    }

private:
    QTimer doneCheck_;
    std::optional<TerminationWatch> watch_;
};

// Serves until the last object is gone, none was made within the idle time, or SIGTERM has
// wound the program down; a lost bus ends the process.
void serveUntilDone(const LocalServerInfo& server, const QDBusConnection& connection) {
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
    BusLossNotice busLoss(connection);
    WindDownOnTermination termination(server, loop);
    loop.exec();
    detail::setObjectsGoneCallback(nullptr);
}

// Frees the name first, so that a creation from now on starts a new server; then answers
// what reached us before (refused: the client retries), and makes sure the answers left.
void leaveBus(QDBusConnection& connection, const LocalServerInfo& server) {
    connection.unregisterService(QString::fromStdString(busNameOf(server)));
    PumpMessages();
    const auto drainEnd = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (WaitMessage(std::chrono::milliseconds(20)) &&
           std::chrono::steady_clock::now() < drainEnd) {
    }
    QDBusMessage flush = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer", "Ping");
    connection.call(flush, QDBus::Block, 2000);
}

} // namespace

int RunLocalServer(int argc, char** argv, const LocalServerInfo& server) {
    if (const auto exitCode = runRegistrationSwitch(argc, argv, server))
        return *exitCode;
    EnsureMessageLoop();
    std::optional<QDBusConnection> connection = takeBusName(server);
    if (!connection)
        return 1;
    serveUntilDone(server, *connection);
    if (connection->isConnected())
        leaveBus(*connection, server);
    return 0;
}

} // namespace win::automation
