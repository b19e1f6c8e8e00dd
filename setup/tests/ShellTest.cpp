// The setup program's start: which road its argument text takes, where it finds the product,
// and its log.

#include "SetupFixture.h"
#include "SetupShell.h"
#include "files/Files.h"
#include "machine/Machine.h"
#include "registry/Registry.h"
#include "testsupport/ReadAll.h"
#include "testsupport/TestMachine.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace setup::test {
namespace {

using namespace std::chrono_literals;

class SetupShell : public SetupFixture {
protected:
    SetupShell() { layDownProduct(); }
};

TEST_F(SetupShell, NoArgumentInstallsAndUninstallAsksFirst) {
    runSetup("");
    EXPECT_TRUE(printerInstalled());
    EXPECT_EQ(logLines().front(), "is_winnt = TRUE");

    boxes_.scriptAnswer(win::IDNO);
    runSetup("uninstall");
    EXPECT_TRUE(printerInstalled());
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].text, "Are your sure you want to uninstall zintor?");
    EXPECT_EQ(boxes_.shown()[0].style, win::MB_YESNO | win::MB_ICONQUESTION);

    runSetup("uninstall"); // answered Yes, the first button
    EXPECT_FALSE(printerInstalled());
    EXPECT_EQ(boxTexts().size(), 3u);
}

TEST_F(SetupShell, AnyOtherArgumentIsStartedHiddenWithoutWaiting) {
    const auto out = machine_.path() / "argdump.txt";
    setenv("ZQ_ARGDUMP_OUT", out.c_str(), 1);
    // The program writes its record only once the test lets it: setup must not wait for it.
    const auto go = machine_.path() / "go";
    setenv("ZQ_ARGDUMP_WAIT_FOR", go.c_str(), 1);
    runSetup(std::string(ZQ_ARGDUMP) + " --flag \"two words\"");
    EXPECT_FALSE(std::filesystem::exists(out));
    std::ofstream(go).put('\n');
    for (int i = 0; i < 1200 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(50ms);
    const std::string dump = zq::test::readAll(out);
    EXPECT_NE(dump.find("arg=--flag\narg=two words\nshow=0\nown_group=1\n"), std::string::npos)
        << dump;
    unsetenv("ZQ_ARGDUMP_OUT");
    unsetenv("ZQ_ARGDUMP_WAIT_FOR");

    // Not the uninstall command: started as a program, which is not there; nothing is said.
    for (const char* text : {"Uninstall", "uninstall ", "UNINSTALL"})
        runSetup(text);
    EXPECT_TRUE(boxes_.shown().empty());
    EXPECT_TRUE(logLines().empty());
    EXPECT_FALSE(printerInstalled());
}

TEST_F(SetupShell, TakesTheInstallFolderFromPathAsStored) {
    const std::string key = "Software\\Zintor";
    auto setPath = [&](win::DWORD type, const std::string& bytes) {
        win::HKEY handle = 0;
        ASSERT_EQ(
            win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, key, 0, win::KEY_ALL_ACCESS, &handle),
            win::ERROR_SUCCESS);
        win::RegSetValueEx(handle, "Path", type, reinterpret_cast<const win::BYTE*>(bytes.data()),
                           static_cast<win::DWORD>(bytes.size()));
        win::RegCloseKey(handle);
    };
    const struct {
        win::DWORD type;
        std::string bytes;
        std::string installDir;
    } cases[] = {
        {win::REG_SZ, std::string("D:\\Apps\\\0", 9), "D:\\Apps\\"},
        {win::REG_SZ, std::string("D:\\Apps\0", 8), "D:\\Apps"},
        // Up to the first zero, whatever the type; only the bytes the value holds.
        {win::REG_BINARY, std::string("E:\\Tools\\\0junk", 14), "E:\\Tools\\"},
        {win::REG_BINARY, "F:\\NoZero\\", "F:\\NoZero\\"},
        // Empty counts as missing, as the conversion server reads it.
        {win::REG_SZ, std::string("\0", 1), "c:\\"},
        {win::REG_SZ, std::string(10001, 'x'), "c:\\"},
        {win::REG_SZ, std::string(9999, 'y') + '\0', std::string(9999, 'y')},
    };
    for (const auto& c : cases) {
        setPath(c.type, c.bytes);
        EXPECT_EQ(GetInstallDir(), c.installDir) << c.bytes.substr(0, 20);
    }
    win::registry::writeString(win::HKEY_LOCAL_MACHINE, key, "Other", "x");
    win::HKEY handle = 0;
    win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, key, 0, win::KEY_ALL_ACCESS, &handle);
    win::RegDeleteValue(handle, "Path");
    win::RegCloseKey(handle);
    EXPECT_EQ(GetInstallDir(), "c:\\");
    win::SHDeleteKey(win::HKEY_LOCAL_MACHINE, key);
    EXPECT_EQ(GetInstallDir(), "c:\\");
}

TEST_F(SetupShell, AppendsOneStampedLinePerMessageAndLosesWhatItCannotWrite) {
    WriteSetupLog("first");
    WriteSetupLog("ends with its own line break\r\n");
    WriteSetupLog(std::string(20000, 'z'));
    EXPECT_EQ(logLines(), (std::vector<std::string>{"first", "ends with its own line break", "",
                                                    std::string(20000, 'z')}));

    // A "Path" without its backslash names a folder that is not there: nothing is logged, and
    // the next line reaches the log again.
    win::registry::writeString(win::HKEY_LOCAL_MACHINE, "Software\\Zintor", "Path", "C:\\Apps");
    WriteSetupLog("lost");
    win::registry::writeString(win::HKEY_LOCAL_MACHINE, "Software\\Zintor", "Path", "C:\\");
    WriteSetupLog("last");
    EXPECT_EQ(logLines().back(), "last");
    EXPECT_EQ(logLines().size(), 5u);
}

// Every step would fail on its own, without a word: the damage is said at once instead, and
// nothing is changed or asked. An empty hive is damaged too: SQLite would take it for a new one.
TEST_F(SetupShell, SaysWhichHiveIsDamagedAndChangesNothing) {
    const auto hive = win::machine::stateFile("hklm.sqlite");
    for (const std::size_t size : {std::size_t{8192}, std::size_t{0}}) {
        const std::string damaged = zq::test::DamageStateFile("hklm.sqlite", size);
        for (const char* arguments : {"", "uninstall"}) {
            SCOPED_TRACE(std::string(arguments) + ", " + std::to_string(size) + " bytes");
            boxes_.clear();
            runSetup(arguments);
            ASSERT_EQ(boxes_.shown().size(), 1u);
            EXPECT_EQ(boxes_.shown()[0].text.rfind("The registry cannot be read, so setup changes "
                                                   "nothing: the registry hive " +
                                                       hive.string() + " is damaged",
                                                   0),
                      0u)
                << boxes_.shown()[0].text;
            EXPECT_EQ(boxes_.shown()[0].style, win::MB_OK | win::MB_ICONERROR);
        }
        EXPECT_EQ(zq::test::readAll(hive), damaged);
    }
    EXPECT_TRUE(logLines().empty());
}

} // namespace
} // namespace setup::test
