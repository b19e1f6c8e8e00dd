#include "system/Shell.h"

#include "machine/Machine.h"
#include "machine/MachineSettings.h"
#include "testsupport/TestMachine.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

class Shell : public ::testing::Test {
protected:
    Shell() { win::machine::setSetting("shell.open", "record"); }
    zq::test::TestMachine machine_;
};

TEST_F(Shell, OpensExistingDocumentsAndAddressesAndRecordsThem) {
    std::ofstream(win::machine::driveC() / "page.htm") << "x";
    EXPECT_GT(win::ShellExecute(0, nullptr, "c:\\PAGE.htm", nullptr, nullptr, 1), 32u);
    EXPECT_GT(win::ShellExecute(0, "open", "https://example.invalid/", nullptr, nullptr, 1), 32u);
    EXPECT_EQ(win::ShellExecute(0, "open", "C:\\missing.htm", nullptr, nullptr, 1),
              win::SE_ERR_FNF);
    EXPECT_EQ(win::RecordedShellLines("shell-open.log"),
              (std::vector<std::string>{"open\tc:\\PAGE.htm", "open\thttps://example.invalid/"}));
}

TEST_F(Shell, RecordsNotificationsAndBroadcastsWithoutWaiting) {
    win::SHChangeNotify(win::SHCNE_CREATE | win::SHCNE_MKDIR | win::SHCNE_RMDIR, win::SHCNF_IDLIST,
                        nullptr, nullptr);
    win::DWORD_PTR result = 99;
    EXPECT_TRUE(win::SendMessageTimeout(win::HWND_BROADCAST, win::WM_SETTINGCHANGE, 0,
                                        "Environment", win::SMTO_ABORTIFHUNG, 5000, &result));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(win::RecordedShellLines("broadcasts.log"),
              (std::vector<std::string>{"SHChangeNotify\t0x0000001A\t0x0000",
                                        "SendMessageTimeout\t0xFFFF\t0x001A\t0\tEnvironment"}));
}

} // namespace
