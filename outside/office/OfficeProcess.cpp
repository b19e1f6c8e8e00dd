#include "office/OfficeProcess.h"

#include "office/OfficeUno.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <csignal>
#include <cstdlib>
#include <osl/file.hxx>
#include <random>
#include <sys/prctl.h>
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
constexpr auto kStartTimeout = 60s;
constexpr auto kEndTimeout = 10s;

// The local UNO context the bridges to every office process hang on; made once.
uno::Reference<uno::XComponentContext> localContext() {
    static const uno::Reference<uno::XComponentContext> context = [] {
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

// Starts the office in a process group of its own that dies with us.
pid_t spawnOffice(const std::filesystem::path& profile, const std::string& pipeName) {
    std::vector<std::string> args = {
        kOfficeProgram,    "-env:UserInstallation=" + toUtf8(fileUrl(profile)),
        "--headless",      "--invisible",
        "--nocrashreport", "--nodefault",
        "--nologo",        "--nofirststartwizard",
        "--norestore",     "--accept=pipe,name=" + pipeName + ";urp;StarOffice.ComponentContext"};
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid > 0) {
        setpgid(pid, pid);
    }
    return pid;
}

} // namespace

bool OfficeProcess::Impl::childAlive() {
    if (pid <= 0) {
        return false;
    }
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == 0) {
        return true;
    }
    pid = -1;
    return false;
}

void OfficeProcess::Impl::rethrow(const std::string& doing) {
    try {
        throw;
    } catch (const OfficeError&) {
        throw;
    } catch (const uno::Exception& e) {
        if (!childAlive()) {
            remote.clear();
            desktop.clear();
            documents.clear();
            throw OfficeError(OfficeError::Kind::Gone, "the office process has ended");
        }
        throw OfficeError(OfficeError::Kind::Failed, doing + ": " + toUtf8(e.Message));
    }
}

OfficeProcess::OfficeProcess(std::filesystem::path profile) : impl_(std::make_unique<Impl>()) {
    impl_->profile = std::move(profile);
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
    if (Running()) {
        return;
    }
    Terminate();
    std::error_code ignored;
    std::filesystem::create_directories(d.profile, ignored);
    d.pipeName = uniquePipeName();
    d.pid = spawnOffice(d.profile, d.pipeName);
    if (d.pid <= 0) {
        throw OfficeError(OfficeError::Kind::CannotStart, "the office program could not be run");
    }
    try {
        const auto resolver = bridge::UnoUrlResolver::create(localContext());
        const rtl::OUString url =
            toOUString("uno:pipe,name=" + d.pipeName + ";urp;StarOffice.ComponentContext");
        const auto until = std::chrono::steady_clock::now() + kStartTimeout;
        int restarts = 0;
        while (!d.remote.is()) {
            try {
                d.remote.set(resolver->resolve(url), uno::UNO_QUERY_THROW);
                break;
            } catch (const connection::NoConnectException&) {
            }
            if (d.pid > 0) {
                int status = 0;
                if (waitpid(d.pid, &status, WNOHANG) == d.pid) {
                    d.pid = -1;
                    const bool profileMade =
                        WIFEXITED(status) && WEXITSTATUS(status) == kProfileCreated;
                    if (!profileMade || ++restarts > 2) {
                        throw OfficeError(OfficeError::Kind::CannotStart,
                                          "the office process ended while starting");
                    }
                    d.pid = spawnOffice(d.profile, d.pipeName);
                }
            }
            if (std::chrono::steady_clock::now() > until) {
                throw OfficeError(OfficeError::Kind::CannotStart,
                                  "the office process did not answer in time");
            }
            std::this_thread::sleep_for(100ms);
        }
        d.desktop = frame::Desktop::create(d.remote);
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
    CloseAll();
    if (d.desktop.is() && d.childAlive()) {
        try {
            d.desktop->terminate();
        } catch (const uno::Exception&) {
            // The bridge goes down as the office ends.
        }
    }
    d.desktop.clear();
    d.remote.clear();
    if (d.pid > 0) {
        const auto until = std::chrono::steady_clock::now() + kEndTimeout;
        while (d.childAlive() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(50ms);
        }
        if (d.pid > 0) {
            kill(-d.pid, SIGKILL);
            int status = 0;
            waitpid(d.pid, &status, 0);
            d.pid = -1;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(d.profile, ignored);
}

} // namespace zq::office
