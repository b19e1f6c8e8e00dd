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

TEST(AWindowsPath, IsFullWithADriveAndItsRootOrARoot) {
    for (const char* full : {"C:\\out\\a.pdf", "c:/out/a.pdf", "\\out\\a.pdf", "/home/a.pdf",
                             "\\\\server\\share\\a.pdf", "Z:\\"})
        EXPECT_TRUE(win::IsFullPath(full)) << full;
    for (const char* relative : {"a.pdf", "out/a.pdf", "..\\a.pdf", "C:a.pdf", "C:", ""})
        EXPECT_FALSE(win::IsFullPath(relative)) << relative;
}

TEST(TwoWindowsPaths, NameOneEntryAsThePrinterWouldReplaceIt) {
    zq::test::TestMachine machine;
    const fs::path real = machine.path() / "real";
    fs::create_directories(real);
    fs::create_directory_symlink(real, machine.path() / "linked");
    std::ofstream(real / "other.pdf") << "%PDF";
    fs::create_symlink(real / "other.pdf", real / "link.pdf");
    fs::create_directories(machine.driveC() / "out");
    std::ofstream(machine.driveC() / "out" / "x.pdf") << "%PDF";
    const std::string host = machine.path().string();
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {host + "/real/a.pdf", "Z:" + host + "\\real\\a.pdf", true},
        {host + "/real/a.pdf", host + "/linked/a.pdf", true},
        {"C:\\out\\x.pdf", "c:/OUT/X.pdf", true},
        {(machine.driveC() / "out" / "x.pdf").string(), "C:\\out\\X.PDF", true},
        // Not on disk yet: where case does not count, the second finds what the first made.
        {"C:\\new\\y.pdf", "C:\\NEW\\Y.PDF", true},
        // The host tells case apart; a link in a file's place is replaced, not written through.
        {host + "/real/a.pdf", host + "/real/A.pdf", false},
        {host + "/real/link.pdf", host + "/real/other.pdf", false},
        {"C:\\out\\x.pdf", "C:\\out\\x.pdf.pdf", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win::SameEntry(win::MachinePath(c.a), win::MachinePath(c.b)), c.same)
            << c.a << " and " << c.b;
    }
}

} // namespace

namespace {

TEST(AWindowsPath, WithAZeroByteNamesNothing) {
    zq::test::TestMachine machine;
    EXPECT_FALSE(win::HostPath(std::string_view("C:\\a.ini\0.exe", 13)).has_value());
}

} // namespace
