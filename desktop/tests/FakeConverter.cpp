#include "FakeConverter.h"

#include "automation/Collection.h"
#include "interface/ZintorLib.h"
#include "machine/AsciiCase.h"

namespace lumatro::test {

using win::automation::Collection;
using win::automation::CollectionPtr;

FakeConverter::FakeConverter()
    : DispatchObject(zintor::cZintorConverterInterface(), &zintor::cZintorConverterEvents()) {
    onPut("Language", [this](std::string value) {
        log("Language=" + value);
        language = value;
    });
    onGet("Language", [this] { return language; });
    onGet("QualityList", [this]() -> CollectionPtr {
        log("QualityList");
        if (win::asciiLower(language) == "french")
            return Collection::fromStrings({"Normale", "Basse", "Moyenne", "Haute"});
        return Collection::fromStrings({"Default", "Low", "Medium", "High"});
    });
    onGet("FullInstalled", [this] {
        log("FullInstalled");
        return fullInstalled;
    });
    onPut("ErrGestion", [this](std::int32_t value) { log("ErrGestion=" + std::to_string(value)); });
}

void FakeConverter::log(const std::string& call) {
    calls.push_back(call);
    if (onCall)
        onCall(call);
}

} // namespace lumatro::test
