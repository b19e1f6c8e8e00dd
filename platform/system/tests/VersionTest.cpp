#include "system/Version.h"

#include "machine/MachineSettings.h"
#include "testsupport/TestMachine.h"

#include <gtest/gtest.h>

namespace {

using win::machine::WindowsVersion;

struct VersionCase {
    WindowsVersion version;
    win::DWORD major, minor, build, platform;
    win::DWORD packed;
};

void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << c.major << "." << c.minor << "." << c.build;
}

class WindowsVersions : public ::testing::TestWithParam<VersionCase> {
protected:
    zq::test::TestMachine machine_;
};

TEST_P(WindowsVersions, PackTheNumberAndFillTheRecords) {
    const auto& c = GetParam();
    win::machine::setWindowsVersion(c.version);

    EXPECT_EQ(win::GetVersion(), c.packed);
    // What the setup program derives from the packed number.
    bool isWinNt = (win::GetVersion() & 0x80000000u) == 0;
    EXPECT_EQ(isWinNt, c.platform == win::VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(win::GetVersion() & 0xFF, c.major);

    win::OSVERSIONINFO basic;
    ASSERT_TRUE(win::GetVersionEx(&basic));
    EXPECT_EQ(basic.dwMajorVersion, c.major);
    EXPECT_EQ(basic.dwMinorVersion, c.minor);
    EXPECT_EQ(basic.dwBuildNumber & 0xFFFF, c.build);
    EXPECT_EQ(basic.dwPlatformId, c.platform);

    win::OSVERSIONINFOEX extended;
    win::SetLastError(0);
    bool nt = c.platform == win::VER_PLATFORM_WIN32_NT;
    EXPECT_EQ(win::GetVersionEx(&extended) != 0, nt) << "9x has no extended record";
    if (nt) {
        EXPECT_EQ(extended.dwMajorVersion, c.major);
        EXPECT_EQ(extended.dwBuildNumber, c.build);
        EXPECT_EQ(extended.wProductType, win::VER_NT_WORKSTATION);
    } else {
        EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
        EXPECT_EQ(basic.dwBuildNumber >> 16, (c.major << 8) | c.minor);
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllSix, WindowsVersions,
    ::testing::Values(VersionCase{WindowsVersion::Win95, 4, 0, 950, 1, 0x83B60004u},
                      VersionCase{WindowsVersion::Win98, 4, 10, 1998, 1, 0x87CE0A04u},
                      VersionCase{WindowsVersion::WinME, 4, 90, 3000, 1, 0x8BB85A04u},
                      VersionCase{WindowsVersion::NT4, 4, 0, 1381, 2, 0x05650004u},
                      VersionCase{WindowsVersion::Win2000, 5, 0, 2195, 2, 0x08930005u},
                      VersionCase{WindowsVersion::XP, 5, 1, 2600, 2, 0x0A280105u}));

TEST(GetVersionEx, RefusesARecordWhoseSizeIsNotSet) {
    zq::test::TestMachine machine;
    win::OSVERSIONINFO info;
    info.dwOSVersionInfoSize = 0;
    EXPECT_FALSE(win::GetVersionEx(&info));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PARAMETER);
}

TEST(GetVersion, IsXpOnAFreshMachine) {
    zq::test::TestMachine machine;
    EXPECT_EQ(win::GetVersion(), 0x0A280105u);
}

TEST(IsUserAnAdmin, FollowsTheMachineOnNtAndAlwaysHoldsOn9x) {
    zq::test::TestMachine machine;
    EXPECT_TRUE(win::IsUserAnAdmin());
    win::machine::setAdministrator(false);
    EXPECT_FALSE(win::IsUserAnAdmin());
    win::machine::setWindowsVersion(WindowsVersion::Win98);
    EXPECT_TRUE(win::IsUserAnAdmin());
}

} // namespace
