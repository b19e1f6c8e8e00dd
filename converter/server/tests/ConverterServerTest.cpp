// The server across processes: the client creates cZintorConverter by its class name, the bus
// starts ZintorLib, and every call and event crosses D-Bus.

#include "BatchClient.h"
#include "PrivateServerBus.h"
#include "automation/Automation.h"
#include "automation/DBusProxy.h"
#include "files/Files.h"
#include "interface/ZintorLib.h"
#include "msgloop/MessageLoop.h"
#include "testsupport/ContractFile.h"
#include "testsupport/MessagePump.h"
#include "ui/MessageBox.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QProcess>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace win::automation;
namespace members = zintor::members;
namespace events = zintor::events;
using namespace zintor::test;

namespace {

struct AServer : ::testing::Test {
    DispatchPtr object;
    Seen seen;
    win::DWORD cookie = 0;

    void SetUp() override {
        object = CreateObject("ZintorLib.cZintorConverter");
        ASSERT_TRUE(object);
        cookie = recordBatchEvents(object, seen);
    }
    void TearDown() override {
        if (object && cookie)
            object->connectionPoint()->Unadvise(cookie);
    }
    // Serves incoming events until the batch has ended, with a bound on the wait.
    void waitForBatchEnd() {
        zq::test::pumpUntil([this] { return !seen.empty() && seen.back() == "BatchTerminated"; },
                            std::chrono::seconds(10));
    }
    std::string makeDocument(const std::string& name) {
        return zintor::test::makeDocument(PrivateServerBus::driveC(), name);
    }
    // A call to the object as a client of its own D-Bus library makes it.
    QDBusMessage ask(const char* interface, const char* member, const QVariantList& args) {
        auto* remote = dynamic_cast<dbus::RemoteObject*>(object.get());
        if (!remote)
            return {};
        QDBusMessage call =
            QDBusMessage::createMethodCall(remote->service(), remote->path(), interface, member);
        call.setArguments(args);
        return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    }
};

// The introspection data one element a line, as the contract file holds it.
std::string formatted(const QString& xml) {
    QXmlStreamReader reader(xml);
    QString out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            writer.writeDTD(reader.text().toString());
            break;
        case QXmlStreamReader::StartElement:
            writer.writeStartElement(reader.name().toString());
            writer.writeAttributes(reader.attributes());
            break;
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return "unreadable introspection data: " + reader.errorString().toStdString();
    writer.writeEndDocument();
    return out.toStdString();
}

} // namespace

TEST_F(AServer, HandsOutANewCollectionOnEveryRead) {
    const auto first = Get(object, members::ExtensionValidList).toCollection();
    const auto second = Get(object, members::ExtensionValidList).toCollection();
    EXPECT_NE(first, second);
    const std::vector<std::string> ten{"doc",  "rtf", "txt", "htm", "html",
                                       "xhtm", "xls", "csv", "ppt", "pps"};
    EXPECT_EQ(first->strings(), ten);
    first->Add("pdf");
    EXPECT_EQ(second->strings(), ten);
    EXPECT_EQ(Get(object, members::ExtensionValidList).toCollection()->strings(), ten);
}

TEST_F(AServer, AnswersConvertFileWithFalseAndRunsTheBatchAfterwards) {
    // Whether the first event reaches this client before or after the reply is the client's
    // own pumping (it serves calls while it waits); the python client, which does not, shows
    // that the reply comes first. Called by name, as a client without the type library does.
    EXPECT_EQ(Call(object, "ConvertFile", {"C:\\docs\\none.doc"}), Variant(false));
    waitForBatchEnd();
    EXPECT_EQ(seen, (Seen{"BatchStarted", "BatchTerminated"}));
}

TEST_F(AServer, AddsListsOnlyWhenTheCountsMatch) {
    // What the list holds shows in how the batch refuses it: empty (InvalidFormat) or valid
    // while the printer product is missing (ZintorNotFound).
    const auto a = makeDocument("a.doc");
    Put(object, members::ErrGestion, zintor::AppMsgBox);
    const auto three = Collection::fromStrings({a.c_str(), a.c_str(), a.c_str()});
    Call(object, members::AddListOfFile, {three, Collection::fromStrings({"x", "y"})});
    Call(object, members::StartBatch);
    waitForBatchEnd();
    EXPECT_EQ(Get(object, members::ErrType).toLong(), zintor::InvalidFormat);

    seen.clear();
    Call(object, members::AddListOfFile, {three, Collection::fromStrings({"x", "y", "z"})});
    Call(object, members::StartBatch);
    waitForBatchEnd();
    EXPECT_EQ(Get(object, members::ErrType).toLong(), zintor::ZintorNotFound);

    EXPECT_EQ(failureOf([&] {
                  Call(object, members::AddListOfFile, {three, "C:\\x.pdf"});
              }),
              win::DISP_E_TYPEMISMATCH);
}

TEST_F(AServer, RefusesASecondBatchWhileOneRunsWithItsOwnError) {
    // The event handler calls back while the server waits for it in the middle of the batch.
    win::HRESULT code = win::S_OK;
    std::string description;
    auto sink = EventSink::create(zintor::cZintorConverterEvents());
    sink->on(events::BatchStarted, [&] {
        try {
            Call(object, members::ConvertFile, {"C:\\b.doc"});
        } catch (const win::ComError& e) {
            code = e.code();
            description = e.description();
        }
    });
    const auto second = object->connectionPoint()->Advise(sink);
    Call(object, members::StartBatch);
    waitForBatchEnd();
    object->connectionPoint()->Unadvise(second);
    EXPECT_EQ(seen, (Seen{"BatchStarted", "BatchTerminated"}));
    EXPECT_EQ(code, zintor::kErrBatchBusy);
    EXPECT_EQ(description, zintor::kErrBatchBusyText);
}

TEST_F(AServer, RaisesTheEventsOfADirectStartInsideTheCall) {
    Call(object, members::Start);
    EXPECT_EQ(seen, (Seen{"BatchStarted", "BatchTerminated"}));
}

TEST_F(AServer, ShowsItsOwnBoxUnderDllMsgBox) {
    // A server without a window records its boxes in the machine's log.
    const auto before = win::RecordedMessageBoxes().size();
    Put(object, members::Language, "french");
    Put(object, members::ErrGestion, zintor::DllMsgBox);
    Call(object, members::Start);
    const auto boxes = win::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().title, "Erreur");
    EXPECT_EQ(boxes.back().text,
              "Format de fichier invalide ou fichier introuvable : commande annul\xC3\xA9");
    EXPECT_EQ(boxes.back().style, win::MB_OK | win::MB_ICONEXCLAMATION);
    EXPECT_EQ(Get(object, members::ErrLibelle).toString(), boxes.back().text);
}

TEST_F(AServer, ChecksFilesOnTheClientsMachine) {
    const auto upper = makeDocument("REPORT.DOC");
    const auto hidden = makeDocument("hidden.doc");
    ASSERT_TRUE(win::SetFileAttributes(hidden, win::FILE_ATTRIBUTE_HIDDEN));
    fs::create_directories(PrivateServerBus::driveC() / "my.docs");
    std::ofstream(PrivateServerBus::driveC() / "my.docs" / "readme") << "x";
    EXPECT_EQ(Call(object, members::IsValidFile, {upper}), Variant(true));
    EXPECT_EQ(Call(object, members::IsValidFile, {hidden}), Variant(false));
    EXPECT_EQ(Call(object, members::IsValidFile, {"C:\\my.docs\\readme"}), Variant(false));
}

TEST_F(AServer, CarriesTextsAndBooleansUnchanged) {
    Put(object, members::Language,
        "FRAN\xC3\x87"
        "AIS");
    EXPECT_EQ(Get(object, members::Language).toString(), "fran\xC3\xA7"
                                                         "ais");
    EXPECT_EQ(Get(object, members::QualityList).toCollection()->Item(4).toString(), "Elev\xC3\xA9"
                                                                                    "e");
    Put(object, members::HaltOnError, Variant::boolean(1));
    EXPECT_EQ(Get(object, members::HaltOnError).rawBool(), 1);
    EXPECT_EQ(Get(object, members::DllLock), Variant(false));
}

// What any D-Bus client finds on the object: the interface and its events with their
// identifiers, arguments and defaults, and the two enumerations, as the reviewed contract
// converter/interface/ZintorLib.xml holds them.
TEST_F(AServer, OffersTheInterfaceOfItsContract) {
    const QDBusMessage introspection = ask("org.freedesktop.DBus.Introspectable", "Introspect", {});
    ASSERT_EQ(introspection.type(), QDBusMessage::ReplyMessage)
        << introspection.errorMessage().toStdString();
    const std::string mismatch = zq::test::contractMismatch(
        ZQ_INTERFACE_CONTRACT, formatted(introspection.arguments().value(0).toString()),
        fs::path(ZQ_PROPOSAL_FOLDER) / "ZintorLib.xml");
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

TEST_F(AServer, ListsItsPropertiesWithoutChangingThem) {
    // Not installed, the parameters hold no quality: only a real read resets it.
    const QDBusMessage all =
        ask("org.freedesktop.DBus.Properties", "GetAll", {"org.zq.ZintorLib._cZintorConverter"});
    ASSERT_EQ(all.type(), QDBusMessage::ReplyMessage) << all.errorMessage().toStdString();
    EXPECT_EQ(qdbus_cast<QVariantMap>(all.arguments().value(0)).value("Quality").toInt(), 0);
    EXPECT_EQ(Get(object, members::Quality).toInteger(), 0);
    EXPECT_EQ(Get(object, members::Quality).toInteger(), 1);

    const QDBusMessage set = ask("org.freedesktop.DBus.Properties", "Set",
                                 {"org.zq.ZintorLib._cZintorConverter", "ErrType",
                                  QVariant::fromValue(QDBusVariant(QVariant(0)))});
    EXPECT_EQ(set.errorMessage().toStdString(), "property is read-only");
}

TEST(AServerClass, FailsItsCreationWithoutTheRegistryComponent) {
    const auto missing = PrivateServerBus::driveC().parent_path() / "missing-components";
    std::ofstream(missing) << "zqRegistry\n";
    win::HRESULT code = win::S_OK;
    try {
        CreateObject("ZintorLib.cZintorConverter");
    } catch (const win::ComError& e) {
        code = e.code();
    }
    fs::remove(missing);
    EXPECT_EQ(code, win::REGDB_E_CLASSNOTREG);
}

TEST(APythonClient, CreatesTheObjectAddsFilesAndReceivesTheBatchEvents) {
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(ZQ_SYSTEM_PYTHON, {ZQ_PYTHON_CLIENT, "C:\\docs\\a.doc", "C:\\docs\\b.doc"});
    ASSERT_TRUE(python.waitForStarted(30000));
    const bool ended = python.waitForFinished(120000);
    const auto output = python.readAll().toStdString();
    if (!ended) {
        python.kill();
        python.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << output;
    EXPECT_EQ(python.exitCode(), 0) << output;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new PrivateServerBus);
    return RUN_ALL_TESTS();
}
