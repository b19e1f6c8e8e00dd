// The test class across processes: a local server started by D-Bus activation on a private
// session bus.

#include "TestObject.h"
#include "automation/DBusErrors.h"
#include "automation/DBusExports.h"
#include "automation/DBusProxy.h"
#include "automation/LocalServer.h"
#include "automation/ServerEndWatch.h"
#include "machine/Machine.h"
#include "machine/MachineSettings.h"
#include "machine/SelfExecutable.h"
#include "msgloop/MessageLoop.h"
#include "registry/Registry.h"
#include "testsupport/ComErrors.h"
#include "testsupport/MessagePump.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/ReadAll.h"
#include "testsupport/TestMachine.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <thread>

using namespace win::automation;
using namespace std::chrono_literals;
using win::ComError;
using win::HRESULT;
using zq::test::codeOf;
using zq::test::pumpUntil;

namespace {

// A process that has ended but is not yet reaped by the bus counts as gone.
bool processAlive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    auto end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z';
}

// The bus path of a proxy's object.
QString pathOf(const DispatchPtr& object) {
    auto* remote = dynamic_cast<dbus::RemoteObject*>(object.get());
    return remote ? remote->path() : QString();
}

int runServer(const char* option) {
    return QProcess::execute(ZQ_TEST_SERVER, {option});
}

struct Outcome {
    int exitCode = -1;
    std::string errors; // what it wrote on stderr
};

Outcome runServerSaying(const char* option) {
    QProcess server;
    server.start(ZQ_TEST_SERVER, {option});
    if (!server.waitForFinished(60000)) {
        server.kill();
        server.waitForFinished(5000);
        return {};
    }
    return {server.exitCode(), server.readAllStandardError().toStdString()};
}

std::filesystem::path serviceFile() {
    return std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "dbus-1" / "services" /
           "org.zq.ZqAutomationTest.service";
}

class ALocalServer : public ::testing::Test {
protected:
    void SetUp() override {
        win::EnsureMessageLoop();
        ASSERT_EQ(runServer("--regserver"), 0);
    }
    pid_t serverPid(const DispatchPtr& object) { return Get(object, "ProcessId").toLong(); }

    zq::test::TestMachine machine;
};

class ARemoteObject : public ALocalServer {
protected:
    void SetUp() override {
        ALocalServer::SetUp();
        object = CreateObject(zq::test::kTestProgId);
        pid = serverPid(object);
    }
    void TearDown() override {
        object.reset();
        // Every test leaves with its server gone, so the next one starts on its own machine.
        EXPECT_TRUE(pumpUntil([&] { return !processAlive(pid); })) << "server still running";
    }

    // A raw call of the object's D-Bus properties interface, not through the proxy.
    QDBusMessage properties(const char* member, const QVariantList& args) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            "org.zq.ZqAutomationTest", pathOf(object), "org.freedesktop.DBus.Properties", member);
        call.setArguments(args);
        return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    }

    DispatchPtr object;
    pid_t pid = 0;
};

TEST_F(ALocalServer, RegistersAndUnregistersItsClassAndActivationFile) {
    std::string clsid;
    EXPECT_TRUE(win::registry::readString(
        win::HKEY_CLASSES_ROOT, std::string(zq::test::kTestProgId) + "\\CLSID", "", &clsid));
    EXPECT_EQ(clsid, zq::test::kTestClsid);
    std::string exe;
    EXPECT_TRUE(win::registry::readString(win::HKEY_CLASSES_ROOT,
                                          "CLSID\\" + clsid + "\\LocalServer32", "", &exe));
    EXPECT_EQ(std::filesystem::canonical(exe), std::filesystem::canonical(ZQ_TEST_SERVER));
    EXPECT_TRUE(std::filesystem::exists(serviceFile()));

    ASSERT_EQ(runServer("--unregserver"), 0);
    EXPECT_FALSE(std::filesystem::exists(serviceFile()));
    EXPECT_FALSE(win::registry::keyExists(win::HKEY_CLASSES_ROOT, zq::test::kTestProgId));
    EXPECT_EQ(codeOf([] { CreateObject(zq::test::kTestProgId); }), win::REGDB_E_CLASSNOTREG);
    // What is gone already is no failure.
    const Outcome again = runServerSaying("--unregserver");
    EXPECT_EQ(again.exitCode, 0) << again.errors;
    EXPECT_EQ(again.errors, "");
}

// What cannot be removed is said, with why, and the rest is removed all the same.
TEST_F(ALocalServer, SaysWhatItCouldNotUnregisterAndFails) {
    namespace fs = std::filesystem;
    const std::string classKey = std::string("HKEY_CLASSES_ROOT\\") + zq::test::kTestProgId;
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::vector<std::string> says;
        bool classLeft;
        bool serviceFileLeft;
    } cases[] = {
        {"rights withdrawn",
         [] { win::machine::setAdministrator(false); },
         {classKey, "needs administrative rights", "Win32 error 5"},
         true,
         false},
        {"damaged hive",
         [] { zq::test::DamageStateFile("hklm.sqlite"); },
         {classKey, "/hklm.sqlite is damaged", "Win32 error 1392"},
         false,
         false},
        // A folder with something in it, where even root cannot remove it as a file.
        {"activation file held",
         [] {
             fs::remove(serviceFile());
             fs::create_directories(serviceFile() / "held");
         },
         {serviceFile().string()},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zq::test::TestMachine own;
        ASSERT_EQ(runServer("--regserver"), 0);
        c.spoil();
        const Outcome outcome = runServerSaying("--unregserver");
        EXPECT_EQ(outcome.exitCode, 1);
        for (const std::string& words : c.says)
            EXPECT_THAT(outcome.errors, ::testing::HasSubstr(words));
        EXPECT_EQ(win::registry::keyExists(win::HKEY_CLASSES_ROOT, zq::test::kTestProgId),
                  c.classLeft);
        EXPECT_EQ(fs::exists(serviceFile()), c.serviceFileLeft);
        fs::remove_all(serviceFile());
    }
}

// An empty hive too: SQLite would take it for a new one, where no class is registered.
TEST_F(ALocalServer, SaysTheRegistryIsDamagedRatherThanThatTheClassIsNotRegistered) {
    const auto hive = win::machine::stateFile("hklm.sqlite");
    for (const std::size_t size : {std::size_t{8192}, std::size_t{0}}) {
        SCOPED_TRACE(size);
        const std::string damaged = zq::test::DamageStateFile("hklm.sqlite", size);
        const ComError e = zq::test::raisedBy([] { CreateObject(zq::test::kTestProgId); });
        EXPECT_EQ(e.code(), win::HRESULT_FROM_WIN32(win::ERROR_FILE_CORRUPT));
        EXPECT_THAT(e.description(), ::testing::HasSubstr(hive.string() + " is damaged"));
        EXPECT_EQ(zq::test::readAll(hive), damaged);
    }
}

TEST_F(ALocalServer, FailsACreationWhoseServerCannotStart) {
    // A class recorded for a server the bus cannot activate.
    const std::string clsid = "{00000000-1111-2222-3333-444444444444}";
    win::registry::writeString(win::HKEY_CLASSES_ROOT, "Broken.Class\\CLSID", "", clsid);
    win::registry::writeString(win::HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\LocalServer32", "",
                               "/nonexistent/server");
    win::registry::writeString(win::HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\LocalServer32",
                               "BusName", "org.zq.NoSuchServer");
    const ComError e = zq::test::raisedBy([&] { CreateObject("Broken.Class"); });
    EXPECT_EQ(e.code(), win::CO_E_SERVER_EXEC_FAILURE);
    EXPECT_THAT(e.description(), ::testing::HasSubstr("Broken.Class"));
}

TEST_F(ARemoteObject, RunsInAnotherProcessOnTheClientsMachine) {
    EXPECT_NE(pid, ::getpid());
    EXPECT_EQ(std::filesystem::canonical(Get(object, "MachineFolder").toString()),
              std::filesystem::canonical(machine.path()));
}

TEST_F(ARemoteObject, KeepsPropertiesBooleansAndNonAsciiText) {
    Put(object, "Name",
        "Elev\xC3\xA9"
        "e fran\xC3\xA7"
        "ais \xF0\x9F\x93\x84");
    EXPECT_EQ(Get(object, "name").toString(), "Elev\xC3\xA9"
                                              "e fran\xC3\xA7"
                                              "ais \xF0\x9F\x93\x84");
    const std::pair<Variant, win::VARIANT_BOOL> cases[] = {
        {Variant(true), -1}, {Variant(false), 0}, {Variant::boolean(1), 1}};
    for (const auto& [written, read] : cases) {
        Put(object, "Flag", written);
        Variant back = Get(object, "Flag");
        EXPECT_EQ(back.type(), VarType::Bool);
        EXPECT_EQ(back.rawBool(), read) << written.debugString();
    }
    EXPECT_EQ(codeOf([&] { Put(object, "Level", 40000); }), win::DISP_E_OVERFLOW);
}

TEST_F(ARemoteObject, CarriesEveryKindOfValueBothWays) {
    const Variant values[] = {Variant(),    Variant(std::int16_t{-2}), Variant(70000),
                              Variant(2.5), Variant::boolean(1),       Variant("\xC3\xA9")};
    for (const auto& value : values)
        EXPECT_EQ(Call(object, "Echo", {value}), value) << value.debugString();
    EXPECT_EQ(Call(object, "Describe").toString(), "Missing");
    EXPECT_EQ(Call(object, "Describe", {std::int16_t{0}}).toString(), "Integer(0)");
}

TEST_F(ARemoteObject, BindsNamedAndOptionalArguments) {
    auto list = Collection::fromStrings({"a", "b"});
    EXPECT_EQ(Call(object, "Join", {list}).toString(), "a,b");
    EXPECT_EQ(Call(object, "Join", {Named("UPPER", true), Named("src", list)}).toString(), "A,B");
    EXPECT_EQ(Call(object, "Join", {list, Named("sep", "+")}).toString(), "a+b");
    EXPECT_EQ(codeOf([&] { Call(object, "Join"); }), win::DISP_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(codeOf([&] {
                  Call(object, "Join", {list, "-", true, 1});
              }),
              win::DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(codeOf([&] { Call(object, "Nope"); }), win::DISP_E_UNKNOWNNAME);
}

TEST_F(ARemoteObject, TakesCollectionsInAndHandsNewOnesOut) {
    auto src = Collection::fromStrings({"x.doc", "y.xls"});
    EXPECT_EQ(Call(object, "AddItems", {src}), Variant(2));
    EXPECT_EQ(
        Call(object, "AddItems", {src, Named("dst", Collection::fromStrings({"x.pdf", "y.pdf"}))}),
        Variant(2));
    EXPECT_EQ(codeOf([&] {
                  Call(object, "AddItems", {src, "no list"});
              }),
              win::DISP_E_TYPEMISMATCH);
    CollectionPtr first = Get(object, "Items").toCollection();
    CollectionPtr second = Get(object, "Items").toCollection();
    EXPECT_NE(first, second);
    EXPECT_EQ(second->strings(),
              (std::vector<std::string>{"x.doc", "y.xls", "x.doc=x.pdf", "y.xls=y.pdf"}));
    EXPECT_EQ(src->Count(), 2);
}

TEST_F(ARemoteObject, PassesTheServersErrorsOn) {
    const ComError e = zq::test::raisedBy([&] {
        Call(object, "Fail",
             {static_cast<std::int32_t>(0x800A11FD), "Le fichier est d\xC3\xA9j\xC3\xA0 ouvert"});
    });
    EXPECT_EQ(static_cast<std::uint32_t>(e.code()), 0x800A11FDu);
    EXPECT_EQ(e.description(), "Le fichier est d\xC3\xA9j\xC3\xA0 ouvert");
}

TEST_F(ARemoteObject, ServesSeveralObjectsInOneProcess) {
    DispatchPtr second = CreateObject(zq::test::kTestClsid);
    Put(object, "Name", "one");
    Put(second, "Name", "two");
    DispatchPtr child = Call(object, "CreateChild").toObject();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(Get(child, "Name").toString(), "one.child");
    EXPECT_EQ(Get(second, "Name").toString(), "two");
    EXPECT_EQ(serverPid(second), pid);
    EXPECT_EQ(serverPid(child), pid);
    // The first object may go before the others: the server stays for them.
    object.reset();
    EXPECT_EQ(Get(child, "Name").toString(), "one.child");
    object = second;
}

// A client asks a server for a member's name once for all that server's objects of one
// interface, and not at all for an object whose type it knows.
TEST_F(ARemoteObject, AsksItsServerForEachMemberNameOnce) {
    const auto lookups = [this] { return Get(object, zq::test::kNameLookups).toLong(); };
    Put(object, "Name", "one");
    DispatchPtr first = Call(object, "CreateChild").toObject();
    EXPECT_EQ(Get(first, "Name").toString(), "one.child");
    const auto asked = lookups();
    DispatchPtr second = Call(object, "CreateChild").toObject();
    EXPECT_EQ(Get(second, "Name").toString(), "one.child");
    Put(second, "Name", "two");
    EXPECT_EQ(lookups(), asked);
    Get(second, "Level");
    Get(first, "Level");
    EXPECT_EQ(lookups(), asked + 1);

    DispatchPtr typed = CreateObject(zq::test::kTestProgId, zq::test::testObjectType());
    Put(typed, "Name", "typed");
    EXPECT_NE(Call(typed, "CreateChild").toObject(), nullptr);
    EXPECT_EQ(lookups(), asked + 1);
    // A name the type does not know fails here, as the server would fail it.
    EXPECT_EQ(codeOf([&] { Get(typed, "Nmae"); }), win::DISP_E_UNKNOWNNAME);
}

TEST_F(ARemoteObject, DeliversEventsThatCallBackIntoTheServer) {
    std::vector<std::int16_t> seen;
    std::vector<std::string> names;
    bool finished = false;
    auto sink = EventSink::create(zq::test::testObjectEvents());
    sink->on("Progress", [&](std::int16_t percent) {
        seen.push_back(percent);
        // The server waits for this handler; it still serves our calls meanwhile.
        Put(object, "Level", percent);
        names.push_back(Get(object, "Name").toString());
    });
    sink->on("Finished", [&] { finished = true; });
    sink->on("Changed",
             [&](std::string text, bool flag) { names.push_back(text + (flag ? "!" : "")); });
    Put(object, "Name", "n\xC3\xA9");
    win::DWORD cookie = object->connectionPoint()->Advise(sink);
    EXPECT_NE(cookie, 0u);

    Call(object, "Run", {std::int16_t{2}});
    EXPECT_EQ(seen, (std::vector<std::int16_t>{50, 100}));
    EXPECT_TRUE(finished);
    EXPECT_EQ(Get(object, "Level"), Variant(std::int16_t{100}));

    Put(object, "Flag", true);
    Call(object, "Fire", {"now"});
    Call(object, "FireLater", {"later"});
    EXPECT_TRUE(pumpUntil([&] { return names.size() == 4; }));
    EXPECT_EQ(names, (std::vector<std::string>{"n\xC3\xA9", "n\xC3\xA9", "now!", "later!"}));

    object->connectionPoint()->Unadvise(cookie);
    Call(object, "Fire", {"unheard"});
    EXPECT_EQ(names.size(), 4u);
    EXPECT_EQ(codeOf([&] { object->connectionPoint()->Unadvise(cookie); }), CONNECT_E_NOCONNECTION);
}

TEST_F(ARemoteObject, IsServedWhileTheServerPumpsItsMessageQueue) {
    bool waiting = false;
    bool finished = false;
    auto sink = EventSink::create(zq::test::testObjectEvents());
    sink->on("Progress", [&](std::int16_t) { waiting = true; });
    sink->on("Finished", [&] { finished = true; });
    win::DWORD cookie = object->connectionPoint()->Advise(sink);
    Call(object, "ScheduleWait", {std::int16_t{7}});
    // From here on only the server's pump inside its timer callback can answer us.
    ASSERT_TRUE(pumpUntil([&] { return waiting; }));
    EXPECT_FALSE(finished);
    Put(object, "Name", "served during the wait");
    Put(object, "Level", 7);
    EXPECT_TRUE(pumpUntil([&] { return finished; }));
    EXPECT_EQ(Get(object, "Name").toString(), "served during the wait");
    object->connectionPoint()->Unadvise(cookie);
}

// A call answered at once must not be lost: a reply that arrives before the caller starts to
// wait for it ends the wait as well (the calls here each answer in a few microseconds; a lost
// reply shows as a test that never ends).
TEST_F(ARemoteObject, AnswersEveryOneOfManyQuickCallsInARow) {
    Put(object, "Name", "quick");
    for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(Get(object, "Name").toString(), "quick") << "call " << i;
    }
}

TEST_F(ARemoteObject, IsIntrospectableByAnyDBusClient) {
    QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall("org.zq.ZqAutomationTest", pathOf(object),
                                       "org.freedesktop.DBus.Introspectable", "Introspect"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const std::string xml = reply.arguments().value(0).toString().toStdString();
    EXPECT_THAT(xml,
                ::testing::HasSubstr("<interface name=\"org.zq.ZqAutomationTest._cTestObject\">"));
    EXPECT_THAT(xml,
                ::testing::HasSubstr("<property name=\"Name\" type=\"s\" access=\"readwrite\">"));
    EXPECT_THAT(xml, ::testing::HasSubstr("<method name=\"Join\">"));
    EXPECT_THAT(xml,
                ::testing::HasSubstr("<interface name=\"org.zq.Automation.ConnectionPoint\">"));
    // The enumeration, and the property that takes it.
    EXPECT_THAT(xml, ::testing::HasSubstr("<annotation name=\"org.zq.Automation.Enum.TestKind\" "
                                          "value=\"Plain=0 Fancy=1 Other=7\"/>"));
    EXPECT_THAT(xml,
                ::testing::ContainsRegex("<property name=\"Kind\" type=\"i\" "
                                         "access=\"readwrite\">.*<annotation "
                                         "name=\"org.zq.Automation.Enum\" value=\"TestKind\"/>"));
}

// A second peer of the bus, as another client process would be: its own connection and name.
class AnotherPeer {
public:
    explicit AnotherPeer(const QString& name)
        : name_(name), bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)) {}
    ~AnotherPeer() { QDBusConnection::disconnectFromBus(name_); }

    QString uniqueName() const { return bus_.baseService(); }
    QDBusMessage ask(const QString& path, const char* interface, const char* member,
                     const QVariantList& args) {
        QDBusMessage call =
            QDBusMessage::createMethodCall("org.zq.ZqAutomationTest", path, interface, member);
        call.setArguments(args);
        return bus_.call(call, QDBus::Block, 10000);
    }
    // An object of its own, as CreateObject makes one.
    QString create() {
        const QDBusMessage made = ask("/Factory", "org.zq.Automation.ClassFactory",
                                      "CreateInstance", {QString(zq::test::kTestClsid)});
        return made.arguments().value(0).value<QDBusObjectPath>().path();
    }
    // Echo(value) on its object, with an object argument as our own clients send one.
    QDBusMessage echoObject(const QString& at, const QString& service, const QString& path) {
        dbus::WireValue value;
        value.tag = static_cast<uchar>(VarType::Object);
        value.value = QDBusVariant(
            QVariant::fromValue(dbus::WireObject{service, QDBusObjectPath(path), QString()}));
        return ask(at, "org.zq.Automation.Dispatch", "Invoke",
                   {QString("Echo"), DISPID_UNKNOWN, static_cast<int>(InvokeKind::Method),
                    QVariant::fromValue(dbus::WireValues{value}), QStringList()});
    }

private:
    QString name_;
    QDBusConnection bus_;
};

TEST_F(ARemoteObject, IsReachedOnlyByThePeersItWasHandedTo) {
    // An unguessable path, known to this peer alone.
    const QString path = pathOf(object);
    EXPECT_THAT(path.toStdString(), ::testing::MatchesRegex("/objects/[0-9a-f]{32}"));
    DispatchPtr child = Call(object, "CreateChild").toObject();
    EXPECT_EQ(Get(child, "Name").toString(), ".child");

    {
        AnotherPeer intruder("intruder");
        for (const QString& at : {path, pathOf(child)}) {
            const QDBusMessage get = intruder.ask(at, "org.freedesktop.DBus.Properties", "Get",
                                                  {"org.zq.ZqAutomationTest._cTestObject", "Name"});
            EXPECT_EQ(get.errorName().toStdString(), "org.freedesktop.DBus.Error.UnknownObject");
            const QDBusMessage join = intruder.ask(at, "org.zq.Automation.Dispatch", "Release", {});
            EXPECT_EQ(join.errorName().toStdString(), "org.freedesktop.DBus.Error.UnknownObject");
        }
        const QDBusMessage folder =
            intruder.ask("/objects", "org.freedesktop.DBus.Introspectable", "Introspect", {});
        ASSERT_EQ(folder.type(), QDBusMessage::ReplyMessage);
        EXPECT_THAT(folder.arguments().value(0).toString().toStdString(),
                    ::testing::Not(::testing::HasSubstr("<node name=")));
    }
    // Still there for its own peer.
    EXPECT_EQ(Get(child, "Name").toString(), ".child");
}

TEST_F(ARemoteObject, RefusesAnObjectArgumentThatIsNeitherTheCallersNorHandedToIt) {
    // This client's sink, which the server holds: an intruder names it to the server.
    std::vector<std::string> heard;
    auto sink = EventSink::create(zq::test::testObjectEvents());
    sink->on("Changed", [&](std::string text, bool) { heard.push_back(text); });
    const win::DWORD cookie = object->connectionPoint()->Advise(sink);
    auto* remote = dynamic_cast<dbus::RemoteObject*>(object.get());
    ASSERT_NE(remote, nullptr);
    const std::vector<QString> held = dbus::exportedNamesFor(remote->service());
    ASSERT_EQ(held.size(), 1u);
    const QString sinkPath = QString("/objects/") + held.front();

    AnotherPeer intruder("object-intruder");
    const QString own = intruder.create();
    ASSERT_FALSE(own.isEmpty());
    const QDBusMessage third =
        intruder.echoObject(own, QDBusConnection::sessionBus().baseService(), sinkPath);
    EXPECT_EQ(dbus::comErrorOf(third).code(), win::E_ACCESSDENIED)
        << third.errorMessage().toStdString();
    // The server's object that this client holds is not the intruder's to name either.
    const QDBusMessage ours = intruder.echoObject(own, remote->service(), pathOf(object));
    EXPECT_EQ(dbus::comErrorOf(ours).code(), RPC_E_DISCONNECTED);
    const QDBusMessage get = intruder.ask(pathOf(object), "org.freedesktop.DBus.Properties", "Get",
                                          {"org.zq.ZqAutomationTest._cTestObject", "Name"});
    EXPECT_EQ(get.errorName().toStdString(), "org.freedesktop.DBus.Error.UnknownObject");
    // Its own objects it may pass.
    const QDBusMessage mine = intruder.echoObject(own, intruder.uniqueName(), "/mine");
    EXPECT_EQ(mine.type(), QDBusMessage::ReplyMessage) << mine.errorMessage().toStdString();

    // The server still holds this client's sink: the event reaches it.
    Call(object, "Fire", {"still heard"});
    EXPECT_TRUE(pumpUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<std::string>{"still heard"});
    object->connectionPoint()->Unadvise(cookie);
}

TEST_F(ARemoteObject, RefusesIntegersOutOfTheRangeOfALong) {
    auto set = [&](const char* property, const QVariant& value) {
        return properties("Set", {"org.zq.ZqAutomationTest._cTestObject", property,
                                  QVariant::fromValue(QDBusVariant(value))});
    };
    Put(object, "Flag", false);
    Put(object, "Kind", 3);
    const std::pair<const char*, QVariant> refused[] = {
        {"2^64 - 1", QVariant::fromValue<qulonglong>(~0ull)},
        {"2^63", QVariant::fromValue<qulonglong>(1ull << 63)},
        {"2^31 unsigned", QVariant::fromValue<qulonglong>(1ull << 31)},
        {"2^32 - 1 in 32 bits", QVariant::fromValue<uint>(0xFFFFFFFFu)},
        {"-2^31 - 1", QVariant::fromValue<qlonglong>(-2147483649LL)},
    };
    for (const auto& [what, value] : refused) {
        for (const char* property : {"Flag", "Kind"}) {
            const QDBusMessage reply = set(property, value);
            EXPECT_EQ(dbus::comErrorOf(reply).code(), win::DISP_E_OVERFLOW) << what << property;
            EXPECT_THAT(reply.errorMessage().toStdString(),
                        ::testing::HasSubstr("out of the range of a Long"));
        }
    }
    EXPECT_EQ(Get(object, "Flag"), Variant(false));
    EXPECT_EQ(Get(object, "Kind"), Variant(3));
    const std::pair<QVariant, std::int32_t> taken[] = {
        {QVariant::fromValue<qulonglong>(2147483647ull), 2147483647},
        {QVariant::fromValue<qlonglong>(-2147483648LL), -2147483648},
        {QVariant::fromValue<uint>(7u), 7}};
    for (const auto& [value, read] : taken) {
        EXPECT_EQ(set("Kind", value).type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(Get(object, "Kind"), Variant(read));
    }
}

TEST_F(ARemoteObject, RefusesToWriteAReadOnlyPropertyAndReadsNothingToListThemAll) {
    const QDBusMessage set = properties("Set", {"org.zq.ZqAutomationTest._cTestObject", "Total",
                                                QVariant::fromValue(QDBusVariant(QVariant(3)))});
    EXPECT_EQ(set.errorName().toStdString(), "org.freedesktop.DBus.Error.PropertyReadOnly");
    EXPECT_EQ(set.errorMessage().toStdString(), "property is read-only");
    EXPECT_EQ(codeOf([&] { Put(object, "Total", 3); }), win::DISP_E_MEMBERNOTFOUND);

    for (int i = 0; i < 2; ++i) {
        const QDBusMessage all = properties("GetAll", {"org.zq.ZqAutomationTest._cTestObject"});
        ASSERT_EQ(all.type(), QDBusMessage::ReplyMessage) << all.errorMessage().toStdString();
    }
    EXPECT_EQ(Get(object, "Reads"), Variant(1));
}

TEST_F(ARemoteObject, FailsAtOnceWhenTheServerHasBeenKilled) {
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(pumpUntil([&] { return !processAlive(pid); }));
    auto start = std::chrono::steady_clock::now();
    HRESULT code = codeOf([&] { Get(object, "Name"); });
    // Not after the bus's own reply timeout (25 s).
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_THAT(static_cast<std::uint32_t>(code), ::testing::AnyOf(0x800706BAu, 0x800706BEu));
}

// A client that waits for a server's events learns that its process has gone: once, also when
// it had gone before the watch began, and the watch may end itself when told.
TEST_F(ARemoteObject, TellsAWatchThatItsServerHasEnded) {
    int told = 0;
    std::optional<ServerEndWatch> watch;
    watch.emplace(object, [&] {
        ++told;
        watch.reset();
    });
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    EXPECT_TRUE(pumpUntil([&] { return told == 1; }));
    int toldLate = 0;
    ServerEndWatch late(object, [&] { ++toldLate; });
    EXPECT_TRUE(pumpUntil([&] { return toldLate == 1; }));
    EXPECT_EQ(told, 1);
}

TEST_F(ALocalServer, EndsAServerThatDoesNotAnswerWithinTheBound) {
    constexpr auto kBound = 10s;
    // Started and answering before the bound is put to the test.
    DispatchPtr object = CreateObject(zq::test::kTestProgId);
    object = CreateObject(zq::test::kTestProgId, kBound);
    DispatchPtr child = Call(object, "CreateChild").toObject();
    const pid_t pid = serverPid(object);
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(codeOf([&] { Get(object, "Name"); }), RPC_E_TIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kBound + 30s);
    EXPECT_TRUE(pumpUntil([&] { return !processAlive(pid); }));
    EXPECT_FALSE(ServerRunning(object));
    EXPECT_FALSE(ServerRunning(child));
    // The objects it handed out are bounded too, and fail at once now, not at the bound.
    const auto again = std::chrono::steady_clock::now();
    EXPECT_NE(codeOf([&] { Get(child, "Name"); }), win::S_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - again, kBound);
    // A new creation starts a new server.
    DispatchPtr fresh = CreateObject(zq::test::kTestProgId);
    EXPECT_NE(serverPid(fresh), pid);
    EXPECT_TRUE(ServerRunning(fresh));
    const pid_t freshPid = serverPid(fresh);
    fresh.reset();
    EXPECT_TRUE(pumpUntil([&] { return !processAlive(freshPid); }));
}

TEST_F(ALocalServer, EndsWhenItsLastObjectIsReleased) {
    DispatchPtr a = CreateObject(zq::test::kTestProgId);
    DispatchPtr b = CreateObject(zq::test::kTestProgId);
    pid_t pid = serverPid(a);
    a.reset();
    win::Sleep(100);
    win::PumpMessages();
    EXPECT_TRUE(processAlive(pid));
    EXPECT_EQ(serverPid(b), pid);
    b.reset();
    EXPECT_TRUE(pumpUntil([&] { return !processAlive(pid); }));
}

TEST_F(ALocalServer, CreatesAnewRightAfterTheLastRelease) {
    // The server decides to end on the release; the next creation must not go down with it.
    std::vector<pid_t> servers;
    for (int round = 0; round < 5; ++round) {
        DispatchPtr object = CreateObject(zq::test::kTestProgId);
        Put(object, "Name", "round");
        servers.push_back(serverPid(object));
        object.reset();
        win::PumpMessages();
    }
    for (pid_t server : servers)
        EXPECT_TRUE(pumpUntil([&] { return !processAlive(server); })) << server;
}

// A server whose bus goes away ends, though its idle time (10 s) has not passed.
TEST_F(ALocalServer, EndsWhenItsBusIsGone) {
    zq::test::PrivateBus lost;
    ASSERT_TRUE(lost.start()) << lost.error();
    const QString address = QString::fromStdString(lost.address());
    QProcess server;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
    server.setProcessEnvironment(environment);
    server.start(ZQ_TEST_SERVER, {});
    ASSERT_TRUE(server.waitForStarted(30000));
    {
        QDBusConnection probe = QDBusConnection::connectToBus(address, "lost-bus-probe");
        EXPECT_TRUE(pumpUntil([&] {
            return probe.interface()->isServiceRegistered("org.zq.ZqAutomationTest").value();
        }));
    }
    QDBusConnection::disconnectFromBus("lost-bus-probe");
    lost.end(SIGKILL);
    EXPECT_TRUE(server.waitForFinished(30000));
}

TEST_F(ALocalServer, EndsWhenItsClientIsKilled) {
    QProcess client;
    client.start(QString::fromStdString(win::host::selfExecutable().string()), {"--hold-object"});
    ASSERT_TRUE(client.waitForStarted(30000));
    ASSERT_TRUE(client.waitForReadyRead(60000)) << client.readAllStandardError().toStdString();
    pid_t pid = client.readLine().trimmed().toInt();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(processAlive(pid));
    client.kill(); // SIGKILL: the client gets no chance to release anything
    client.waitForFinished(30000);
    EXPECT_TRUE(pumpUntil([&] { return !processAlive(pid); }));
}

// Every peer holds something of the server and leaves without giving it back: the server
// frees it and forgets the peer, so that far more peers than the bus allows match rules to
// one connection come and go, and the server still ends after its last object.
TEST_F(ALocalServer, FreesWhatPeersThatLeftHeldAndEndsAfterManyOfThem) {
    DispatchPtr object = CreateObject(zq::test::kTestProgId);
    const pid_t pid = serverPid(object);
    for (int i = 0; i < 600; ++i) {
        AnotherPeer peer(QString("peer-%1").arg(i));
        const QString own = peer.create();
        ASSERT_FALSE(own.isEmpty()) << "peer " << i;
        const QDBusMessage advised = peer.ask(own, "org.zq.Automation.ConnectionPoint", "Advise",
                                              {QVariant::fromValue(QDBusObjectPath("/sink"))});
        ASSERT_EQ(advised.type(), QDBusMessage::ReplyMessage) << "peer " << i;
    }
    EXPECT_EQ(serverPid(object), pid);
    object.reset();
    EXPECT_TRUE(pumpUntil([&] { return !processAlive(pid); }, 60s)) << "server still running";
}

// A sink that never answers holds the server's call for as long as it likes, but SIGTERM
// ends the server all the same: the call is given up, the client dropped (nothing more is
// sent to it), and the server ends once its work is done.
TEST_F(ARemoteObject, EndsOnSigtermWhileAClientsSinkDoesNotAnswer) {
    int calls = 0;
    auto sink = EventSink::create(zq::test::testObjectEvents());
    sink->on("Progress", [&](std::int16_t) {
        ++calls;
        ::kill(pid, SIGTERM);
        // Never answers while the server lives.
        pumpUntil([&] { return !processAlive(pid); }, 60s);
    });
    object->connectionPoint()->Advise(sink);
    try {
        Call(object, "Run", {std::int16_t{3}});
    } catch (const ComError&) {
        // The server may be gone before its answer.
    }
    EXPECT_TRUE(pumpUntil([&] { return !processAlive(pid); }, 60s)) << "server still running";
    EXPECT_EQ(calls, 1);
}

// The client that EndsWhenItsClientIsKilled kills: creates an object, says its server's
// process identifier and waits to be killed.
int holdObject() {
    DispatchPtr object = CreateObject(zq::test::kTestProgId);
    std::cout << Get(object, "ProcessId").toLong() << std::endl;
    std::this_thread::sleep_for(30s);
    return 0;
}

} // namespace

// Every test process on a bus of its own, so that the tests can run in parallel.
class OnAPrivateBus : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(bus_.start()) << bus_.error();
        bus_.makeSessionBus();
    }
    void TearDown() override { bus_.end(); }

private:
    zq::test::PrivateBus bus_;
};

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--hold-object")
        return holdObject();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new OnAPrivateBus);
    return RUN_ALL_TESTS();
}
