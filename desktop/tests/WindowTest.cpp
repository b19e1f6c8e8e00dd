// The main window on the headless toolkit: its load sequence, the quality combo, the menus,
// the window popup, moving, closing and the help button.

#include "DesktopFixture.h"
#include "QLTaskbar.h"
#include "machine/Machine.h"
#include "registry/Registry.h"
#include "system/Shell.h"
#include "testsupport/ReadAll.h"
#include "testsupport/TestMachine.h"
#include "ui/Windows.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>

using namespace lumatro;
using namespace lumatro::test;
using win::ui::kLeftButton;
using win::ui::kRightButton;

namespace {

using Window = DesktopFixture;

std::vector<std::string> captions(const win::ui::Menu& submenu) {
    std::vector<std::string> out;
    for (const auto& item : submenu.children())
        if (item->Visible())
            out.push_back(item->Caption() + (item->Enabled() ? "" : " (off)"));
    return out;
}

TEST_F(Window, LoadsInItsOrderAndIsFirstShownByTheSkin) {
    copyShipped("language/english.qlg");
    std::vector<std::string> seen;
    server->onCall = [&](const std::string& call) {
        const bool proxy = !QLTaskbar::WindowRefs().empty();
        seen.push_back(call + (program->window()->Visible() ? " shown" : "") +
                       (proxy ? " proxy" : ""));
    };
    ASSERT_TRUE(start());
    EXPECT_EQ(seen, (std::vector<std::string>{"Language=english", "QualityList",
                                              "FullInstalled proxy", "ErrGestion=1 proxy"}));
    EXPECT_TRUE(window().Visible());
    EXPECT_EQ(window().CallMode, 0);
    EXPECT_TRUE(window().Converted);
    EXPECT_FALSE(window().busy());
    EXPECT_EQ(window().Timer1.Interval(), 0u);
    EXPECT_EQ(win::GetWindowText(QLTaskbar::WindowRefs().at(0).m_hOwner), "Lumatro");
    close();
}

TEST_F(Window, EndsWithoutShowingOrSavingWhenTheServerIsMissing) {
    serverRegistered = false;
    setValue("Mode", "Advanced");
    EXPECT_FALSE(start());
    EXPECT_EQ(program->exitCode(), 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Can't found the library ZINTOR : the program will shut down");
    EXPECT_EQ(boxes.shown()[0].title, "Error");
    EXPECT_EQ(boxes.shown()[0].style, win::MB_OK | win::MB_ICONERROR);
    EXPECT_EQ(win::ui::Form::loadedForms(), 0);
    EXPECT_EQ(value("Mode"), "Advanced");
    EXPECT_EQ(value("Language"), "");
}

// An empty hive too: SQLite would take it for a new one.
TEST_F(Window, EndsSayingWhichHiveOfTheRegistryIsDamaged) {
    for (const char* name : {"hkcu.sqlite", "hklm.sqlite"})
        for (const std::size_t size : {std::size_t{8192}, std::size_t{0}}) {
            SCOPED_TRACE(std::string(name) + ", " + std::to_string(size) + " bytes");
            const auto hive = win::machine::stateFile(name);
            const std::string damaged = zq::test::DamageStateFile(name, size);
            boxes.clear();
            EXPECT_FALSE(start());
            EXPECT_EQ(program->exitCode(), 1);
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_THAT(boxes.shown()[0].text,
                        ::testing::StartsWith("The registry of this machine cannot be read or "
                                              "written, so Lumatro cannot start:\r\n"));
            EXPECT_THAT(boxes.shown()[0].text, ::testing::HasSubstr(hive.string() + " is damaged"));
            EXPECT_EQ(boxes.shown()[0].title, "Error");
            EXPECT_EQ(win::ui::Form::loadedForms(), 0);
            program.reset();
            EXPECT_EQ(zq::test::readAll(hive), damaged);
            std::filesystem::remove(hive);
        }
}

TEST_F(Window, EndsInTheLoadedLanguageWhenThePrinterIsNotInstalled) {
    copyShipped("language/french.qlg");
    setValue("Language", "french");
    server->fullInstalled = false;
    EXPECT_FALSE(start());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "Erreur");
    EXPECT_EQ(boxes.shown()[0].text.rfind("La bibliothèque ZINTOR", 0), 0u);
    EXPECT_TRUE(QLTaskbar::WindowRefs().empty()) << "the proxy is removed";
    EXPECT_FALSE(win::IsClassRegistered(QLTaskbar::kProxyClass));
    EXPECT_EQ(value("Language"), "french");
    EXPECT_EQ(value("Skin"), "");
}

TEST_F(Window, SavesModeLanguageAndSkinAtClose) {
    struct Case {
        const char* mode;
        const char* hklmLanguage;
        const char* savedMode;
        const char* savedLanguage;
    } cases[] = {
        {nullptr, nullptr, "Classic", "english"},
        {"advanced", nullptr, "Classic", "english"},
        {"Advanced", nullptr, "Advanced", "english"},
        {nullptr, "french", "Classic", "french"},
    };
    copyShipped("language/english.qlg");
    copyShipped("language/french.qlg");
    for (const Case& c : cases) {
        win::registry::writeString(win::HKEY_CURRENT_USER, kProgramKey, "Mode",
                                   c.mode ? c.mode : "");
        setValue("Language", "");
        win::registry::writeString(win::HKEY_LOCAL_MACHINE, kProgramKey, "Language",
                                   c.hklmLanguage ? c.hklmLanguage : "");
        ASSERT_TRUE(start());
        EXPECT_EQ(window().mode(), std::string(c.savedMode) == "Advanced" ? 1 : 0);
        EXPECT_EQ(window().appText().CurrentLanguage(), c.savedLanguage);
        close();
        EXPECT_EQ(value("Mode"), c.savedMode);
        EXPECT_EQ(value("Language"), c.savedLanguage);
        EXPECT_EQ(value("Skin"), "None");
    }
}

TEST_F(Window, KeepsTheQualityPositionAcrossALanguageSwitch) {
    copyShipped("language/english.qlg");
    copyShipped("language/french.qlg");
    ASSERT_TRUE(start());
    auto& combo = window().cmbCompression;
    EXPECT_EQ(combo.items(), (std::vector<std::string>{"Default", "Low", "Medium", "High"}));
    EXPECT_EQ(combo.ListIndex(), 3) << "the first fill selects the last entry";
    combo.choose(1);
    window().setLanguage("french");
    EXPECT_EQ(combo.List(0), "Normale");
    EXPECT_EQ(combo.ListIndex(), 1);
    EXPECT_EQ(window().LblLibConvert.Caption(), "Convertir");
    EXPECT_EQ(window().ss_lst_add.Caption(), "Ajouter ...");
    EXPECT_EQ(win::GetWindowText(QLTaskbar::WindowRefs().at(0).m_hOwner), "Lumatro");
    EXPECT_EQ(server->language, "french");
    close();
}

TEST_F(Window, GreysTheMenusThatHaveNothingToOffer) {
    ASSERT_TRUE(start());
    EXPECT_FALSE(window().ss_app_language.Enabled());
    EXPECT_FALSE(window().ss_app_skin.Enabled());
    EXPECT_EQ(captions(window().ss_app_language), (std::vector<std::string>{"Vide (off)"}));
    close();

    copyShipped("language/english.qlg");
    copyShipped("language/french.qlg");
    writeSkin("Blue");
    ASSERT_TRUE(start());
    auto listed = captions(window().ss_app_language);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"english", "french"}));
    EXPECT_EQ(captions(window().ss_app_skin), (std::vector<std::string>{"Blue"}));
    EXPECT_TRUE(window().ss_app_language.Enabled());

    // Choosing items: a language, a skin.
    toolkit.answerPopup([](win::ui::Menu& menu) {
        auto* language = menu.child("ss_app_language");
        for (auto* item : language->arrayItems("ss_app_language_item"))
            if (item->Caption() == "french")
                return item;
        return static_cast<win::ui::Menu*>(nullptr);
    });
    window().pressMouseAt(kRightButton, 0, 200, 250);
    EXPECT_EQ(window().appText().CurrentLanguage(), "french");
    window().ss_app_skin.arrayItems("ss_app_skin_item")[0]->click();
    EXPECT_EQ(window().appSkin().CurrentSkin(), "Blue");
    close();
    EXPECT_EQ(value("Language"), "french");
    EXPECT_EQ(value("Skin"), "Blue");
}

TEST_F(Window, OpensItsPopupOnlyOnItsOwnSurfaceWhileIdle) {
    ASSERT_TRUE(start());
    window().pressMouseAt(kRightButton, 0, 200, 250); // below the list, no control there
    ASSERT_EQ(toolkit.popups().size(), 1u);
    const auto& shown = toolkit.popups()[0];
    EXPECT_EQ(shown.menu, "menu_app");
    ASSERT_EQ(shown.items.size(), 3u);
    EXPECT_EQ(shown.items[0].caption, "Skin ...");
    EXPECT_TRUE(shown.items[1].separator);
    EXPECT_EQ(shown.items[2].caption, "Language ...");
    EXPECT_FALSE(window().ss_app_classic.Enabled());
    EXPECT_TRUE(window().ss_app_advanced.Enabled());

    window().pressMouseAt(kRightButton, 0, 100, 100); // the list opens its own
    window().pressMouseAt(kRightButton, 0, 320, 262); // the Convert caption
    window().pressMouseAt(kLeftButton, 0, 200, 250);
    window().PctInfo.setVisible(true);
    window().pressMouseAt(kRightButton, 0, 200, 250);
    ASSERT_EQ(toolkit.popups().size(), 2u);
    EXPECT_EQ(toolkit.popups()[1].menu, "menu_lst");
    window().PctInfo.setVisible(false);
    close();
}

TEST_F(Window, MovesWithTheLeftButtonAloneAlsoWhileBusy) {
    ASSERT_TRUE(start());
    window().moveMouseAt(kLeftButton, 0, 200, 250);
    EXPECT_EQ(toolkit.systemMoves(), 1);
    window().moveMouseAt(kLeftButton | kRightButton, 0, 200, 250);
    window().moveMouseAt(0, 0, 200, 250);
    EXPECT_EQ(toolkit.systemMoves(), 1);
    window().PctInfo.setVisible(true);
    window().moveMouseAt(kLeftButton, 0, 200, 250);
    EXPECT_EQ(toolkit.systemMoves(), 2);
    window().PctInfo.setVisible(false);
    close();
}

TEST_F(Window, RefusesEveryCloseButTheTaskManagersWhileBusy) {
    ASSERT_TRUE(start());
    window().PctInfo.setVisible(true);
    close();
    window().closeRequested(); // the window system's close, through the taskbar proxy
    EXPECT_TRUE(window().loaded());
    EXPECT_EQ(value("Mode"), "");
    window().Unload(win::ui::UnloadMode::TaskManager);
    EXPECT_FALSE(window().loaded());
    EXPECT_EQ(value("Mode"), "Classic");
    EXPECT_TRUE(QLTaskbar::WindowRefs().empty());

    ASSERT_TRUE(start());
    window().closeRequested();
    EXPECT_FALSE(window().loaded()) << "idle, the window system's close closes it";
}

TEST_F(Window, OpensTheHelpAddressOfItsSetting) {
    ASSERT_TRUE(start());
    window().LblHelp.click();
    setValue("HelpAddress", "https://help.example/lumatro");
    window().LblHelp.click();
    const auto lines = win::RecordedShellLines("shell-open.log");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string("open\t") + kDefaultHelpAddress);
    EXPECT_EQ(lines[1], "open\thttps://help.example/lumatro");
    close();
}

} // namespace
