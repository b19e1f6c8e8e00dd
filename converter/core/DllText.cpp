#include "core/DllText.h"

namespace zintor {

namespace {

struct Text {
    const char* name;
    std::string DllText::*field;
    const char* english;
    const char* french;
};

const Text kTexts[] = {
    {"QualityDefault", &DllText::QualityDefault, "Default", "Defaut"},
    {"QualityLow", &DllText::QualityLow, "Low", "Basse"},
    {"QualityMedium", &DllText::QualityMedium, "Medium", "Moyenne"},
    {"QualityHigh", &DllText::QualityHigh, "High", "Elevée"},
    {"ErrorTitleBox", &DllText::ErrorTitleBox, "Error", "Erreur"},
    {"ErrorFileNotFound1", &DllText::ErrorFileNotFound1, "Can't open ", "Le fichier "},
    {"ErrorFileNotFound2", &DllText::ErrorFileNotFound2, " : convertion stopped",
     " n'existe pas : conversion annulé"},
    {"ErrorFileOccupied1", &DllText::ErrorFileOccupied1, "", "Le fichier "},
    {"ErrorFileOccupied2", &DllText::ErrorFileOccupied2,
     " is using by another program : can't convert",
     " est en cours d'utilisation : conversion impossible"},
    {"ErrorAppClosed", &DllText::ErrorAppClosed, " abnormally shut down : convertion stopped",
     " a été fermé prématurement : conversion annulé"},
    {"ErrorZintorNotFound", &DllText::ErrorZintorNotFound,
     "Can't found the ZINTOR dll : command canceled",
     "La librairie ZINTOR est introuvable : commande annulé"},
    {"ErrorFileInvalid", &DllText::ErrorFileInvalid,
     "Not valid file format or unknown file : commande canceled",
     "Format de fichier invalide ou fichier introuvable : commande annulé"},
    {"ErrorPDFFileNotFound1", &DllText::ErrorPDFFileNotFound1, "Can't generate file",
     "Impossible de généré le fichier"},
    {"ErrorPDFFileNotFound2", &DllText::ErrorPDFFileNotFound2, "", ""},
    {"ErrorUnknown1", &DllText::ErrorUnknown1, "Error n°", "Erreur n°"},
    {"ErrorUnknown2", &DllText::ErrorUnknown2, " : ", " : "},
    {"ErrorExcelFileEmpty", &DllText::ErrorExcelFileEmpty,
     "Excel file empty : ", "Fichier excel vide : "},
    {"ErrorOutputName1", &DllText::ErrorOutputName1, "Can't give the PDF file of ",
     "Le fichier PDF de "},
    {"ErrorOutputName2", &DllText::ErrorOutputName2,
     " a usable name of its own : convertion stopped",
     " ne peut pas recevoir un nom utilisable qui lui soit propre : conversion annulé"},
    {"ErrorOutputPath1", &DllText::ErrorOutputPath1, "The PDF file of ", "Le fichier PDF de "},
    {"ErrorOutputPath2", &DllText::ErrorOutputPath2,
     " must be named by a full path, from a drive or a root : convertion stopped",
     " doit être nommé par un chemin complet, depuis un lecteur ou une racine : conversion "
     "annulé"},
    {"ErrorDllLocked", &DllText::ErrorDllLocked,
     "The ZINTOR printer stayed busy with the batch of another conversion server : command "
     "canceled",
     "L'imprimante ZINTOR est restée occupée par le lot d'un autre serveur de conversion : "
     "commande annulé"},
};

} // namespace

std::string DllText::LoadLanguage(const std::string& Langue) {
    const bool french = Langue == "français" || Langue == "francais" || Langue == "french";
    if (!french && Langue != "english")
        return LoadLanguage("english");
    language_ = Langue;
    for (const Text& text : kTexts)
        this->*text.field = french ? text.french : text.english;
    return "";
}

std::vector<std::pair<std::string, std::string>> DllText::Texts() const {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const Text& text : kTexts)
        texts.emplace_back(text.name, this->*text.field);
    return texts;
}

} // namespace zintor
