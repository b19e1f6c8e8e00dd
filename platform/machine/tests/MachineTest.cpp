#include "machine/Machine.h"

#include "testsupport/TestMachine.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(AMachine, LivesInTheFolderTheEnvironmentNames) {
    zq::test::TestMachine machine;
    EXPECT_EQ(win::machine::root(), machine.path());
    EXPECT_EQ(win::machine::driveC(), machine.path() / "drive_c");
    EXPECT_TRUE(fs::is_directory(machine.path() / "drive_c"));
}

TEST(AMachine, IsGoneWithItsTest) {
    fs::path where;
    {
        zq::test::TestMachine machine;
        where = machine.path();
        win::machine::driveC();
    }
    EXPECT_FALSE(fs::exists(where));
}

#include "machine/MachineSettings.h"
#include "testsupport/ChildProcess.h"

#include <vector>

TEST(AMachine, PlaysXpWithRightsUntilToldOtherwise) {
    zq::test::TestMachine machine;
    using win::machine::WindowsVersion;
    EXPECT_EQ(win::machine::windowsVersion(), WindowsVersion::XP);
    EXPECT_TRUE(win::machine::isAdministrator());

    win::machine::setWindowsVersion(WindowsVersion::Win98);
    win::machine::setAdministrator(false);
    EXPECT_EQ(win::machine::windowsVersion(), WindowsVersion::Win98);
    EXPECT_FALSE(win::machine::isNtFamily());
    EXPECT_FALSE(win::machine::isAdministrator());
}

// Two processes that each write settings of their own at the same time lose none.
TEST(AMachine, KeepsEverySettingOfProcessesWritingAtOnce) {
    zq::test::TestMachine machine;
    constexpr int kWriters = 2, kWrites = 200;
    auto name = [](int writer, int i) { return std::to_string(writer) + "." + std::to_string(i); };
    auto codes = zq::test::runTogether(
        kWriters,
        [&](int writer) {
            for (int i = 0; i < kWrites; ++i)
                if (!win::machine::setSetting(name(writer, i), std::to_string(i)))
                    return 1;
            return 0;
        },
        std::chrono::seconds(60));
    EXPECT_EQ(codes, std::vector<int>(kWriters, 0));
    int lost = 0;
    for (int writer = 0; writer < kWriters; ++writer)
        for (int i = 0; i < kWrites; ++i)
            lost += win::machine::setting(name(writer, i)) != std::to_string(i);
    EXPECT_EQ(lost, 0);
}
