// Skins on the headless toolkit: the built-in skin, skin folders and their description files.

#include "DesktopFixture.h"
#include "files/Files.h"

#include <QImage>

using namespace lumatro;
using namespace lumatro::test;

namespace {

struct Skins : DesktopFixture {
    frmMain& w() { return window(); }
    // Writes the "Test" skin with the given changes, clears earlier boxes, and loads it. It
    // returns the skin then current: "Test" on success, otherwise the one the window fell back to.
    // A change reads Section/Key=value, or Section/-Key to leave the key out.
    std::string loadedWith(const std::vector<std::string>& changes) {
        writeSkin("Test", changes);
        boxes.clear();
        w().appSkin().LoadSkin("Test");
        return w().appSkin().CurrentSkin();
    }
    // In the order left, top, width, height, for comparing a whole layout at once.
    static std::vector<int> rect(const win::ui::Control& c) {
        return {c.Left(), c.Top(), c.Width(), c.Height()};
    }
};

TEST_F(Skins, TheBuiltInSkinLaysOutTheWindowAt421By311) {
    ASSERT_TRUE(start());
    EXPECT_EQ(w().Width(), 421);
    EXPECT_EQ(w().Height(), 311);
    EXPECT_EQ(w().Picture(), w().builtInBackground());
    EXPECT_EQ(w().Picture().width(), 421);
    EXPECT_FALSE(w().ImmIcon.Visible());
    EXPECT_FALSE(w().LblTitle.Visible());
    // The close button's 11 pixels end at 413, inside the 421-wide window.
    EXPECT_EQ(rect(w().LblClose), (std::vector<int>{402, 6, 11, 11}));
    EXPECT_EQ(rect(w().LblHelp), (std::vector<int>{383, 6, 11, 11}));
    EXPECT_EQ(rect(w().PctInfo), (std::vector<int>{51, 80, 321, 65}));
    EXPECT_EQ(rect(w().LblInfo), (std::vector<int>{32, 24, 257, 17}));
    EXPECT_EQ(rect(w().LblPrevious), (std::vector<int>{21, 65, 25, 24}));
    EXPECT_EQ(w().ImmIcon.Width(), 48) << "the icon keeps its own size";
    // 0x60C8F9 is red 96, green 200, blue 249, the colour QtWindowTest reads from the painted busy
    // panel.
    EXPECT_EQ(w().PctInfo.Picture().pixel(10, 10), 0x60C8F9u);
    EXPECT_EQ(w().PctInfo.Picture().width(), 321);
    EXPECT_EQ(w().Icon().width(), 48);
    // On a 1024-wide screen, (1024 - 421) / 2 = 301.
    EXPECT_EQ(w().Left(), (1024 - 421) / 2) << "centred when first shown";
    EXPECT_EQ(w().cmbCompression.Width(), 70);
    EXPECT_EQ(w().cmbCompression.Left(), 38) << "set on after the combo refused its height";
    EXPECT_TRUE(boxes.shown().empty());
    close();
    // Closing writes back the skin actually shown, "None".
    EXPECT_EQ(value("Skin"), "None");
}

TEST_F(Skins, WithoutSkinFoldersAreBuiltInWhateverTheRegistrySays) {
    setValue("Skin", "Blue");
    ASSERT_TRUE(start());
    EXPECT_EQ(w().appSkin().CurrentSkin(), "None");
    EXPECT_TRUE(boxes.shown().empty());
    close();
    EXPECT_EQ(value("Skin"), "Blue") << "a skin that did not load keeps the user's choice";
}

TEST_F(Skins, AGoneSkinIsReportedAndTheChoiceKept) {
    writeSkin("Other");
    setValue("Skin", "Gone");
    ASSERT_TRUE(start());
    EXPECT_EQ(boxTexts(),
              (std::vector<std::string>{"Can't load Gone skin : files not found or in use"}));
    EXPECT_EQ(w().appSkin().CurrentSkin(), "None");
    close();
    EXPECT_EQ(value("Skin"), "Gone");
}

// Skins are listed by the names in the skins folder. Only the exact "None" is dropped, so "none"
// stays, and the plain file "plain" is listed but fails to load.
TEST_F(Skins, AreListedByTheirFolderWithoutNoneAndPlainFilesFailToLoad) {
    writeSkin("none");
    writeSkin("None");
    writeFile("skins/plain", "");
    ASSERT_TRUE(start());
    auto listed = w().appSkin().ListSkins()->strings();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"none", "plain"}));
    EXPECT_EQ(loadedWith({}), "Test");
    w().appSkin().LoadSkin("none");
    EXPECT_EQ(w().appSkin().CurrentSkin(), "none");
    boxes.clear();
    w().appSkin().LoadSkin("plain");
    EXPECT_EQ(boxTexts(),
              (std::vector<std::string>{"Can't load plain skin : files not found or in use"}));
    close();
}

TEST_F(Skins, AppliesAValidFileWithItsPicturesAndNumbers) {
    writeSkin("Other");
    ASSERT_TRUE(start());
    // Traced: 12.5 gives 12 and 13.5 gives 14, so Close is 12 x 14. 11px gives 11. "no" keeps
    // Close visible, while "FALSE" hides Help. A missing ChkMailVisible leaves the option shown.
    // 4096 and -4096 are accepted as the outer bounds.
    EXPECT_EQ(loadedWith({"FormMain/ClassicCloseWidth=12.5", "FormMain/ClassicCloseHeight=13.5",
                          "FormMain/ClassicHelpWidth=11px", "Liste/ClassicListPosX=-5",
                          "FormMain/ClassicCloseVisible=no", "FormMain/ClassicHelpVisible=FALSE",
                          "Options/-ClassicChkMailVisible", "FormMain/ClassicTitleVisible=yes",
                          "Liste/ClassicListWidth=4096", "Liste/ClassicListPosY=-4096"}),
              "Test");
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(rect(w().LblClose), (std::vector<int>{402, 6, 12, 14}));
    EXPECT_TRUE(w().LblClose.Visible());
    EXPECT_EQ(w().LblHelp.Width(), 11);
    EXPECT_FALSE(w().LblHelp.Visible()) << "hidden, still moved and sized";
    EXPECT_EQ(w().LblHelp.Left(), 383);
    EXPECT_EQ(rect(w().LstFile), (std::vector<int>{-5, -4096, 4096, 144})) << "at the bounds";
    EXPECT_TRUE(w().OptMail.Visible());
    EXPECT_TRUE(w().LblTitle.Visible());
    EXPECT_NE(w().Picture(), w().builtInBackground());
    EXPECT_EQ(w().Picture().pixel(5, 5), w().appSkin().Main.vCPicture.pixel(5, 5));
    EXPECT_EQ(w().PctInfo.Picture(), w().appSkin().Info.vCPicture);
    // Loading makes the skin's folder the current directory.
    EXPECT_EQ(win::GetCurrentDirectory(), programFolder() + "\\skins\\Test");
    close();
}

TEST_F(Skins, CountAsCorruptedByTheirEntries) {
    writeSkin("Other");
    ASSERT_TRUE(start());
    // Each list fails the whole load. The cases are a zero or empty position, a missing key, text,
    // numbers past 16 bits, sizes and positions beyond ±4096, a picture missing or not an image,
    // and a text mode other than exactly "1", which leaves the removed Icon or Title keys
    // required. 4097 fails where 4096 passed above.
    const std::vector<std::vector<std::string>> corrupted = {
        {"Liste/ClassicListPosX=0"},
        {"Liste/ClassicListPosX="},
        {"Liste/-ClassicListPosX"},
        {"Liste/ClassicListPosX=abc"},
        {"Liste/ClassicListPosX=40000"},
        {"Liste/AdvancedListPosX=-40000"},
        // Beyond what a screen shows: a window of 32000 x 32000 would take gigabytes.
        {"FormMain/ClassicMainWidth=32000", "FormMain/ClassicMainHeight=32000"},
        {"FormMain/AdvancedMainHeight=4097"},
        {"Liste/ClassicListPosY=4097"},
        {"Options/ClassicOptMailWidth=-4097"},
        {"Convert/AdvancedBtnConvertPosX=-5000"},
        {"FormMain/ClassicMainPicture=missing.bmp"},
        {"FormMain/ClassicMainPicture=Info.qsk"},
        {"FormMain/AdvancedMainPicture=missing.bmp"},
        {"Info/ClassicInfoPicture="},
        {"Info/AdvancedInfoPicture=Info.qsk"},
        {"FormMain/TextMode=1 ", "FormMain/-ClassicIconPosX"},
        {"FormMain/TextMode=01", "FormMain/-ClassicIconPosX"},
        {"FormMain/TextMode=true", "FormMain/-ClassicTitlePosX"},
    };
    for (const auto& changes : corrupted) {
        // Loading Other first means each case starts from a loaded skin. The failed load must then
        // drop that skin's picture and size too.
        w().appSkin().LoadSkin("Other");
        EXPECT_EQ(loadedWith(changes), "None") << changes[0];
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{"The skin files Test are corrupted"}))
            << changes[0];
        EXPECT_EQ(w().Picture(), w().builtInBackground()) << "the old skin's picture is dropped";
        EXPECT_EQ(w().PctInfo.Picture(), w().builtInInfoPicture());
        EXPECT_EQ(w().Width(), 421);
    }
    // With exactly "1", the skin loads even though both the Title and Icon positions are missing.
    EXPECT_EQ(loadedWith({"FormMain/TextMode=1", "FormMain/-ClassicTitlePosX",
                          "FormMain/-ClassicIconPosX"}),
              "Test")
        << "text mode reads neither Icon nor Title";
    EXPECT_TRUE(w().appSkin().textMode());
    close();
}

TEST_F(Skins, ReadRelativePicturesFromTheSkinFolderAndTakeMissingAdvancedKeys) {
    ASSERT_TRUE(start());
    writeSkin("Test");
    std::filesystem::create_directories(folder / "skins" / "Test" / "pictures");
    std::filesystem::copy_file(folder / "skins" / "Test" / "main.bmp", folder / "skins" / "Test" /
                                                                           "pictures" /
                                                                           "d\xC3\xA9"
                                                                           "cor.bmp");
    // The name as a description written on Windows holds it: "décor" in Windows-1252.
    std::vector<std::string> changes = {"FormMain/ClassicMainPicture=pictures\\d\xE9"
                                        "cor.bmp",
                                        "FormMain/-AdvancedMainPicture",
                                        "Info/-AdvancedInfoPicture"};
    for (const char* key : {"AdvancedClosePosX", "AdvancedClosePosY", "AdvancedCloseWidth",
                            "AdvancedCloseHeight", "AdvancedCloseVisible"})
        changes.push_back(std::string("FormMain/-") + key);
    // The picture is found relative to the skin folder through its Windows-1252 name. The removed
    // Advanced close keys read as zeros and visible.
    EXPECT_EQ(loadedWith(changes), "Test");
    const ControlSize& c = w().appSkin().Close;
    EXPECT_EQ((std::vector<int>{c.vAX, c.vAY, c.vAWidth, c.vAHeight}),
              (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(c.vAVisible);
    EXPECT_EQ(w().appSkin().Main.vCPicture.width(), 421);
    // The Advanced pictures were left out, so they must be empty and not carried over from a skin
    // loaded earlier.
    EXPECT_FALSE(w().appSkin().Main.vAPicture) << "no Advanced picture of an earlier skin";
    EXPECT_FALSE(w().appSkin().Info.vAPicture);
    close();
}

// Whatever ZoneInfoVisible says, loading keeps the busy panel's visibility as it was: shown stays
// shown and hidden stays hidden.
TEST_F(Skins, NeverShowOrHideTheBusyPanel) {
    writeSkin("Test", {"Info/ClassicZoneInfoVisible=False"});
    ASSERT_TRUE(start());
    w().PctInfo.setVisible(true);
    w().appSkin().LoadSkin("Test");
    EXPECT_TRUE(w().PctInfo.Visible());
    w().PctInfo.setVisible(false);
    writeSkin("Shown", {"Info/ClassicZoneInfoVisible=True"});
    w().appSkin().LoadSkin("Shown");
    EXPECT_FALSE(w().PctInfo.Visible());
    close();
}

TEST_F(Skins, InAdvancedModeTakeTheClassicSetWhereNoAdvancedSetWasWritten) {
    setValue("Mode", "Advanced");
    // Wide gives an Advanced width and Close but no Advanced picture. Classic leaves out the
    // Advanced size, so Advanced mode falls back to the Classic layout: width 421, Close at 402.
    writeSkin("Wide", {"FormMain/AdvancedMainWidth=500", "FormMain/AdvancedCloseWidth=20",
                       "FormMain/AdvancedClosePosX=470", "FormMain/-AdvancedMainPicture"});
    writeSkin("Classic", {"FormMain/-AdvancedMainWidth", "FormMain/-AdvancedMainHeight"});
    ASSERT_TRUE(start());
    EXPECT_EQ(w().Width(), 421) << "the built-in skin in Advanced mode";
    EXPECT_TRUE(w().LstFile.Visible());
    EXPECT_EQ(w().LblClose.Left(), 402);
    w().appSkin().LoadSkin("Wide");
    EXPECT_EQ(w().Width(), 500);
    EXPECT_EQ(w().LblClose.Left(), 470);
    EXPECT_EQ(w().LblClose.Width(), 20);
    // With no Advanced picture, the window has no picture at all rather than the Classic one.
    EXPECT_FALSE(w().Picture()) << "no Advanced picture: none";
    w().appSkin().LoadSkin("Classic");
    EXPECT_EQ(w().Width(), 421);
    EXPECT_EQ(w().LblClose.Left(), 402);
    close();
    // Loading skins never changes the stored mode.
    EXPECT_EQ(value("Mode"), "Advanced");
}

TEST_F(Skins, ShipSlateWithAnAdvancedSetOfItsOwn) {
    setValue("Mode", "Advanced");
    writeSkin("Slate");
    setValue("Skin", "Slate");
    ASSERT_TRUE(start());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(w().appSkin().CurrentSkin(), "Slate");
    EXPECT_EQ(w().Width(), 561);
    EXPECT_EQ(w().Height(), 401);
    EXPECT_EQ(w().Picture(), w().appSkin().Main.vAPicture);
    EXPECT_EQ(w().Picture().width(), 561);
    EXPECT_EQ(w().Picture().height(), 401);
    EXPECT_EQ(w().PctInfo.Picture(), w().appSkin().Info.vAPicture);
    EXPECT_EQ(w().PctInfo.Picture().width(), 321);
    // The Advanced list box of Slate, as left, top, width, height.
    EXPECT_EQ(rect(w().LstFile), (std::vector<int>{46, 38, 468, 234}));
    EXPECT_TRUE(w().LblClose.Visible());
    EXPECT_TRUE(w().LblLibConvert.Visible());
    close();
}

} // namespace
