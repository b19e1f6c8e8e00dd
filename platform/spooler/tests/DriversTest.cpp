#include "SpoolerFixture.h"
#include "machine/MachineSettings.h"
#include "registry/Registry.h"

namespace zq::spooler::test {
namespace {

using win::machine::WindowsVersion;

class Drivers : public SpoolerFixture {};

TEST_F(Drivers, DriverFolderFollowsTheEnvironment) {
    std::string folder;
    ASSERT_TRUE(win::GetPrinterDriverDirectory(nullptr, "Windows NT x86", 1, &folder));
    EXPECT_EQ(folder, "C:\\WINDOWS\\SYSTEM32\\spool\\drivers\\w32x86");
    EXPECT_TRUE(std::filesystem::is_directory(host(folder)));
    ASSERT_TRUE(win::GetPrinterDriverDirectory(nullptr, "Windows 4.0", 1, &folder));
    EXPECT_EQ(folder, "C:\\WINDOWS\\SYSTEM32\\spool\\drivers\\win40");
    EXPECT_FALSE(win::GetPrinterDriverDirectory(nullptr, "Windows IA64", 1, &folder));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_ENVIRONMENT);

    win::machine::setWindowsVersion(WindowsVersion::Win98);
    ASSERT_TRUE(win::GetPrinterDriverDirectory(nullptr, nullptr, 1, &folder));
    EXPECT_EQ(folder, "C:\\WINDOWS\\SYSTEM");
    EXPECT_FALSE(win::GetPrinterDriverDirectory(nullptr, "Windows NT x86", 1, &folder));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_ENVIRONMENT);
}

TEST_F(Drivers, NtDriversLieUnderTheirVersionWhereTheSetupProgramDeletesThem) {
    writeDriverFiles();
    win::DRIVER_INFO_6 info;
    info.cVersion = 3;
    info.pName = "ZINTOR Printer Driver";
    info.pEnvironment = "Windows NT x86";
    info.pDriverPath = driverDir_ + "\\pscript5.dll";
    info.pDataFile = driverDir_ + "\\zintorps5.ppd";
    info.pConfigFile = driverDir_ + "\\ps5ui.dll";
    info.pHelpFile = driverDir_ + "\\Pscript.hlp";
    info.pDependentFiles = win::MultiSz({"zintorps5.ppd", "zintor.INI"});
    info.pDefaultDataType = "RAW";
    info.pszMfgName = "Zintor Corporation";
    info.pszProvider = "Zintor Corporation";
    ASSERT_TRUE(win::AddPrinterDriver(nullptr, 6, &info)) << win::GetLastError();

    const std::string version3 =
        std::string(kPrint) +
        "\\Environments\\Windows NT x86\\Drivers\\Version-3\\ZINTOR Printer Driver";
    std::string value;
    ASSERT_TRUE(win::registry::readString(win::HKEY_LOCAL_MACHINE, version3, "Data File", &value));
    EXPECT_EQ(value, driverDir_ + "\\zintorps5.ppd");
    ASSERT_TRUE(win::registry::readString(win::HKEY_LOCAL_MACHINE, version3, "Provider", &value));
    EXPECT_EQ(value, "Zintor Corporation");

    // A level-3 record of version 2 goes beside it, under Version-2.
    win::DRIVER_INFO_3 older;
    older.cVersion = 2;
    older.pName = "ZINTOR Printer Driver";
    older.pDriverPath = driverDir_ + "\\pscript5.dll";
    ASSERT_TRUE(win::AddPrinterDriver(nullptr, 3, &older));
    EXPECT_TRUE(
        keyExists(std::string(kPrint) +
                  "\\Environments\\Windows NT x86\\Drivers\\Version-2\\ZINTOR Printer Driver"));

    // The setup program's plain deletes of both versions leave no driver.
    for (const char* version : {"Version-2", "Version-3"}) {
        win::HKEY key = 0;
        ASSERT_EQ(win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE,
                                    std::string(kPrint) +
                                        "\\Environments\\Windows NT x86\\Drivers\\" + version,
                                    0, win::KEY_ALL_ACCESS, &key),
                  win::ERROR_SUCCESS);
        EXPECT_EQ(win::RegDeleteKey(key, "ZINTOR Printer Driver"), win::ERROR_SUCCESS);
        win::RegCloseKey(key);
    }
    EXPECT_FALSE(win::DeletePrinterDriver(nullptr, "Windows NT x86", "ZINTOR Printer Driver"));
    EXPECT_EQ(win::GetLastError(), win::ERROR_UNKNOWN_PRINTER_DRIVER);
}

TEST_F(Drivers, On9xTheyLieUnderWindows40WithBareFileNames) {
    win::machine::setWindowsVersion(WindowsVersion::Win98);
    writeDriverFiles();
    win::DRIVER_INFO_3 info;
    info.cVersion = 2;
    info.pName = "ZINTOR Printer Driver";
    info.pEnvironment = "Windows 4.0";
    info.pDriverPath = "Pscript.drv";
    info.pDataFile = "vexdriver.SPD";
    info.pConfigFile = "Pscript.drv";
    info.pHelpFile = "Pscript.hlp"; // not in the folder, and no reason to refuse
    info.pDependentFiles = win::MultiSz({"msprint.cat", "PSCRIPT.DRV"});
    ASSERT_TRUE(win::AddPrinterDriver(nullptr, 3, &info)) << win::GetLastError();
    const std::string key =
        std::string(kPrint) + "\\Environments\\Windows 4.0\\Drivers\\ZINTOR Printer Driver";
    std::string value;
    ASSERT_TRUE(win::registry::readString(win::HKEY_LOCAL_MACHINE, key, "Driver", &value));
    EXPECT_EQ(value, "Pscript.drv");

    win::DRIVER_INFO_6 six;
    six.pName = "X";
    six.pDriverPath = "Pscript.drv";
    EXPECT_FALSE(win::AddPrinterDriver(nullptr, 6, &six));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_LEVEL);

    ASSERT_TRUE(win::DeletePrinterDriver(nullptr, "Windows 4.0", "ZINTOR Printer Driver"));
    EXPECT_FALSE(keyExists(key));
}

} // namespace
} // namespace zq::spooler::test
