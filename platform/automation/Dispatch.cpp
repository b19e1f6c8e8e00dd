/*
 * Implements the call helpers and the dispatch base class. A call by name first resolves the
 * member's DISPID with GetIDOfName and then Invokes it; a call through a generated member id skips
 * that lookup. DispatchObject::Invoke finds the member in the type description, binds the
 * arguments to the declared parameters, runs the handler stored at the member's index, and coerces
 * the result to the declared result type. Handlers and peekers are stored by position in
 * type_.members(), so the TypeInfo must outlive the object and keep its member list unchanged. A
 * process-wide count of live objects fires the objects-gone callback when it falls to zero.
 */
#include "automation/Dispatch.h"

#include "automation/ConnectionPoint.h"
#include "automation/ObjectCount.h"
#include "machine/AsciiCase.h"

#include <atomic>
#include <optional>
#include <stdexcept>

namespace win::automation {
namespace {

// Incremented in every DispatchObject constructor and decremented in every destructor.
std::atomic<long> liveCount{0};
// A function-local static, so it exists before any object is constructed or destroyed, whatever
// the order of static initialisation.
std::function<void()>& objectsGoneCallback() {
    static std::function<void()> callback;
    return callback;
}

// Turns a null object into VB's object-not-set error before any name lookup, so every helper fails
// the same way.
IDispatch& checked(const DispatchPtr& object) {
    if (!object)
        throw ComError(CTL_E_OBJECT_NOT_SET, "Object variable not set");
    return *object;
}

// One value per declared parameter: positional ones first, then the named ones by name;
// what is left out gets its default (or Missing), then everything its declared type.
std::vector<Variant> bindArguments(const MemberInfo& member, const DispParams& params) {
    const auto& declared = member.params;
    // Too many values fails before anything is bound: with three declared parameters, two
    // positional and two named values give 4 > 3.
    if (params.positional.size() + params.named.size() > declared.size())
        throw ComError(DISP_E_BADPARAMCOUNT, "Wrong number of arguments: " + member.name);
    // An empty slot is a parameter the caller left out; positional values fill the slots from the
    // front.
    std::vector<std::optional<Variant>> slots(declared.size());
    for (std::size_t i = 0; i < params.positional.size(); ++i)
        slots[i] = params.positional[i];
    for (const auto& [name, value] : params.named) {
        std::size_t i = 0;
        while (i < declared.size() && !win::equalsIgnoringCase(declared[i].name, name))
            ++i;
        if (i == declared.size())
            throw ComError(DISP_E_PARAMNOTFOUND, "Named argument not found: " + name);
        // A name may not fill a slot that a positional value or an earlier name already took; for
        // example, one positional value plus Named for the first parameter fails here.
        if (slots[i])
            throw ComError(DISP_E_PARAMNOTFOUND, "Argument given twice: " + name);
        slots[i] = value;
    }
    std::vector<Variant> bound;
    bound.reserve(declared.size());
    for (std::size_t i = 0; i < declared.size(); ++i) {
        const ParamInfo& p = declared[i];
        // An explicit Missing counts as left out, so it also picks up the default, or fails for a
        // required parameter.
        if (!slots[i] || slots[i]->isMissing()) {
            if (!p.optional)
                throw ComError(DISP_E_PARAMNOTOPTIONAL, "Argument not optional: " + p.name);
            // With no default, the handler receives Missing and can test it with isMissing.
            bound.push_back(p.defaultValue ? *p.defaultValue : Variant::missing());
            continue;
        }
        try {
            bound.push_back(slots[i]->coerced(p.type));
        } catch (const ComError& e) {
            throw ComError(e.code(), e.description() + " (argument " + p.name + ")");
        }
    }
    return bound;
}

} // namespace

namespace detail {
void setObjectsGoneCallback(std::function<void()> callback) {
    // Setting the callback again replaces the earlier one.
    objectsGoneCallback() = std::move(callback);
}
} // namespace detail

DispParams makeParams(std::initializer_list<Arg> args) {
    DispParams params;
    for (const Arg& a : args) {
        // Named values are split out of the positional list. A positional value written after a
        // named one still counts by position.
        if (a.name.empty())
            params.positional.push_back(a.value);
        else
            params.named.emplace_back(a.name, a.value);
    }
    return params;
}

Variant Call(const DispatchPtr& object, std::string_view method, std::initializer_list<Arg> args) {
    IDispatch& target = checked(object);
    // Passes both Method and PropertyGet as the kind, leaving it to the object which member of
    // that id to run.
    return target.Invoke(target.GetIDOfName(method), InvokeKind::Method | InvokeKind::PropertyGet,
                         makeParams(args));
}

Variant Get(const DispatchPtr& object, std::string_view property,
            std::initializer_list<Arg> index) {
    IDispatch& target = checked(object);
    return target.Invoke(target.GetIDOfName(property), InvokeKind::PropertyGet, makeParams(index));
}

void Put(const DispatchPtr& object, std::string_view property, Variant value,
         std::initializer_list<Arg> index) {
    IDispatch& target = checked(object);
    DispParams params = makeParams(index);
    // The new value goes after any index values, as the last positional argument, matching the
    // rule that a property write's value comes last.
    params.positional.push_back(std::move(value));
    target.Invoke(target.GetIDOfName(property), InvokeKind::PropertyPut, params);
}

Variant Call(const DispatchPtr& object, const MethodId& method, std::initializer_list<Arg> args) {
    return checked(object).Invoke(method.id, InvokeKind::Method | InvokeKind::PropertyGet,
                                  makeParams(args));
}

Variant Get(const DispatchPtr& object, const ReadOnlyPropertyId& property,
            std::initializer_list<Arg> index) {
    return checked(object).Invoke(property.id, InvokeKind::PropertyGet, makeParams(index));
}

void Put(const DispatchPtr& object, const PropertyId& property, Variant value,
         std::initializer_list<Arg> index) {
    DispParams params = makeParams(index);
    params.positional.push_back(std::move(value));
    checked(object).Invoke(property.id, InvokeKind::PropertyPut, params);
}

DispatchObject::DispatchObject(const TypeInfo& type, const TypeInfo* events)
    : type_(type), handlers_(type.members().size()), peekers_(type.members().size()) {
    if (events)
        events_ = std::make_unique<ConnectionPoint>(*events);
    // Counted only after the connection point exists: if its construction throws, the destructor
    // does not run, and the count stays right.
    ++liveCount;
}

DispatchObject::~DispatchObject() {
    // Only the decrement that reaches zero fires the callback, and only when one has been set.
    if (--liveCount == 0 && objectsGoneCallback())
        objectsGoneCallback()();
}

long DispatchObject::liveObjects() {
    return liveCount;
}

DISPID DispatchObject::GetIDOfName(std::string_view name) {
    return type_.idOfName(name);
}

Variant DispatchObject::Invoke(DISPID id, InvokeKind kind, const DispParams& params) {
    const MemberInfo* member = type_.find(id, kind);
    // A write to a member that exists only as a read gets its own message, with the same
    // DISP_E_MEMBERNOTFOUND code.
    if (!member && kind == InvokeKind::PropertyPut && type_.find(id, InvokeKind::PropertyGet))
        throw ComError(DISP_E_MEMBERNOTFOUND, "property is read-only");
    if (!member)
        throw ComError(DISP_E_MEMBERNOTFOUND, "Member not found: " + std::to_string(id));
    std::vector<Variant> args = bindArguments(*member, params);
    // The member's offset in type_.members() is its handler index, which assumes find returns a
    // pointer into that same vector.
    const auto& handler = handlers_[static_cast<std::size_t>(member - type_.members().data())];
    Variant result = handler ? handler(args) : unhandled(*member, args);
    // A member declared with no result returns Empty, whatever the handler gave back.
    if (member->result == VarType::Empty)
        return Variant();
    return result.coerced(member->result);
}

Variant DispatchObject::Peek(DISPID id) {
    const MemberInfo* member = type_.find(id, InvokeKind::PropertyGet);
    // Indexed reads and unknown ids take the ordinary Invoke path, which throws for an id it does
    // not know.
    if (!member || !member->params.empty())
        return Invoke(id, InvokeKind::PropertyGet, {});
    std::vector<Variant> none;
    const auto& peeker = peekers_[static_cast<std::size_t>(member - type_.members().data())];
    if (!peeker)
        return Invoke(id, InvokeKind::PropertyGet, {});
    // Only parameterless reads get here, so the peeker is called with no arguments; its result is
    // coerced as Invoke's would be.
    return peeker(none).coerced(member->result);
}

IConnectionPoint* DispatchObject::connectionPoint() {
    return events_.get();
}

ConnectionPoint& DispatchObject::events() {
    if (!events_)
        throw std::logic_error(type_.name() + " raises no events");
    return *events_;
}

Variant DispatchObject::unhandled(const MemberInfo& member, std::vector<Variant>&) {
    throw ComError(E_NOTIMPL, "Not implemented: " + member.name);
}

std::size_t DispatchObject::indexOf(MemberKind kind, std::string_view name,
                                    std::size_t arity) const {
    const MemberInfo* member = type_.find(name, kind);
    if (!member)
        throw std::logic_error(type_.name() + " has no member " + std::string(name));
    if (member->params.size() != arity)
        throw std::logic_error(type_.name() + "." + member->name + ": the handler takes " +
                               std::to_string(arity) + " arguments, the member " +
                               std::to_string(member->params.size()));
    // The same offset Invoke and Peek use to find the handler.
    return static_cast<std::size_t>(member - type_.members().data());
}

void DispatchObject::on(MemberKind kind, std::string_view name,
                        std::pair<detail::Handler, std::size_t> handler) {
    // Registering a member again replaces its earlier handler.
    handlers_[indexOf(kind, name, handler.second)] = std::move(handler.first);
}

void DispatchObject::peek(std::string_view name, std::pair<detail::Handler, std::size_t> handler) {
    peekers_[indexOf(MemberKind::PropertyGet, name, handler.second)] = std::move(handler.first);
}

} // namespace win::automation
