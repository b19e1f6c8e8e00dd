#include "files/Files.h"
#include "machine/MachineSettings.h"
#include "testsupport/TestMachine.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

enum class Base { DriveC, HostRoot, Unmapped };

struct PathCase {
    const char* windowsPath;
    Base base;
    const char* expected; // relative to the base
};

// Test names show the path with forward slashes, which CTest handles better.
void PrintTo(const PathCase& c, std::ostream* os) {
    std::string shown = c.windowsPath;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    *os << '"' << shown << '"';
}

class WindowsPaths : public ::testing::TestWithParam<PathCase> {
protected:
    void SetUp() override {
        fs::create_directories(machine.driveC() / "zintor" / "res");
        std::ofstream(machine.driveC() / "zintor" / "res" / "Zintor.ini") << "[Parameters]\n";
    }
    zq::test::TestMachine machine;
};

TEST_P(WindowsPaths, NameTheHostFileWindowsWouldOpen) {
    const PathCase& c = GetParam();
    auto path = win::MachinePath::find(c.windowsPath);
    if (c.base == Base::Unmapped) {
        EXPECT_FALSE(path.has_value());
        EXPECT_FALSE(win::HostPath(c.windowsPath).has_value());
        // The one error for it, whoever makes the path.
        try {
            win::MachinePath unmapped(c.windowsPath);
            ADD_FAILURE() << "no error";
        } catch (const win::UnmappedPath& e) {
            EXPECT_EQ(e.windowsPath(), c.windowsPath);
            EXPECT_EQ(std::string(e.what()),
                      std::string(c.windowsPath) + " is on no drive of this machine");
        }
        return;
    }
    ASSERT_TRUE(path.has_value());
    fs::path base = c.base == Base::DriveC ? machine.driveC() : fs::path("/");
    EXPECT_EQ(path->host(), *c.expected ? base / c.expected : base);
    EXPECT_EQ(win::HostPath(c.windowsPath), path->host());
    EXPECT_EQ(path->windows(), c.windowsPath); // kept as it was given
    EXPECT_EQ(path->caseInsensitive(), c.base == Base::DriveC);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsPaths,
    ::testing::Values(PathCase{"C:\\ZINTOR\\res\\zintor.ini", Base::DriveC,
                               "zintor/res/Zintor.ini"},
                      PathCase{"c:/Zintor/RES\\ZINTOR.INI", Base::DriveC, "zintor/res/Zintor.ini"},
                      PathCase{"C:\\ZINTOR\\res\\New.qld", Base::DriveC, "zintor/res/New.qld"},
                      PathCase{"C:\\Fresh\\Sub\\x.TXT", Base::DriveC, "Fresh/Sub/x.TXT"},
                      PathCase{"C:\\zintor\\.\\res\\..\\res\\\\zintor.ini", Base::DriveC,
                               "zintor/res/Zintor.ini"},
                      PathCase{"C:\\..\\..\\etc\\passwd", Base::DriveC, "etc/passwd"},
                      PathCase{"C:", Base::DriveC, ""},
                      PathCase{"Z:\\home\\ann\\a.doc", Base::HostRoot, "home/ann/a.doc"},
                      PathCase{"\\home\\ann\\a.doc", Base::HostRoot, "home/ann/a.doc"},
                      PathCase{"/home/ann/a.doc", Base::HostRoot, "home/ann/a.doc"},
                      PathCase{"Z:\\TMP\\Report.DOC", Base::HostRoot, "TMP/Report.DOC"},
                      PathCase{"D:\\Apps\\zintor", Base::Unmapped, ""},
                      PathCase{"\\\\server\\share\\a.doc", Base::Unmapped, ""}));

TEST(AWindowsPath, OnAMappedDriveNamesTheMachinesFolder) {
    zq::test::TestMachine machine;
    fs::path apps = machine.path() / "d";
    fs::create_directories(apps / "Apps");
    win::machine::setSetting("drive.D", apps.string());
    EXPECT_EQ(win::HostPath("D:\\apps\\zintor\\res"), apps / "Apps" / "zintor" / "res");
}

TEST(AWindowsPath, RelativeStartsFromTheCurrentFolderAsWindowsSeesIt) {
    zq::test::TestMachine machine;
    fs::create_directories(machine.driveC() / "skins" / "Blue");
    fs::path before = fs::current_path();
    fs::current_path(machine.driveC() / "skins");
    auto inSkins = win::HostPath("blue\\Back.bmp");
    auto parent = win::HostPath("..\\Skins");
    std::string current = win::GetCurrentDirectory();
    fs::current_path(before);

    EXPECT_EQ(inSkins, machine.driveC() / "skins" / "Blue" / "Back.bmp");
    EXPECT_EQ(parent, machine.driveC() / "skins");
    EXPECT_EQ(current, "C:\\skins");
}

TEST(AHostPath, HasTheWindowsPathOfItsDrive) {
    zq::test::TestMachine machine;
    const auto ofHost = win::MachinePath::ofHost(machine.driveC() / "zintor" / "res");
    EXPECT_EQ(ofHost.windows(), "C:\\zintor\\res");
    EXPECT_EQ(ofHost.host(), machine.driveC() / "zintor" / "res");
    EXPECT_EQ(win::WindowsPath(machine.driveC() / "zintor" / "res"), "C:\\zintor\\res");
    EXPECT_EQ(win::WindowsPath(machine.driveC()), "C:\\");
    EXPECT_EQ(win::WindowsPath("/home/ann/a.doc"), "Z:\\home\\ann\\a.doc");
    EXPECT_EQ(win::WindowsPath("/"), "Z:\\");
    // A folder beside drive_c whose name starts the same is not on C:.
    std::string beside = (machine.path() / "drive_cx").string();
    std::replace(beside.begin(), beside.end(), '/', '\\');
    EXPECT_EQ(win::WindowsPath(machine.path() / "drive_cx"), "Z:" + beside);
}

} // namespace

namespace {

TEST(AWindowsPath, WithAZeroByteNamesNothing) {
    zq::test::TestMachine machine;
    EXPECT_FALSE(win::HostPath(std::string_view("C:\\a.ini\0.exe", 13)).has_value());
}

} // namespace
