#include "ui/Form.h"

#include "machine/ComError.h"
#include "msgloop/MessageLoop.h"
#include "testsupport/TestMachine.h"
#include "ui/CommonDialog.h"
#include "ui/Controls.h"
#include "ui/HeadlessToolkit.h"
#include "ui/Menu.h"
#include "ui/Timer.h"

#include <csignal>
#include <gtest/gtest.h>

using namespace win;
using namespace win::ui;

namespace {

struct Headless : ::testing::Test {
    HeadlessToolkit toolkit;
    void SetUp() override { SetToolkit(&toolkit); }
    void TearDown() override { SetToolkit(nullptr); }
};

struct Sample : Form {
    Sample() : Form("frmSample") {
        move(0, 0, 400, 300);
        panel.move(50, 50, 100, 100);
        inner.move(10, 10, 20, 20);
        onQueryUnload = [this](int& cancel, UnloadMode mode) {
            steps.push_back("query " + std::to_string(static_cast<int>(mode)));
            cancel = refuse;
        };
        onUnload = [this](int&) { steps.push_back("unload"); };
        onMouseDown = [this](int, int, int x, int y) {
            steps.push_back("form " + std::to_string(x) + "," + std::to_string(y));
        };
        inner.onMouseDown = [this](int, int, int x, int y) {
            steps.push_back("inner " + std::to_string(x) + "," + std::to_string(y));
        };
    }
    PictureBox panel{*this, "Panel"};
    Label inner{*this, "Inner", &panel};
    std::vector<std::string> steps;
    int refuse = 0;
};

TEST_F(Headless, AFormLoadsShowsCentredAndUnloadsUnlessRefused) {
    Sample form;
    int loads = 0;
    form.onLoad = [&] { ++loads; };
    form.setStartUpPosition(StartUpPosition::CenterScreen);
    toolkit.setScreen({1000, 800});
    form.Show();
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(form.loaded());
    EXPECT_EQ(form.Left(), 300);
    EXPECT_EQ(form.Top(), 250);
    EXPECT_EQ(Form::loadedForms(), 1);
    form.refuse = 1;
    EXPECT_FALSE(form.Unload(UnloadMode::ControlMenu));
    form.refuse = 0;
    EXPECT_TRUE(form.Unload());
    EXPECT_EQ(form.steps, (std::vector<std::string>{"query 0", "query 1", "unload"}));
    EXPECT_FALSE(form.loaded());
    EXPECT_EQ(Form::loadedForms(), 0);
}

TEST_F(Headless, MouseInputGoesToTheTopmostControlElseToTheFormsSurface) {
    Sample form;
    form.Show();
    form.pressMouseAt(kRightButton, 0, 65, 65);
    form.pressMouseAt(kRightButton, 0, 55, 55); // the panel, which has no handler
    form.pressMouseAt(kRightButton, 0, 5, 5);
    form.inner.setVisible(false);
    form.pressMouseAt(kRightButton, 0, 65, 65);
    EXPECT_EQ(form.steps, (std::vector<std::string>{"inner 5,5", "form 5,5"}));
    form.Unload();
}

TEST_F(Headless, PopupMenusShowTheVisibleItemsAndClickTheChosenOne) {
    Sample form;
    form.Show();
    Menu root("menu_app");
    Menu& sub = root.add("ss_skin", "Skin ...");
    root.add("ss_hidden", "Hidden").setVisible(false);
    root.add("ss_sep", "-");
    Menu& first = sub.add("ss_item", "Vide", 0);
    std::vector<int> chosen;
    first.onClick = [&](int index) { chosen.push_back(index); };
    sub.LoadArrayItem("ss_item", 1).setCaption("Blue");
    sub.add("ss_after", "After");
    sub.LoadArrayItem("ss_item", 2).setCaption("Green");
    EXPECT_THROW(sub.LoadArrayItem("ss_item", 1), std::logic_error);

    toolkit.answerPopup([](Menu& menu) { return menu.child("ss_skin")->child("ss_item", 2); });
    form.PopupMenu(root, 10, 20);
    form.PopupMenu(root, 10, 20);
    EXPECT_EQ(chosen, (std::vector<int>{2}));
    ASSERT_EQ(toolkit.popups().size(), 2u);
    const auto& items = toolkit.popups()[0].items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[1].separator);
    std::vector<std::string> captions;
    for (const auto& item : items[0].items)
        captions.push_back(item.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Vide", "Blue", "Green", "After"}));
    first.setEnabled(false);
    first.click();
    EXPECT_EQ(chosen.size(), 1u);
    form.Unload();
}

TEST_F(Headless, TheCommonDialogGivesAnAbsoluteWindowsPathOrKeepsItsNameOnCancel) {
    zq::test::TestMachine machine;
    EXPECT_EQ(ParseFilter("All|*.doc;*.xls|Word document|*.doc|Empty|").size(), 3u);
    CommonDialog dialog;
    dialog.setDialogTitle("Open file");
    dialog.setFilter("All|*.doc;*.xls|Word document|*.doc");
    dialog.setFilterIndex(0);
    dialog.setFileName("C:\\proposed.pdf");
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileName(), "C:\\proposed.pdf");
    ASSERT_EQ(toolkit.dialogs().size(), 1u);
    const FileDialogRequest& shown = toolkit.dialogs()[0];
    EXPECT_FALSE(shown.save);
    EXPECT_EQ(shown.title, "Open file");
    EXPECT_EQ(shown.filterIndex, 0);
    ASSERT_EQ(shown.filters.size(), 2u);
    EXPECT_EQ(shown.filters[0].patterns, (std::vector<std::string>{"*.doc", "*.xls"}));

    toolkit.answerFileDialog("/home/ann/../ann/a.doc");
    dialog.setFilterIndex(2);
    dialog.ShowSave();
    EXPECT_EQ(dialog.FileName(), "Z:\\home\\ann\\a.doc");
    EXPECT_EQ(toolkit.dialogs()[1].filterIndex, 1);

    // A name chosen without an extension takes the default one; one with its own keeps it.
    dialog.setDefaultExt("pdf");
    dialog.setInitDir("Z:\\home\\ann");
    for (const auto& [chosen, named] :
         {std::pair{"/home/ann/merged out", "Z:\\home\\ann\\merged out.pdf"},
          std::pair{"/home/ann/merged.v2", "Z:\\home\\ann\\merged.v2"}}) {
        toolkit.answerFileDialog(chosen);
        dialog.ShowSave();
        EXPECT_EQ(dialog.FileName(), named);
        EXPECT_EQ(toolkit.dialogs().back().defaultExt, "pdf");
        EXPECT_EQ(toolkit.dialogs().back().initDir, "Z:\\home\\ann");
    }
    dialog.setCancelError(true);
    try {
        dialog.ShowOpen();
        ADD_FAILURE() << "a cancel with CancelError set raises";
    } catch (const ComError& error) {
        EXPECT_EQ(error.code(), CDERR_CANCEL);
    }
}

TEST_F(Headless, ATimerTicksFromTheMessageLoopWhileItHasAnInterval) {
    EnsureMessageLoop();
    Timer timer("Timer1");
    int ticks = 0;
    timer.onTimer = [&] { ++ticks; };
    timer.setInterval(10);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (ticks < 2 && std::chrono::steady_clock::now() < until)
        WaitMessage(std::chrono::milliseconds(5));
    EXPECT_GE(ticks, 2);
    timer.setInterval(0);
    const int stopped = ticks;
    WaitMessage(std::chrono::milliseconds(50));
    EXPECT_EQ(ticks, stopped);
}

TEST_F(Headless, RunFormsEndsWhenSigtermHasClosedTheFormsAsTheTaskManagerDoes) {
    Sample form;
    form.Show();
    Timer kill("kill");
    kill.onTimer = [&] {
        kill.setInterval(0);
        std::raise(SIGTERM);
    };
    kill.setInterval(10);
    EXPECT_EQ(RunForms(), 0);
    EXPECT_FALSE(form.loaded());
    EXPECT_EQ(form.steps, (std::vector<std::string>{"query 3", "unload"}));
}

} // namespace
