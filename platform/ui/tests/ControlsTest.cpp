#include "ui/Controls.h"

#include "machine/ComError.h"
#include "testsupport/TestMachine.h"
#include "ui/Form.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>

using namespace win;
using namespace win::ui;

namespace {

struct Sample : Form {
    Sample() : Form("frmSample") {}
    ListBox list{*this, "LstFiles"};
    ComboBox combo{*this, "cmbQuality"};
    CheckBox box{*this, "ChkBox"};
    ProgressBar bar{*this, "Bar"};
    Image icon{*this, "Icon"};
    Label caption{*this, "LblCaption"};
};

TEST(AListBox, KeepsItsSelectionOnItsEntry) {
    Sample form;
    ListBox& list = form.list;
    for (const char* item : {"A", "B", "C"})
        list.AddItem(item);
    list.setListIndex(1);
    list.AddItem("X", 0);
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(list.List(2), "B");
    list.RemoveItem(0);
    EXPECT_EQ(list.ListIndex(), 1);
    list.AddItem("Y", 3);
    EXPECT_EQ(list.ListIndex(), 1) << "an entry after it";
    list.RemoveItem(1);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.SelCount(), 0);
    list.setListIndex(0);
    list.Clear();
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_THROW(list.RemoveItem(0), ComError);
    EXPECT_THROW(list.AddItem("Z", 1), ComError);
}

TEST(AListBox, GivesDroppedHostFilesAsAbsoluteWindowsPaths) {
    zq::test::TestMachine machine;
    Sample form;
    std::vector<std::string> dropped;
    form.list.onFileDrop = [&](const std::vector<std::string>& files) { dropped = files; };
    const auto before = std::filesystem::current_path();
    std::filesystem::create_directories(machine.driveC());
    std::filesystem::current_path(machine.driveC());
    form.list.dropFiles(
        {"/tmp/x y.doc", "a.doc", (machine.driveC() / "sub" / ".." / "b.xls").string()});
    EXPECT_TRUE(dropped.empty()) << "a list that takes no drops";
    form.list.setAcceptsFileDrops(true);
    form.list.dropFiles(
        {"/tmp/x y.doc", "a.doc", (machine.driveC() / "sub" / ".." / "b.xls").string()});
    std::filesystem::current_path(before);
    EXPECT_EQ(dropped, (std::vector<std::string>{"Z:\\tmp\\x y.doc", "C:\\a.doc", "C:\\b.xls"}));
}

TEST(Controls, RefuseWhatTheyCannotTake) {
    Sample form;
    form.combo.setWidth(70);
    EXPECT_THROW(form.combo.setHeight(21), ComError);
    EXPECT_EQ(form.combo.Width(), 70);
    EXPECT_THROW(form.combo.setListIndex(0), ComError);
    form.combo.AddItem("High");
    form.combo.setListIndex(0);

    form.bar.setMin(0.0001f);
    EXPECT_FLOAT_EQ(form.bar.Value(), 0.0001f);
    EXPECT_THROW(form.bar.setValue(0), ComError);
    EXPECT_THROW(form.bar.setValue(100.5f), ComError);
    form.bar.setValue(100);
    EXPECT_FLOAT_EQ(form.bar.Value(), 100);
    EXPECT_THROW(form.box.setValue(3), ComError);
}

TEST(Controls, AnswerTheUserOnlyWhenShownAndEnabled) {
    Sample form;
    form.Show();
    int clicks = 0;
    form.box.onClick = [&] { ++clicks; };
    form.box.toggle();
    EXPECT_EQ(form.box.Value(), kChecked);
    form.box.setValue(kGrayed);
    form.box.toggle();
    EXPECT_EQ(form.box.Value(), kChecked);
    form.box.setEnabled(false);
    form.box.toggle();
    EXPECT_EQ(form.box.Value(), kChecked);
    EXPECT_EQ(clicks, 2);

    int captionClicks = 0;
    form.caption.onClick = [&] { ++captionClicks; };
    form.caption.click();
    form.caption.setVisible(false);
    form.caption.click();
    EXPECT_EQ(captionClicks, 1);
    form.Unload();
}

TEST(AnImage, TakesTheSizeOfItsPicture) {
    Sample form;
    QImage image(48, 40, QImage::Format_RGB888);
    image.fill(Qt::red);
    form.icon.setPicture(Picture(image));
    EXPECT_EQ(form.icon.Width(), 48);
    EXPECT_EQ(form.icon.Height(), 40);
    EXPECT_EQ(form.icon.Picture().pixel(0, 0), 0xFF0000u);
}

} // namespace
