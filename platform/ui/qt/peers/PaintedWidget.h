#pragma once

// A widget that paints a picture at its top-left corner and a text over it: forms, picture
// boxes, images and labels.

#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace win::ui::widgets {

class PaintedWidget : public QWidget {
public:
    explicit PaintedWidget(QWidget* parent) : QWidget(parent) {}
    QPixmap pixmap;
    QString caption;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (!pixmap.isNull())
            painter.drawPixmap(0, 0, pixmap);
        if (!caption.isEmpty())
            painter.drawText(rect(), static_cast<int>(alignment | Qt::TextWordWrap), caption);
    }
};

} // namespace win::ui::widgets
