#include "TestObject.h"

#include "machine/Machine.h"
#include "msgloop/MessageLoop.h"

#include <chrono>
#include <unistd.h>

namespace zq::test {

using namespace win::automation;

const EnumInfo& testKinds() {
    static const EnumInfo kinds{"TestKind",
                                "{3b0b1c9e-6f0e-4d55-9a3f-2c5d8e7a1b40}",
                                {{"Plain", 0}, {"Fancy", 1}, {"Other", 7}}};
    return kinds;
}

const TypeInfo& testObjectType() {
    static const TypeInfo type =
        TypeInfo::Builder(kTestServerName, "_cTestObject")
            .property("Name", 1, VarType::String)
            .property("Flag", 2, VarType::Bool)
            .property("Level", 3, VarType::Integer)
            .propertyGet("Total", 4, VarType::Long)
            .propertyGet("Items", 5, VarType::Collection)
            .propertyGet("ProcessId", 6, VarType::Long)
            .propertyGet("MachineFolder", 7, VarType::String)
            .propertyGet("Reads", 8, VarType::Long)
            .property("Kind", 9, VarType::Long)
            .ofEnumeration(testKinds())
            .method("Join", 10, VarType::String,
                    {arg("src", VarType::Collection).byReference(),
                     optionalArg("sep", VarType::String, ","),
                     optionalArg("upper", VarType::Bool, false)})
            .method("AddItems", 11, VarType::Long,
                    {arg("src", VarType::Collection).byReference(),
                     optionalArg("dst", VarType::Variant).byReference()})
            .method("Describe", 12, VarType::String, {optionalArg("value", VarType::Variant)})
            .method("Echo", 13, VarType::Variant, {arg("value", VarType::Variant)})
            .method("Fail", 14, VarType::Empty,
                    {arg("code", VarType::Long), arg("description", VarType::String)})
            .method("Fire", 15, VarType::Empty, {arg("text", VarType::String)})
            .method("FireLater", 16, VarType::Empty, {arg("text", VarType::String)})
            .method("Run", 17, VarType::Empty, {arg("count", VarType::Integer)})
            .method("CreateChild", 18, VarType::Object)
            .method("ScheduleWait", 19, VarType::Empty, {arg("level", VarType::Integer)})
            .propertyGet(kNameLookups, VarType::Long)
            .build();
    return type;
}

const TypeInfo& testObjectEvents() {
    static const TypeInfo type =
        TypeInfo::Builder(kTestServerName, "__cTestObject")
            .event("Changed", 1, {arg("text", VarType::String), arg("flag", VarType::Bool)})
            .event("Progress", 2, {arg("percent", VarType::Integer)})
            .event("Finished", 3)
            .build();
    return type;
}

namespace {

int gRunning = 0;
// Member names looked up on any test object of this process.
std::int32_t gNameLookups = 0;

// Counts a Run or a ScheduleWait while it lasts.
struct Running {
    Running() { ++gRunning; }
    ~Running() { --gRunning; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
};

class TestObject : public DispatchObject {
public:
    TestObject() : DispatchObject(testObjectType(), &testObjectEvents()) {
        onGet("Name", [this] { return name_; });
        onPut("Name", [this](std::string value) { name_ = std::move(value); });
        // Kept as a Variant: a Boolean holding 1 stays 1.
        onGet("Flag", [this] { return flag_; });
        onPut("Flag", [this](Variant value) { flag_ = value; });
        onGet("Level", [this] { return level_; });
        onPut("Level", [this](std::int16_t value) { level_ = value; });
        onGet("Total", [this] { return static_cast<std::int32_t>(items_.size()); });
        onGet("Items", [this] { return Collection::fromStrings(items_); });
        onGet("ProcessId", [] { return static_cast<std::int32_t>(::getpid()); });
        onGet("MachineFolder", [] { return win::machine::root().string(); });
        // A read that counts itself; a look at all properties does not count.
        onGet("Reads", [this] { return ++reads_; });
        onPeek("Reads", [this] { return reads_; });
        onGet("Kind", [this] { return kind_; });
        onPut("Kind", [this](std::int32_t value) { kind_ = value; });
        onMethod("Join", [](CollectionPtr src, std::string sep, bool upper) {
            std::string out;
            for (win::LONG i = 1; i <= src->Count(); ++i)
                out += (i > 1 ? sep : "") + src->Item(i).toString();
            if (upper) {
                for (char& c : out)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            return out;
        });
        onMethod("AddItems", [this](CollectionPtr src, Variant dst) {
            std::int32_t added = 0;
            if (dst.isMissing()) {
                for (win::LONG i = 1; i <= src->Count(); ++i, ++added)
                    items_.push_back(src->Item(i).toString());
                return added;
            }
            CollectionPtr targets = dst.toCollection();
            if (targets->Count() != src->Count())
                return added;
            for (win::LONG i = 1; i <= src->Count(); ++i, ++added)
                items_.push_back(src->Item(i).toString() + "=" + targets->Item(i).toString());
            return added;
        });
        onMethod("Describe", [](Variant value) { return value.debugString(); });
        onMethod("Echo", [](Variant value) { return value; });
        onMethod("Fail", [](std::int32_t code, std::string description) {
            throw win::ComError(code, description);
        });
        onMethod("Fire", [this](std::string text) { events().Raise("Changed", {text, flag_}); });
        onMethod("FireLater", [this](std::string text) {
            // As a batch is scheduled: the call returns, the event comes from the loop.
            auto self = shared_from_this();
            win::SetTimer(1, [self, this, text](win::UINT_PTR id) {
                win::KillTimer(id);
                events().Raise("Changed", {text, flag_});
            });
        });
        onMethod("Run", [this](std::int16_t count) {
            Running running;
            for (std::int16_t i = 1; i <= count; ++i)
                events().Raise("Progress", {static_cast<std::int16_t>(i * 100 / count)});
            events().Raise("Finished");
        });
        onMethod("ScheduleWait", [this](std::int16_t level) {
            // As a scheduled batch waits for its print job: the timer callback pumps the
            // message queue, which serves the client's calls, until Level reaches `level`.
            auto self = shared_from_this();
            win::SetTimer(1, [self, this, level](win::UINT_PTR id) {
                win::KillTimer(id);
                Running running;
                events().Raise("Progress", {std::int16_t{0}}); // the wait begins
                auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (level_ != level && std::chrono::steady_clock::now() < end)
                    win::PumpMessages();
                events().Raise("Finished");
            });
        });
        onMethod("CreateChild", [this] {
            auto child = std::make_shared<TestObject>();
            child->name_ = name_ + ".child";
            return DispatchPtr(child);
        });
        onGet(kNameLookups, [] { return gNameLookups; });
    }

    DISPID GetIDOfName(std::string_view name) override {
        ++gNameLookups;
        return DispatchObject::GetIDOfName(name);
    }

private:
    std::string name_;
    Variant flag_ = false;
    std::int16_t level_ = 0;
    std::int32_t reads_ = 0;
    std::int32_t kind_ = 0;
    std::vector<std::string> items_;
};

} // namespace

bool testObjectsBusy() {
    return gRunning > 0;
}

ClassInfo testObjectClass() {
    return {kTestProgId, kTestClsid, "cTestObject", [] { return std::make_shared<TestObject>(); }};
}

} // namespace zq::test
