/*
 * Builds the program's own messages in English or in French. The choice is made by
 * setServerLanguage from the server's language name and kept in french_. fileError turns a Windows
 * error code into a short reason in the same language for the merged-PDF messages.
 */
#include "OwnTexts.h"

namespace lumatro {

// Any non-empty name other than "english" selects French; "english" and an empty name select
// English.
void OwnTexts::setServerLanguage(const std::string& language) {
    // The server knows two languages and names every other one "english".
    french_ = !language.empty() && language != "english";
}

std::string OwnTexts::serverEnded() const {
    if (french_)
        return "Le serveur de conversion s'est arrêté avant la fin de la conversion "
               "; les documents restés dans la liste n'ont pas été "
               "convertis. Relancez Lumatro pour les convertir.";
    return "The conversion server has ended before the batch did; the documents left in the "
           "list were not converted. Start Lumatro again to convert them.";
}

// to is the copy's target and stays is where the merged PDF remains; the reason comes from
// fileError.
std::string OwnTexts::mergedNotCopied(const std::string& to, win::DWORD error,
                                      const std::string& stays) const {
    if (french_)
        return "Le PDF réuni n'a pas pu être copié vers " + to + " (" + fileError(error) +
               ") : il reste à " + stays + ".";
    return "The merged PDF could not be copied to " + to + " (" + fileError(error) +
           "): it stays at " + stays + ".";
}

std::string OwnTexts::mergedNotRemoved(const std::string& to, const std::string& merged,
                                       win::DWORD error) const {
    if (french_)
        return "Le PDF réuni a été copié vers " + to + ", mais " + merged +
               " n'a pas pu être supprimé (" + fileError(error) + ").";
    return "The merged PDF was copied to " + to + ", but " + merged + " could not be removed (" +
           fileError(error) + ").";
}

// The five listed codes get a worded reason; any other code gives its number, e.g. 1234 as "error
// 1234" or "erreur 1234".
std::string OwnTexts::fileError(win::DWORD error) const {
    struct Reason {
        win::DWORD error;
        const char* english;
        const char* french;
    };
    static const Reason reasons[] = {
        {win::ERROR_ACCESS_DENIED, "access denied", "accès refusé"},
        {win::ERROR_SHARING_VIOLATION, "the file is in use",
         "le fichier est utilisé par un autre programme"},
        {win::ERROR_FILE_NOT_FOUND, "the file does not exist", "le fichier n'existe pas"},
        {win::ERROR_PATH_NOT_FOUND, "the folder does not exist", "le dossier n'existe pas"},
        {win::ERROR_INVALID_NAME, "the name is not valid", "le nom n'est pas valable"},
    };
    for (const Reason& reason : reasons)
        if (reason.error == error)
            return french_ ? reason.french : reason.english;
    return (french_ ? "erreur " : "error ") + std::to_string(error);
}

} // namespace lumatro
