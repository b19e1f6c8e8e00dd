#include "RegistryFixture.h"
#include "machine/Machine.h"
#include "machine/MachineSettings.h"

#include <thread>

using namespace win;
using zq::test::RegistryTest;

namespace {

constexpr const char* kPortKey =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\ZINTOR Monitor\\Ports\\ZINTORPORT";

std::vector<BYTE> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

class TheRegistryCalls : public RegistryTest {};

TEST_F(TheRegistryCalls, StoreEachTypeAsGivenAndReportItsTypeAndSize) {
    HKEY port = create(HKEY_LOCAL_MACHINE, kPortKey);
    const DWORD delay = 300;
    const BYTE blob[] = {0, 1, 0, 0xFF, 7};
    const std::string multi("a\0bc\0\0", 6);
    ASSERT_EQ(setString(port, "Printer", "ZINTOR"), ERROR_SUCCESS);
    ASSERT_EQ(setString(port, "LogFileName", ""), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(port, "Delay", REG_DWORD, reinterpret_cast<const BYTE*>(&delay), 4),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(port, "Data", REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    ASSERT_EQ(
        RegSetValueEx(port, "List", REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi.data()), 6),
        ERROR_SUCCESS);

    DWORD type = 0;
    EXPECT_EQ(query(port, "Printer", &type), bytes(std::string_view("ZINTOR\0", 7)));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(query(port, "LogFileName"), std::vector<BYTE>{0}); // the single zero byte
    EXPECT_EQ(query(port, "Delay", &type), (std::vector<BYTE>{0x2C, 0x01, 0, 0}));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(query(port, "Data", &type), std::vector<BYTE>(blob, blob + sizeof blob));
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(query(port, "List", &type), bytes(multi));
    EXPECT_EQ(type, REG_MULTI_SZ);

    // A value written again takes the new type and data.
    ASSERT_EQ(setString(port, "Delay", "300"), ERROR_SUCCESS);
    EXPECT_EQ(query(port, "Delay", &type), bytes(std::string_view("300\0", 4)));
    EXPECT_EQ(type, REG_SZ);
}

TEST_F(TheRegistryCalls, AnswerASizeQuestionAndATooSmallBuffer) {
    HKEY key = create(HKEY_CURRENT_USER, "Software\\Quenlow\\Lumatro");
    ASSERT_EQ(setString(key, "Language", "english"), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "Language", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 8u);
    BYTE small[4] = {};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(key, "Language", nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(RegQueryValueEx(key, "Language", &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
}

TEST_F(TheRegistryCalls, TreatNamesWithoutRegardToCaseAndKeepTheCaseTheyWereMadeWith) {
    HKEY made = create(HKEY_CURRENT_USER, "Software\\Quenlow\\DLLs\\ZintorLib");
    ASSERT_EQ(setString(made, "EndConvert", "FALSE"), ERROR_SUCCESS);

    HKEY same = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "SOFTWARE\\quenlow\\dlls\\ZINTORLIB", &same), ERROR_SUCCESS);
    ASSERT_EQ(setString(same, "ENDCONVERT", "TRUE"), ERROR_SUCCESS);
    EXPECT_EQ(query(made, "endconvert"), bytes(std::string_view("TRUE\0", 5)));

    std::string name;
    ASSERT_EQ(RegEnumValue(made, 0, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, "EndConvert");
    EXPECT_EQ(RegEnumValue(made, 1, &name), ERROR_NO_MORE_ITEMS);

    create(HKEY_CURRENT_USER, "software\\QUENLOW\\Lumatro");
    HKEY vendor = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Quenlow", &vendor), ERROR_SUCCESS);
    EXPECT_EQ(subkeysOf(vendor), (std::vector<std::string>{"DLLs", "Lumatro"}));
    EXPECT_EQ(registry::subKeys(HKEY_CURRENT_USER, ""), std::vector<std::string>{"Software"});
}

TEST_F(TheRegistryCalls, ListSubkeysAlphabeticallyAndValuesInTheOrderFirstWritten) {
    HKEY key = create(HKEY_CURRENT_USER, "Software\\List");
    for (const char* name : {"beta", "Alpha", "gamma"})
        create(key, name);
    for (const char* name : {"Zeta", "eta", "Theta"})
        ASSERT_EQ(setString(key, name, name), ERROR_SUCCESS);
    ASSERT_EQ(setString(key, "Zeta", "again"), ERROR_SUCCESS);

    EXPECT_EQ(subkeysOf(key), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    std::vector<std::string> names;
    std::string name;
    DWORD type = 0;
    std::vector<BYTE> data;
    for (DWORD i = 0; RegEnumValue(key, i, &name, &type, &data) == ERROR_SUCCESS; ++i)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Zeta", "eta", "Theta"}));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(data, bytes(std::string_view("Theta\0", 6)));
}

TEST_F(TheRegistryCalls, CreateTellWhetherTheKeyIsNewAndOpenAKeyByAnEmptyPath) {
    HKEY key = 0;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\New\\Deep\\", 0, KEY_ALL_ACCESS, &key,
                             &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "software\\new\\deep", 0, KEY_ALL_ACCESS, &key,
                             &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    HKEY again = 0;
    ASSERT_EQ(open(key, "", &again), ERROR_SUCCESS);
    EXPECT_NE(again, key);
    ASSERT_EQ(setString(again, "x", "1"), ERROR_SUCCESS);
    EXPECT_EQ(query(key, "x"), bytes(std::string_view("1\0", 2)));
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(TheRegistryCalls, DeleteValuesAndWholeTrees) {
    HKEY monitor = create(HKEY_LOCAL_MACHINE, kPortKey);
    ASSERT_EQ(setString(monitor, "Printer", "ZINTOR"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(monitor, "PRINTER"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValue(monitor, "Printer"), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(setString(monitor, "Printer", "ZINTOR"), ERROR_SUCCESS);
    HKEY monitors =
        create(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors");
    EXPECT_EQ(SHDeleteKey(monitors, "ZINTOR Monitor"), ERROR_SUCCESS);
    EXPECT_FALSE(registry::keyExists(HKEY_LOCAL_MACHINE, kPortKey));
    EXPECT_TRUE(subkeysOf(monitors).empty());
    // A handle on a deleted key says so; made again, the key is empty.
    EXPECT_EQ(setString(monitor, "Printer", "ZINTOR"), ERROR_KEY_DELETED);
    HKEY remade = create(HKEY_LOCAL_MACHINE, kPortKey);
    std::string name;
    EXPECT_EQ(RegEnumValue(remade, 0, &name), ERROR_NO_MORE_ITEMS);
}

struct PlainDeletion {
    const char* name;
    machine::WindowsVersion version;
    LONG onParentWithChildren;
    bool childGone;
};

class ThePlainKeyDeletion : public RegistryTest,
                            public ::testing::WithParamInterface<PlainDeletion> {};

TEST_P(ThePlainKeyDeletion, FollowsTheWindowsFamily) {
    machine::setWindowsVersion(GetParam().version);
    HKEY drivers = create(HKEY_LOCAL_MACHINE,
                          "SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows "
                          "4.0\\Drivers");
    HKEY data = create(drivers, "ZINTOR Printer Driver\\Data");
    ASSERT_EQ(setString(data, "File", "x"), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteKey(drivers, "ZINTOR Printer Driver"), GetParam().onParentWithChildren);
    EXPECT_EQ(registry::keyExists(drivers, "ZINTOR Printer Driver\\Data"), !GetParam().childGone);
    // A key without subkeys goes on every family; one that is not there is not found.
    create(drivers, "Leaf");
    EXPECT_EQ(RegDeleteKey(drivers, "leaf"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(drivers, "Leaf"), ERROR_FILE_NOT_FOUND);
}

INSTANTIATE_TEST_SUITE_P(
    Families, ThePlainKeyDeletion,
    ::testing::Values(PlainDeletion{"XP", machine::WindowsVersion::XP, ERROR_ACCESS_DENIED, false},
                      PlainDeletion{"Win2000", machine::WindowsVersion::Win2000,
                                    ERROR_ACCESS_DENIED, false},
                      PlainDeletion{"Win98", machine::WindowsVersion::Win98, ERROR_SUCCESS, true},
                      PlainDeletion{"WinME", machine::WindowsVersion::WinME, ERROR_SUCCESS, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TheRegistryCalls, LetAUserWithoutRightsReadButNotChangeTheMachineHiveOnNt) {
    HKEY uninstall = create(HKEY_LOCAL_MACHINE,
                            "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zintor");
    ASSERT_EQ(setString(uninstall, "DisplayName", "Zintor"), ERROR_SUCCESS);
    machine::setAdministrator(false);

    EXPECT_EQ(setString(uninstall, "DisplayName", "Other"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(uninstall, "DisplayName"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE,
                           "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zintor"),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(SHDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Microsoft"), ERROR_ACCESS_DENIED);
    HKEY key = 0;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\New", 0, KEY_ALL_ACCESS, &key),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyEx(HKEY_CLASSES_ROOT, "New", 0, KEY_ALL_ACCESS, &key),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(registry::writeString(HKEY_CURRENT_USER, "Software\\Mine", "v", "x"), ERROR_SUCCESS);

    std::string value;
    EXPECT_TRUE(registry::readString(
        HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zintor",
        "DisplayName", &value));
    EXPECT_EQ(value, "Zintor");
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Microsoft", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // The 9x family has no such rights.
    machine::setWindowsVersion(machine::WindowsVersion::Win98);
    EXPECT_EQ(setString(uninstall, "DisplayName", "Other"), ERROR_SUCCESS);
}

TEST_F(TheRegistryCalls, HonourTheAccessAHandleWasOpenedWith) {
    create(HKEY_CURRENT_USER, "Software\\Access\\Sub");
    HKEY reader = 0, writer = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Access", &reader, KEY_READ), ERROR_SUCCESS);
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Access", &writer, KEY_SET_VALUE), ERROR_SUCCESS);
    std::string name;
    DWORD size = 0;
    EXPECT_EQ(setString(reader, "v", "x"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValue(reader, "v"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(setString(writer, "v", "x"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(writer, "v", nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegEnumKeyEx(writer, 0, &name), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegQueryValueEx(reader, "v", nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(RegEnumKeyEx(reader, 0, &name), ERROR_SUCCESS);
    // Creating a subkey and deleting keys depend on rights, not on the handle's access.
    HKEY sub = 0;
    EXPECT_EQ(RegCreateKeyEx(reader, "Other", 0, KEY_READ, &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
    EXPECT_EQ(RegDeleteKey(reader, "Other"), ERROR_SUCCESS);
}

TEST_F(TheRegistryCalls, KeepClassesRootUnderTheMachinesSoftwareClasses) {
    HKEY clsid = create(HKEY_CLASSES_ROOT, "CLSID\\{0001}");
    ASSERT_EQ(setString(clsid, "", "zqRegistry"), ERROR_SUCCESS);
    std::string value;
    EXPECT_TRUE(
        registry::readString(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{0001}", "", &value));
    EXPECT_EQ(value, "zqRegistry");
    EXPECT_FALSE(registry::keyExists(HKEY_CURRENT_USER, "Software\\Classes\\CLSID"));
    // Even with Software\Classes gone, the root stands.
    ASSERT_EQ(SHDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Classes"), ERROR_SUCCESS);
    EXPECT_EQ(registry::writeString(HKEY_CLASSES_ROOT, "X", "v", "1"), ERROR_SUCCESS);
    EXPECT_TRUE(registry::keyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\X"));
}

TEST_F(TheRegistryCalls, KeepEachMachinesHivesInItsOwnFolder) {
    ASSERT_EQ(registry::writeString(HKEY_CURRENT_USER, "Software\\Quenlow", "Where", "first"),
              ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(machine.path() / "hkcu.sqlite"));
    {
        zq::test::TestMachine other;
        std::string value;
        EXPECT_FALSE(registry::readString(HKEY_CURRENT_USER, "Software\\Quenlow", "Where", &value));
        ASSERT_EQ(registry::writeString(HKEY_CURRENT_USER, "Software\\Quenlow", "Where", "second"),
                  ERROR_SUCCESS);
    }
    std::string value;
    EXPECT_TRUE(registry::readString(HKEY_CURRENT_USER, "Software\\Quenlow", "Where", &value));
    EXPECT_EQ(value, "first");
}

TEST_F(TheRegistryCalls, ConveniencesReadOnlyTheirOwnType) {
    ASSERT_EQ(registry::writeDword(HKEY_LOCAL_MACHINE, kPortKey, "ShowWindow", 2), ERROR_SUCCESS);
    ASSERT_EQ(registry::writeString(HKEY_LOCAL_MACHINE, kPortKey, "Printer", "ZINTOR"),
              ERROR_SUCCESS);
    DWORD number = 0;
    std::string text;
    EXPECT_TRUE(registry::readDword(HKEY_LOCAL_MACHINE, kPortKey, "showwindow", &number));
    EXPECT_EQ(number, 2u);
    EXPECT_FALSE(registry::readDword(HKEY_LOCAL_MACHINE, kPortKey, "Printer", &number));
    EXPECT_FALSE(registry::readString(HKEY_LOCAL_MACHINE, kPortKey, "ShowWindow", &text));
    EXPECT_FALSE(registry::readString(HKEY_LOCAL_MACHINE, kPortKey, "Missing", &text));
    EXPECT_TRUE(registry::readString(HKEY_LOCAL_MACHINE, kPortKey, "Printer", &text));
    EXPECT_EQ(text, "ZINTOR");
}

TEST_F(TheRegistryCalls, ServeSeveralThreadsAtOnce) {
    constexpr int kThreads = 4, kWrites = 100;
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < kWrites; ++i) {
                HKEY key = 0;
                if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Threads", 0, KEY_ALL_ACCESS,
                                   &key) != ERROR_SUCCESS ||
                    setString(key, std::to_string(t) + "." + std::to_string(i), "x") !=
                        ERROR_SUCCESS ||
                    RegCloseKey(key) != ERROR_SUCCESS)
                    ++failures[t];
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    HKEY key = 0;
    ASSERT_EQ(open(HKEY_CURRENT_USER, "Software\\Threads", &key), ERROR_SUCCESS);
    std::string name;
    EXPECT_EQ(RegEnumValue(key, kThreads * kWrites - 1, &name), ERROR_SUCCESS);
    EXPECT_EQ(RegEnumValue(key, kThreads * kWrites, &name), ERROR_NO_MORE_ITEMS);
}

} // namespace
