#pragma once

// A picture as the controls hold it: shared by reference, so that assigning one to several
// controls copies nothing, and an empty Picture clears a control's picture. Pictures are
// loaded from files (PNG, Windows bitmaps and the other formats of Qt's image readers) or
// from the program's resources.

#include "machine/WinTypes.h"

#include <memory>
#include <string>
#include <string_view>

class QImage;

namespace win::ui {

class Picture {
public:
    Picture() = default;
    explicit Picture(const QImage& image);

    bool isNull() const { return !image_; }
    explicit operator bool() const { return !isNull(); }
    int width() const;
    int height() const;
    // The colour at (x, y) as 0xRRGGBB; 0 outside the picture.
    std::uint32_t pixel(int x, int y) const;
    const QImage* image() const { return image_.get(); }

    // The same picture, not merely an equal one.
    bool operator==(const Picture& other) const { return image_ == other.image_; }

private:
    std::shared_ptr<const QImage> image_;
};

// The picture in a file (a Windows path); an empty Picture when the file is missing or is
// not a picture.
Picture LoadPicture(std::string_view path);

// A picture compiled into the program (a Qt resource ":/<name>"); empty when there is none.
Picture LoadResPicture(std::string_view name);

// Icon handles, as WM_GETICON and WM_SETICON pass them: one handle per picture, never 0.
using HICON = std::uintptr_t;
HICON IconHandle(const Picture& picture);
// The picture of a handle; empty for 0 or an unknown handle.
Picture IconPicture(HICON icon);

} // namespace win::ui
