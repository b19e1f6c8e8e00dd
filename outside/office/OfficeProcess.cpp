#include "office/OfficeProcess.h"

#include "office/OfficeProfile.h"
#include "office/OfficeUno.h"
#include "system/HostProcess.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zq::office {

using namespace com::sun::star;
using namespace std::chrono_literals;

namespace {

// ZQ_LO_PROGRAM_DIR: the office's program folder the build found.
constexpr const char* kOfficeProgram = ZQ_LO_PROGRAM_DIR "/soffice.bin";
constexpr const char* kFundamentalRc = "vnd.sun.star.pathname:" ZQ_LO_PROGRAM_DIR "/fundamentalrc";
// A fresh profile's first start may end with this code once the profile is made.
constexpr int kProfileCreated = 81;
constexpr auto kDefaultCallTimeout = std::chrono::milliseconds(120s);
// Starting is not a call: a fresh profile on a slow or busy machine takes many seconds,
// whatever the bound a user set on calls.
constexpr auto kShortestStartTimeout = std::chrono::milliseconds(60s);
// How long an office asked to end may take before it is killed.
constexpr auto kEndTimeout = 10s;

// The local UNO context the bridges to every office process hang on; made once.
uno::Reference<uno::XComponentContext> localContext() {
    static const uno::Reference<uno::XComponentContext> context = [] {
        // The bridges write to the offices' pipes: one whose office ended first (stopped at a
        // bound, or ended by its own terminate) fails that write, instead of ending this
        // process with SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        // Without it the bootstrap cannot find the office's type and service files.
        setenv("URE_BOOTSTRAP", kFundamentalRc, 0);
        return cppu::defaultBootstrap_InitialComponentContext();
    }();
    return context;
}

std::string uniquePipeName() {
    static std::atomic<int> counter{0};
    std::random_device random;
    return "zq-office-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" +
           std::to_string(random());
}

// The office in a process group of its own, killed when the thread that starts it (the
// owner's, which lives as long as this process) ends however it ends.
pid_t spawnOffice(const std::filesystem::path& profile, const std::string& pipeName) {
    win::host::SpawnRequest request;
    request.argv = {
        kOfficeProgram,    "-env:UserInstallation=" + toUtf8(fileUrl(profile)),
        "--headless",      "--invisible",
        "--nocrashreport", "--nodefault",
        "--nologo",        "--nofirststartwizard",
        "--norestore",     "--accept=pipe,name=" + pipeName + ";urp;StarOffice.ComponentContext"};
    request.newProcessGroup = true;
    request.parentDeathSignal = SIGKILL;
    // Its temporary files in its profile, so that they go with it also when it is killed.
    const auto temporary = profile / "tmp";
    std::error_code ignored;
    std::filesystem::create_directories(temporary, ignored);
    request.env["TMPDIR"] = temporary.string();
    // Beside the profiles, so that a crash leaves its trace for whoever looks.
    request.outputFile = profile.parent_path() / "office.log";
    return win::host::spawn(request);
}

} // namespace

std::optional<int> OfficeProcess::Impl::childEnded() {
    if (pid <= 0)
        return -1;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == 0)
        return std::nullopt;
    // Out of the watch before it is reaped: its group id may then be given to another.
    watchdog::RemoveOffice(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool OfficeProcess::Impl::childAlive() {
    return !childEnded().has_value();
}

void OfficeProcess::Impl::endChild() {
    documents.clear();
    desktop.clear();
    remote.clear();
    if (pid > 0) {
        const pid_t group = pid;
        watchdog::KillOffice(pid);
        // SIGKILL takes a moment to land, longer on a busy machine: the office is reaped once
        // it has, or it would stay a zombie that keeps its group alive.
        const auto until = std::chrono::steady_clock::now() + kEndTimeout;
        while (!childEnded() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The office's own helpers die with it but are reaped by others: the office counts
        // as stopped once none of its group is left (a moment, bounded all the same).
        while (kill(-group, 0) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::chrono::milliseconds OfficeProcess::Impl::callTimeout() const {
    return timeout ? timeout() : kDefaultCallTimeout;
}

void OfficeProcess::Impl::timedOut() {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(callTimeout()).count();
    endChild();
    throw OfficeError(OfficeError::Kind::TimedOut,
                      "LibreOffice did not answer within " + std::to_string(seconds) +
                          " s and was stopped; the next call starts it again");
}

void OfficeProcess::Impl::failed(const watchdog::Deadline& deadline, const std::string& doing,
                                 const rtl::OUString& message) {
    if (deadline.Passed())
        timedOut();
    if (!childAlive()) {
        endChild();
        throw OfficeError(OfficeError::Kind::Gone, "the office process has ended");
    }
    throw OfficeError(OfficeError::Kind::Failed, doing + ": " + toUtf8(message));
}

OfficeProcess::OfficeProcess(std::filesystem::path profile, Timeout callTimeout, pid_t client)
    : impl_(std::make_unique<Impl>()) {
    impl_->profile = std::move(profile);
    impl_->timeout = std::move(callTimeout);
    impl_->client = client;
}

OfficeProcess::~OfficeProcess() {
    Terminate();
}

bool OfficeProcess::Running() const {
    return impl_->childAlive() && impl_->desktop.is();
}

long OfficeProcess::ProcessId() const {
    return impl_->childAlive() ? static_cast<long>(impl_->pid) : -1;
}

void OfficeProcess::Start() {
    Impl& d = *impl_;
    if (Running())
        return;
    Terminate();
    PrepareProfile(d.profile);
    d.pipeName = uniquePipeName();
    const auto limit = std::max(d.callTimeout(), kShortestStartTimeout);
    const auto until = std::chrono::steady_clock::now() + limit;
    const auto left = [&] {
        return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                            until - std::chrono::steady_clock::now()),
                        std::chrono::milliseconds(1));
    };
    const auto notStarted = [&] {
        return OfficeError(
            OfficeError::Kind::CannotStart,
            "LibreOffice did not start within " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) +
                " s");
    };
    auto spawn = [&] {
        d.pid = spawnOffice(d.profile, d.pipeName);
        if (d.pid <= 0) {
            throw OfficeError(OfficeError::Kind::CannotStart,
                              "the office program could not be run");
        }
        watchdog::AddOffice(d.pid, d.client, d.profile);
    };
    // One step of the start in the office: one that stops answering is killed at the start's
    // bound, and the step's failure is then that the office did not start.
    const auto bounded = [&](auto&& step) {
        watchdog::Deadline deadline(d.pid, left());
        try {
            step();
        } catch (const uno::Exception&) {
            if (deadline.Passed())
                throw notStarted();
            throw;
        }
        if (deadline.Passed())
            throw notStarted();
    };
    spawn();
    try {
        const auto resolver = bridge::UnoUrlResolver::create(localContext());
        const rtl::OUString url =
            toOUString("uno:pipe,name=" + d.pipeName + ";urp;StarOffice.ComponentContext");
        int restarts = 0;
        while (true) {
            // An office that accepts and then hangs is ended by the bound.
            bounded([&] {
                try {
                    d.remote.set(resolver->resolve(url), uno::UNO_QUERY_THROW);
                } catch (const connection::NoConnectException&) {
                }
            });
            if (d.remote.is())
                break;
            if (const auto code = d.childEnded()) {
                if (*code != kProfileCreated || ++restarts > 2) {
                    throw OfficeError(OfficeError::Kind::CannotStart,
                                      "the office process ended while starting");
                }
                KeepAsTemplate(d.profile);
                spawn();
            }
            if (std::chrono::steady_clock::now() > until)
                throw notStarted();
            std::this_thread::sleep_for(50ms);
        }
        bounded([&] { d.desktop = frame::Desktop::create(d.remote); });
    } catch (const OfficeError&) {
        Terminate();
        throw;
    } catch (const uno::Exception& e) {
        Terminate();
        throw OfficeError(OfficeError::Kind::CannotStart,
                          "the office process could not be reached: " + toUtf8(e.Message));
    }
}

void OfficeProcess::Terminate() {
    Impl& d = *impl_;
    if (d.childAlive())
        CloseAll();
    if (d.desktop.is() && d.childAlive()) {
        try {
            watchdog::Deadline deadline(d.pid, kEndTimeout);
            d.desktop->terminate();
        } catch (const uno::Exception&) {
            // The bridge goes down as the office ends.
        }
    }
    d.documents.clear();
    d.desktop.clear();
    d.remote.clear();
    if (d.pid > 0) {
        const auto until = std::chrono::steady_clock::now() + kEndTimeout;
        while (d.childAlive() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(20ms);
        d.endChild();
    }
    std::error_code ignored;
    std::filesystem::remove_all(d.profile, ignored);
}

} // namespace zq::office
