#pragma once

// A scriptable automation object for the route tests: members are added by name, every call
// is written to the shared script's log with its positional and named arguments, and any
// member can be made to fail with a chosen code.

#include "automation/Dispatch.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zq::fake {

using win::automation::DispatchPtr;
using win::automation::DispParams;
using win::automation::InvokeKind;
using win::automation::Variant;

struct CallRecord {
    std::string object; // the object's name, e.g. "Documents" or "Sheet2"
    std::string member;
    InvokeKind kind;
    DispParams params;

    const Variant* named(const std::string& name) const;
    // e.g. Documents.Open(fileName=String("C:\a.doc"), Format=Integer(0)); a put shows
    // "Word.Visible = Bool(0)".
    std::string text() const;
};

struct Failure {
    win::HRESULT code;
    std::string description;
    int remaining; // calls still to fail; negative: every call
};

// Shared by every fake of a test: the call log and the failures to raise.
class OfficeScript {
public:
    // "Object.Member" by the object's name or its kind ("Sheet.PrintOut" fails every sheet,
    // "Sheet2.PrintOut" only the second); `times` calls fail, then the member works again.
    void FailOn(const std::string& objectMember, win::HRESULT code,
                std::string description = "Automation error", int times = -1);

    const std::vector<CallRecord>& Calls() const { return calls_; }
    // The text of every call to that member ("Open", or "Documents.Open"), in order.
    std::vector<std::string> CallsTo(const std::string& member) const;
    std::size_t CountOf(const std::string& member) const { return CallsTo(member).size(); }
    // Every method call and property write, in order (property reads left out).
    std::vector<std::string> Steps() const;

    // Runs before each call is served (after it is logged).
    std::function<void(const CallRecord&)> onCall;

    // Called by the fakes.
    void Record(CallRecord call) { calls_.push_back(std::move(call)); }
    // Throws the scripted failure of that call, if any.
    void MaybeFail(const std::string& name, const std::string& kind, const std::string& member);

private:
    std::vector<CallRecord> calls_;
    std::map<std::string, Failure> failures_; // keyed lower-case
};

class FakeObject : public win::automation::IDispatch,
                   public std::enable_shared_from_this<FakeObject> {
public:
    using Method = std::function<Variant(const DispParams&)>;
    using Setter = std::function<void(const Variant&)>;

    FakeObject(OfficeScript& script, std::string kind, std::string name = {});

    // A method also answers a property read of that name (late-bound callers use both alike).
    void OnMethod(const std::string& member, Method method);
    void OnGet(const std::string& member, std::function<Variant()> getter);
    void OnPut(const std::string& member, Setter setter);
    // A property that simply keeps what is written.
    void Property(const std::string& member, Variant initial = {});
    const Variant& Value(const std::string& member) const;

    win::automation::DISPID GetIDOfName(std::string_view name) override;
    Variant Invoke(win::automation::DISPID id, InvokeKind kind, const DispParams& params) override;

    const std::string& Name() const { return name_; }

private:
    struct Member {
        std::string name;
        Method method;
        std::function<Variant()> getter;
        Setter setter;
    };
    Member& member(const std::string& name);

    OfficeScript& script_;
    std::string kind_;
    std::string name_;
    std::vector<Member> members_;
    std::map<std::string, Variant> values_;
};

} // namespace zq::fake
