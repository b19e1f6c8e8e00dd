// Each install road on a fresh machine, chosen through the machine's Windows version and the
// settings key "IsXPor2000": what is copied where, what the registry holds afterwards, what is
// logged, and whether the printer then makes PDFs.

#include "SetupFixture.h"
#include "files/Files.h"
#include "registry/Registry.h"

#include <vector>

namespace setup::test {
namespace {

using win::machine::WindowsVersion;

struct Road {
    const char* name;
    WindowsVersion windows;
    std::optional<std::string> isXPor2000;
    bool levelSix; // the driver record of Windows 2000 and XP, and its data
};

void PrintTo(const Road& road, std::ostream* os) {
    *os << road.name;
}

// Names each ended by a zero byte, the block by a second one (the literal's own zero).
template <std::size_t N> std::string Block(const char (&names)[N]) {
    return std::string(names, N);
}

const Road kRoads[] = {
    {"Windows98", WindowsVersion::Win98, std::nullopt, false},
    {"WindowsME", WindowsVersion::WinME, std::nullopt, false},
    {"NT4", WindowsVersion::NT4, std::nullopt, false},
    {"Windows2000", WindowsVersion::Win2000, std::nullopt, true},
    {"XP", WindowsVersion::XP, std::nullopt, true},
    {"XPAsked0", WindowsVersion::XP, "0", false},
    {"XPAskedEmpty", WindowsVersion::XP, "", false},
    {"XPAskedText", WindowsVersion::XP, "yes", false},
    {"XPAsked2", WindowsVersion::XP, " 2", true},
    {"NT4Asked1", WindowsVersion::NT4, "1", true},
    {"Windows98Asked1", WindowsVersion::Win98, "1", true},
};

class InstallRoad : public SetupFixture, public ::testing::WithParamInterface<Road> {
protected:
    bool nt() const {
        auto v = GetParam().windows;
        return v == WindowsVersion::NT4 || v == WindowsVersion::Win2000 || v == WindowsVersion::XP;
    }
    std::string driverKey() const {
        if (!nt())
            return std::string(kPrint) +
                   "\\Environments\\Windows 4.0\\Drivers\\ZINTOR Printer Driver";
        return std::string(kPrint) + "\\Environments\\Windows NT x86\\Drivers\\Version-" +
               (GetParam().levelSix ? "3" : "2") + "\\ZINTOR Printer Driver";
    }
    std::string payloadBytes(const std::string& name) const { return *content(payload(name)); }
};

TEST_P(InstallRoad, InstallsTheMonitorPortDriverPrinterAndTheirData) {
    const Road road = GetParam();
    useWindows(road.windows);
    layDownProduct();
    if (road.isXPor2000)
        setSetting("IsXPor2000", road.isXPor2000);
    win::registry::writeString(win::HKEY_LOCAL_MACHINE,
                               "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\IniFileMapping\\"
                               "zintor.ini",
                               "Parameters", "USR:Software\\zintor");
    runSetup();

    // The 9x road cannot take the level of Windows 2000 and XP: no driver, no printer.
    const bool works = nt() || !road.levelSix;
    std::vector<std::string> expectedLog = {
        nt() ? "is_winnt = TRUE" : "is_winnt = FALSE", "is_win4 = TRUE",
        "Printer Driver Directory: " + driverDir().substr(0, driverDir().size() - 1)};
    if (!works) {
        expectedLog.push_back("AddPrinterDriver: 124");
        expectedLog.push_back("AddPrinter: 1797");
    }
    EXPECT_EQ(logLines(), expectedLog);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    std::vector<win::DWORD> expectedPauses =
        nt() ? std::vector<win::DWORD>{3000, 1000} : std::vector<win::DWORD>{1000, 1000};
    if (!works)
        expectedPauses.push_back(1000);
    EXPECT_EQ(pauses_, expectedPauses);

    // The payload, copied under the names the road asks for.
    const std::string monitorDll = nt() ? "vexmon.dll" : "vexmon95.dll";
    const std::string companion = nt() ? "vexmona.dll" : "vexmona95.dll";
    for (const auto& name : {monitorDll, companion})
        EXPECT_EQ(content(systemDir() + name), payloadBytes(name)) << name;
    std::vector<std::string> driverFiles = {"gs.PPD", "fontsub.tbl"};
    for (const char* name :
         nt() ? std::vector<const char*>{"Pscript.dll", "Zintorui.dll", "Pscript.hlp"}
              : std::vector<const char*>{"vexdriver.SPD", "ICONLIB.DLL", "PSCRIPT.GID", "PSMON.DLL",
                                         "FONTS.MFM", "PSCRIPT.DRV", "PSCRIPT.INI"})
        driverFiles.push_back(name);
    for (const auto& name : driverFiles)
        EXPECT_EQ(content(driverDir() + name), payloadBytes(name)) << name;
    for (const char* name : {"zintorps5.PPD", "pscript5.dll", "ps5ui.dll", "zintor.INI",
                             "zintorui5.DLL", "pscript.ntf"})
        EXPECT_EQ(content(driverDir() + name).has_value(), road.levelSix) << name;

    // The monitor, and its port with the twelve values in their order and types.
    EXPECT_EQ(value(kMonitorKey, "Driver"), Sz(monitorDll));
    EXPECT_EQ(valueNames(kPortKey),
              (std::vector<std::string>{"Arguments", "Command", "Delay", "Description",
                                        "LogFileDebug", "LogFileName", "LogFileUse", "Output",
                                        "Printer", "PrintError", "RunUser", "ShowWindow"}));
    EXPECT_EQ(value(kPortKey, "Arguments"),
              Sz("@\"C:\\zintor\\res\\pdfwrite.rsp\" -sOutputFile=\"%1\" -c save pop -f -"));
    EXPECT_EQ(value(kPortKey, "Command"), Sz("C:\\zintor\\res\\convert\\gswin32c.exe"));
    EXPECT_EQ(value(kPortKey, "Delay"), Dword(300));
    EXPECT_EQ(value(kPortKey, "Description"), Sz("ZINTOR Redirected Port"));
    EXPECT_EQ(value(kPortKey, "LogFileName"), Sz(""));
    EXPECT_EQ(value(kPortKey, "Output"), Dword(1));
    EXPECT_EQ(value(kPortKey, "Printer"), Sz("ZINTOR"));
    EXPECT_EQ(value(kPortKey, "ShowWindow"), Dword(2));

    // The INI-file mapping goes on the NT roads; "Uninstall" starts empty on 9x.
    EXPECT_EQ(keyExists("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\IniFileMapping\\"
                        "zintor.ini"),
              !nt());
    EXPECT_EQ(setting("Uninstall"), nt() ? "<missing>" : "");

    // The driver, in the record of its road, and the printer with its data.
    ASSERT_EQ(keyExists(driverKey()), works);
    ASSERT_EQ(printerInstalled(), works);
    if (works) {
        EXPECT_EQ(value(driverKey(), "Driver"),
                  Sz(!nt() ? "Pscript.drv"
                           : driverDir() + (road.levelSix ? "pscript5.dll" : "pscript.dll")));
        if (!nt()) {
            EXPECT_EQ(value(driverKey(), "Dependent Files")->bytes,
                      Block("msprint.cat\0LWNT_470.SPD\0PSCRIPT.DRV\0PSCRIPT.HLP\0PSCRIPT.INI\0"
                            "TESTPS.TXT\0APPLE380.SPD\0FONTS.MFM\0ICONLIB.DLL\0PSMON.DLL\0"
                            "VEXDRIVER.SPD\0"));
        }
        if (road.levelSix) {
            EXPECT_EQ(value(driverKey(), "Dependent Files")->bytes,
                      Block("zintorps5.ppd\0zintor.INI\0zintorui5.DLL\0pscript.ntf\0"));
            EXPECT_EQ(value(driverKey(), "Manufacturer"), Sz("Zintor Corporation"));
            EXPECT_EQ(value(driverKey(), "OEM Url"), Sz("https://www.zintor.example/"));
        }
        EXPECT_EQ(value(kPrinterKey, "Port"), Sz("ZINTORPORT"));
        EXPECT_EQ(value(kPrinterKey, "Attributes"), Dword(nt() ? 0 : 0x40));
        const std::string data = std::string(kPrinterKey) + "\\PrinterDriverData";
        EXPECT_EQ(value(data, "PrinterData"),
                  Binary(payloadBytes(road.levelSix ? "printerdata5.dat" : "printerdata.dat")));
        if (road.levelSix) {
            EXPECT_FALSE(value(data, "TTFontSubTable"));
        } else {
            EXPECT_EQ(value(data, "TTFontSubTable"), Binary(payloadBytes("fontsub.tbl")));
            EXPECT_EQ(value(data, "TTFontSubTableSize"),
                      Dword(static_cast<win::DWORD>(payloadBytes("fontsub.tbl").size())));
        }
        const char* devMode = !nt()           ? "dfdevmd.dat"
                              : road.levelSix ? "dfdevmdnt5.dat"
                                              : "dfdevmdnt.dat";
        EXPECT_EQ(value(kPrinterKey, "Default DevMode"), Binary(payloadBytes(devMode)));
        EXPECT_TRUE(printsAPdf());
    }

    // The install completes: uninstall entry, readme, "Quiet" reset.
    EXPECT_EQ(value(kEntryKey, "DisplayName"), Sz("Zintor"));
    EXPECT_EQ(value(kEntryKey, "UninstallString"), Sz("\"C:\\zintor\\setup.exe\" uninstall"));
    EXPECT_EQ(shellLines(), std::vector<std::string>{"open\tC:\\zintor\\readme.html"});
    EXPECT_EQ(setting("Quiet"), "0");
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, InstallRoad, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace setup::test
