// The main window on Qt Widgets under the offscreen platform: its size, its artwork as a grab
// shows it (the built-in one, Slate's Advanced set), the busy panel's colour, the taskbar
// title, every text in its label in both languages, skins and modes, and the list as Qt's
// own mouse and key events reach it.

#include "DesktopFixture.h"
#include "ui/qt/QtToolkit.h"
#include "ui/qt/StartToolkit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

using namespace lumatro;
using namespace lumatro::test;

namespace {

// Qt first, before anything makes a plain event loop.
class QtFirst : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "desktop_qt_tests";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("ZQ_UI", "qt");
        ASSERT_TRUE(win::ui::StartToolkit(argc, argv, win::ui::ToolkitUse::Windows));
    }
};
// Registering with gtest as a global environment makes QtFirst::SetUp run once, before any fixture
// is built; the registration is the only use of gQt.
const auto* const gQt = ::testing::AddGlobalTestEnvironment(new QtFirst);

// The toolkit is a function-local static, so all tests share one instance that lives for the whole
// process; it is first built when the first fixture is built, after the environment has started
// Qt.
struct OnQt : DesktopFixture {
    OnQt() {
        static win::ui::QtToolkit qt;
        win::ui::SetToolkit(&qt);
    }
    // The grab is converted to RGB32, as the artwork is at each comparison, so pixel values
    // compare equal regardless of the formats each image was made in.
    QImage grab() {
        return win::ui::WidgetOf(window())->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// A control counts as painting over the background only when it is visible; a label counts only
// when it has a caption, and an image never does. For example, a visible label with an empty
// caption is left out, so the pixels under it are still compared with the artwork.
bool opaque(const win::ui::Control& c) {
    using win::ui::ControlKind;
    if (!c.Visible())
        return false;
    if (c.kind() == ControlKind::Label)
        return !static_cast<const win::ui::Label&>(c).Caption().empty();
    return c.kind() != ControlKind::Image;
}

// compared counts the uncovered pixels checked; differing counts those among them whose grabbed
// value is not the artwork's.
struct Uncovered {
    int compared = 0;
    int differing = 0;
};

// The pixels of the grab that no widget paints over, against the artwork's.
Uncovered compareUncovered(frmMain& window, const QImage& shot, const QImage& artwork) {
    // Each painted rectangle is mapped from its widget's origin into the window widget's
    // coordinates, which are the grab's. Controls with no widget add nothing.
    QWidget* widget = win::ui::WidgetOf(window);
    std::vector<QRect> painted;
    for (const win::ui::Control* c : window.controls())
        if (opaque(*c))
            if (QWidget* w = win::ui::WidgetOf(*c))
                painted.push_back(QRect(w->mapTo(widget, QPoint(0, 0)), w->size()));
    Uncovered result;
    // The artwork is indexed with the grab's coordinates, so callers assert both sizes are equal
    // first. Every pixel is tested against every painted rectangle.
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (std::any_of(painted.begin(), painted.end(),
                            [x, y](const QRect& r) { return r.contains(x, y); }))
                continue;
            ++result.compared;
            // The comparison gives a bool, which adds 0 or 1.
            result.differing += shot.pixel(x, y) != artwork.pixel(x, y);
        }
    }
    return result;
}

TEST_F(OnQt, ShowsTheBuiltInArtworkAt421By311) {
    ASSERT_TRUE(start());
    QWidget* widget = win::ui::WidgetOf(window());
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->size(), QSize(421, 311));
    EXPECT_TRUE(widget->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(widget->windowTitle(), "Lumatro") << "the taskbar proxy's title";

    const QImage shot = grab();
    const QImage artwork =
        window().builtInBackground().image()->convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), artwork.size());
    // If ZQ_KEEP_GRAB is set, its value names the file the grab is saved to for inspection.
    if (const char* keep = std::getenv("ZQ_KEEP_GRAB"))
        shot.save(keep);
    const Uncovered uncovered = compareUncovered(window(), shot, artwork);
    // In integer division, 421 * 311 / 3 = 130931 / 3 = 43643. At least that many pixels must be
    // compared, so a layout that covers most of the window fails instead of passing on little
    // evidence.
    EXPECT_GT(uncovered.compared, 421 * 311 / 3);
    EXPECT_EQ(uncovered.differing, 0);
    // The title bar as drawn.
    EXPECT_EQ(QColor(shot.pixel(250, 12)), QColor(0x1B, 0x2D, 0x5C));
    close();
}

TEST_F(OnQt, PaintsTheBusyPanelInItsColour) {
    ASSERT_TRUE(start());
    window().PctInfo.setVisible(true);
    const QImage shot = grab();
    // Given the panel's 321 x 65 box at (51, 80), the two points are 4 pixels inside its top-left
    // corner and at its last column and row, (371, 144). Both must show the panel's colour.
    EXPECT_EQ(QColor(shot.pixel(51 + 4, 80 + 4)), QColor(96, 200, 249));
    EXPECT_EQ(QColor(shot.pixel(51 + 320, 80 + 64)), QColor(96, 200, 249));
    // The panel is hidden again before close, as the window was started.
    window().PctInfo.setVisible(false);
    close();
}

TEST_F(OnQt, ShowsSlatesOwnArtworkInAdvancedMode) {
    setValue("Mode", "Advanced");
    writeSkin("Slate");
    setValue("Skin", "Slate");
    ASSERT_TRUE(start());
    ASSERT_EQ(window().appSkin().CurrentSkin(), "Slate");
    EXPECT_EQ(win::ui::WidgetOf(window())->size(), QSize(561, 401));
    // The artwork is read straight from the skin folder's file, not through the loaded skin, so a
    // loader that picked the wrong picture would show as differing pixels.
    const QImage artwork =
        QImage(QString::fromStdString((folder / "skins" / "Slate" / "advanced.bmp").string()))
            .convertToFormat(QImage::Format_RGB32);
    const QImage shot = grab();
    ASSERT_EQ(shot.size(), artwork.size());
    const Uncovered uncovered = compareUncovered(window(), shot, artwork);
    EXPECT_GT(uncovered.compared, 561 * 401 / 3);
    EXPECT_EQ(uncovered.differing, 0);
    // The buttons drawn lie under their click areas: an arrow's white at each one's centre.
    for (const win::ui::Label* button :
         {&window().LblFirst, &window().LblPrevious, &window().LblNext, &window().LblLast}) {
        const QPoint centre(button->Left() + button->Width() / 2,
                            button->Top() + button->Height() / 2);
        // The centre comes from each label's own geometry and is read from the artwork, not the
        // grab, so it checks that the artwork and the click areas line up.
        EXPECT_EQ(QColor(artwork.pixel(centre)), QColor(Qt::white)) << button->Name();
    }
    window().PctInfo.setVisible(true);
    const QImage busy = grab();
    const QPoint panel(window().PctInfo.Left() + 4, window().PctInfo.Top() + 4);
    // The panel's colour is read 4 pixels inside its corner, wherever the Advanced layout puts it.
    EXPECT_EQ(QColor(busy.pixel(panel)), QColor(0xB4, 0xBB, 0xC6));
    window().PctInfo.setVisible(false);
    close();
}

// What a label shows is all of its text: given more room, it draws nothing more.
int pixelsCutOff(frmMain& window, const win::ui::Label& label) {
    QWidget* widget = win::ui::WidgetOf(label);
    QWidget* top = win::ui::WidgetOf(window);
    const QImage shown = top->grab().toImage();
    const QRect place = widget->geometry();
    const int more = place.width();
    widget->setGeometry(label.alignment() == win::ui::Alignment::Center
                            ? place.adjusted(-more, 0, more, 3 * place.height())
                            : place.adjusted(0, 0, more, 3 * place.height()));
    const QImage roomy = top->grab().toImage();
    // The geometry is restored before counting, so later labels and grabs see the window's own
    // layout.
    widget->setGeometry(place);
    int cut = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            cut += shown.pixel(x, y) != roomy.pixel(x, y);
    return cut;
}

TEST_F(OnQt, ShowsEveryTextWholeInBothLanguagesSkinsAndModes) {
    copyShipped("language/english.qlg");
    copyShipped("language/french.qlg");
    writeSkin("Slate");
    // Each mode needs its own start and close, while skins and languages are switched on the
    // running window.
    for (const char* mode : {"Classic", "Advanced"}) {
        setValue("Mode", mode);
        ASSERT_TRUE(start());
        frmMain& w = window();
        for (const char* skin : {"None", "Slate"}) {
            w.appSkin().LoadSkin(skin);
            for (const char* language : {"english", "french"}) {
                w.setLanguage(language);
                w.PctInfo.setVisible(true);
                for (const win::ui::Label* label :
                     {&w.LblInfo, &w.LblTitle, &w.LblCompress, &w.LblLibConvert, &w.LblMail,
                      &w.LblShow, &w.LblLink}) {
                    // A hidden or empty label draws no text, so it is skipped.
                    if (!label->Visible() || label->Caption().empty())
                        continue;
                    EXPECT_EQ(pixelsCutOff(w, *label), 0)
                        << mode << ", " << skin << ", " << language << ": " << label->Name()
                        << " \"" << label->Caption() << "\" in " << label->Width() << " x "
                        << label->Height();
                }
                w.PctInfo.setVisible(false);
            }
        }
        // No message box may have appeared during the loads and language changes of this mode.
        EXPECT_TRUE(boxes.shown().empty());
        close();
    }
}

TEST_F(OnQt, ShowsTheListAndKeepsItsSelectionOnARightClick) {
    ASSERT_TRUE(start());
    for (const char* entry :
         {"Z:\\home\\ann\\report.doc", "Z:\\home\\ann\\figures.xls", "Z:\\home\\ann\\slides.ppt"})
        window().LstFile.AddItem(entry);
    auto* list = qobject_cast<QListWidget*>(win::ui::WidgetOf(window().LstFile));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), "Z:\\home\\ann\\figures.xls");

    // Taking the focus makes an entry current, not selected; a left click selects.
    QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    // The focus event goes to the list widget itself, but the mouse events go to its viewport,
    // which is where the list takes clicks.
    QApplication::sendEvent(list, &focus);
    // -1 is the index with no entry selected.
    EXPECT_EQ(window().LstFile.ListIndex(), -1);
    const QPoint first = list->visualItemRect(list->item(0)).center();
    // The position is in viewport coordinates, matching the widget the event is sent to. The
    // global position is mapped from the same point.
    QMouseEvent left(QEvent::MouseButtonPress, first, list->viewport()->mapToGlobal(first),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &left);
    EXPECT_EQ(window().LstFile.ListIndex(), 0);

    // A right click on the second entry: the list's menu, closed as soon as it shows.
    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    const QPoint at = list->visualItemRect(list->item(1)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    // After the right click, the selection stays on the first entry and the current row has not
    // moved to the second.
    EXPECT_EQ(window().LstFile.ListIndex(), 0);
    EXPECT_EQ(list->currentRow(), 0);

    // The window as the README shows it, when asked for.
    window().OptLink.setValue(win::ui::kChecked);
    window().BarProgress.setValue(40);
    // If ZQ_README_SHOT is set, the window is saved to that file, with the link option checked and
    // progress at 40.
    if (const char* keep = std::getenv("ZQ_README_SHOT"))
        grab().save(keep);

    // Only a key release is sent. Deleting the selected first entry leaves 2 of the 3 in both the
    // control and the widget.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(list, &release);
    EXPECT_EQ(window().LstFile.ListCount(), 2);
    EXPECT_EQ(list->count(), 2);
    close();
}

} // namespace
