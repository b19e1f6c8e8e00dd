#pragma once

// The layout objects of a skin: for each skinned control a Classic and an Advanced set of
// position, size and visibility (ControlSize), for the window its size and background
// (FormData), for the busy panel its picture (PictureData). Each reads its entry from a skin
// description file and carries a set onto its control. Mode 0 is Classic, any other value
// Advanced.

#include "ui/Controls.h"
#include "ui/Form.h"

#include <cstdint>
#include <string>

namespace win {
class zqIniFile;
}

namespace lumatro {

// The largest window or control a skin may set, and the farthest it may place one: a screen
// shows no more, and a window of 32000 x 32000 pixels would take gigabytes to draw. A skin
// beyond it counts as corrupted.
inline constexpr int kLargestSkinNumber = 4096;

class ControlSize {
public:
    bool vCVisible = false;
    bool vAVisible = false;
    std::int16_t vCX = 0, vCY = 0, vCWidth = 0, vCHeight = 0;
    std::int16_t vAX = 0, vAY = 0, vAWidth = 0, vAHeight = 0;

    void SetDefValues(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                      bool visible, int mode);
    // Position and visibility only; valid when neither Classic number is 0.
    bool SetPos(win::zqIniFile& f, const std::string& VarName, const std::string& group);
    // Valid when none of the four Classic numbers is 0.
    bool SetValues(win::zqIniFile& f, const std::string& VarName, const std::string& group);
    void AssignPos(win::ui::Control& obj, int mode) const;
    // A property the control refuses is skipped; the others are still set.
    void AssignValues(win::ui::Control& obj, int mode) const;
};

class FormData {
public:
    win::ui::Picture vCPicture;
    std::int16_t vCWidth = 0, vCHeight = 0;
    win::ui::Picture vAPicture;
    std::int16_t vAWidth = 0, vAHeight = 0;

    void SetDefValues(std::int16_t width, std::int16_t height, int mode);
    // Valid when the picture is an existing file that loads and neither Classic size is 0.
    // An Advanced picture is read too: none when its key is missing, otherwise it must load.
    bool SetValues(win::zqIniFile& f, const std::string& VarName, const std::string& group);
    // The size; the picture only when a file skin is in force.
    void AssignValues(win::ui::Form& obj, int mode, bool fileSkin) const;
};

class PictureData {
public:
    win::ui::Picture vCPicture;
    win::ui::Picture vAPicture;

    // Valid when the Classic picture loads, and the Advanced one when its key names one.
    bool SetValues(win::zqIniFile& f, const std::string& VarName, const std::string& group);
    void AssignValues(win::ui::PictureBox& obj, int mode) const;
};

// A value of the description as text: one written on Windows is in the machine's code page.
std::string ReadSkinKey(win::zqIniFile& f, const std::string& key, const std::string& group);

// The picture a skin value names (absolute, or relative to the current folder): an existing
// ordinary file, not hidden or system, that loads as a picture; empty otherwise.
win::ui::Picture LoadSkinPicture(const std::string& name);

} // namespace lumatro
