#include "ui/Picture.h"

#include "files/Files.h"

#include <QImage>
#include <map>
#include <mutex>

namespace win::ui {

Picture::Picture(const QImage& image) {
    if (!image.isNull())
        image_ = std::make_shared<const QImage>(image);
}

int Picture::width() const {
    return image_ ? image_->width() : 0;
}

int Picture::height() const {
    return image_ ? image_->height() : 0;
}

std::uint32_t Picture::pixel(int x, int y) const {
    if (!image_ || !image_->valid(x, y))
        return 0;
    return image_->pixel(x, y) & 0xFFFFFFu;
}

Picture LoadPicture(std::string_view path) {
    auto host = HostPath(path);
    if (!host)
        return {};
    QImage image;
    if (!image.load(QString::fromStdString(host->string())))
        return {};
    return Picture(image);
}

Picture LoadResPicture(std::string_view name) {
    QImage image;
    if (!image.load(":/" + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))))
        return {};
    return Picture(image);
}

namespace {

struct IconTable {
    std::mutex lock;
    std::map<const QImage*, HICON> handles;
    std::map<HICON, Picture> pictures;
    HICON next = 0x10000;
};

IconTable& icons() {
    static IconTable table;
    return table;
}

} // namespace

HICON IconHandle(const Picture& picture) {
    if (picture.isNull())
        return 0;
    auto& table = icons();
    std::lock_guard guard(table.lock);
    auto found = table.handles.find(picture.image());
    if (found != table.handles.end())
        return found->second;
    const HICON handle = table.next++;
    table.handles[picture.image()] = handle;
    table.pictures[handle] = picture; // keeps the image, so its address is never reused
    return handle;
}

Picture IconPicture(HICON icon) {
    auto& table = icons();
    std::lock_guard guard(table.lock);
    auto found = table.pictures.find(icon);
    return found == table.pictures.end() ? Picture() : found->second;
}

} // namespace win::ui
