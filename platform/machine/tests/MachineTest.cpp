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
    auto key = [](int writer, int i) { return std::to_string(writer) + "." + std::to_string(i); };
    EXPECT_EQ(zq::test::lostConcurrentWrites(
                  2, 200,
                  [&](int writer, int i) {
                      return win::machine::setSetting(key(writer, i), std::to_string(i));
                  },
                  [&](int writer, int i) {
                      return win::machine::setting(key(writer, i)) == std::to_string(i);
                  }),
              0);
}
