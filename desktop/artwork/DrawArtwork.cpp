// Draws the program's own artwork at build time: the built-in skin's background (421 x 311),
// its busy panel (321 x 65, one colour) and the program icon (48 x 48), and the pictures of
// the skin folder shipped beside the program, for both of its sets.
//
//   zq-lumatro-artwork builtin DIR   background.png, info.png, icon.png
//   zq-lumatro-artwork slate DIR     main.bmp, advanced.bmp (its Advanced set), info.bmp

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <cstdio>

namespace {

struct Palette {
    QColor bodyTop, bodyBottom, title, titleText, listBack, listFrame, button, buttonLight, arrow,
        pillTop, pillBottom, small, panel;
};

const Palette kBuiltIn{{0xEE, 0xF3, 0xF9}, {0xD3, 0xDE, 0xEB}, {0x1B, 0x2D, 0x5C},
                       {0xFF, 0xFF, 0xFF}, {0xCF, 0xE9, 0xFC}, {0x7F, 0xA9, 0xD6},
                       {0x2E, 0x6C, 0xC0}, {0x7C, 0xB4, 0xEE}, {0xFF, 0xFF, 0xFF},
                       {0xBF, 0xE3, 0xFB}, {0x6A, 0xB2, 0xEC}, {0x8E, 0xB8, 0xE8},
                       {0xE4, 0xEC, 0xF5}};

const Palette kSlate{{0xE6, 0xE7, 0xE9}, {0xC4, 0xC7, 0xCC}, {0x3A, 0x3F, 0x47}, {0xF2, 0xF2, 0xF2},
                     {0xE2, 0xE5, 0xE9}, {0x8A, 0x90, 0x99}, {0x5B, 0x63, 0x6E}, {0x9A, 0xA2, 0xAD},
                     {0xFF, 0xFF, 0xFF}, {0xDA, 0xDD, 0xE2}, {0xA6, 0xAC, 0xB5}, {0xA0, 0xA6, 0xAF},
                     {0xDC, 0xDF, 0xE3}};

void arrow(QPainter& p, const QRectF& circle, bool up, int count, const QColor& colour) {
    const double w = circle.width() * 0.42;
    const double h = circle.height() * 0.2;
    const double cx = circle.center().x();
    double cy = circle.center().y() - (count - 1) * h * 0.55;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (int i = 0; i < count; ++i) {
        const double tip = up ? cy - h : cy + h;
        const double base = up ? cy + h : cy - h;
        p.drawPolygon(
            QPolygonF({QPointF(cx, tip), QPointF(cx + w / 2, base), QPointF(cx - w / 2, base)}));
        cy += h * 1.1;
    }
}

void roundButton(QPainter& p, const QRectF& r, const Palette& c, bool up, int arrows) {
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, c.buttonLight);
    shade.setColorAt(1, c.button);
    p.setPen(QPen(c.button.darker(130), 1));
    p.setBrush(shade);
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    arrow(p, r, up, arrows, c.arrow);
}

void smallButton(QPainter& p, const QRectF& r, const Palette& c, const QString& mark) {
    p.setPen(QPen(c.titleText, 1));
    p.setBrush(c.small);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    QFont font("DejaVu Sans");
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(c.title);
    p.drawText(r, Qt::AlignCenter, mark);
}

// Where the artwork draws what the skin's controls lie over: the rectangles of the skin's
// entries, as its description file gives them.
struct Layout {
    QSize window;
    QRect help, close, list, previous, next, first, last, options, convert, progress;
};

// The built-in layout, which Slate's Classic set takes over.
const Layout kClassic{{421, 311},          {383, 6, 11, 11},   {402, 6, 11, 11},
                      {46, 38, 328, 144},  {21, 65, 25, 24},   {22, 118, 24, 24},
                      {379, 65, 24, 24},   {378, 118, 24, 24}, {39, 200, 222, 77},
                      {286, 252, 106, 26}, {33, 290, 352, 10}};

// Slate's Advanced set: a larger window around a larger list.
const Layout kSlateAdvanced{{561, 401},          {523, 6, 11, 11},   {542, 6, 11, 11},
                            {46, 38, 468, 234},  {21, 65, 25, 24},   {22, 208, 24, 24},
                            {519, 65, 24, 24},   {518, 208, 24, 24}, {39, 290, 262, 77},
                            {426, 342, 106, 26}, {33, 380, 492, 10}};

QImage background(const Palette& c, const Layout& l) {
    const int width = l.window.width();
    const int height = l.window.height();
    QImage image(width, height, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient body(0, 0, 0, height);
    body.setColorAt(0, c.bodyTop);
    body.setColorAt(1, c.bodyBottom);
    p.fillRect(image.rect(), body);

    // The title bar with the product's name, and its help and close buttons.
    p.fillRect(QRect(0, 0, width, 24), c.title);
    p.fillRect(QRect(0, 24, width, 2), c.title.lighter(160));
    QFont title("DejaVu Sans");
    title.setPixelSize(14);
    title.setBold(true);
    p.setFont(title);
    p.setPen(c.titleText);
    p.drawText(QRect(12, 3, 200, 18), Qt::AlignLeft | Qt::AlignVCenter, "Lumatro");
    smallButton(p, l.help, c, "?");
    smallButton(p, l.close, c, QString::fromUtf8("\u00D7"));

    // The pale sky behind the list.
    p.setPen(QPen(c.listFrame, 1));
    p.setBrush(c.listBack);
    p.drawRoundedRect(QRectF(l.list).adjusted(-5.5, -5.5, 6.5, 6.5), 8, 8);

    // The single steps on the left, the ends on the right.
    roundButton(p, l.previous, c, true, 1);
    roundButton(p, l.next, c, false, 1);
    roundButton(p, l.first, c, true, 2);
    roundButton(p, l.last, c, false, 2);

    // The options and the quality below the list.
    p.setPen(QPen(c.listFrame, 1));
    p.setBrush(c.panel);
    p.drawRoundedRect(QRectF(l.options).adjusted(-8.5, -5.5, 19.5, 5.5), 6, 6);

    // The pill of the Convert button; its caption is a label over it.
    const QRectF pillArea(l.convert);
    QLinearGradient pill(pillArea.topLeft(), pillArea.bottomLeft());
    pill.setColorAt(0, c.pillTop);
    pill.setColorAt(1, c.pillBottom);
    p.setPen(QPen(c.button, 1.2));
    p.setBrush(pill);
    p.drawRoundedRect(pillArea.adjusted(0.5, 0.5, -0.5, -0.5), pillArea.height() / 2 - 0.5,
                      pillArea.height() / 2 - 0.5);

    // The groove of the progress bar.
    p.setPen(QPen(c.listFrame, 1));
    p.setBrush(c.panel.darker(105));
    p.drawRoundedRect(QRectF(l.progress).adjusted(-1.5, -1.5, 2.5, 2.5), 4, 4);
    return image;
}

QImage plain(int width, int height, const QColor& colour) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

QImage icon() {
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kBuiltIn.title);
    p.drawRoundedRect(QRectF(1, 1, 46, 46), 9, 9);
    // A page with a folded corner, and a sky-blue arrow into it.
    QPainterPath page;
    page.moveTo(14, 8);
    page.lineTo(29, 8);
    page.lineTo(36, 15);
    page.lineTo(36, 40);
    page.lineTo(14, 40);
    page.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setBrush(QColor(0xB9, 0xC8, 0xDE));
    p.drawPolygon(QPolygonF({QPointF(29, 8), QPointF(36, 15), QPointF(29, 15)}));
    p.setBrush(QColor(96, 200, 249));
    p.drawPolygon(QPolygonF({QPointF(18, 22), QPointF(25, 22), QPointF(25, 17), QPointF(33, 26),
                             QPointF(25, 35), QPointF(25, 30), QPointF(18, 30)}));
    return image;
}

bool save(const QImage& image, const QString& file, const char* format) {
    if (image.save(file, format))
        return true;
    std::fprintf(stderr, "zq-lumatro-artwork: cannot write %s\n", qPrintable(file));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: zq-lumatro-artwork builtin|slate DIR\n");
        return 2;
    }
    const QString what = argv[1];
    const QString dir = QString(argv[2]) + "/";
    if (what == "builtin")
        return save(background(kBuiltIn, kClassic), dir + "background.png", "PNG") &&
                       save(plain(321, 65, QColor(96, 200, 249)), dir + "info.png", "PNG") &&
                       save(icon(), dir + "icon.png", "PNG")
                   ? 0
                   : 1;
    if (what == "slate")
        return save(background(kSlate, kClassic), dir + "main.bmp", "BMP") &&
                       save(background(kSlate, kSlateAdvanced), dir + "advanced.bmp", "BMP") &&
                       save(plain(321, 65, QColor(0xB4, 0xBB, 0xC6)), dir + "info.bmp", "BMP")
                   ? 0
                   : 1;
    std::fprintf(stderr, "zq-lumatro-artwork: unknown artwork %s\n", argv[1]);
    return 2;
}
