/*
 * Reads a skin's Classic and Advanced layout values from a description file into ControlSize,
 * FormData and PictureData, and later carries one set onto a control or form. Each key is the
 * set's word, then the entry's name, then the property: for entry "List" the keys are
 * "ClassicListPosX", "AdvancedListWidth" and so on. The Set methods stop at the first bad value
 * and return false, and fields read before that point keep their new values. The Assign methods
 * swallow a ComError per property, so one refused property leaves the rest applied. Pictures go
 * through LoadSkinPicture, which accepts only existing ordinary files.
 */
#include "SkinLayout.h"

#include "SkinValues.h"
#include "files/Files.h"
#include "inifile/zqIniFile.h"
#include "machine/CodePageText.h"
#include "machine/ComError.h"

#include <functional>

namespace lumatro {

namespace {

// Runs one property write; a control that refuses it keeps its value.
void tryToSet(const std::function<void()>& write) {
    try {
        write();
    } catch (const win::ComError&) {
    }
}

// Reads the keys of a set into the fields; false for a number beyond what a screen shows.
bool readNumber(win::zqIniFile& f, const std::string& key, const std::string& group,
                std::int16_t& field) {
    // Empty or unreadable text reads 0 here rather than failing; only a number past 4096 either
    // way, such as 5000 or -4097, fails, and the field is then left untouched.
    auto value = ReadSkinNumber(ReadSkinKey(f, key, group));
    if (!value || *value > kLargestSkinNumber || *value < -kLargestSkinNumber)
        return false;
    field = *value;
    return true;
}

// The picture a key names; true when the key is empty or missing (no picture), false when it
// names no picture that loads.
bool readOptionalPicture(win::zqIniFile& f, const std::string& key, const std::string& group,
                         win::ui::Picture& field) {
    const std::string name = ReadSkinKey(f, key, group);
    // The field is overwritten even when loading fails, so a bad name leaves an empty picture in
    // it.
    field = LoadSkinPicture(name);
    return name.empty() || field;
}

} // namespace

void ControlSize::SetDefValues(std::int16_t x, std::int16_t y, std::int16_t width,
                               std::int16_t height, bool visible, int mode) {
    // The comma expressions set all five fields of one set within a single branch.
    if (mode == 0)
        vCX = x, vCY = y, vCWidth = width, vCHeight = height, vCVisible = visible;
    else
        vAX = x, vAY = y, vAWidth = width, vAHeight = height, vAVisible = visible;
}

bool ControlSize::SetPos(win::zqIniFile& f, const std::string& VarName, const std::string& group) {
    const std::string c = "Classic" + VarName;
    // The Visible key is read before the zero check but applied only after it, so a rejected
    // position leaves the old visibility.
    if (!readNumber(f, c + "PosX", group, vCX) || !readNumber(f, c + "PosY", group, vCY))
        return false;
    const std::string visible = ReadSkinKey(f, c + "Visible", group);
    // A 0 in either Classic coordinate, including one read from unreadable text, rejects the
    // entry; Advanced values are not checked for 0.
    if (vCX == 0 || vCY == 0)
        return false;
    vCVisible = ReadSkinVisible(visible);
    const std::string a = "Advanced" + VarName;
    if (!readNumber(f, a + "PosX", group, vAX) || !readNumber(f, a + "PosY", group, vAY))
        return false;
    vAVisible = ReadSkinVisible(ReadSkinKey(f, a + "Visible", group));
    return true;
}

bool ControlSize::SetValues(win::zqIniFile& f, const std::string& VarName,
                            const std::string& group) {
    const std::string c = "Classic" + VarName;
    if (!readNumber(f, c + "PosX", group, vCX) || !readNumber(f, c + "PosY", group, vCY) ||
        !readNumber(f, c + "Width", group, vCWidth) ||
        !readNumber(f, c + "Height", group, vCHeight))
        return false;
    const std::string visible = ReadSkinKey(f, c + "Visible", group);
    // Any Classic zero fails: "ClassicListWidth=abc" reads 0 and rejects the entry.
    if (vCX == 0 || vCY == 0 || vCWidth == 0 || vCHeight == 0)
        return false;
    vCVisible = ReadSkinVisible(visible);
    const std::string a = "Advanced" + VarName;
    if (!readNumber(f, a + "PosX", group, vAX) || !readNumber(f, a + "PosY", group, vAY) ||
        !readNumber(f, a + "Width", group, vAWidth) ||
        !readNumber(f, a + "Height", group, vAHeight))
        return false;
    vAVisible = ReadSkinVisible(ReadSkinKey(f, a + "Visible", group));
    return true;
}

void ControlSize::AssignPos(win::ui::Control& obj, int mode) const {
    const bool advanced = mode != 0;
    // Each property is written separately, visibility first and then position.
    tryToSet([&] { obj.setVisible(advanced ? vAVisible : vCVisible); });
    tryToSet([&] { obj.setLeft(advanced ? vAX : vCX); });
    tryToSet([&] { obj.setTop(advanced ? vAY : vCY); });
}

void ControlSize::AssignValues(win::ui::Control& obj, int mode) const {
    const bool advanced = mode != 0;
    tryToSet([&] { obj.setVisible(advanced ? vAVisible : vCVisible); });
    // The size is set before the position.
    tryToSet([&] { obj.setWidth(advanced ? vAWidth : vCWidth); });
    tryToSet([&] { obj.setHeight(advanced ? vAHeight : vCHeight); });
    tryToSet([&] { obj.setLeft(advanced ? vAX : vCX); });
    tryToSet([&] { obj.setTop(advanced ? vAY : vCY); });
}

void FormData::SetDefValues(std::int16_t width, std::int16_t height, int mode) {
    if (mode == 0)
        vCWidth = width, vCHeight = height;
    else
        vAWidth = width, vAHeight = height;
}

bool FormData::SetValues(win::zqIniFile& f, const std::string& VarName, const std::string& group) {
    win::ui::Picture picture =
        LoadSkinPicture(ReadSkinKey(f, "Classic" + VarName + "Picture", group));
    // A missing or unloadable Classic picture rejects the entry before any size is read, and
    // vCPicture keeps its earlier value.
    if (!picture)
        return false;
    vCPicture = picture;
    if (!readNumber(f, "Classic" + VarName + "Width", group, vCWidth) ||
        !readNumber(f, "Classic" + VarName + "Height", group, vCHeight))
        return false;
    if (vCWidth == 0 || vCHeight == 0)
        return false;
    // Short-circuit order: an Advanced size out of range stops the reading before the Advanced
    // picture, so vAPicture keeps its earlier value.
    return readNumber(f, "Advanced" + VarName + "Width", group, vAWidth) &&
           readNumber(f, "Advanced" + VarName + "Height", group, vAHeight) &&
           readOptionalPicture(f, "Advanced" + VarName + "Picture", group, vAPicture);
}

void FormData::AssignValues(win::ui::Form& obj, int mode, bool fileSkin) const {
    const bool advanced = mode != 0;
    tryToSet([&] { obj.setWidth(advanced ? vAWidth : vCWidth); });
    tryToSet([&] { obj.setHeight(advanced ? vAHeight : vCHeight); });
    // setPicture is not wrapped in tryToSet, so a ComError it throws reaches the caller.
    if (fileSkin)
        obj.setPicture(advanced ? vAPicture : vCPicture);
}

bool PictureData::SetValues(win::zqIniFile& f, const std::string& VarName,
                            const std::string& group) {
    win::ui::Picture picture =
        LoadSkinPicture(ReadSkinKey(f, "Classic" + VarName + "Picture", group));
    if (!picture)
        return false;
    vCPicture = picture;
    // The Advanced key is read only once the Classic picture is accepted; an empty key leaves
    // vAPicture empty and still succeeds.
    return readOptionalPicture(f, "Advanced" + VarName + "Picture", group, vAPicture);
}

void PictureData::AssignValues(win::ui::PictureBox& obj, int mode) const {
    obj.setPicture(mode != 0 ? vAPicture : vCPicture);
}

std::string ReadSkinKey(win::zqIniFile& f, const std::string& key, const std::string& group) {
    return win::Utf8TextOf(f.ReadKey(key, group));
}

win::ui::Picture LoadSkinPicture(const std::string& name) {
    if (name.empty())
        return {};
    // GetFileAttributes resolves a relative name against the current folder.
    const win::DWORD attributes = win::GetFileAttributes(name);
    constexpr win::DWORD notOrdinary =
        win::FILE_ATTRIBUTE_DIRECTORY | win::FILE_ATTRIBUTE_HIDDEN | win::FILE_ATTRIBUTE_SYSTEM;
    // INVALID_FILE_ATTRIBUTES covers a missing file; folders, hidden files and system files are
    // refused before LoadPicture is tried.
    if (attributes == win::INVALID_FILE_ATTRIBUTES || (attributes & notOrdinary))
        return {};
    return win::ui::LoadPicture(name);
}

} // namespace lumatro
