/*
 * Reads a skin's description file Info.qsk from "skins\<name>" beside the program into the public
 * layout objects, and lays the main window out from them. When a skin is missing or a value fails
 * to read, it falls back to the built-in layout from SetDefSkin. LoadSkin is the entry point: it
 * loads the file and hands it to ReadSkinFile. ReadSkinFile reads the entries in a fixed order and
 * ends either in ApplySkin or in corrupted, which resets to the built-in skin and applies it.
 * current_ and textMode_ are shared state: in ApplySkin any current_ other than "None" marks a
 * file skin, and textMode_ narrows which entries ReadSkinFile reads.
 */
#include "AppSkin.h"

#include "AppText.h"
#include "SkinValues.h"
#include "files/Files.h"
#include "frmMain.h"
#include "inifile/zqIniFile.h"
#include "ui/MessageBox.h"

#include <functional>

namespace lumatro {

AppSkin::AppSkin(std::string programFolder, const AppText& text, frmMain& window)
    : folder_(std::move(programFolder)), text_(text), window_(window) {}

bool AppSkin::LoadSkin(const std::string& name) {
    bool loaded = true;
    // With no skin folder at all, the built-in skin is applied and false is returned without a
    // message, even when name is "None" or empty.
    if (ListSkins()->Count() == 0) {
        loaded = false;
    } else if (name != "None" && !name.empty()) {
        const std::string skinFolder = folder_ + "\\skins\\" + name;
        auto f = win::zqIniFile::create();
        // On success the result of ReadSkinFile is returned directly, since it applies the skin
        // (or the built-in one) itself. The fallback below runs only for a missing file, or for a
        // "None" or empty name, which returns true.
        if (f->LoadFile(skinFolder + "\\Info.qsk") == 0) {
            // Picture names in the description are relative to the skin's folder.
            win::SetCurrentDirectory(skinFolder);
            return ReadSkinFile(*f, name);
        }
        const InterfaceTexts& t = text_.texts();
        win::MessageBox(t.ErrorSkinNotFound1 + " " + name + " " + t.ErrorSkinNotFound2,
                        t.ErrorWindowTitle, win::MB_OK);
        loaded = false;
    }
    SetDefSkin();
    ApplySkin(window_.mode());
    return loaded;
}

bool AppSkin::ReadSkinFile(win::zqIniFile& f, const std::string& name) {
    // Set before reading because ApplySkin treats any name but "None" as a file skin; a failed
    // read goes through corrupted, whose SetDefSkin puts "None" back.
    current_ = name;
    textMode_ = ReadSkinFlag(ReadSkinKey(f, "TextMode", "FormMain"));
    struct Entry {
        std::function<bool()> read;
        bool textModeReads;
    };
    // Builds a reader for one ControlSize. Like the table's other lambdas, it holds references to
    // f and to the members, so it is valid only during this call.
    auto controls = [&](ControlSize& object, const char* entry, const char* group) {
        return [&object, &f, entry, group] { return object.SetValues(f, entry, group); };
    };
    // Entries are read in table order, stopping at the first one that fails. In text mode only
    // entries marked true are read, so Icon, Title, LibCompress and LibConvert keep whatever
    // values they held before.
    const Entry entries[] = {
        {[&] { return Icon.SetPos(f, "Icon", "FormMain"); }, false},
        {controls(Title, "Title", "FormMain"), false},
        {[&] { return Main.SetValues(f, "Main", "FormMain"); }, true},
        {controls(Close, "Close", "FormMain"), true},
        {controls(Help, "Help", "FormMain"), true},
        {[&] { return Info.SetValues(f, "Info", "Info"); }, true},
        {controls(ZoneInfo, "ZoneInfo", "Info"), true},
        {controls(LabelInfo, "LabelInfo", "Info"), true},
        {controls(List, "List", "Liste"), true},
        {controls(BtnFirst, "BtnFirst", "Liste"), true},
        {controls(BtnPrevious, "BtnPrevious", "Liste"), true},
        {controls(BtnNext, "BtnNext", "Liste"), true},
        {controls(BtnLast, "BtnLast", "Liste"), true},
        {controls(ProgressBar, "ProgressBar", "ProgressBar"), true},
        {controls(ChkMail, "ChkMail", "Options"), true},
        {controls(ChkShow, "ChkShow", "Options"), true},
        {controls(ChkLink, "ChkLink", "Options"), true},
        {controls(OptMail, "OptMail", "Options"), true},
        {controls(OptShow, "OptShow", "Options"), true},
        {controls(OptLink, "OptLink", "Options"), true},
        {controls(LibCompress, "LibCompress", "Compress"), false},
        {controls(CmbCompress, "CmbCompress", "Compress"), true},
        {controls(LibConvert, "LibConvert", "Convert"), false},
        {controls(BtnConvert, "BtnConvert", "Convert"), true},
    };
    for (const Entry& entry : entries) {
        if (textMode_ && !entry.textModeReads)
            continue;
        // Entries read before the failing one have already changed their objects; corrupted
        // replaces them with the built-in values.
        if (!entry.read()) {
            corrupted(name);
            return false;
        }
    }
    ApplySkin(window_.mode());
    return true;
}

void AppSkin::corrupted(const std::string& name) {
    const InterfaceTexts& t = text_.texts();
    win::MessageBox(t.ErrorSkinInvalid1 + " " + name + " " + t.ErrorSkinInvalid2,
                    t.ErrorWindowTitle, win::MB_OK);
    SetDefSkin();
    ApplySkin(window_.mode());
}

// Returns an empty collection when "skins" is missing or is not a folder. Names come in the order
// DirEntries gives them, and a folder named "None" is left out because that name means the
// built-in skin.
win::automation::CollectionPtr AppSkin::ListSkins() const {
    auto names = win::automation::Collection::create();
    const std::string folder = folder_ + "\\skins";
    const win::DWORD attributes = win::GetFileAttributes(folder);
    if (attributes == win::INVALID_FILE_ATTRIBUTES || !(attributes & win::FILE_ATTRIBUTE_DIRECTORY))
        return names;
    for (const std::string& entry : win::DirEntries(folder + "\\*", win::FILE_ATTRIBUTE_DIRECTORY))
        if (entry != "." && entry != ".." && entry != "None")
            names->Add(entry);
    return names;
}

void AppSkin::SetDefSkin() {
    // "None" is the name that ApplySkin and LoadSkin read as the built-in skin.
    current_ = "None";
    textMode_ = false;
    Main.SetDefValues(421, 311, 0);
    // The built-in skin brings its own pictures back; the last file skin's are dropped.
    Main.vCPicture = Main.vAPicture = {};
    Info.vCPicture = Info.vAPicture = {};
    Icon.SetDefValues(8, 8, 1, 1, false, 0);
    Title.SetDefValues(30, 8, 150, 15, false, 0);
    Close.SetDefValues(402, 6, 11, 11, true, 0);
    Help.SetDefValues(383, 6, 11, 11, true, 0);
    ZoneInfo.SetDefValues(51, 80, 321, 65, true, 0);
    LabelInfo.SetDefValues(32, 24, 257, 17, true, 0);
    List.SetDefValues(46, 38, 328, 144, true, 0);
    BtnFirst.SetDefValues(379, 65, 24, 24, true, 0);
    BtnPrevious.SetDefValues(21, 65, 25, 24, true, 0);
    BtnNext.SetDefValues(22, 118, 24, 24, true, 0);
    BtnLast.SetDefValues(378, 118, 24, 24, true, 0);
    ProgressBar.SetDefValues(33, 290, 352, 10, true, 0);
    ChkMail.SetDefValues(39, 200, 13, 13, true, 0);
    OptMail.SetDefValues(61, 200, 162, 17, true, 0);
    ChkShow.SetDefValues(39, 220, 13, 13, true, 0);
    OptShow.SetDefValues(61, 219, 137, 15, true, 0);
    ChkLink.SetDefValues(39, 239, 13, 13, true, 0);
    OptLink.SetDefValues(61, 238, 112, 15, true, 0);
    CmbCompress.SetDefValues(38, 257, 70, 21, true, 0);
    LibCompress.SetDefValues(111, 262, 150, 15, true, 0);
    BtnConvert.SetDefValues(286, 252, 106, 26, true, 0);
    LibConvert.SetDefValues(307, 257, 64, 15, true, 0);
}

void AppSkin::ApplySkin(int mode) {
    frmMain& w = window_;
    const bool fileSkin = current_ != "None";
    // The Advanced set exists only where a skin file wrote one: without it the window would
    // be of size 0 with every control hidden.
    if (mode != 0 && (!fileSkin || Main.vAWidth == 0 || Main.vAHeight == 0))
        mode = 0;
    // The window stays hidden from here until Show at the end, while each control is moved.
    w.Hide();
    w.setCaption("");
    Main.AssignValues(w, mode, fileSkin);
    // After Main.AssignValues, the built-in skin gets the window's own background and info
    // picture; a file skin's pictures come through Main and Info instead.
    if (!fileSkin) {
        w.setPicture(w.builtInBackground());
        w.PctInfo.setPicture(w.builtInInfoPicture());
    }
    Icon.AssignPos(w.ImmIcon, mode);
    Title.AssignValues(w.LblTitle, mode);
    Close.AssignValues(w.LblClose, mode);
    Help.AssignValues(w.LblHelp, mode);
    if (fileSkin)
        Info.AssignValues(w.PctInfo, mode);
    // The info panel's visibility before ZoneInfo is assigned is put back after it, so reapplying
    // a skin neither shows nor hides the panel.
    const bool busy = w.PctInfo.Visible();
    ZoneInfo.AssignValues(w.PctInfo, mode);
    w.PctInfo.setVisible(busy);
    LabelInfo.AssignValues(w.LblInfo, mode);
    List.AssignValues(w.LstFile, mode);
    BtnFirst.AssignValues(w.LblFirst, mode);
    BtnPrevious.AssignValues(w.LblPrevious, mode);
    BtnNext.AssignValues(w.LblNext, mode);
    BtnLast.AssignValues(w.LblLast, mode);
    ProgressBar.AssignValues(w.BarProgress, mode);
    // Skin entries named Chk* drive the window's Opt* controls, and the Opt* entries drive the
    // Lbl* labels beside them.
    ChkMail.AssignValues(w.OptMail, mode);
    OptMail.AssignValues(w.LblMail, mode);
    ChkShow.AssignValues(w.OptShow, mode);
    OptShow.AssignValues(w.LblShow, mode);
    ChkLink.AssignValues(w.OptLink, mode);
    OptLink.AssignValues(w.LblLink, mode);
    CmbCompress.AssignValues(w.cmbCompression, mode);
    LibCompress.AssignValues(w.LblCompress, mode);
    BtnConvert.AssignValues(w.LblConvert, mode);
    LibConvert.AssignValues(w.LblLibConvert, mode);
    w.Show();
}

} // namespace lumatro
