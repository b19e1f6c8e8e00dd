#include "core/DllText.h"

#include <gtest/gtest.h>
#include <string>

using zintor::DllText;

namespace {

struct Text {
    std::string DllText::*field;
    const char* english;
    const char* french;
};

// Non-ASCII bytes are spelled out so that the table does not depend on the source's encoding.
const Text kTexts[] = {
    {&DllText::QualityDefault, "Default", "Defaut"},
    {&DllText::QualityLow, "Low", "Basse"},
    {&DllText::QualityMedium, "Medium", "Moyenne"},
    {&DllText::QualityHigh, "High",
     "Elev\xC3\xA9"
     "e"},
    {&DllText::ErrorTitleBox, "Error", "Erreur"},
    {&DllText::ErrorFileNotFound1, "Can't open ", "Le fichier "},
    {&DllText::ErrorFileNotFound2, " : convertion stopped",
     " n'existe pas : conversion annul\xC3\xA9"},
    {&DllText::ErrorFileOccupied1, "", "Le fichier "},
    {&DllText::ErrorFileOccupied2, " is using by another program : can't convert",
     " est en cours d'utilisation : conversion impossible"},
    {&DllText::ErrorAppClosed, " abnormally shut down : convertion stopped",
     " a \xC3\xA9"
     "t\xC3\xA9"
     " ferm\xC3\xA9"
     " pr\xC3\xA9"
     "maturement : conversion annul\xC3\xA9"},
    {&DllText::ErrorZintorNotFound, "Can't found the ZINTOR dll : command canceled",
     "La librairie ZINTOR est introuvable : commande annul\xC3\xA9"},
    {&DllText::ErrorFileInvalid, "Not valid file format or unknown file : commande canceled",
     "Format de fichier invalide ou fichier introuvable : commande annul\xC3\xA9"},
    {&DllText::ErrorPDFFileNotFound1, "Can't generate file",
     "Impossible de g\xC3\xA9"
     "n\xC3\xA9"
     "r\xC3\xA9"
     " le fichier"},
    {&DllText::ErrorPDFFileNotFound2, "", ""},
    {&DllText::ErrorUnknown1, "Error n\xC2\xB0", "Erreur n\xC2\xB0"},
    {&DllText::ErrorUnknown2, " : ", " : "},
    {&DllText::ErrorExcelFileEmpty, "Excel file empty : ", "Fichier excel vide : "},
};

} // namespace

TEST(DllTexts, AreTheEnglishAndFrenchTextsByteForByte) {
    DllText text;
    text.LoadLanguage("english");
    for (const auto& t : kTexts) {
        EXPECT_EQ(text.*t.field, t.english);
    }
    text.LoadLanguage("french");
    for (const auto& t : kTexts) {
        EXPECT_EQ(text.*t.field, t.french);
    }
}

TEST(DllTexts, LoadFrenchUnderItsThreeNamesAndKeepTheName) {
    for (const char* name : {"french",
                             "fran\xC3\xA7"
                             "ais",
                             "francais"}) {
        DllText text;
        text.LoadLanguage(name);
        EXPECT_EQ(text.Language(), name);
        EXPECT_EQ(text.ErrorTitleBox, "Erreur");
    }
}

TEST(DllTexts, FallBackToEnglishForAnyOtherNameComparedExactly) {
    for (const char* name : {"Deutsch", "French", "", " english"}) {
        DllText text;
        text.LoadLanguage("french");
        EXPECT_EQ(text.LoadLanguage(name), "");
        EXPECT_EQ(text.Language(), "english") << name;
        EXPECT_EQ(text.ErrorTitleBox, "Error") << name;
    }
}
