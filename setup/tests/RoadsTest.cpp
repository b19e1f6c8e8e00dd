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

// Names each ended by a zero byte, the block by a second one (the literal's own zero).
template <std::size_t N> std::string Block(const char (&names)[N]) {
    return std::string(names, N);
}

// What a road copies and records on Windows of one family, whatever the level of its driver.
struct Family {
    std::vector<std::string> log;
    std::vector<win::DWORD> pauses;
    const char* driverFolder;
    const char* monitorDll;
    const char* companionDll;
    std::vector<std::string> driverFiles;
    bool iniFileMapping;   // the product's mapping left in the registry
    const char* uninstall; // the setting "Uninstall"
};

const Family kNineX = {
    {"is_winnt = FALSE", "is_win4 = TRUE", "Printer Driver Directory: C:\\WINDOWS\\SYSTEM"},
    {1000, 1000},
    "C:\\WINDOWS\\SYSTEM\\",
    "vexmon95.dll",
    "vexmona95.dll",
    {"gs.PPD", "fontsub.tbl", "vexdriver.SPD", "ICONLIB.DLL", "PSCRIPT.GID", "PSMON.DLL",
     "FONTS.MFM", "PSCRIPT.DRV", "PSCRIPT.INI"},
    true,
    ""};
const Family kNt = {{"is_winnt = TRUE", "is_win4 = TRUE",
                     "Printer Driver Directory: C:\\WINDOWS\\SYSTEM32\\spool\\drivers\\w32x86"},
                    {3000, 1000},
                    "C:\\WINDOWS\\SYSTEM32\\spool\\drivers\\w32x86\\",
                    "vexmon.dll",
                    "vexmona.dll",
                    {"gs.PPD", "fontsub.tbl", "Pscript.dll", "Zintorui.dll", "Pscript.hlp"},
                    false,
                    "<missing>"};

// The driver record a road writes, and the printer it installs on it.
struct Installed {
    const char* driverKey;
    const char* driver;
    std::optional<std::string> dependentFiles; // nothing: not looked at
    bool maker;                                // "Manufacturer" and "OEM Url"
    win::DWORD attributes;
    const char* printerData;
    bool fontSubstitution; // "TTFontSubTable" and its size
    const char* devMode;
};

// What the level of the driver the road chose adds: the files of the level of Windows 2000 and
// XP, the driver and printer when the road can take that level, else what it logs and waits.
struct Level {
    bool levelSixFiles;
    std::optional<Installed> installed;
    std::vector<std::string> refusals; // logged after the family's lines
    std::vector<win::DWORD> pauses;    // after the family's
};

const Level kNineXLevelFour = {
    false,
    Installed{kNineXDriverKey, "Pscript.drv",
              Block("msprint.cat\0LWNT_470.SPD\0PSCRIPT.DRV\0PSCRIPT.HLP\0PSCRIPT.INI\0"
                    "TESTPS.TXT\0APPLE380.SPD\0FONTS.MFM\0ICONLIB.DLL\0PSMON.DLL\0"
                    "VEXDRIVER.SPD\0"),
              false, 0x40, "printerdata.dat", true, "dfdevmd.dat"},
    {},
    {}};
// The 9x road cannot take the level of Windows 2000 and XP: no driver, no printer.
const Level kNineXRefusesLevelSix = {
    true, std::nullopt, {"AddPrinterDriver: 124", "AddPrinter: 1797"}, {1000}};
const Level kNtLevelFour = {
    false,
    Installed{kNtLevelFourDriverKey, "C:\\WINDOWS\\SYSTEM32\\spool\\drivers\\w32x86\\pscript.dll",
              std::nullopt, false, 0, "printerdata.dat", true, "dfdevmdnt.dat"},
    {},
    {}};
const Level kNtLevelSix = {
    true,
    Installed{kNtLevelSixDriverKey, "C:\\WINDOWS\\SYSTEM32\\spool\\drivers\\w32x86\\pscript5.dll",
              Block("zintorps5.ppd\0zintor.INI\0zintorui5.DLL\0pscript.ntf\0"), true, 0,
              "printerdata5.dat", false, "dfdevmdnt5.dat"},
    {},
    {}};

struct Road {
    const char* name;
    WindowsVersion windows;
    std::optional<std::string> isXPor2000;
    const Family* family;
    const Level* level;
};

void PrintTo(const Road& road, std::ostream* os) {
    *os << road.name;
}

const Road kRoads[] = {
    {"Windows98", WindowsVersion::Win98, std::nullopt, &kNineX, &kNineXLevelFour},
    {"WindowsME", WindowsVersion::WinME, std::nullopt, &kNineX, &kNineXLevelFour},
    {"NT4", WindowsVersion::NT4, std::nullopt, &kNt, &kNtLevelFour},
    {"Windows2000", WindowsVersion::Win2000, std::nullopt, &kNt, &kNtLevelSix},
    {"XP", WindowsVersion::XP, std::nullopt, &kNt, &kNtLevelSix},
    {"XPAsked0", WindowsVersion::XP, "0", &kNt, &kNtLevelFour},
    {"XPAskedEmpty", WindowsVersion::XP, "", &kNt, &kNtLevelFour},
    {"XPAskedText", WindowsVersion::XP, "yes", &kNt, &kNtLevelFour},
    {"XPAsked2", WindowsVersion::XP, " 2", &kNt, &kNtLevelSix},
    {"NT4Asked1", WindowsVersion::NT4, "1", &kNt, &kNtLevelSix},
    {"Windows98Asked1", WindowsVersion::Win98, "1", &kNineX, &kNineXRefusesLevelSix},
};

template <class T> std::vector<T> Joined(std::vector<T> first, const std::vector<T>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class InstallRoad : public SetupFixture, public ::testing::WithParamInterface<Road> {
protected:
    std::string payloadBytes(const std::string& name) const { return *content(payload(name)); }
};

TEST_P(InstallRoad, InstallsTheMonitorPortDriverPrinterAndTheirData) {
    const Road road = GetParam();
    const Family& family = *road.family;
    const Level& level = *road.level;
    useWindows(road.windows);
    layDownProduct();
    if (road.isXPor2000)
        setSetting("IsXPor2000", road.isXPor2000);
    win::registry::writeString(win::HKEY_LOCAL_MACHINE,
                               "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\IniFileMapping\\"
                               "zintor.ini",
                               "Parameters", "USR:Software\\zintor");
    runSetup();

    EXPECT_EQ(logLines(), Joined(family.log, level.refusals));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
    EXPECT_EQ(pauses_, Joined(family.pauses, level.pauses));

    // The payload, copied under the names the road asks for.
    for (const std::string name : {family.monitorDll, family.companionDll})
        EXPECT_EQ(content(systemDir() + name), payloadBytes(name)) << name;
    for (const auto& name : family.driverFiles)
        EXPECT_EQ(content(family.driverFolder + name), payloadBytes(name)) << name;
    for (const char* name : {"zintorps5.PPD", "pscript5.dll", "ps5ui.dll", "zintor.INI",
                             "zintorui5.DLL", "pscript.ntf"})
        EXPECT_EQ(content(family.driverFolder + std::string(name)).has_value(), level.levelSixFiles)
            << name;

    // The monitor, and its port with the twelve values in their order and types.
    EXPECT_EQ(value(kMonitorKey, "Driver"), Sz(family.monitorDll));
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
              family.iniFileMapping);
    EXPECT_EQ(setting("Uninstall"), family.uninstall);

    // The driver, in the record of its level, and the printer with its data.
    for (const char* key : {kNineXDriverKey, kNtLevelFourDriverKey, kNtLevelSixDriverKey}) {
        const bool written = level.installed && level.installed->driverKey == key;
        EXPECT_EQ(keyExists(std::string(kPrint) + key), written) << key;
    }
    ASSERT_EQ(printerInstalled(), level.installed.has_value());
    if (const auto& installed = level.installed) {
        const std::string driverKey = std::string(kPrint) + installed->driverKey;
        EXPECT_EQ(value(driverKey, "Driver"), Sz(installed->driver));
        if (installed->dependentFiles) {
            EXPECT_EQ(value(driverKey, "Dependent Files")->bytes, *installed->dependentFiles);
        }
        EXPECT_EQ(value(driverKey, "Manufacturer"),
                  installed->maker ? std::optional(Sz("Zintor Corporation")) : std::nullopt);
        EXPECT_EQ(value(driverKey, "OEM Url"),
                  installed->maker ? std::optional(Sz("https://www.zintor.example/"))
                                   : std::nullopt);
        EXPECT_EQ(value(kPrinterKey, "Port"), Sz("ZINTORPORT"));
        EXPECT_EQ(value(kPrinterKey, "Attributes"), Dword(installed->attributes));
        const std::string data = std::string(kPrinterKey) + "\\PrinterDriverData";
        EXPECT_EQ(value(data, "PrinterData"), Binary(payloadBytes(installed->printerData)));
        if (installed->fontSubstitution) {
            EXPECT_EQ(value(data, "TTFontSubTable"), Binary(payloadBytes("fontsub.tbl")));
            EXPECT_EQ(value(data, "TTFontSubTableSize"),
                      Dword(static_cast<win::DWORD>(payloadBytes("fontsub.tbl").size())));
        } else {
            EXPECT_FALSE(value(data, "TTFontSubTable"));
        }
        EXPECT_EQ(value(kPrinterKey, "Default DevMode"), Binary(payloadBytes(installed->devMode)));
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
