#include "SpoolerFixture.h"
#include "machine/MachineSettings.h"
#include "registry/Registry.h"

namespace zq::spooler::test {
namespace {

class Printers : public SpoolerFixture {};

std::vector<std::string> deviceNames() {
    std::vector<win::PRINTER_INFO_2> printers;
    EXPECT_TRUE(win::EnumPrinters(win::PRINTER_ENUM_LOCAL, nullptr, 2, &printers));
    std::vector<std::string> names;
    for (const auto& p : printers)
        names.push_back(p.pPrinterName);
    return names;
}

TEST_F(Printers, AreListedWithTheirDeviceNamesAsSpelled) {
    installPrinter("ZINTOR");
    installPrinter("zintor copy");
    EXPECT_EQ(deviceNames(), (std::vector<std::string>{"ZINTOR", "zintor copy"}));

    std::vector<win::PRINTER_INFO_2> printers;
    ASSERT_TRUE(win::EnumPrinters(win::PRINTER_ENUM_LOCAL, nullptr, 2, &printers));
    EXPECT_EQ(printers[0].pPortName, kPort);
    EXPECT_EQ(printers[0].pDriverName, kDriver);
    EXPECT_EQ(printers[0].pPrintProcessor, "winprint");
}

TEST_F(Printers, LiveInTheirKeyWithADriverDataSubkey) {
    installPrinter("ZINTOR");
    const std::string key = std::string(kPrint) + "\\Printers\\ZINTOR";
    std::string value;
    ASSERT_TRUE(win::registry::readString(win::HKEY_LOCAL_MACHINE, key, "Port", &value));
    EXPECT_EQ(value, kPort);
    EXPECT_TRUE(keyExists(key + "\\PrinterDriverData"));
}

TEST_F(Printers, TheSetupProgramsKeyDeletesAreSeenByTheSpooler) {
    installPrinter("ZINTOR");
    win::HKEY printersKey = 0;
    ASSERT_EQ(win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, std::string(kPrint) + "\\Printers", 0,
                                win::KEY_ALL_ACCESS, &printersKey),
              win::ERROR_SUCCESS);
    // On the NT family the plain delete refuses the key with its subkey.
    EXPECT_NE(win::RegDeleteKey(printersKey, "ZINTOR"), win::ERROR_SUCCESS);
    EXPECT_EQ(deviceNames(), std::vector<std::string>{"ZINTOR"});
    EXPECT_EQ(win::SHDeleteKey(printersKey, "ZINTOR"), win::ERROR_SUCCESS);
    win::RegCloseKey(printersKey);

    EXPECT_TRUE(deviceNames().empty());
    win::HANDLE h = 0;
    EXPECT_FALSE(win::OpenPrinter("ZINTOR", &h, nullptr));
    EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PRINTER_NAME);
    EXPECT_TRUE(addPrinter("ZINTOR")) << "the printer can be added again";
}

TEST_F(Printers, OpenWithAnyCaseAndDeleteWithAdministeringAccess) {
    installPrinter("ZINTOR");
    win::HANDLE h = 0;
    ASSERT_TRUE(win::OpenPrinter("zintor", &h, nullptr));
    EXPECT_FALSE(win::DeletePrinter(h));
    EXPECT_EQ(win::GetLastError(), win::ERROR_ACCESS_DENIED);
    EXPECT_TRUE(win::ClosePrinter(h));
    EXPECT_FALSE(win::ClosePrinter(h));

    win::PRINTER_DEFAULTS all{nullptr, nullptr, win::PRINTER_ALL_ACCESS};
    ASSERT_TRUE(win::OpenPrinter("ZINTOR", &h, &all));
    EXPECT_TRUE(win::DeletePrinter(h)) << win::GetLastError();
    win::ClosePrinter(h);
    EXPECT_FALSE(keyExists(std::string(kPrint) + "\\Printers\\ZINTOR"));
    EXPECT_TRUE(win::DeletePrinterDriver(nullptr, nullptr, kDriver)) << "no printer uses it now";
}

TEST_F(Printers, RefuseNamesWindowsRefuses) {
    installPrinter("ZINTOR");
    for (const char* name : {"", "A\\B", "A,B"}) {
        EXPECT_FALSE(addPrinter(name)) << name;
        EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_PRINTER_NAME) << name;
    }
}

TEST_F(Printers, On9xTheLocalAttributeIsKept) {
    win::machine::setWindowsVersion(win::machine::WindowsVersion::Win98);
    writeMonitorFile(kMonitorDll);
    ASSERT_TRUE(addMonitor()) << win::GetLastError();
    configurePort();
    writeDriverFiles();
    ASSERT_TRUE(addDriver());
    win::PRINTER_INFO_2 info;
    info.pPrinterName = "ZINTOR";
    info.pPortName = kPort;
    info.pDriverName = kDriver;
    info.Attributes = win::PRINTER_ATTRIBUTE_LOCAL;
    win::HANDLE h = win::AddPrinter(nullptr, 2, &info);
    ASSERT_NE(h, 0u) << win::GetLastError();
    win::ClosePrinter(h);
    std::vector<win::PRINTER_INFO_2> printers;
    ASSERT_TRUE(win::EnumPrinters(win::PRINTER_ENUM_LOCAL, nullptr, 4, &printers));
    ASSERT_EQ(printers.size(), 1u);
    EXPECT_EQ(printers[0].Attributes, win::PRINTER_ATTRIBUTE_LOCAL);
    // 9x takes the subkeys with a plain delete.
    EXPECT_EQ(
        win::RegDeleteKey(win::HKEY_LOCAL_MACHINE, std::string(kPrint) + "\\Printers\\ZINTOR"),
        win::ERROR_SUCCESS);
    EXPECT_TRUE(deviceNames().empty());
}

} // namespace
} // namespace zq::spooler::test
