#include "inifile/zqIniFile.h"

#include "files/Files.h"
#include "machine/ComError.h"
#include "machine/Machine.h"
#include "testsupport/ReadAll.h"
#include "testsupport/TestMachine.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace fs = std::filesystem;
using namespace win;

namespace {

constexpr const char* kIni = "C:\\ZINTOR\\res\\zintor.ini";

class AnIniFile : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(machine.driveC() / "zintor" / "res");
        write("[Parameters]\r\nIsXPor2000=2\r\n; keep "
              "me\r\nAutolaunch=0\r\n\r\n[Printer]\r\nx=y\r\n");
        ini = zqIniFile::create();
    }
    fs::path file() const { return machine.driveC() / "zintor" / "res" / "Zintor.ini"; }
    void write(const std::string& content) const {
        std::ofstream(file(), std::ios::binary) << content;
    }
    std::string content() const { return zq::test::readAll(file()); }
    zq::test::TestMachine machine;
    std::unique_ptr<zqIniFile> ini;
};

TEST_F(AnIniFile, ReadsChangesAndSavesKeepingTheRest) {
    ASSERT_EQ(ini->LoadFile(kIni), 0);
    EXPECT_EQ(ini->ReadKey("isxpor2000", "PARAMETERS"), "2");
    EXPECT_EQ(ini->ReadKey("Missing", "Parameters"), "");
    EXPECT_EQ(ini->ReadKey("x", "Missing"), "");

    ini->WriteKey("Autolaunch", "Parameters", std::int16_t{1});
    ini->WriteKey("Email", "Parameters", std::int16_t{-5});
    ini->WriteKey("ProcessPDF", "Parameters", std::string("C:\\end.exe -EndConvert"));
    EXPECT_EQ(ini->ReadKey("Autolaunch", "Parameters"), "1");
    ASSERT_EQ(ini->SaveFile(kIni), 0);
    EXPECT_EQ(content(), "[Parameters]\r\nIsXPor2000=2\r\n; keep me\r\nAutolaunch=1\r\n"
                         "Email=-5\r\nProcessPDF=C:\\end.exe -EndConvert\r\n\r\n"
                         "[Printer]\r\nx=y\r\n");
    EXPECT_EQ(DirEntries("C:\\zintor\\res\\*", 0xFF).size(), 1u) << "no temporary file left";
}

TEST_F(AnIniFile, LoadedFromOnePathAndSavedToAnotherIsACopy) {
    ASSERT_EQ(ini->LoadFile(kIni), 0);
    ASSERT_EQ(ini->SaveFile("C:\\ZINTOR\\res\\zintor.qld"), 0);
    auto fresh = zqIniFile::create();
    ASSERT_EQ(fresh->LoadFile("c:\\zintor\\RES\\ZINTOR.QLD"), 0);
    EXPECT_EQ(fresh->ReadKey("x", "Printer"), "y");
}

TEST_F(AnIniFile, DoesNotLoadWhatIsMissingUnreadableOrHeld) {
    EXPECT_NE(ini->LoadFile("C:\\ZINTOR\\res\\none.ini"), 0);
    EXPECT_NE(ini->LoadFile("C:\\ZINTOR\\res"), 0);
    EXPECT_NE(ini->LoadFile("Q:\\zintor.ini"), 0);
    {
        FileHold hold(kIni);
        ASSERT_TRUE(hold.held());
        EXPECT_NE(ini->LoadFile(kIni), 0);
        EXPECT_EQ(ini->ReadKey("IsXPor2000", "Parameters"), "") << "nothing was read";
    }
    EXPECT_EQ(ini->LoadFile(kIni), 0);
}

TEST_F(AnIniFile, IsNotSavedOverAHeldOrReadOnlyFileNorIntoAMissingFolder) {
    ASSERT_EQ(ini->LoadFile(kIni), 0);
    ini->WriteKey("Autolaunch", "Parameters", std::int16_t{1});
    const std::string before = content();
    {
        FileHold hold(kIni);
        EXPECT_NE(ini->SaveFile(kIni), 0);
    }
    SetFileAttributes(kIni, FILE_ATTRIBUTE_READONLY);
    EXPECT_NE(ini->SaveFile(kIni), 0);
    EXPECT_EQ(content(), before);
    EXPECT_NE(ini->SaveFile("C:\\nowhere\\zintor.ini"), 0);
}

TEST_F(AnIniFile, LeavesTheOldFileWholeWhenTheNewOneCannotBeWritten) {
    ASSERT_EQ(ini->LoadFile(kIni), 0);
    ini->WriteKey("Big", "Parameters", std::string(64 * 1024, 'x'));
    const std::string before = content();

    // The file-size limit makes the write of the temporary file fail part-way.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    LONG result = ini->SaveFile(kIni);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(result, 0);
    EXPECT_EQ(content(), before);
    EXPECT_EQ(DirEntries("C:\\zintor\\res\\*", 0xFF).size(), 1u) << "no temporary file left";
}

TEST_F(AnIniFile, KeepsItsAttributesOverASave) {
    SetFileAttributes(kIni, FILE_ATTRIBUTE_HIDDEN);
    ASSERT_EQ(ini->LoadFile(kIni), 0);
    ASSERT_EQ(ini->SaveFile(kIni), 0);
    EXPECT_EQ(GetFileAttributes(kIni), FILE_ATTRIBUTE_HIDDEN);
}

TEST(TheIniFileComponent, CannotBeMadeWhenTheMachineLacksIt) {
    zq::test::TestMachine machine;
    std::ofstream(win::machine::stateFile("missing-components")) << "zqRegistry\nzqIniFile\n";
    try {
        zqIniFile::create();
        FAIL() << "made without the component";
    } catch (const ComError& error) {
        EXPECT_EQ(error.code(), REGDB_E_CLASSNOTREG);
    }
}

} // namespace
