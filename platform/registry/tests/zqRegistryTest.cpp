#include "registry/zqRegistry.h"

#include "machine/ComError.h"
#include "machine/Machine.h"
#include "machine/MachineSettings.h"
#include "testsupport/ComErrors.h"
#include "testsupport/TestMachine.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using namespace win;

namespace {

const LONG kUser = static_cast<LONG>(HKEY_CURRENT_USER);
const LONG kMachine = static_cast<LONG>(HKEY_LOCAL_MACHINE);
constexpr const char* kServerKey = "Software\\Quenlow\\DLLs\\ZintorLib";

class TheRegistryComponent : public ::testing::Test {
protected:
    zq::test::TestMachine machine;
    std::unique_ptr<zqRegistry> registry = zqRegistry::create();
};

TEST_F(TheRegistryComponent, SetsAndGetsStringsByRootAndPath) {
    registry->SetValue(kMachine, "Software\\zintor", 1, "Path", "C:\\Program Files\\Zintor\\");
    registry->SetValue(kUser, "Software\\Quenlow\\Lumatro", 1, "Language", " français ");
    EXPECT_EQ(registry->GetValue(kMachine, "SOFTWARE\\Zintor", 1, "path"),
              "C:\\Program Files\\Zintor\\");
    EXPECT_EQ(registry->GetValue(kUser, "Software\\Quenlow\\Lumatro", 1, "Language"), " français ");
    // The two roots are separate hives.
    EXPECT_EQ(registry->GetValue(kUser, "Software\\zintor", 1, "Path"), "");
    // Stored as REG_SZ with its terminating zero, for the Win32 calls to read.
    std::string path;
    EXPECT_TRUE(registry::readString(HKEY_LOCAL_MACHINE, "Software\\zintor", "Path", &path));
    EXPECT_EQ(path, "C:\\Program Files\\Zintor\\");
}

TEST_F(TheRegistryComponent, GetsTheEmptyStringForAnythingMissing) {
    EXPECT_EQ(registry->GetValue(kMachine, kServerKey, 1, "EndProcessExe"), "");
    registry->SetValue(kMachine, kServerKey, 1, "Other", "x");
    EXPECT_EQ(registry->GetValue(kMachine, kServerKey, 1, "EndProcessExe"), "");
    EXPECT_EQ(registry->ReadValue("EndConvert", ""), ""); // no current key yet
    registry->OpenKey(kUser, kServerKey, 1);
    EXPECT_EQ(registry->ReadValue("EndConvert", ""), "");
}

TEST_F(TheRegistryComponent, OpenKeyCreatesTheCurrentKeyForReadsAndWrites) {
    registry->OpenKey(kUser, kServerKey, 1);
    EXPECT_TRUE(registry::keyExists(HKEY_CURRENT_USER, kServerKey));
    registry->WriteValue("Lock", "1", "");
    registry->WriteValue("EndConvert", "FALSE", "");
    EXPECT_EQ(registry->ReadValue("endconvert", ""), "FALSE");
    EXPECT_EQ(registry->GetValue(kUser, kServerKey, 1, "Lock"), "1");

    // Another writer (the end-process program) is seen at once.
    ASSERT_EQ(registry::writeString(HKEY_CURRENT_USER, kServerKey, "EndConvert", "TRUE"),
              ERROR_SUCCESS);
    EXPECT_EQ(registry->ReadValue("EndConvert", ""), "TRUE");

    // A current key deleted by someone else reads empty and is made again by a write.
    ASSERT_EQ(SHDeleteKey(HKEY_CURRENT_USER, "Software\\Quenlow"), ERROR_SUCCESS);
    EXPECT_EQ(registry->ReadValue("EndConvert", ""), "");
    registry->WriteValue("EndConvert", "FALSE", "");
    EXPECT_EQ(registry->GetValue(kUser, kServerKey, 1, "EndConvert"), "FALSE");
}

TEST_F(TheRegistryComponent, ReadsANumberAsItsDecimalTextAndOtherTypesAsEmpty) {
    ASSERT_EQ(registry::writeDword(HKEY_CURRENT_USER, "Software\\Quenlow\\Lumatro", "Mode", 1),
              ERROR_SUCCESS);
    const BYTE blob[] = {'a', 'b'};
    HKEY key = 0;
    ASSERT_EQ(
        RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quenlow\\Lumatro", 0, KEY_ALL_ACCESS, &key),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "Blob", REG_BINARY, blob, 2), ERROR_SUCCESS);
    RegCloseKey(key);
    registry->OpenKey(kUser, "Software\\Quenlow\\Lumatro", 1);
    EXPECT_EQ(registry->ReadValue("Mode", ""), "1");
    EXPECT_EQ(registry->ReadValue("Blob", ""), "");
}

TEST_F(TheRegistryComponent, CannotBeMadeWhenTheMachineLacksIt) {
    std::ofstream(machine::stateFile("missing-components")) << "zqRegistry\n";
    try {
        zqRegistry::create();
        FAIL() << "created";
    } catch (const ComError& e) {
        EXPECT_EQ(e.code(), REGDB_E_CLASSNOTREG);
        EXPECT_NE(e.description().find("zqRegistry"), std::string::npos);
    }
    // An object made before keeps working.
    registry->SetValue(kUser, kServerKey, 1, "Lock", "0");
    EXPECT_EQ(registry->GetValue(kUser, kServerKey, 1, "Lock"), "0");
}

ComError failureOf(const std::function<void()>& call) {
    ComError raised = zq::test::raisedBy(call);
    if (raised.code() == S_OK) {
        ADD_FAILURE() << "no failure";
    }
    return raised;
}

TEST_F(TheRegistryComponent, ReportsAFailedCallWithItsWin32ErrorAndWhatFailed) {
    machine::setAdministrator(false);
    auto denied = failureOf([&] { registry->SetValue(kMachine, kServerKey, 1, "Lock", "1"); });
    EXPECT_EQ(static_cast<DWORD>(denied.code()), 0x80070005u);
    EXPECT_NE(denied.description().find("HKEY_LOCAL_MACHINE\\Software\\Quenlow"), std::string::npos)
        << denied.description();
    EXPECT_NE(denied.description().find("administrative rights"), std::string::npos);

    auto noKey = failureOf([&] { zqRegistry::create()->WriteValue("Lock", "1", ""); });
    EXPECT_EQ(noKey.code(), E_FAIL);

    auto badRoot = failureOf([&] { registry->GetValue(0x1234, kServerKey, 1, "Lock"); });
    EXPECT_EQ(static_cast<DWORD>(badRoot.code()), 0x80070006u);

    std::filesystem::create_directory(machine::stateFile("hkcu.sqlite"));
    auto broken = failureOf([&] { registry->GetValue(kUser, kServerKey, 1, "Lock"); });
    EXPECT_EQ(static_cast<DWORD>(broken.code()), 0x80070000u | ERROR_REGISTRY_IO_FAILED);
    EXPECT_NE(broken.description().find("hkcu.sqlite"), std::string::npos) << broken.description();
    EXPECT_THROW(registry->OpenKey(kUser, kServerKey, 1), ComError);
}

} // namespace
