#pragma once

// One desktop program in the test process, on the headless toolkit: a machine of its own, a
// program folder of its own (language files and skins are written into it per test), the
// fake server registered, message boxes recorded.

#include "FakeConverter.h"
#include "StartUp.h"
#include "automation/CreateObject.h"
#include "testsupport/TestMachine.h"
#include "ui/HeadlessToolkit.h"
#include "ui/MessageBox.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace lumatro::test {

// The shipped files, from the source tree.
std::filesystem::path SourceFolder();

class DesktopFixture : public ::testing::Test {
protected:
    DesktopFixture();
    ~DesktopFixture() override;

    // A program that starts with the argument; true when it shows a window.
    bool start(const std::string& argument = "");
    frmMain& window() { return *program->window(); }
    // The window's close button.
    void close();

    // Files of the program folder.
    void writeFile(const std::string& relative, const std::string& content);
    void copyShipped(const std::string& relative); // from the source tree's desktop/
    // A skin folder with the built-in layout, its pictures and the changes given as
    // "Section/Key=Value" lines ("Section/Key=" empties a key, "Section/-Key" removes it).
    void writeSkin(const std::string& name, const std::vector<std::string>& changes = {});
    std::string programFolder() const; // Windows path

    std::string value(const std::string& name) const; // under the program's HKCU key
    void setValue(const std::string& name, const std::string& value);

    std::vector<std::string> boxTexts() const;

    // A file in the folder the program starts in; its Windows path.
    std::string document(const std::string& name);
    // The window's list set to these entries, with that one selected (-1: none).
    void fill(const std::vector<std::string>& entries, int selected = -1);
    const std::vector<std::string>& list() { return window().LstFile.items(); }
    // The list's popup as a right click over the list opens it, answered with that item
    // (nothing chosen when empty).
    void listMenu(const std::string& item = "");

    zq::test::TestMachine machine;
    std::filesystem::path folder;  // host path of the program folder
    std::filesystem::path started; // host path of the folder the program starts in
    win::ui::HeadlessToolkit toolkit;
    win::HeadlessMessageBoxes boxes;
    std::shared_ptr<FakeConverter> server = std::make_shared<FakeConverter>();
    bool serverRegistered = true;
    std::unique_ptr<StartUp> program;

private:
    std::unique_ptr<win::automation::ScopedClassFactory> factory_;
    std::filesystem::path previousFolder_;
};

} // namespace lumatro::test
