// Interface texts and language files.

#include "DesktopFixture.h"
#include "OwnTexts.h"

#include <algorithm>
#include <fstream>

using namespace lumatro;
using namespace lumatro::test;

namespace {

struct Texts : DesktopFixture {
    AppText text{programFolder()};

    // The shipped English file with key lines replaced ("Key=" empties it, "" drops it).
    std::string englishWith(const std::vector<std::pair<std::string, std::string>>& lines) {
        std::ifstream in(SourceFolder() / "language" / "english.qlg");
        std::string out;
        for (std::string l; std::getline(in, l);) {
            for (const auto& [key, line] : lines)
                if (l.rfind(key + "=", 0) == 0)
                    l = line;
            out += l + "\n";
        }
        return out;
    }
    std::vector<std::string> names() const { return text.ListLanguages()->strings(); }
};

TEST_F(Texts, WithoutALanguageFolderStayBuiltInWithoutAWord) {
    EXPECT_FALSE(text.LoadLanguageFile("french"));
    EXPECT_EQ(text.CurrentLanguage(), "english");
    EXPECT_EQ(text.texts().TextBtnConvert, "Convert");
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Texts, ShippedFilesLoadWhole) {
    copyShipped("language/english.qlg");
    copyShipped("language/french.qlg");
    ASSERT_TRUE(text.LoadLanguageFile("french"));
    EXPECT_EQ(text.CurrentLanguage(), "french");
    EXPECT_EQ(text.texts().TextBtnConvert, "Convertir");
    EXPECT_EQ(text.texts().TextLblCompress, "Qualit\xC3\xA9") << "UTF-8 stays UTF-8";
    EXPECT_EQ(text.texts().DialogAllExtension, "Tous");
    ASSERT_TRUE(text.LoadLanguageFile("english"));
    EXPECT_EQ(text.texts().ErrorZintorConvert, "Error during convertion");
    EXPECT_EQ(text.texts().DialogSaveTitle, "Save file ...");
    EXPECT_EQ(text.texts().DialogAllExtension, "All");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Texts, WrittenOnWindowsAreReadInTheMachinesCodePage) {
    // "Qualité", "Réunir" and "€" as Windows-1252 has them.
    writeFile("language/windows.qlg",
              englishWith({{"TextLblCompress", "TextLblCompress=Qualit\xE9"},
                           {"TextOptLink", "TextOptLink=R\xE9unir les fichiers"},
                           {"InfoEndConvert", "InfoEndConvert=\x80 "}}));
    ASSERT_TRUE(text.LoadLanguageFile("windows"));
    EXPECT_EQ(text.texts().TextLblCompress, "Qualit\xC3\xA9");
    EXPECT_EQ(text.texts().TextOptLink, "R\xC3\xA9unir les fichiers");
    EXPECT_EQ(text.texts().InfoEndConvert, "\xE2\x82\xAC ");
}

TEST_F(Texts, AMissingFileGivesTheNotFoundMessageAndEnglish) {
    copyShipped("language/french.qlg");
    ASSERT_TRUE(text.LoadLanguageFile("french"));
    EXPECT_FALSE(text.LoadLanguageFile("german"));
    EXPECT_EQ(text.CurrentLanguage(), "english");
    EXPECT_EQ(text.texts().TextBtnConvert, "Convert") << "English, not the French in force before";
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Can't load german language : file not found or in use");
    EXPECT_EQ(boxes.shown()[0].title, "Error");
    EXPECT_EQ(boxes.shown()[0].style, win::MB_OK);
}

TEST_F(Texts, AreAllOrNothingByTheRulesOfEmptyValues) {
    struct Case {
        const char* key;
        const char* line;
        bool loads;
    } cases[] = {
        {"TextBtnConvert", "TextBtnConvert=", false},
        {"AppWindowTitle", "AppWindowTitle=", true},
        {"ErrorSkinNotFound1", "ErrorSkinNotFound1=", true},
        {"InfoFilesAlreadyConverted", "", false},
        {"DialogAllExtension", "DialogAllExtension=", false},
    };
    for (const Case& c : cases) {
        boxes.clear();
        writeFile("language/test.qlg", englishWith({{c.key, c.line}}));
        EXPECT_EQ(text.LoadLanguageFile("test"), c.loads) << c.key;
        EXPECT_EQ(text.CurrentLanguage(), c.loads ? "test" : "english") << c.key;
        EXPECT_EQ(boxes.shown().size(), c.loads ? 0u : 1u) << c.key;
    }
    writeFile("language/pair.qlg", englishWith({{"ErrorSkinNotFound1", "ErrorSkinNotFound1="},
                                                {"ErrorSkinNotFound2", "ErrorSkinNotFound2="}}));
    boxes.clear();
    EXPECT_FALSE(text.LoadLanguageFile("pair")) << "both pieces empty";
}

TEST_F(Texts, ACorruptedFileLeavesNoneOfItsTextsAndSaysSoInTheBuiltInWords) {
    const std::string changed =
        englishWith({{"TextOptMail", "TextOptMail=Par courriel"},
                     {"ErrorLanguageInvalid1", "ErrorLanguageInvalid1=Le fichier"},
                     {"MenuLstLast", "MenuLstLast="}});
    writeFile("language/broken.qlg", changed);
    EXPECT_FALSE(text.LoadLanguageFile("broken"));
    EXPECT_EQ(text.texts().TextOptMail, "Send result by mail");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "The language file broken.qlg is corrupted");
}

TEST_F(Texts, ListTheQlgFilesByTheirFirstNameInTheFoldersOrder) {
    copyShipped("language/english.qlg");
    writeFile("language/en.gb.qlg", "");
    writeFile("language/notes.txt", "");
    writeFile("language/UPPER.QLG", "");
    std::filesystem::create_directories(folder / "language" / "folder.qlg");
    auto listed = names();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"UPPER", "en", "english"}));
    EXPECT_FALSE(text.LoadLanguageFile("en")) << "no file en.qlg";
    EXPECT_EQ(boxTexts(),
              (std::vector<std::string>{"Can't load en language : file not found or in use"}));
}

// The program's own texts, beside those of the language files.
TEST(OwnTexts, AreFrenchWhileTheServerTookAFrenchName) {
    OwnTexts texts;
    for (const char* french : {"french",
                               "fran\xC3\xA7"
                               "ais",
                               "francais"}) {
        texts.setServerLanguage(french);
        EXPECT_TRUE(texts.french()) << french;
    }
    EXPECT_EQ(texts.serverEnded(),
              "Le serveur de conversion s'est arr\xC3\xAAt\xC3\xA9 avant la fin de la conversion ; "
              "les documents rest\xC3\xA9s dans la liste n'ont pas \xC3\xA9t\xC3\xA9 convertis. "
              "Relancez Lumatro pour les convertir.");
    EXPECT_EQ(texts.mergedNotRemoved("C:\\b.pdf", "C:\\a.pdf", win::ERROR_SHARING_VIOLATION),
              "Le PDF r\xC3\xA9uni a \xC3\xA9t\xC3\xA9 copi\xC3\xA9 vers C:\\b.pdf, mais "
              "C:\\a.pdf n'a pas pu \xC3\xAAtre supprim\xC3\xA9 (le fichier est utilis\xC3\xA9 "
              "par un autre programme).");
    texts.setServerLanguage("english");
    EXPECT_FALSE(texts.french());
    EXPECT_EQ(texts.mergedNotCopied("C:\\x\\b.pdf", 12345, "C:\\a.pdf"),
              "The merged PDF could not be copied to C:\\x\\b.pdf (error 12345): it stays at "
              "C:\\a.pdf.");
}

} // namespace
