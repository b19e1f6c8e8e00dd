#pragma once

// A D-Bus session bus of a test's own: a dbus-daemon with the project's session
// configuration (scripts/dbus-session.conf, in which a service that fails to start gives up
// within seconds), so that tests of processes that meet on the bus never meet another test's.
// A process keeps the first session bus it connects to: make the private one the session bus
// before anything of the process connects.

#include <QProcess>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace zq::test {

class PrivateBus {
public:
    // Ends the daemon, and puts back the variables makeSessionBus set.
    ~PrivateBus();

    // Starts the daemon, which activates the services of the files in
    // `dataHome`/dbus-1/services (made here: the daemon reads the folder only when it is there
    // at its start); without a folder, in one of its own removed with it. False, with what
    // went wrong in error(), when the daemon did not start or gave no address.
    bool start(const std::filesystem::path& dataHome = {});
    // From now on this process, and every process it starts, uses the bus as its session bus
    // and the folder as its XDG_DATA_HOME, where D-Bus activation files are written.
    void makeSessionBus();
    // Ends the daemon with `signal` (a stubborn one with SIGKILL after 5 s).
    void end(int signal = SIGTERM);

    const std::string& address() const { return address_; }
    pid_t pid() const;
    const std::string& error() const { return error_; }

private:
    std::unique_ptr<QProcess> daemon_;
    std::filesystem::path dataHome_;
    std::filesystem::path ownDataHome_;
    std::string address_;
    std::string error_;
    std::optional<std::optional<std::string>> previousAddress_;
    std::optional<std::optional<std::string>> previousDataHome_;
};

} // namespace zq::test
