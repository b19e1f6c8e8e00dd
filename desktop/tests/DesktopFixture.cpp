/*
 * Sets up each desktop test: a scratch folder with a program folder and a home folder, where the
 * home folder is made current. The headless toolkit and the message box recorder are installed,
 * and a class factory hands out the test's conversion server object. start runs StartUp on these
 * folders. The helpers then write program files, skins and registry values, create documents, fill
 * the list, and choose an entry of the list's popup menu through the toolkit's popup answer. The
 * destructor undoes this: it releases the program first, then the factory and the backends, and
 * restores the earlier current folder.
 */
#include "DesktopFixture.h"

#include "files/Files.h"
#include "interface/ZintorLib.h"
#include "machine/ComError.h"
#include "msgloop/MessageLoop.h"
#include "registry/Registry.h"
#include "ui/Toolkit.h"

#include <fstream>
#include <map>

namespace lumatro::test {

namespace fs = std::filesystem;

fs::path SourceFolder() {
    // A path fixed when the test is built, pointing at the desktop sources with their shipped
    // language and skin files.
    return ZQ_DESKTOP_SOURCE_DIR;
}

DesktopFixture::DesktopFixture() {
    win::EnsureMessageLoop();
    previousFolder_ = fs::current_path();
    folder = machine.path() / "program";
    started = machine.path() / "home";
    fs::create_directories(folder);
    fs::create_directories(started);
    // The home folder is made current for the whole test; the destructor restores the earlier
    // folder.
    fs::current_path(started);
    win::ui::SetToolkit(&toolkit);
    win::SetMessageBoxBackend(&boxes);
    // Each time the server's class is created, the factory raises a class-not-registered error
    // while serverRegistered is false; otherwise it returns the same server object, so the test
    // sees every call the program makes.
    factory_ = std::make_unique<win::automation::ScopedClassFactory>(win::automation::ClassInfo{
        zintor::ids::kProgId, zintor::ids::kClass, "cZintorConverter",
        [this]() -> win::automation::DispatchPtr {
            if (!serverRegistered)
                throw win::ComError(win::REGDB_E_CLASSNOTREG, "Class not registered");
            return server;
        }});
}

DesktopFixture::~DesktopFixture() {
    // Released first, while the factory and the toolkit and box backends it started with are still
    // installed.
    program.reset();
    factory_.reset();
    win::SetMessageBoxBackend(nullptr);
    win::ui::SetToolkit(nullptr);
    fs::current_path(previousFolder_);
}

bool DesktopFixture::start(const std::string& argument) {
    // Each call builds a new StartUp, which replaces any earlier one, on the program folder with
    // the home folder as the start folder. It returns Main's answer, which main.cpp uses to decide
    // whether to run the forms.
    program = std::make_unique<StartUp>(programFolder(), win::WindowsPath(started));
    return program->Main(argument);
}

void DesktopFixture::close() {
    window().LblClose.click();
}

std::string DesktopFixture::programFolder() const {
    return win::WindowsPath(folder);
}

void DesktopFixture::writeFile(const std::string& relative, const std::string& content) {
    const fs::path file = folder / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

void DesktopFixture::copyShipped(const std::string& relative) {
    fs::create_directories((folder / relative).parent_path());
    fs::copy_file(SourceFolder() / relative, folder / relative,
                  fs::copy_options::overwrite_existing);
}

// Each change is "Section/key=value" to set a key, or "Section/-key" to blank its line. For
// example, "Main/W=1" makes the section "[Main]" and the key "W". Every matching line in that
// section is replaced. If no line matches, the assignment is put just before the next section
// header. If the section is the last one, it goes at the end; if the section is missing, a new one
// is added with it. A removal of an absent key changes nothing.
void DesktopFixture::writeSkin(const std::string& name, const std::vector<std::string>& changes) {
    // The shipped skin's description, its pictures drawn small for the test.
    std::ifstream in(SourceFolder() / "skins" / "Slate" / "Info.qsk");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    for (const std::string& change : changes) {
        const auto slash = change.find('/');
        const std::string section = "[" + change.substr(0, slash) + "]";
        const bool remove = change[slash + 1] == '-';
        const std::string assignment = change.substr(slash + (remove ? 2 : 1));
        const std::string key = assignment.substr(0, assignment.find('='));
        bool inSection = false;
        bool done = false;
        for (auto it = lines.begin(); it != lines.end(); ++it) {
            if (!it->empty() && (*it)[0] == '[') {
                if (inSection && !done && !remove) {
                    // After the insert, the iterator points at the new line, so the compare below
                    // leaves the section, and the header itself is handled on the next pass.
                    it = lines.insert(it, assignment);
                    done = true;
                }
                inSection = *it == section;
                continue;
            }
            if (inSection && it->rfind(key + "=", 0) == 0) {
                if (remove)
                    *it = "";
                else
                    *it = assignment;
                done = true;
            }
        }
        if (!done && !remove) {
            if (!inSection)
                lines.push_back(section);
            lines.push_back(assignment);
        }
    }
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    writeFile("skins/" + name + "/Info.qsk", text);
    // The pictures come from ZQ_PROGRAM_DIR, while the description comes from the source folder.
    for (const char* picture : {"main.bmp", "advanced.bmp", "info.bmp"}) {
        fs::copy_file(fs::path(ZQ_PROGRAM_DIR) / "skins" / "Slate" / picture,
                      folder / "skins" / name / picture, fs::copy_options::overwrite_existing);
    }
}

std::string DesktopFixture::value(const std::string& name) const {
    // Starts empty and is returned as readString leaves it.
    std::string out;
    win::registry::readString(win::HKEY_CURRENT_USER, kProgramKey, name, &out);
    return out;
}

void DesktopFixture::setValue(const std::string& name, const std::string& text) {
    win::registry::writeString(win::HKEY_CURRENT_USER, kProgramKey, name, text);
}

std::string DesktopFixture::document(const std::string& name) {
    std::ofstream(started / name, std::ios::binary) << "a document\n";
    return win::WindowsPath(started / name);
}

void DesktopFixture::fill(const std::vector<std::string>& entries, int selected) {
    auto& list = window().LstFile;
    // Works on the list control directly, not through the menu or a drop, so the server judges
    // nothing and Converted is left as it was.
    list.Clear();
    for (const auto& entry : entries)
        list.AddItem(entry);
    list.setListIndex(selected);
}

void DesktopFixture::listMenu(const std::string& item) {
    // The popup answer picks the named item at the top of the menu, or else from the ss_lst_move
    // submenu; an empty name closes the menu with no choice.
    toolkit.answerPopup([item](win::ui::Menu& menu) -> win::ui::Menu* {
        if (item.empty())
            return nullptr;
        if (auto* found = menu.child(item))
            return found;
        return menu.child("ss_lst_move")->child(item);
    });
    auto& list = window().LstFile;
    // A right click just inside the list. While busy, LstFile_MouseDown opens no menu, so the
    // answer goes unused.
    window().pressMouseAt(win::ui::kRightButton, 0, list.formLeft() + 5, list.formTop() + 5);
}

std::vector<std::string> DesktopFixture::boxTexts() const {
    std::vector<std::string> texts;
    // In the order the boxes were shown.
    for (const auto& box : boxes.shown())
        texts.push_back(box.text);
    return texts;
}

} // namespace lumatro::test
