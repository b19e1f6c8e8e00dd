/*
 * Implements late-bound dispatch for the fakes. Members are registered by name in a table whose
 * index plus one is the DISPID. Each Invoke logs a CallRecord in the shared OfficeScript, runs its
 * onCall hook and lets MaybeFail throw a scripted error. Only then does it serve the setter,
 * method or getter. Member names, named arguments and failure keys are matched ignoring case
 * through `lower`.
 */
#include "routes/testing/FakeObject.h"

#include "machine/ComError.h"

#include <algorithm>
#include <cctype>

namespace zq::fake {

namespace {

// Bytes are lowered one by one through unsigned char, since passing a negative char to
// std::tolower is undefined.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// Returns the first named argument whose name matches ignoring case, or nullptr when none does.
// The pointer refers into this record.
const Variant* CallRecord::named(const std::string& name) const {
    for (const auto& [n, v] : params.named) {
        if (lower(n) == lower(name))
            return &v;
    }
    return nullptr;
}

std::string CallRecord::text() const {
    // A put with a single positional value prints as an assignment. Any other shape, including a
    // put with named arguments, falls to the call form.
    if (kind == InvokeKind::PropertyPut && params.positional.size() == 1 && params.named.empty())
        return object + "." + member + " = " + params.positional.front().debugString();
    std::string out = object + "." + member + "(";
    bool first = true;
    auto comma = [&] {
        if (!first)
            out += ", ";
        first = false;
    };
    for (const auto& v : params.positional) {
        comma();
        out += v.debugString();
    }
    // Named arguments are printed after all positional ones.
    for (const auto& [n, v] : params.named) {
        comma();
        out += n + "=" + v.debugString();
    }
    return out + ")";
}

void OfficeScript::FailOn(const std::string& objectMember, win::HRESULT code,
                          std::string description, int times) {
    // A second FailOn for the same key, in any case, replaces the first one and its remaining
    // count.
    failures_[lower(objectMember)] = Failure{code, std::move(description), times};
}

std::vector<std::string> OfficeScript::CallsTo(const std::string& member) const {
    std::vector<std::string> out;
    const std::string wanted = lower(member);
    for (const auto& call : calls_) {
        // Matches either the bare member, which counts the member on every object, or
        // Object.Member for one object. For example, "open" finds Documents.Open and
        // Workbooks.Open alike.
        if (lower(call.member) == wanted || lower(call.object + "." + call.member) == wanted)
            out.push_back(call.text());
    }
    return out;
}

std::vector<std::string> OfficeScript::Steps() const {
    std::vector<std::string> out;
    for (const auto& call : calls_) {
        // Only reads are dropped. Invoke logs any member that has a method as Method, so a method
        // called through a property read still appears here.
        if (call.kind != InvokeKind::PropertyGet)
            out.push_back(call.text());
    }
    return out;
}

void OfficeScript::MaybeFail(const std::string& name, const std::string& kind,
                             const std::string& member) {
    // The object's own name is tried before its kind, so a "Sheet2.PrintOut" entry wins over
    // "Sheet.PrintOut". An entry with no calls left is skipped, letting the kind entry fail the
    // call instead.
    for (const std::string& key : {lower(name + "." + member), lower(kind + "." + member)}) {
        auto it = failures_.find(key);
        if (it == failures_.end() || it->second.remaining == 0)
            continue;
        // A negative count is never decremented, so it fails every call. With times=2, two calls
        // fail, then the entry rests at 0.
        if (it->second.remaining > 0)
            --it->second.remaining;
        throw win::ComError(it->second.code, it->second.description);
    }
}

FakeObject::FakeObject(OfficeScript& script, std::string kind, std::string name)
    : script_(script), kind_(std::move(kind)), name_(name.empty() ? kind_ : std::move(name)) {}

// Finds the member ignoring case, or appends it, so OnMethod, OnGet and OnPut for one name fill in
// a single entry. Appending can move the vector, which is why Invoke copies the entry it serves.
FakeObject::Member& FakeObject::member(const std::string& name) {
    for (auto& m : members_) {
        if (lower(m.name) == lower(name))
            return m;
    }
    members_.push_back(Member{name, {}, {}, {}});
    return members_.back();
}

void FakeObject::OnMethod(const std::string& name, Method method) {
    member(name).method = std::move(method);
}

void FakeObject::OnGet(const std::string& name, std::function<Variant()> getter) {
    member(name).getter = std::move(getter);
}

void FakeObject::OnPut(const std::string& name, Setter setter) {
    member(name).setter = std::move(setter);
}

// The value is stored under the lower-cased name so Value finds it in any case. The accessors
// capture `this`.
void FakeObject::Property(const std::string& name, Variant initial) {
    const std::string key = lower(name);
    values_[key] = std::move(initial);
    OnGet(name, [this, key] { return values_[key]; });
    OnPut(name, [this, key](const Variant& v) { values_[key] = v; });
}

const Variant& FakeObject::Value(const std::string& name) const {
    // Returned for an unknown name: one empty Variant shared by every call.
    static const Variant none;
    auto it = values_.find(lower(name));
    return it == values_.end() ? none : it->second;
}

// DISPIDs start at 1 and follow the order in which members were first added. No member is ever
// removed, so an id stays valid.
win::automation::DISPID FakeObject::GetIDOfName(std::string_view name) {
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (lower(members_[i].name) == lower(std::string(name)))
            return static_cast<win::automation::DISPID>(i + 1);
    }
    throw win::ComError(win::DISP_E_UNKNOWNNAME,
                        "Unknown name: " + name_ + "." + std::string(name));
}

Variant FakeObject::Invoke(win::automation::DISPID id, InvokeKind kind, const DispParams& params) {
    if (id < 1 || static_cast<std::size_t>(id) > members_.size())
        throw win::ComError(win::DISP_E_MEMBERNOTFOUND, "Member not found");
    // Copied: a handler may add members and so move the table.
    const Member m = members_[static_cast<std::size_t>(id) - 1];
    // A call whose kind includes PropertyPut is served as a write.
    const bool put = win::automation::hasKind(kind, InvokeKind::PropertyPut);
    script_.Record(CallRecord{name_, m.name,
                              put ? InvokeKind::PropertyPut
                                  : (m.method ? InvokeKind::Method : InvokeKind::PropertyGet),
                              params});
    // The hook sees the record just logged, before any scripted failure is thrown, so failed calls
    // are logged and hooked too.
    if (script_.onCall)
        script_.onCall(script_.Calls().back());
    script_.MaybeFail(name_, kind_, m.name);
    if (put) {
        if (!m.setter || params.positional.empty())
            throw win::ComError(win::DISP_E_MEMBERNOTFOUND, "Property is read-only");
        // The last positional argument is the value written; any earlier ones are not passed on.
        m.setter(params.positional.back());
        return Variant();
    }
    if (m.method)
        return m.method(params);
    // A getter serves only a read without arguments. A read with arguments on a member with no
    // method falls through to member-not-found.
    if (m.getter && params.positional.empty() && params.named.empty())
        return m.getter();
    throw win::ComError(win::DISP_E_MEMBERNOTFOUND, "Member not found: " + m.name);
}

} // namespace zq::fake
