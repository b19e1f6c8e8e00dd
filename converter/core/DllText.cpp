#include "core/DllText.h"

namespace zintor {

namespace {

void loadEnglish(DllText& t) {
    t.QualityDefault = "Default";
    t.QualityLow = "Low";
    t.QualityMedium = "Medium";
    t.QualityHigh = "High";
    t.ErrorTitleBox = "Error";
    t.ErrorFileNotFound1 = "Can't open ";
    t.ErrorFileNotFound2 = " : convertion stopped";
    t.ErrorFileOccupied1 = "";
    t.ErrorFileOccupied2 = " is using by another program : can't convert";
    t.ErrorAppClosed = " abnormally shut down : convertion stopped";
    t.ErrorZintorNotFound = "Can't found the ZINTOR dll : command canceled";
    t.ErrorFileInvalid = "Not valid file format or unknown file : commande canceled";
    t.ErrorPDFFileNotFound1 = "Can't generate file";
    t.ErrorPDFFileNotFound2 = "";
    t.ErrorUnknown1 = "Error n°";
    t.ErrorUnknown2 = " : ";
    t.ErrorExcelFileEmpty = "Excel file empty : ";
    t.ErrorOutputName1 = "Can't give the PDF file of ";
    t.ErrorOutputName2 = " a usable name of its own : convertion stopped";
}

void loadFrench(DllText& t) {
    t.QualityDefault = "Defaut";
    t.QualityLow = "Basse";
    t.QualityMedium = "Moyenne";
    t.QualityHigh = "Elevée";
    t.ErrorTitleBox = "Erreur";
    t.ErrorFileNotFound1 = "Le fichier ";
    t.ErrorFileNotFound2 = " n'existe pas : conversion annulé";
    t.ErrorFileOccupied1 = "Le fichier ";
    t.ErrorFileOccupied2 = " est en cours d'utilisation : conversion impossible";
    t.ErrorAppClosed = " a été fermé prématurement : conversion annulé";
    t.ErrorZintorNotFound = "La librairie ZINTOR est introuvable : commande annulé";
    t.ErrorFileInvalid = "Format de fichier invalide ou fichier introuvable : commande annulé";
    t.ErrorPDFFileNotFound1 = "Impossible de généré le fichier";
    t.ErrorPDFFileNotFound2 = "";
    t.ErrorUnknown1 = "Erreur n°";
    t.ErrorUnknown2 = " : ";
    t.ErrorExcelFileEmpty = "Fichier excel vide : ";
    t.ErrorOutputName1 = "Le fichier PDF de ";
    t.ErrorOutputName2 = " ne peut pas recevoir un nom utilisable qui lui soit propre : "
                         "conversion annulé";
}

} // namespace

std::string DllText::LoadLanguage(const std::string& Langue) {
    language_ = Langue;
    if (Langue == "français" || Langue == "francais" || Langue == "french") {
        loadFrench(*this);
    } else if (Langue == "english") {
        loadEnglish(*this);
    } else {
        LoadLanguage("english");
    }
    return "";
}

} // namespace zintor
