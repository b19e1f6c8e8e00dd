#pragma once

#include "registry/Registry.h"
#include "testsupport/TestMachine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zq::test {

// A fresh machine, and the handles a test opened, closed when it ends.
class RegistryTest : public ::testing::Test {
protected:
    ~RegistryTest() override {
        for (auto key : opened_)
            win::RegCloseKey(key);
    }

    win::HKEY create(win::HKEY root, std::string_view path,
                     win::REGSAM access = win::KEY_ALL_ACCESS) {
        win::HKEY key = 0;
        EXPECT_EQ(win::RegCreateKeyEx(root, path, 0, access, &key), win::ERROR_SUCCESS) << path;
        opened_.push_back(key);
        return key;
    }
    win::LONG open(win::HKEY root, std::string_view path, win::HKEY* key,
                   win::REGSAM access = win::KEY_ALL_ACCESS) {
        win::LONG rc = win::RegOpenKeyEx(root, path, 0, access, key);
        if (rc == win::ERROR_SUCCESS)
            opened_.push_back(*key);
        return rc;
    }
    static win::LONG setString(win::HKEY key, std::string_view name, const std::string& value) {
        return win::RegSetValueEx(key, name, win::REG_SZ,
                                  reinterpret_cast<const win::BYTE*>(value.c_str()),
                                  static_cast<win::DWORD>(value.size() + 1));
    }
    static std::vector<win::BYTE> query(win::HKEY key, std::string_view name,
                                        win::DWORD* type = nullptr) {
        win::DWORD size = 0;
        EXPECT_EQ(win::RegQueryValueEx(key, name, type, nullptr, &size), win::ERROR_SUCCESS);
        std::vector<win::BYTE> data(size);
        EXPECT_EQ(win::RegQueryValueEx(key, name, type, data.data(), &size), win::ERROR_SUCCESS);
        return data;
    }
    static std::vector<std::string> subkeysOf(win::HKEY key) {
        std::vector<std::string> names;
        std::string name;
        for (win::DWORD i = 0; win::RegEnumKeyEx(key, i, &name) == win::ERROR_SUCCESS; ++i)
            names.push_back(name);
        return names;
    }

    TestMachine machine;

private:
    std::vector<win::HKEY> opened_;
};

} // namespace zq::test
