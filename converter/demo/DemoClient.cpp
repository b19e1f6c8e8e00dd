#include "DemoClient.h"

#include "automation/Automation.h"
#include "interface/ZintorLib.h"
#include "msgloop/MessageLoop.h"

#include <iostream>

namespace zintor::demo {
namespace automation = win::automation;
using automation::Call;
using automation::Get;
using automation::Put;

namespace {

void printList(const char* title, const automation::DispatchPtr& server, const char* property) {
    auto list = Get(server, property).toCollection();
    std::cout << title << ':';
    for (const auto& item : list->strings())
        std::cout << ' ' << item;
    std::cout << '\n';
}

} // namespace

int RunDemo(const DemoOptions& options) {
    win::EnsureMessageLoop();
    automation::DispatchPtr server;
    try {
        server = automation::CreateObject(ids::kProgId);
    } catch (const win::ComError& e) {
        std::cerr << "Cannot create " << ids::kProgId << ": " << e.description() << '\n';
        return 2;
    }

    bool ended = false;
    int failures = 0;
    auto sink = automation::EventSink::create(cZintorConverterEvents());
    sink->on("BatchStarted", [] { std::cout << "BatchStarted\n"; })
        .on("BeginConvertion",
            [](std::string src, std::string dst) {
                std::cout << "BeginConvertion " << src << " -> " << dst << '\n';
            })
        .on("OnProgress",
            [](std::int16_t percent) { std::cout << "OnProgress " << percent << "%\n"; })
        .on("EndConvertion",
            [&failures](std::string src, std::string dst, bool ok) {
                std::cout << "EndConvertion " << src << " -> " << dst << (ok ? " ok" : " FAILED")
                          << '\n';
                if (!ok)
                    ++failures;
            })
        .on("FileConverted",
            [](std::string src, std::string dst) {
                std::cout << "FileConverted " << src << " -> " << dst << '\n';
            })
        .on("BatchTerminated", [&ended] {
            std::cout << "BatchTerminated\n";
            ended = true;
        });

    try {
        win::DWORD cookie = server->connectionPoint()->Advise(sink);
        Put(server, "Language", options.language);
        Put(server, "ErrGestion", ZintorConverterErrorGestion::AppMsgBox);
        std::cout << "FullInstalled: " << (Get(server, "FullInstalled").toBool() ? "yes" : "no")
                  << '\n';
        printList("QualityList", server, "QualityList");
        printList("ExtensionValidList", server, "ExtensionValidList");
        Put(server, "Quality", static_cast<std::int16_t>(options.quality));

        auto files = automation::Collection::fromStrings(options.files);
        if (options.merge) {
            Call(server, "ConvertListOfFile",
                 {automation::Variant(files), automation::Named("dst", options.mergedDestination)});
        } else {
            Call(server, "ClearListOfFile");
            for (const auto& file : options.files)
                Call(server, "AddFile", {file});
            Call(server, "StartBatch");
        }

        auto deadline = std::chrono::steady_clock::now() + options.timeout;
        while (!ended && std::chrono::steady_clock::now() < deadline)
            win::WaitMessage(std::chrono::milliseconds(100));
        if (!ended) {
            std::cerr << "The batch did not end within " << options.timeout.count() << " s\n";
            return 3;
        }

        auto errType = Get(server, "ErrType").toLong();
        std::cout << "ErrType " << errType << ", ErrNumber " << Get(server, "ErrNumber").toLong()
                  << ", ErrLibelle \"" << Get(server, "ErrLibelle").toString() << "\"\n";
        server->connectionPoint()->Unadvise(cookie);
        return (failures == 0 && errType == 0) ? 0 : 1;
    } catch (const win::ComError& e) {
        std::cerr << "The server failed: " << e.description() << '\n';
        return 2;
    }
}

} // namespace zintor::demo
