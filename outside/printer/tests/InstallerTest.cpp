#include "PrinterFixture.h"
#include "files/Files.h"
#include "inifile/zqIniFile.h"
#include "printer/ProductInstaller.h"
#include "printer/ProductLayout.h"
#include "registry/Registry.h"
#include "testsupport/ReadAll.h"

namespace zq::printer::test {

using zq::test::readAll;

namespace {

namespace fs = std::filesystem;

TEST(Installer, LaysOutTheProductFolderAndRecordsItInTheRegistry) {
    zq::test::TestMachine machine;
    EXPECT_EQ(installProduct({.installRoot = "C:\\Apps"}), "C:\\Apps\\zintor\\");

    std::string path, endProcess;
    ASSERT_TRUE(
        win::registry::readString(win::HKEY_LOCAL_MACHINE, "Software\\Zintor", "Path", &path));
    EXPECT_EQ(path, "C:\\Apps\\");
    ASSERT_TRUE(win::registry::readString(win::HKEY_LOCAL_MACHINE, kServerKey, kEndProcessExeValue,
                                          &endProcess));
    EXPECT_EQ(endProcess, "C:\\Apps\\zintor\\endprocess.exe");

    ProductLayout layout = ProductLayout::fromRegistry();
    for (const std::string& file :
         {layout.readme(), layout.responseFile(), layout.converter(), endProcess,
          layout.payloadFolder() + "vexmon.dll", layout.payloadFolder() + "zintorps5.PPD",
          layout.payloadFolder() + "dfdevmdnt5.dat", layout.payloadFolder() + "rpcinaccessible.tmp",
          layout.payloadFolder() + "download.htm"})
        EXPECT_TRUE(fs::is_regular_file(*win::HostPath(file))) << file;

    // The spooler runs what the monitor DLL names.
    std::string dll = readAll(*win::HostPath(layout.payloadFolder() + "vexmon95.dll"));
    std::string program = programsBesideThisExecutable().portMonitor.string();
    EXPECT_NE(dll.find("\nprogram=" + program + "\n"), std::string::npos) << dll;

    // The setup program's version check reads the marker in any letter case.
    std::string editor = readAll(*win::HostPath(layout.editorReadme()));
    EXPECT_NE(editor.find("This is version 4.6"), std::string::npos);

    auto ini = win::zqIniFile::create();
    ASSERT_EQ(ini->LoadFile(layout.settingsFile()), 0);
    EXPECT_EQ(ini->ReadKey("Conversion Parameters", "Parameters"), kDefaultConversionParameters);
    EXPECT_EQ(ini->ReadKey("Combine Documents", "Parameters"), "0");
}

} // namespace

} // namespace zq::printer::test
