// Two sessions on one machine, as a desktop's session and a `dbus-run-session` beside it: two
// buses, a server on each, one client each converting several documents at the same time.
// They share the printer, its settings file and the end-of-job values, so their batches take
// turns and every PDF holds its own document's text.

#include "ChainTesting.h"
#include "testsupport/PrivateBus.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <string>
#include <vector>

using namespace zintor::chain;

namespace {

constexpr int kDocumentsPerClient = 4;

// zq-demo, an automation client of the server, on the given session bus.
class Client {
public:
    Client(const std::string& busAddress, const std::vector<std::string>& documents) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(busAddress));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments;
        for (const auto& document : documents)
            arguments << QString::fromStdString(document);
        process_.start(ZQ_DEMO_CLIENT, arguments);
    }
    // Its exit code once it ended (bounded generously: the other batch comes first), or -1.
    int finish() {
        if (!process_.waitForFinished(240'000)) {
            process_.kill();
            process_.waitForFinished();
            return -1;
        }
        return process_.exitCode();
    }
    std::string output() { return process_.readAll().toStdString(); }

private:
    QProcess process_;
};

TEST_F(TheRealChain, TwoSessionsOnOneMachineEachGetTheirOwnPdfs) {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    zq::test::PrivateBus otherSession;
    ASSERT_TRUE(otherSession.start(dataHome)) << otherSession.error();

    std::vector<std::vector<std::string>> documents(2);
    for (int client = 0; client < 2; ++client) {
        for (int i = 1; i <= kDocumentsPerClient; ++i) {
            const std::string name = std::string(1, "ab"[client]) + "_" + std::to_string(i);
            documents[client].push_back(
                document(name + ".txt",
                         "Text of " + name + " from session " + std::to_string(client + 1) + "\n"));
        }
    }
    const char* busAddress = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_NE(busAddress, nullptr);
    Client first(busAddress, documents[0]);
    Client second(otherSession.address(), documents[1]);
    const int firstCode = first.finish();
    const int secondCode = second.finish();
    EXPECT_EQ(firstCode, 0) << first.output();
    EXPECT_EQ(secondCode, 0) << second.output();

    for (int client = 0; client < 2; ++client) {
        for (const std::string& source : documents[client]) {
            const std::string pdf = source.substr(0, source.size() - 4) + ".pdf";
            const std::string name = pdf.substr(pdf.rfind('\\') + 1, 3);
            const std::string text = textOf(pdf);
            EXPECT_NE(text.find("Text of " + name + " from session " + std::to_string(client + 1)),
                      std::string::npos)
                << pdf << " holds: " << text;
        }
    }
    otherSession.end();
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new RealChain);
    return RUN_ALL_TESTS();
}
