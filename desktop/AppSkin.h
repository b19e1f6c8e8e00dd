#pragma once

// Skins: the built-in skin, skin folders "skins\<name>" beside the program with their
// description file Info.qsk, and carrying the layout in force onto the main window.

#include "SkinLayout.h"
#include "automation/Collection.h"

#include <string>

namespace win {
class zqIniFile;
}

namespace lumatro {

class AppText;
class frmMain;

class AppSkin {
public:
    AppSkin(std::string programFolder, const AppText& text, frmMain& window);

    // Loads the skin (or the built-in one for "None", "", or when there are no skins) and
    // applies it. False when the named skin could not be loaded or is corrupted and the
    // built-in skin stands in for it.
    bool LoadSkin(const std::string& name);
    bool ReadSkinFile(win::zqIniFile& f, const std::string& name);
    const std::string& CurrentSkin() const { return current_; }
    win::automation::CollectionPtr ListSkins() const;
    void SetDefSkin();
    void ApplySkin(int mode);
    bool textMode() const { return textMode_; }

    // The layout objects, one per skin entry.
    FormData Main;
    ControlSize Icon, Title, Close, Help;
    PictureData Info;
    ControlSize ZoneInfo, LabelInfo, List, BtnFirst, BtnPrevious, BtnNext, BtnLast, ProgressBar;
    ControlSize ChkMail, OptMail, ChkShow, OptShow, ChkLink, OptLink;
    ControlSize CmbCompress, LibCompress, BtnConvert, LibConvert;

private:
    void corrupted(const std::string& name);

    std::string folder_;
    const AppText& text_;
    frmMain& window_;
    std::string current_ = "None";
    bool textMode_ = false;
};

} // namespace lumatro
