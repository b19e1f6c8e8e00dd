/*
 * Keeps the 41 interface texts and fills them either from the built-in English values or from a
 * language file. Both paths are driven by the kKeys table through pointers to InterfaceTexts
 * members. LoadLanguageFile writes each value straight into texts_ in table order and checks it
 * against its row's Rule. One bad value puts the built-in texts back, so a file's texts are taken
 * whole or not at all. Messages shown on failure are built after the reset, so they use the
 * built-in texts.
 */
#include "AppText.h"

#include "files/Files.h"
#include "inifile/zqIniFile.h"
#include "machine/AsciiCase.h"
#include "machine/CodePageText.h"
#include "ui/MessageBox.h"

#include <array>

namespace lumatro {

namespace {

// Which values a language file may leave empty.
enum class Rule {
    Accepted,     // may be empty
    NotEmpty,     // an empty value corrupts the file
    PairWithLast, // corrupts the file only when the piece before it is empty too
};

// One row of the table: the file's key and section, the member it fills, its built-in value and
// its emptiness rule.
struct Key {
    const char* key;
    const char* section;
    std::string InterfaceTexts::*text;
    const char* builtIn;
    Rule rule;
};

using T = InterfaceTexts;

// In reading order.
const std::array<Key, 41> kKeys = {{
    {"AppWindowTitle", "APP", &T::AppWindowTitle, "Lumatro", Rule::Accepted},
    {"TextBtnConvert", "TEXT", &T::TextBtnConvert, "Convert", Rule::NotEmpty},
    {"TextLblCompress", "TEXT", &T::TextLblCompress, "Compression", Rule::NotEmpty},
    {"TextOptMail", "TEXT", &T::TextOptMail, "Send result by mail", Rule::NotEmpty},
    {"TextOptShow", "TEXT", &T::TextOptShow, "Show result file", Rule::NotEmpty},
    {"TextOptLink", "TEXT", &T::TextOptLink, "Merge files", Rule::NotEmpty},
    {"TextInfoInProgress", "TEXT", &T::TextInfoInProgress, "Conversion in progress ...",
     Rule::NotEmpty},
    {"DialogOpenTitle", "DIALOG", &T::DialogOpenTitle, "Open file", Rule::NotEmpty},
    {"DialogSaveTitle", "DIALOG", &T::DialogSaveTitle, "Save file ...", Rule::NotEmpty},
    {"DialogAllExtension", "DIALOG", &T::DialogAllExtension, "All", Rule::NotEmpty},
    {"DialogWordExtension", "DIALOG", &T::DialogWordExtension, "Word document", Rule::NotEmpty},
    {"DialogExcelExtension", "DIALOG", &T::DialogExcelExtension, "Excel document", Rule::NotEmpty},
    {"DialogPowerpointExtension", "DIALOG", &T::DialogPowerpointExtension, "Powerpoint document",
     Rule::NotEmpty},
    {"MenuLstOpen", "MENU", &T::MenuLstOpen, "Open", Rule::NotEmpty},
    {"MenuLstAdd", "MENU", &T::MenuLstAdd, "Add ...", Rule::NotEmpty},
    {"MenuLstRemove", "MENU", &T::MenuLstRemove, "Remove", Rule::NotEmpty},
    {"MenuLstClear", "MENU", &T::MenuLstClear, "Clear", Rule::NotEmpty},
    {"MenuLstMove", "MENU", &T::MenuLstMove, "Move", Rule::NotEmpty},
    {"MenuLstFirst", "MENU", &T::MenuLstFirst, "First", Rule::NotEmpty},
    {"MenuLstPrevious", "MENU", &T::MenuLstPrevious, "Previous", Rule::NotEmpty},
    {"MenuLstNext", "MENU", &T::MenuLstNext, "Next", Rule::NotEmpty},
    {"MenuLstLast", "MENU", &T::MenuLstLast, "Last", Rule::NotEmpty},
    {"MenuAppSkin", "MENU", &T::MenuAppSkin, "Skin ...", Rule::NotEmpty},
    {"MenuAppLanguage", "MENU", &T::MenuAppLanguage, "Language ...", Rule::NotEmpty},
    {"MenuAppClassic", "MENU", &T::MenuAppClassic, "Lumatro Classic", Rule::NotEmpty},
    {"MenuAppAdvanced", "MENU", &T::MenuAppAdvanced, "Lumatro Advanced", Rule::NotEmpty},
    {"InfoWindowTitle", "INFO", &T::InfoWindowTitle, "Information", Rule::NotEmpty},
    {"InfoEndConvert", "INFO", &T::InfoEndConvert, "File(s) converted", Rule::NotEmpty},
    {"InfoFileAlreadyConverted", "INFO", &T::InfoFileAlreadyConverted,
     "The file is already converted", Rule::NotEmpty},
    {"InfoFilesAlreadyConverted", "INFO", &T::InfoFilesAlreadyConverted,
     "The files are already converted", Rule::NotEmpty},
    {"ErrorWindowTitle", "ERROR", &T::ErrorWindowTitle, "Error", Rule::NotEmpty},
    {"ErrorZintorNotFound", "ERROR", &T::ErrorZintorNotFound,
     "Can't found the library ZINTOR : the program will shut down", Rule::NotEmpty},
    {"ErrorZintorConvert", "ERROR", &T::ErrorZintorConvert, "Error during convertion",
     Rule::NotEmpty},
    {"ErrorLanguageNotFound1", "ERROR", &T::ErrorLanguageNotFound1, "Can't load", Rule::Accepted},
    {"ErrorLanguageNotFound2", "ERROR", &T::ErrorLanguageNotFound2,
     "language : file not found or in use", Rule::PairWithLast},
    {"ErrorLanguageInvalid1", "ERROR", &T::ErrorLanguageInvalid1, "The language file",
     Rule::Accepted},
    {"ErrorLanguageInvalid2", "ERROR", &T::ErrorLanguageInvalid2, "is corrupted",
     Rule::PairWithLast},
    {"ErrorSkinNotFound1", "ERROR", &T::ErrorSkinNotFound1, "Can't load", Rule::Accepted},
    {"ErrorSkinNotFound2", "ERROR", &T::ErrorSkinNotFound2, "skin : files not found or in use",
     Rule::PairWithLast},
    {"ErrorSkinInvalid1", "ERROR", &T::ErrorSkinInvalid1, "The skin files", Rule::Accepted},
    {"ErrorSkinInvalid2", "ERROR", &T::ErrorSkinInvalid2, "are corrupted", Rule::PairWithLast},
}};

} // namespace

// Texts are usable from construction on, before any language file is loaded.
AppText::AppText(std::string programFolder) : folder_(std::move(programFolder)) {
    SetDefTexts();
}

void AppText::SetDefTexts() {
    language_ = "english";
    for (const Key& key : kKeys)
        texts_.*key.text = key.builtIn;
}

bool AppText::LoadLanguageFile(const std::string& name) {
    // With no .qlg file at all, the built-in texts are used and false is returned, without a
    // message.
    if (ListLanguages()->Count() == 0) {
        SetDefTexts();
        return false;
    }
    auto file = win::zqIniFile::create();
    if (file->LoadFile(folder_ + "\\language\\" + name + ".qlg") != 0) {
        // The reset comes before the message so it shows in the built-in texts, not in those of a
        // language loaded earlier.
        SetDefTexts();
        win::MessageBox(texts_.ErrorLanguageNotFound1 + " " + name + " " +
                            texts_.ErrorLanguageNotFound2,
                        texts_.ErrorWindowTitle, win::MB_OK);
        return false;
    }
    // Set before reading; a corrupt file resets it to "english" through SetDefTexts.
    language_ = name;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const Key& key = kKeys[i];
        // A file written on Windows is in its code page.
        const std::string& value = texts_.*key.text =
                                       win::Utf8TextOf(file->ReadKey(key.key, key.section));
        // PairWithLast looks at the row before, whose value is already stored in texts_; in the
        // table each such row follows its first half. Example: ErrorSkinNotFound1 and
        // ErrorSkinNotFound2 both empty corrupt the file, while either one alone being empty does
        // not.
        const bool corrupted = (key.rule == Rule::NotEmpty && value.empty()) ||
                               (key.rule == Rule::PairWithLast && value.empty() &&
                                (texts_.*kKeys[i - 1].text).empty());
        if (corrupted) {
            // The values read so far are already in texts_, so the reset comes before the message,
            // which then uses the built-in texts.
            SetDefTexts();
            win::MessageBox(texts_.ErrorLanguageInvalid1 + " " + name + ".qlg " +
                                texts_.ErrorLanguageInvalid2,
                            texts_.ErrorWindowTitle, win::MB_OK);
            return false;
        }
    }
    return true;
}

// Empty when the language path does not exist. Any name ending in ".qlg", in any case, is listed
// as the part before its first dot: "French.QLG" gives "French", and "fr.old.qlg" gives "fr".
win::automation::CollectionPtr AppText::ListLanguages() const {
    auto names = win::automation::Collection::create();
    const std::string folder = folder_ + "\\language";
    if (win::GetFileAttributes(folder) == win::INVALID_FILE_ATTRIBUTES)
        return names;
    for (const std::string& file : win::DirEntries(folder + "\\*")) {
        if (!win::endsWithIgnoringCase(file, ".qlg"))
            continue;
        names->Add(file.substr(0, file.find('.')));
    }
    return names;
}

} // namespace lumatro
