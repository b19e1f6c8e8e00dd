#pragma once

// The program's own messages, those that no language file holds (a new key would change the
// set of 41 texts every language file must hold): in English, or in French while the
// conversion server speaks French, the language of the server's texts they stand beside.

#include "machine/WinTypes.h"

#include <string>

namespace lumatro {

class OwnTexts {
public:
    // The language the server took: "english", or one of its names for French.
    void setServerLanguage(const std::string& language);
    bool french() const { return french_; }

    std::string serverEnded() const;
    std::string mergedNotCopied(const std::string& to, win::DWORD error,
                                const std::string& stays) const;
    std::string mergedNotRemoved(const std::string& to, const std::string& merged,
                                 win::DWORD error) const;

private:
    std::string fileError(win::DWORD error) const;

    bool french_ = false;
};

} // namespace lumatro
