#include "system/Processes.h"

#include "files/Files.h"
#include "machine/Machine.h"
#include "machine/MachineSettings.h"
#include "system/Shell.h"
#include "testsupport/TestMachine.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;
using win::DWORD;

struct Dump {
    std::vector<std::string> args;
    std::map<std::string, std::string> facts;
};

class StartingProcesses : public ::testing::Test {
protected:
    StartingProcesses() {
        out_ = machine_.path() / "dump.txt";
        setenv("ZQ_ARGDUMP_OUT", out_.c_str(), 1);
        unsetenv("ZQ_ARGDUMP_WAIT_FOR");
        unsetenv("ZQ_ARGDUMP_EXIT");
        win::machine::setSetting("shell.open", "record");
    }
    ~StartingProcesses() override { unsetenv("ZQ_ARGDUMP_OUT"); }

    // Starts the line and waits (bounded) for the program to end.
    bool run(const std::string& line, DWORD flags, const win::STARTUPINFO& startup,
             const char* folder = nullptr) {
        win::PROCESS_INFORMATION info;
        if (!win::CreateProcess(nullptr, line, nullptr, nullptr, win::FALSE, flags, nullptr, folder,
                                &startup, &info))
            return false;
        EXPECT_EQ(win::WaitForSingleObject(info.hProcess, 10000), win::WAIT_OBJECT_0);
        win::CloseHandle(info.hThread);
        win::CloseHandle(info.hProcess);
        return true;
    }

    Dump dump() const {
        Dump d;
        std::ifstream in(out_);
        std::string line;
        while (std::getline(in, line)) {
            auto eq = line.find('=');
            if (line.compare(0, 4, "arg=") == 0)
                d.args.push_back(line.substr(4));
            else if (eq != std::string::npos)
                d.facts[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return d;
    }

    zq::test::TestMachine machine_;
    fs::path out_;
};

TEST_F(StartingProcesses, RunsTheLineHiddenAsAnArgumentVectorInAGroupOfItsOwn) {
    // A descriptor the parent leaves open across exec must still not reach the child.
    int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    win::STARTUPINFO startup;
    startup.dwFlags = win::STARTF_USESHOWWINDOW;
    startup.wShowWindow = win::SW_HIDE;
    std::string line =
        "\"" ZQ_ARGDUMP "\" \"a b\" c;touch${IFS}x $(HOME) 'q' `id` \"quote\\\"d\" > file";
    ASSERT_TRUE(run(line, win::CREATE_NEW_PROCESS_GROUP, startup));
    close(leaked);

    auto d = dump();
    EXPECT_EQ(d.args, (std::vector<std::string>{"a b", "c;touch${IFS}x", "$(HOME)", "'q'", "`id`",
                                                "quote\"d", ">", "file"}));
    EXPECT_EQ(d.facts["show"], "0");
    EXPECT_EQ(d.facts["own_group"], "1");
    EXPECT_EQ(d.facts["extra_fds"], "");
    EXPECT_FALSE(fs::exists(fs::current_path() / "file"));
}

TEST_F(StartingProcesses, LeavesShowStateAndGroupAloneWhenNotAsked) {
    ASSERT_TRUE(run("\"" ZQ_ARGDUMP "\"", 0, win::STARTUPINFO{}));
    auto d = dump();
    EXPECT_EQ(d.facts["show"], "unset");
    EXPECT_EQ(d.facts["own_group"], "0");
}

TEST_F(StartingProcesses, FindsABareNameInTheSystemFolderWithOrWithoutExe) {
    auto system = win::HostPath(win::GetSystemDirectory());
    ASSERT_TRUE(system);
    fs::copy_file(ZQ_ARGDUMP, *system / "tool");
    ASSERT_TRUE(run("tool.exe first", 0, win::STARTUPINFO{}));
    EXPECT_EQ(dump().args, std::vector<std::string>{"first"});
}

TEST_F(StartingProcesses, StartsInTheFolderGiven) {
    ASSERT_TRUE(run("\"" ZQ_ARGDUMP "\"", 0, win::STARTUPINFO{}, "C:\\"));
    EXPECT_EQ(fs::path(dump().facts["cwd"]), fs::canonical(machine_.driveC()));
}

TEST_F(StartingProcesses, FailsWithFileNotFoundForAMissingProgram) {
    win::PROCESS_INFORMATION info;
    EXPECT_FALSE(win::CreateProcess(nullptr, "no-such-program-zq.exe /x", nullptr, nullptr,
                                    win::FALSE, 0, nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(win::WinExec("C:\\nothing\\here.exe", win::SW_HIDE), win::ERROR_FILE_NOT_FOUND);
}

TEST_F(StartingProcesses, ReportsARunningChildAndThenItsExitCode) {
    const auto go = machine_.path() / "go";
    setenv("ZQ_ARGDUMP_WAIT_FOR", go.c_str(), 1);
    setenv("ZQ_ARGDUMP_EXIT", "7", 1);
    win::PROCESS_INFORMATION info;
    ASSERT_TRUE(win::CreateProcess(nullptr, "\"" ZQ_ARGDUMP "\"", nullptr, nullptr, win::FALSE, 0,
                                   nullptr, nullptr, nullptr, &info));
    DWORD code = 0;
    ASSERT_TRUE(win::GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, win::STILL_ACTIVE);
    EXPECT_EQ(win::WaitForSingleObject(info.hProcess, 10), win::WAIT_TIMEOUT);
    std::ofstream(go).put('\n');
    EXPECT_EQ(win::WaitForSingleObject(info.hProcess, 60000), win::WAIT_OBJECT_0);
    ASSERT_TRUE(win::GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(win::CloseHandle(info.hProcess));
    EXPECT_TRUE(win::CloseHandle(info.hThread));
    EXPECT_FALSE(win::CloseHandle(info.hProcess));
}

TEST_F(StartingProcesses, WinExecStartsWithoutWaiting) {
    // The program cannot end before the test lets it: returning first means not waiting.
    const auto go = machine_.path() / "go";
    setenv("ZQ_ARGDUMP_WAIT_FOR", go.c_str(), 1);
    EXPECT_GT(win::WinExec("\"" ZQ_ARGDUMP "\" x", win::SW_HIDE), 31u);
    EXPECT_FALSE(fs::exists(out_));
    std::ofstream(go).put('\n');
    for (int i = 0; i < 6000 && !fs::exists(out_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(dump().args, std::vector<std::string>{"x"});
}

TEST_F(StartingProcesses, CarriesOutTheRunDllLinesOfThePagesAndTheWizard) {
    std::ofstream(win::machine::driveC() / "readme.html") << "<html/>";
    win::STARTUPINFO startup;
    ASSERT_TRUE(run("rundll32.exe url.dll,FileProtocolHandler C:\\readme.html", 0, startup));
    ASSERT_TRUE(run("rundll32.exe shell32.dll,SHHelpShortcuts_RunDLL AddPrinter", 0, startup));
    ASSERT_TRUE(run("RUNDLL32 url.dll,FileProtocolHandler http://example.invalid/a b", 0, startup));
    EXPECT_EQ(win::RecordedShellLines("shell-open.log"),
              (std::vector<std::string>{"open\tC:\\readme.html", "wizard\tAddPrinter",
                                        "open\thttp://example.invalid/a b"}));
    win::PROCESS_INFORMATION info;
    EXPECT_FALSE(win::CreateProcess(nullptr, "rundll32.exe printui.dll,Unknown", nullptr, nullptr,
                                    win::FALSE, 0, nullptr, nullptr, nullptr, &info));
}

TEST_F(StartingProcesses, GivesItsOwnExecutableAsAWindowsPath) {
    auto name = win::GetModuleFileName();
    auto host = win::HostPath(name);
    ASSERT_TRUE(host) << name;
    EXPECT_EQ(fs::canonical(*host), fs::canonical("/proc/self/exe"));
    EXPECT_NE(name.find('\\'), std::string::npos);
}

} // namespace
