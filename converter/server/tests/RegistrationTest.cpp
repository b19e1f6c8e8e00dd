// ZintorLib --regserver and --unregserver, on a machine of the test's own.

#include "interface/ZintorLib.h"
#include "machine/MachineSettings.h"
#include "registry/Registry.h"
#include "testsupport/TestMachine.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

// What one run of the server executable gave; a run cut off after its minute returns this as
// default-built, exitCode -1 and no errors, so every exit-code check fails on a hang.
struct Outcome {
    int exitCode = -1;
    std::string errors; // what it wrote on stderr
};

// Runs ZintorLib with one option against the given machine: ZQ_MACHINE points it at that machine,
// and XDG_DATA_HOME at the folder under it where the test looks for the D-Bus activation file.
Outcome runServer(const zq::test::TestMachine& machine, const char* option) {
    QProcess server;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ZQ_MACHINE", QString::fromStdString(machine.path().string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString((machine.path() / "xdg").string()));
    server.setProcessEnvironment(environment);
    server.start(ZQ_ZINTORLIB_PATH, {option});
    // A server still running after 60 s is killed, and a further wait of up to 5 s lets it end
    // before the QProcess goes out of scope.
    if (!server.waitForFinished(60000)) {
        server.kill();
        server.waitForFinished(5000);
        return {};
    }
    return {server.exitCode(), server.readAllStandardError().toStdString()};
}

// Reads a string value under HKEY_CLASSES_ROOT into a string that starts empty.
std::string classValue(const std::string& key, const std::string& name = "") {
    std::string value;
    win::registry::readString(win::HKEY_CLASSES_ROOT, key, name, &value);
    return value;
}

} // namespace

TEST(TheServerExecutable, RecordsItsClassAndActivationFileAndRemovesThem) {
    zq::test::TestMachine machine;
    const auto serviceFile =
        machine.path() / "xdg" / "dbus-1" / "services" / "org.zq.ZintorLib.service";
    const std::string clsidKey = std::string("CLSID\\") + zintor::ids::kClass;

    ASSERT_EQ(runServer(machine, "--regserver").exitCode, 0);
    EXPECT_EQ(classValue("ZintorLib.cZintorConverter\\CLSID"), zintor::ids::kClass);
    EXPECT_EQ(classValue(clsidKey + "\\ProgID"), "ZintorLib.cZintorConverter");
    // Only the file name is compared, so the check holds whatever folder the executable runs from.
    EXPECT_EQ(fs::path(classValue(clsidKey + "\\LocalServer32")).filename(), "ZintorLib");
    EXPECT_TRUE(fs::exists(serviceFile));
    // With its type library: the interfaces and both enumerations.
    const std::string library = std::string("TypeLib\\") + zintor::ids::kTypeLibrary + "\\1.0";
    EXPECT_EQ(classValue(clsidKey + "\\TypeLib"), zintor::ids::kTypeLibrary);
    EXPECT_EQ(classValue(library), "ZintorLib");
    for (const char* iid : {zintor::ids::kInterface, zintor::ids::kEvents}) {
        EXPECT_EQ(classValue(std::string("Interface\\") + iid + "\\TypeLib"),
                  zintor::ids::kTypeLibrary);
    }
    EXPECT_EQ(classValue(std::string("Interface\\") + zintor::ids::kInterface),
              "_cZintorConverter");
    EXPECT_EQ(classValue(library + "\\Enum\\ZintorConverterError"), zintor::ids::kErrorEnum);
    // Enumeration members are read as DWORD values under their enumeration's key in the type
    // library.
    win::DWORD excelFileEmpty = 0;
    EXPECT_TRUE(win::registry::readDword(win::HKEY_CLASSES_ROOT,
                                         library + "\\Enum\\ZintorConverterError", "ExcelFileEmpty",
                                         &excelFileEmpty));
    EXPECT_EQ(excelFileEmpty, 9u);
    EXPECT_EQ(classValue(library + "\\Enum\\ZintorConverterErrorGestion"),
              zintor::ids::kErrorGestionEnum);

    // Same machine as the registration, so these checks see that run's records removed.
    ASSERT_EQ(runServer(machine, "--unregserver").exitCode, 0);
    EXPECT_FALSE(win::registry::keyExists(win::HKEY_CLASSES_ROOT, clsidKey));
    EXPECT_FALSE(win::registry::keyExists(win::HKEY_CLASSES_ROOT, "ZintorLib.cZintorConverter"));
    EXPECT_FALSE(fs::exists(serviceFile));
    EXPECT_FALSE(win::registry::keyExists(win::HKEY_CLASSES_ROOT,
                                          std::string("TypeLib\\") + zintor::ids::kTypeLibrary));
    EXPECT_FALSE(win::registry::keyExists(win::HKEY_CLASSES_ROOT,
                                          std::string("Interface\\") + zintor::ids::kInterface));
    // What is gone already is no failure.
    const Outcome again = runServer(machine, "--unregserver");
    // A second removal finds nothing to remove and must still exit 0 with nothing on stderr.
    EXPECT_EQ(again.exitCode, 0) << again.errors;
    EXPECT_EQ(again.errors, "");
}

TEST(TheServerExecutable, SaysWhichRecordsItCouldNotRemoveAndFails) {
    zq::test::TestMachine machine;
    ASSERT_EQ(runServer(machine, "--regserver").exitCode, 0);
    // Turns the machine's administrator flag off, so the server's removal of its HKEY_CLASSES_ROOT
    // keys is refused.
    win::machine::setAdministrator(false);

    const Outcome outcome = runServer(machine, "--unregserver");
    EXPECT_EQ(outcome.exitCode, 1);
    // Each refused key must appear in stderr with its hive and a trailing colon, so the user
    // learns which record stayed.
    for (const std::string& key :
         {std::string("ZintorLib.cZintorConverter"), std::string("CLSID\\") + zintor::ids::kClass,
          std::string("TypeLib\\") + zintor::ids::kTypeLibrary,
          std::string("Interface\\") + zintor::ids::kInterface}) {
        EXPECT_THAT(outcome.errors, ::testing::HasSubstr("HKEY_CLASSES_ROOT\\" + key + ": "));
    }
    EXPECT_THAT(outcome.errors, ::testing::HasSubstr("needs administrative rights"));
    // The refused keys are still there, and the exit code of 1 reports it.
    EXPECT_TRUE(win::registry::keyExists(win::HKEY_CLASSES_ROOT, "ZintorLib.cZintorConverter"));
    // The activation file is in the machine's data folder, not the registry, so its removal goes
    // ahead while the keys fail.
    EXPECT_FALSE(
        fs::exists(machine.path() / "xdg" / "dbus-1" / "services" / "org.zq.ZintorLib.service"))
        << "the rest is removed all the same";
}
