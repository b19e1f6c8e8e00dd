/*
 * Runs a test's own dbus-daemon and points this process's environment at it, then restores both
 * variables and removes a self-made folder on destruction. makeSessionBus uses the address and
 * folder that start set, so start must succeed first. end may run any number of times.
 */
#include "testsupport/PrivateBus.h"

#include <QProcessEnvironment>
#include <cstdlib>
#include <system_error>

namespace zq::test {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// A saved value of "unset" unsets the variable rather than setting it to an empty string.
void restore(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

} // namespace

PrivateBus::~PrivateBus() {
    // The daemon ends before the variables that point at it are put back.
    end();
    if (previousAddress_)
        restore("DBUS_SESSION_BUS_ADDRESS", *previousAddress_);
    if (previousDataHome_)
        restore("XDG_DATA_HOME", *previousDataHome_);
    if (!ownDataHome_.empty()) {
        std::error_code ignored;
        fs::remove_all(ownDataHome_, ignored);
    }
}

bool PrivateBus::start(const fs::path& dataHome) {
    dataHome_ = dataHome;
    if (dataHome_.empty()) {
        std::string pattern = (fs::temp_directory_path() / "zq-bus-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer in place, which gives the folder's name.
        if (!mkdtemp(pattern.data())) {
            error_ = "cannot make a data folder for the bus";
            return false;
        }
        dataHome_ = ownDataHome_ = pattern;
    }
    std::error_code ignored;
    fs::create_directories(dataHome_ / "dbus-1" / "services", ignored);

    daemon_ = std::make_unique<QProcess>();
    // Only the daemon's standard error goes to the test's, so standard output stays free for the
    // address.
    daemon_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", QString::fromStdString(dataHome_.string()));
    daemon_->setProcessEnvironment(environment);
    daemon_->start(ZQ_DBUS_DAEMON, {QString("--config-file=") + ZQ_DBUS_SESSION_CONFIG, "--nofork",
                                    "--print-address=1"});
    if (!daemon_->waitForStarted(30000)) {
        error_ = "cannot start " ZQ_DBUS_DAEMON ": " + daemon_->errorString().toStdString();
        return false;
    }
    // --print-address=1 writes the address to standard output. Reading waits for a whole line, at
    // most 30 s per chunk.
    while (!daemon_->canReadLine()) {
        if (!daemon_->waitForReadyRead(30000)) {
            error_ = ZQ_DBUS_DAEMON " gave no address";
            end();
            return false;
        }
    }
    address_ = daemon_->readLine().trimmed().toStdString();
    return true;
}

void PrivateBus::makeSessionBus() {
    // The outer optional records whether anything was saved and the inner one whether the variable
    // existed. A second call therefore keeps the values from before the first.
    if (!previousAddress_)
        previousAddress_ = variable("DBUS_SESSION_BUS_ADDRESS");
    if (!previousDataHome_)
        previousDataHome_ = variable("XDG_DATA_HOME");
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
}

void PrivateBus::end(int signal) {
    if (!daemon_ || daemon_->state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(daemon_->processId()), signal);
    if (!daemon_->waitForFinished(5000)) {
        daemon_->kill();
        daemon_->waitForFinished(5000);
    }
}

pid_t PrivateBus::pid() const {
    return daemon_ ? static_cast<pid_t>(daemon_->processId()) : 0;
}

} // namespace zq::test
