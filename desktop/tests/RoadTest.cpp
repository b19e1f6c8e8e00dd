// The window on the real road: Qt Widgets under the offscreen platform, the real server
// started by activation on a private bus, the Office stand-ins on LibreOffice, the printer
// installed as the setup program installs it. Files reach the window as Qt drops, clicks as
// Qt mouse events; only the save dialog is answered by the test.

#include "RealServer.h"
#include "StartUp.h"
#include "automation/DBusValues.h"
#include "files/Files.h"
#include "msgloop/MessageLoop.h"
#include "registry/Registry.h"
#include "testsupport/ProgramOutput.h"
#include "ui/MessageBox.h"
#include "ui/qt/QtToolkit.h"
#include "ui/qt/tests/QtTestApplication.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <chrono>
#include <csignal>
#include <deque>
#include <fstream>
#include <regex>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lumatro::frmMain;
using Entries = std::vector<std::string>;

// The same one-paragraph RTF is written into every test document and the README client's input.
// Each conversion is expected to make a one-page PDF.
constexpr const char* kLetter = "{\\rtf1\\ansi A letter that went down the road.\\par}";

class QtFirst : public ::testing::Environment {
public:
    // gtest sets up global environments in the order they are registered. So Qt is started before
    // RealServer's SetUp makes the message loop and the bus.
    void SetUp() override { zq::test::StartQtOffscreen(); }
};
const auto* const gQt = ::testing::AddGlobalTestEnvironment(new QtFirst);
// true also registers the Office server in RealServer::SetUp.
const auto* const gRoad =
    ::testing::AddGlobalTestEnvironment(new lumatro::test::RealServer(/*withOffice=*/true));

// The Qt backend, but its file dialogs answered by the test.
class QtAnsweringDialogs : public win::ui::QtToolkit {
public:
    // Each request is recorded, then answered from the front of the queue. An empty queue answers
    // nullopt, as a cancelled dialog would.
    std::optional<fs::path> chooseFile(const win::ui::FileDialogRequest& request) override {
        requests.push_back(request);
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Answers are queued by the test before the action that opens the dialog.
    std::deque<std::optional<fs::path>> answers;
    std::vector<win::ui::FileDialogRequest> requests;
};

struct TheRoad : ::testing::Test {
    QtAnsweringDialogs qt;
    win::HeadlessMessageBoxes boxes;
    fs::path home;
    std::unique_ptr<lumatro::StartUp> program;

    // Each test works in its own folder under the machine's path, named after the test, so outputs
    // of different tests never meet.
    void SetUp() override {
        win::ui::SetToolkit(&qt);
        win::SetMessageBoxBackend(&boxes);
        home = lumatro::test::RealServer::machinePath() /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(home);
        win::registry::writeString(win::HKEY_CURRENT_USER, lumatro::kProgramKey, "Run", "0");
    }
    // A window still loaded is unloaded before the program is destroyed. The backends are unset
    // afterwards because qt and boxes are fixture members that die with the fixture.
    void TearDown() override {
        if (program && program->window() && program->window()->loaded())
            program->window()->Unload(win::ui::UnloadMode::TaskManager);
        program.reset();
        win::SetMessageBoxBackend(nullptr);
        win::ui::SetToolkit(nullptr);
    }

    // The program folder and home are passed in their Windows-path forms. On failure, the last
    // message box's text is appended to the assertion.
    void start(const std::string& argument = "") {
        program = std::make_unique<lumatro::StartUp>(win::WindowsPath(ZQ_PROGRAM_DIR),
                                                     win::WindowsPath(home));
        ASSERT_TRUE(program->Main(argument))
            << (boxes.shown().empty() ? "" : boxes.shown().back().text);
    }
    frmMain& w() { return *program->window(); }
    // Writes kLetter under the given name in home and returns the host path.
    fs::path document(const std::string& name) {
        std::ofstream(home / name) << kLetter;
        return home / name;
    }
    static std::string windows(const fs::path& host) { return win::WindowsPath(host); }

    // A press and release of the left button over the control's widget.
    void click(const win::ui::Control& control) {
        QWidget* widget = win::ui::WidgetOf(control);
        ASSERT_TRUE(widget);
        // The centre is in the widget's own coordinates. The release carries no held buttons,
        // since the left button has just come up.
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        const QPointF global = widget->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
    // The files dropped onto the list as the window system drops them.
    void drop(const std::vector<fs::path>& files) {
        // The cast is to QAbstractScrollArea because drag events are sent to its viewport.
        auto* list = qobject_cast<QAbstractScrollArea*>(win::ui::WidgetOf(w().LstFile));
        ASSERT_TRUE(list);
        QMimeData data;
        QList<QUrl> urls;
        for (const auto& file : files)
            urls << QUrl::fromLocalFile(QString::fromStdString(file.string()));
        data.setUrls(urls);
        // Qt hands a drop to the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        // The drop uses the same point and mime data as the entry just accepted.
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &dropped);
    }
    // Serves the window's events until the condition holds, at most `bound`.
    static bool serveUntil(const std::function<bool()>& done, std::chrono::seconds bound) {
        const auto until = std::chrono::steady_clock::now() + bound;
        while (!done() && std::chrono::steady_clock::now() < until)
            win::WaitMessage(20ms);
        return done();
    }
    bool batchEnds() {
        // The batch has ended once the window is no longer busy, within 120 s.
        return serveUntil([this] { return !w().busy(); }, 120s);
    }
    // The texts of all boxes shown, one per line, for failure messages.
    std::string boxesSaid() const {
        std::string said;
        for (const auto& box : boxes.shown())
            said += box.text + "\n";
        return said;
    }
};

TEST_F(TheRoad, ConvertsThreeDocumentsOneByOneAndEmptiesTheList) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::vector<fs::path> documents{document("one.rtf"), document("two.txt"),
                                          document("three.rtf")};
    drop(documents);
    // The list holds the Windows-form paths, in drop order.
    ASSERT_EQ(w().LstFile.items(),
              (Entries{windows(documents[0]), windows(documents[1]), windows(documents[2])}));
    click(w().LblConvert);
    // The conversion runs in the background, so the window is busy straight after the click.
    EXPECT_TRUE(w().busy());
    ASSERT_TRUE(batchEnds());
    EXPECT_TRUE(boxes.shown().empty()) << boxesSaid();
    EXPECT_TRUE(w().LstFile.items().empty());
    EXPECT_TRUE(w().Converted);
    EXPECT_FLOAT_EQ(w().BarProgress.Value(), 100);
    for (const char* pdf : {"one.pdf", "two.pdf", "three.pdf"})
        EXPECT_EQ(zq::test::PdfPageCount(home / pdf), 1) << pdf;
}

TEST_F(TheRoad, SavesOneMergedPdfWhereTheDialogSaid) {
    ASSERT_NO_FATAL_FAILURE(start());
    drop({document("first.rtf"), document("second.rtf"), document("third.txt")});
    click(w().LblLink);
    ASSERT_EQ(w().OptLink.Value(), win::ui::kChecked);
    fs::create_directories(home / "chosen");
    // The answer is queued before the click. The single save request must propose first.pdf beside
    // the first document.
    qt.answers.push_back(home / "chosen" / "all three.pdf");
    click(w().LblConvert);
    ASSERT_TRUE(batchEnds());
    EXPECT_TRUE(boxes.shown().empty()) << boxesSaid();
    ASSERT_EQ(qt.requests.size(), 1u);
    EXPECT_TRUE(qt.requests[0].save);
    EXPECT_EQ(qt.requests[0].fileName, windows(home / "first.pdf"));
    EXPECT_EQ(zq::test::PdfPageCount(home / "chosen" / "all three.pdf"), 3);
    EXPECT_FALSE(fs::exists(home / "first.pdf")) << "moved, not copied";
    EXPECT_FALSE(fs::exists(home / "second.pdf"));
    EXPECT_TRUE(w().LstFile.items().empty());
}

TEST_F(TheRoad, StaysResponsiveWhileTheBatchRuns) {
    // The receiving instance: its timer takes what later starts hand over.
    ASSERT_NO_FATAL_FAILURE(start(windows(document("a.rtf"))));
    drop({document("b.rtf")});
    // The file is created now but only dropped once the batch is running.
    document("dropped late.rtf");
    click(w().LblConvert);
    ASSERT_TRUE(w().busy());

    drop({home / "dropped late.rtf"});
    EXPECT_EQ(w().LstFile.ListCount(), 2) << "a drop while busy is refused";
    QProcess later;
    // The second start runs headless, so it only hands its document to this instance, then exits
    // within 60000 ms.
    later.setProcessEnvironment([] {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ZQ_UI", "headless");
        return environment;
    }());
    later.start(ZQ_LUMATRO, {QString::fromStdString(windows(document("handed.rtf")))});
    ASSERT_TRUE(later.waitForFinished(60000));
    // Events are served so that this window's timer can take the handed document. That makes 3
    // entries.
    EXPECT_TRUE(serveUntil([this] { return w().LstFile.ListCount() == 3; }, 60s))
        << "the timer's tick took the handed document";
    EXPECT_TRUE(w().busy()) << "while the batch still ran";

    ASSERT_TRUE(batchEnds());
    EXPECT_TRUE(boxes.shown().empty()) << boxesSaid();
    // a.rtf and b.rtf are converted and removed from the list, and only the handed document
    // remains.
    EXPECT_EQ(w().LstFile.items(), (Entries{windows(home / "handed.rtf")}));
    EXPECT_FALSE(w().Converted) << "the handed document is not converted";
    EXPECT_EQ(zq::test::PdfPageCount(home / "b.pdf"), 1);
    EXPECT_FALSE(fs::exists(home / "handed.pdf"));
}

// A server that ends in the middle of a batch raises no BatchTerminated: the window says so
// and is idle again, the documents still in its list; so does a later call that finds it gone.
TEST_F(TheRoad, LeavesTheBusyStateWhenTheServerIsKilledMidBatch) {
    ASSERT_NO_FATAL_FAILURE(start());
    drop({document("kept.rtf"), document("also kept.rtf")});
    // Only a D-Bus remote reference names a service whose owner's process ID the bus can report.
    const auto* remote = dynamic_cast<win::automation::dbus::RemoteReference*>(w().Vantrel.get());
    ASSERT_TRUE(remote);
    const uint server =
        QDBusConnection::sessionBus().interface()->servicePid(remote->service()).value();
    ASSERT_GT(server, 0u);
    click(w().LblConvert);
    ASSERT_TRUE(w().busy());
    // SIGKILL ends the server without letting it send anything more, so the window can learn only
    // from the lost connection.
    ASSERT_EQ(kill(static_cast<pid_t>(server), SIGKILL), 0);

    ASSERT_TRUE(serveUntil([this] { return !w().busy(); }, 60s)) << "the window stays busy";
    ASSERT_EQ(boxes.shown().size(), 1u) << boxesSaid();
    EXPECT_NE(boxes.shown()[0].text.find("The conversion server has ended"), std::string::npos)
        << boxesSaid();
    EXPECT_FALSE(w().Converted);
    EXPECT_EQ(w().LstFile.ListCount(), 2);

    // Convert again: its first call finds the server gone and says the same, not the bus.
    click(w().LblConvert);
    // The second click shows its box during the click itself, with no events served.
    ASSERT_EQ(boxes.shown().size(), 2u) << boxesSaid();
    EXPECT_EQ(boxes.shown()[1].text, boxes.shown()[0].text);
    EXPECT_FALSE(w().busy());
    EXPECT_EQ(w().LstFile.ListCount(), 2);
}

// The README's example of an automation client, run as it is written there.
TEST(TheReadme, PythonClientConvertsADocument) {
    std::ifstream readme(fs::path(ZQ_SOURCE_DIR) / "README.md");
    const std::string text{std::istreambuf_iterator<char>(readme), {}};
    std::smatch found;
    // The capture runs from the python fence to the first backtick, so the example must contain
    // none.
    ASSERT_TRUE(std::regex_search(text, found, std::regex("```python\n([^`]*)```")));
    const fs::path folder = lumatro::test::RealServer::machinePath() / "readme";
    fs::create_directories(folder);
    std::ofstream(folder / "client.py") << found[1].str();
    std::ofstream(folder / "letter.rtf") << kLetter;

    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    // The client gets the script and the document's path as arguments. Output and errors are
    // merged for the failure messages.
    python.start(ZQ_SYSTEM_PYTHON, {QString::fromStdString((folder / "client.py").string()),
                                    QString::fromStdString((folder / "letter.rtf").string())});
    ASSERT_TRUE(python.waitForStarted(30000));
    // This process keeps serving its own events while Python runs, instead of blocking in
    // waitForFinished.
    const bool ended =
        TheRoad::serveUntil([&] { return python.state() == QProcess::NotRunning; }, 120s);
    // A client still running after 120 s is killed. The short wait then collects its exit and
    // output.
    if (!ended)
        python.kill();
    python.waitForFinished(5000);
    const std::string output = python.readAll().toStdString();
    ASSERT_TRUE(ended) << output;
    EXPECT_EQ(python.exitCode(), 0) << output;
    // The client must print the path of the PDF beside the letter.
    EXPECT_NE(output.find(folder.string() + "/letter.pdf"), std::string::npos) << output;
    EXPECT_EQ(zq::test::PdfPageCount(folder / "letter.pdf"), 1);
}

} // namespace
