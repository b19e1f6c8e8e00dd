/*
 * Stands in for the conversion server. The constructor binds each property put, property get and
 * method of the server's interface to a lambda that reads or writes this object's public fields at
 * call time, so a test may change them between calls. Nearly every handler goes through log, which
 * appends the call's text to calls, runs onCall and throws a ComError when the text begins with
 * failingCall. batchCalls reads that log back, and raise and endConvertion fire the server's
 * events toward whatever sinks are connected.
 */
#include "FakeConverter.h"

#include "automation/Collection.h"
#include "automation/ConnectionPoint.h"
#include "files/Files.h"
#include "machine/AsciiCase.h"
#include "machine/ComError.h"

#include <algorithm>

namespace lumatro::test {

using win::automation::Collection;
using win::automation::CollectionPtr;
using win::automation::Variant;

FakeConverter::FakeConverter()
    : DispatchObject(zintor::cZintorConverterInterface(), &zintor::cZintorConverterEvents()) {
    // The value is logged before it is kept, so a failing "Language" call leaves language as it
    // was.
    onPut(zintor::members::Language, [this](std::string value) {
        log("Language=" + value);
        // As the server takes it: its French names, lower-cased, or else English.
        const std::string lower = win::asciiLower(value);
        // Only the listed forms count, compared lower-cased: "French" is kept as "french", while
        // "German" becomes "english".
        language = lower == "french" || lower == "francais" ||
                           lower == "fran\xC3\xA7"
                                    "ais"
                       ? lower
                       : "english";
    });
    // Reading the language bypasses log, so it never appears in calls and can never be made to
    // fail.
    onGet(zintor::members::Language, [this] { return language; });
    onGet(zintor::members::QualityList, [this]() -> CollectionPtr {
        log("QualityList");
        // Any language other than "english" gets the French names, in the same order.
        if (language != "english")
            return Collection::fromStrings({"Normale", "Basse", "Moyenne", "Haute"});
        return Collection::fromStrings({"Default", "Low", "Medium", "High"});
    });
    onGet(zintor::members::FullInstalled, [this] {
        log("FullInstalled");
        return fullInstalled;
    });
    onPut(zintor::members::ErrGestion,
          [this](std::int32_t value) { log("ErrGestion=" + std::to_string(value)); });
    onGet(zintor::members::ExtensionValidList,
          [this] { return Collection::fromStrings(validExtensions); });
    onGet(zintor::members::ExtensionValidWord,
          [this] { return Collection::fromStrings(wordExtensions); });
    onGet(zintor::members::ExtensionValidExcel,
          [this] { return Collection::fromStrings(excelExtensions); });
    onGet(zintor::members::ExtensionValidPowerpoint,
          [this] { return Collection::fromStrings(powerpointExtensions); });
    // As the server judges: an existing file with one of its extensions.
    onMethod(zintor::members::IsValidFile, [this](std::string src) {
        log("IsValidFile=" + src);
        // The extension is what follows the last dot, lower-cased before the lookup: "a.DOC"
        // passes if the file exists, and "README" never does.
        const auto dot = src.rfind('.');
        const std::string extension = dot == std::string::npos ? "" : src.substr(dot + 1);
        return win::GetFileAttributes(src) != win::INVALID_FILE_ATTRIBUTES &&
               std::find(validExtensions.begin(), validExtensions.end(),
                         win::asciiLower(extension)) != validExtensions.end();
    });
    onPut(zintor::members::Quality,
          [this](std::int16_t value) { log("Quality=" + std::to_string(value)); });
    onPut(zintor::members::Autolaunch,
          [this](bool value) { log(std::string("Autolaunch=") + (value ? "true" : "false")); });
    onPut(zintor::members::EMail,
          [this](bool value) { log(std::string("EMail=") + (value ? "true" : "false")); });
    onMethod(zintor::members::ClearListOfFile, [this] { log("ClearListOfFile"); });
    onMethod(zintor::members::AddFile,
             [this](std::string src, std::string dst) { log("AddFile=" + src + "|" + dst); });
    onMethod(zintor::members::StartBatch, [this] { log("StartBatch"); });
    onMethod(zintor::members::ConvertListOfFile,
             [this](CollectionPtr src, std::string dst, bool saveBox) {
                 std::string items;
                 for (const auto& item : src->strings())
                     items += (items.empty() ? "" : ";") + item;
                 // A list {"x"} sent to "out" with the box gives "ConvertListOfFile=x|out|true";
                 // the fake always answers false.
                 log("ConvertListOfFile=" + items + "|" + dst + "|" + (saveBox ? "true" : "false"));
                 return false;
             });
    onGet(zintor::members::ErrType, [this] {
        log("ErrType");
        return errType;
    });
    onGet(zintor::members::ErrLibelle, [this] {
        log("ErrLibelle");
        return errLibelle;
    });
}

std::vector<std::string> FakeConverter::batchCalls() const {
    // rfind at position 0 tests for a prefix, and searching from the end finds the last Quality
    // call.
    auto from = std::find_if(calls.rbegin(), calls.rend(),
                             [](const std::string& c) { return c.rfind("Quality=", 0) == 0; });
    if (from == calls.rend())
        return {};
    std::vector<std::string> out;
    // from.base() - 1 is that same Quality entry seen forward; validity checks and error reads are
    // left out. {"Quality=1", "AddFile=a|", "Quality=3", "ErrGestion=0", "StartBatch"} gives
    // {"Quality=3", "StartBatch"}.
    for (auto it = from.base() - 1; it != calls.end(); ++it)
        if (it->rfind("IsValidFile", 0) != 0 && it->rfind("Err", 0) != 0)
            out.push_back(*it);
    return out;
}

void FakeConverter::raise(const win::automation::MethodId& event, std::vector<Variant> args) {
    events().Raise(event, std::move(args));
}

void FakeConverter::endConvertion(const std::string& src, const std::string& dst, bool ok) {
    raise(zintor::events::EndConvertion, {Variant(src), Variant(dst), Variant(ok)});
}

void FakeConverter::log(const std::string& call) {
    // The call is recorded and onCall runs before the failure check, so a failing call still shows
    // in calls, and the throw comes before the handler's own effect.
    calls.push_back(call);
    if (onCall)
        onCall(call);
    // A prefix match: failingCall "AddFile" fails every AddFile call, whatever its arguments.
    if (!failingCall.empty() && call.rfind(failingCall, 0) == 0)
        throw win::ComError(failure, failureText);
}

} // namespace lumatro::test
