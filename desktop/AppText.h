#pragma once

// The interface texts: 41 named texts with their built-in English values, replaced all at
// once, or not at all, by a language file "language\<name>.qlg" beside the program, and the
// name of the language in force.

#include "automation/Collection.h"

#include <string>

namespace lumatro {

struct InterfaceTexts {
    std::string AppWindowTitle;
    std::string TextBtnConvert, TextLblCompress, TextOptMail, TextOptShow, TextOptLink,
        TextInfoInProgress;
    std::string DialogOpenTitle, DialogSaveTitle, DialogAllExtension, DialogWordExtension,
        DialogExcelExtension, DialogPowerpointExtension;
    std::string MenuLstOpen, MenuLstAdd, MenuLstRemove, MenuLstClear, MenuLstMove, MenuLstFirst,
        MenuLstPrevious, MenuLstNext, MenuLstLast, MenuAppSkin, MenuAppLanguage, MenuAppClassic,
        MenuAppAdvanced;
    std::string InfoWindowTitle, InfoEndConvert, InfoFileAlreadyConverted,
        InfoFilesAlreadyConverted;
    std::string ErrorWindowTitle, ErrorZintorNotFound, ErrorZintorConvert, ErrorLanguageNotFound1,
        ErrorLanguageNotFound2, ErrorLanguageInvalid1, ErrorLanguageInvalid2, ErrorSkinNotFound1,
        ErrorSkinNotFound2, ErrorSkinInvalid1, ErrorSkinInvalid2;
};

class AppText {
public:
    // programFolder: the Windows path of the program's folder, which holds "language".
    explicit AppText(std::string programFolder);

    const InterfaceTexts& texts() const { return texts_; }

    void SetDefTexts();
    // The file's texts and the name, or the built-in texts and "english" with a message
    // (none when there is no language file at all). True when the file's texts are in force.
    bool LoadLanguageFile(const std::string& name);
    const std::string& CurrentLanguage() const { return language_; }
    // The names of the language files present, in the order the folder lists them.
    win::automation::CollectionPtr ListLanguages() const;

private:
    std::string folder_;
    InterfaceTexts texts_;
    std::string language_;
};

} // namespace lumatro
