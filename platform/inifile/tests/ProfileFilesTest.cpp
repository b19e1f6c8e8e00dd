#include "inifile/ProfileFiles.h"

#include "files/Files.h"
#include "inifile/zqIniFile.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ReadAll.h"
#include "testsupport/TestMachine.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace win;

namespace {

constexpr const char* kIni = "C:\\zintor\\res\\zintor.ini";

class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(machine.driveC() / "zintor" / "res");
        std::ofstream(machine.driveC() / "zintor" / "res" / "zintor.ini", std::ios::binary)
            << "[Parameters]\nQuiet=1\nUninstall=\nIsXPor2000=12abc\nNegative=-3\n";
    }
    std::string content(const fs::path& file) const { return zq::test::readAll(file); }
    zq::test::TestMachine machine;
};

TEST_F(ProfileFiles, ReadKeysOrTheDefault) {
    EXPECT_EQ(GetPrivateProfileString("parameters", "QUIET", "0", kIni), "1");
    EXPECT_EQ(GetPrivateProfileString("Parameters", "Uninstall", "x", kIni), "");
    EXPECT_EQ(GetPrivateProfileString("Parameters", "Missing", "2", kIni), "2");
    EXPECT_EQ(GetPrivateProfileString("Parameters", "Quiet", "0", "C:\\none\\zintor.ini"), "0");

    EXPECT_EQ(GetPrivateProfileInt("Parameters", "Quiet", 7, kIni), 1u);
    EXPECT_EQ(GetPrivateProfileInt("Parameters", "IsXPor2000", 7, kIni), 12u);
    EXPECT_EQ(GetPrivateProfileInt("Parameters", "Uninstall", 7, kIni), 0u);
    EXPECT_EQ(GetPrivateProfileInt("Parameters", "Negative", 7, kIni), 0u);
    EXPECT_EQ(GetPrivateProfileInt("Parameters", "Missing", 7, kIni), 7u);
}

TEST_F(ProfileFiles, WriteAndDeleteKeysAndSections) {
    ASSERT_TRUE(WritePrivateProfileString("Parameters", "Quiet", "0", kIni));
    ASSERT_TRUE(WritePrivateProfileString("Parameters", "Negative", std::nullopt, kIni));
    ASSERT_TRUE(WritePrivateProfileString("Other", "a", "b", kIni));
    EXPECT_EQ(content(machine.driveC() / "zintor" / "res" / "zintor.ini"),
              "[Parameters]\nQuiet=0\nUninstall=\nIsXPor2000=12abc\n[Other]\na=b\n");
    ASSERT_TRUE(WritePrivateProfileString("PARAMETERS", std::nullopt, std::nullopt, kIni));
    EXPECT_EQ(content(machine.driveC() / "zintor" / "res" / "zintor.ini"), "[Other]\na=b\n");

    // The other component reads what these wrote.
    auto ini = zqIniFile::create();
    ASSERT_EQ(ini->LoadFile(kIni), 0);
    EXPECT_EQ(ini->ReadKey("A", "other"), "b");
}

TEST_F(ProfileFiles, MakeAMissingFileOnlyWhereItsFolderExists) {
    ASSERT_TRUE(WritePrivateProfileString("Parameters", "Uninstall", "", "C:\\zintor\\new.ini"));
    EXPECT_EQ(content(machine.driveC() / "zintor" / "new.ini"), "[Parameters]\r\nUninstall=\r\n");
    EXPECT_FALSE(WritePrivateProfileString("Parameters", "Uninstall", "1", "C:\\none\\new.ini"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(WritePrivateProfileString("Parameters", "Gone", std::nullopt, "C:\\zintor\\x.ini"));
    EXPECT_FALSE(fs::exists(machine.driveC() / "zintor" / "x.ini"));
}

TEST_F(ProfileFiles, KeepABareFileNameInTheWindowsFolder) {
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", "zintor.ini"));
    EXPECT_TRUE(fs::exists(machine.driveC() / "WINDOWS" / "zintor.ini"));
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", "ZINTOR.INI"), "v");
}

TEST_F(ProfileFiles, FlushWithoutSectionKeyOrValue) {
    EXPECT_TRUE(WritePrivateProfileString(std::nullopt, std::nullopt, std::nullopt, "zintor.ini"));
}

TEST_F(ProfileFiles, RefuseToWriteAHeldFileOrBadNames) {
    {
        FileHold hold(kIni);
        EXPECT_FALSE(WritePrivateProfileString("Parameters", "Quiet", "0", kIni));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        EXPECT_EQ(GetPrivateProfileString("Parameters", "Quiet", "0", kIni), "1");
    }
    EXPECT_FALSE(WritePrivateProfileString(std::nullopt, "Quiet", "0", kIni));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(WritePrivateProfileString("Parameters", "Quiet", "0\n[Evil]", kIni));
    EXPECT_EQ(GetPrivateProfileString("Parameters", "Quiet", "0", kIni), "1");
}

// Two processes that each write keys of their own to one file at the same time lose none.
TEST_F(ProfileFiles, KeepEveryKeyOfProcessesWritingAtOnce) {
    auto section = [](int writer) { return "Writer" + std::to_string(writer); };
    EXPECT_EQ(zq::test::lostConcurrentWrites(
                  2, 200,
                  [&](int writer, int i) {
                      return WritePrivateProfileString(section(writer), "k" + std::to_string(i),
                                                       std::to_string(i), kIni) == TRUE;
                  },
                  [&](int writer, int i) {
                      return GetPrivateProfileString(section(writer), "k" + std::to_string(i), "",
                                                     kIni) == std::to_string(i);
                  }),
              0);
    EXPECT_EQ(GetPrivateProfileString("Parameters", "Quiet", "", kIni), "1");
}

} // namespace
