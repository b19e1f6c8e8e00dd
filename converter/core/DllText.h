#pragma once

// The server's own texts, in English or French. Field names are the ones the texts are known
// by; every text is kept exactly, blanks at either end included.

#include <string>
#include <utility>
#include <vector>

namespace zintor {

class DllText {
public:
    std::string QualityDefault;
    std::string QualityLow;
    std::string QualityMedium;
    std::string QualityHigh;
    std::string ErrorTitleBox;
    std::string ErrorFileNotFound1;
    std::string ErrorFileNotFound2;
    std::string ErrorFileOccupied1;
    std::string ErrorFileOccupied2;
    std::string ErrorAppClosed;
    std::string ErrorZintorNotFound;
    std::string ErrorFileInvalid;
    std::string ErrorPDFFileNotFound1;
    std::string ErrorPDFFileNotFound2;
    std::string ErrorUnknown1;
    std::string ErrorUnknown2;
    std::string ErrorExcelFileEmpty;
    // A document whose PDF cannot be given the output name it gets (a destination without a
    // file name or whose extension is not ".pdf", a name with a line break, the PDF of an
    // earlier document of the batch).
    std::string ErrorOutputName1;
    std::string ErrorOutputName2;
    // A document whose PDF is named by no full path: where it would go depends on where a
    // process stands.
    std::string ErrorOutputPath1;
    std::string ErrorOutputPath2;
    // A batch that waited in vain for the batch of another server of the machine.
    std::string ErrorDllLocked;

    // Names are compared exactly: "french", "français" and "francais" load French, "english"
    // English; any other name loads English and reads back as "english". Always returns "".
    std::string LoadLanguage(const std::string& Langue);
    const std::string& Language() const { return language_; }
    // Every text with its field name, in the order of the fields.
    std::vector<std::pair<std::string, std::string>> Texts() const;

private:
    std::string language_;
};

} // namespace zintor
