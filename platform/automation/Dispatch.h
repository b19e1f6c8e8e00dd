#pragma once

// Late-bound calls: the dispatch interface every automation object offers, the helpers that
// call it by member name with positional and named arguments, and the base class that lets a
// C++ class expose its members against its type description.
//
// clang-format off
// Calling (in-process objects and objects of another process alike):
//
//   DispatchPtr word = CreateObject("Word.Application");
//   Put(word, "Visible", false);
//   DispatchPtr docs = Get(word, "Documents").toObject();
//   Call(docs, "Open", {Named("fileName", src), Named("ReadOnly", true),
//                       Named("Format", short{0})});                  // named
//   Call(docs, "Close", {std::int16_t{0}});                           // positional
//
// A failed call throws win::ComError: DISP_E_UNKNOWNNAME, DISP_E_BADPARAMCOUNT,
// DISP_E_PARAMNOTOPTIONAL, DISP_E_TYPEMISMATCH, the object's own 0x800Axxxx codes, and
// 0x800706BA / 0x800706BE when the object's process has gone.
//
// Exposing a class (one handler per member of its type description; arguments arrive bound
// by position and name, defaults filled in, converted to the declared types):
//
//   class Calculator : public DispatchObject {
//   public:
//       Calculator() : DispatchObject(calculatorType(), &calculatorEvents()) {
//           onGet("Name", [this] { return name_; });
//           onPut("Name", [this](std::string value) { name_ = std::move(value); });
//           onMethod("AddFile", [this](std::string src, std::string dst) { AddFile(src, dst); });
//           onMethod("AddList", [this](CollectionPtr src, Variant dst) {
//               ... dst.isMissing() ...
//           });
//       }
//       void AddFile(const std::string& src, const std::string& dst);  // the typed member
//   };
//   auto object = std::make_shared<Calculator>();   // always held by shared_ptr
//   events().Raise("Changed", {Variant("x")});       // from inside the class
//
// Handler parameters may be Variant, bool, std::int16_t, std::int32_t, double, std::string,
// CollectionPtr, DispatchPtr or an enumeration; the result any of those or void.
// clang-format on

#include "automation/Collection.h"
#include "automation/TypeInfo.h"
#include "automation/Variant.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace win::automation {

class IConnectionPoint;
class ConnectionPoint;

// VB's "Object variable not set": a call on a null object.
inline constexpr HRESULT CTL_E_OBJECT_NOT_SET = static_cast<HRESULT>(0x800A005Bu);
// A call on an object whose server has released it (the object has disconnected).
inline constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108u);
// A call given up before its answer came (see DBusProxy.h).
inline constexpr HRESULT RPC_E_CALL_CANCELED = static_cast<HRESULT>(0x80010002u);
// A call that got no answer within its bound (see CreateObject.h).
inline constexpr HRESULT RPC_E_TIMEOUT = static_cast<HRESULT>(0x8001011Fu);

struct DispParams {
    std::vector<Variant> positional;
    // Matched to the member's parameter names, case-insensitively.
    std::vector<std::pair<std::string, Variant>> named;
};

class IDispatch {
public:
    virtual ~IDispatch() = default;
    // Case-insensitive; throws DISP_E_UNKNOWNNAME.
    virtual DISPID GetIDOfName(std::string_view name) = 0;
    virtual Variant Invoke(DISPID id, InvokeKind kind, const DispParams& params) = 0;
    // The object's type description when it is known here (null for an object of another
    // process).
    virtual const TypeInfo* typeInfo() const { return nullptr; }
    // The connection point of the object's events; null when it raises none.
    virtual IConnectionPoint* connectionPoint() { return nullptr; }
};

// One argument of a call: positional, or named with Named().
struct Arg {
    template <class T>
    requires std::constructible_from<Variant, T> Arg(T&& value) : value(std::forward<T>(value)) {}
    Arg(std::string name, Variant value) : name(std::move(name)), value(std::move(value)) {}

    std::string name; // empty: positional
    Variant value;
};
inline Arg Named(std::string name, Variant value) {
    return Arg(std::move(name), std::move(value));
}

DispParams makeParams(std::initializer_list<Arg> args);

// By member name. A null object throws CTL_E_OBJECT_NOT_SET.
Variant Call(const DispatchPtr& object, std::string_view method,
             std::initializer_list<Arg> args = {});
Variant Get(const DispatchPtr& object, std::string_view property,
            std::initializer_list<Arg> index = {});
void Put(const DispatchPtr& object, std::string_view property, Variant value,
         std::initializer_list<Arg> index = {});
// By a member of a generated header (MemberIds.h): no name is looked up.
Variant Call(const DispatchPtr& object, const MethodId& method,
             std::initializer_list<Arg> args = {});
Variant Get(const DispatchPtr& object, const ReadOnlyPropertyId& property,
            std::initializer_list<Arg> index = {});
void Put(const DispatchPtr& object, const PropertyId& property, Variant value,
         std::initializer_list<Arg> index = {});

namespace detail {

template <class T> T fromArg(const Variant& value) {
    if constexpr (std::is_same_v<T, Variant>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value.toBool();
    } else if constexpr (std::is_same_v<T, std::int16_t>) {
        return value.toInteger();
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return value.toLong();
    } else if constexpr (std::is_same_v<T, double>) {
        return value.toDouble();
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value.toString();
    } else if constexpr (std::is_same_v<T, CollectionPtr>) {
        return value.toCollection();
    } else if constexpr (std::is_same_v<T, DispatchPtr>) {
        return value.toObject();
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<T>(value.toLong());
    } else {
        static_assert(sizeof(T) == 0, "unsupported handler parameter type");
    }
}

template <class F> struct CallableTraits : CallableTraits<decltype(&F::operator())> {};
template <class C, class R, class... A> struct CallableTraits<R (C::*)(A...) const> {
    using Result = R;
    using Params = std::tuple<std::decay_t<A>...>;
};
template <class C, class R, class... A> struct CallableTraits<R (C::*)(A...)> {
    using Result = R;
    using Params = std::tuple<std::decay_t<A>...>;
};

using Handler = std::function<Variant(std::vector<Variant>&)>;

template <class F, std::size_t... I>
Variant invokeBound(F& f, std::vector<Variant>& args, std::index_sequence<I...>) {
    using Traits = CallableTraits<F>;
    if constexpr (std::is_void_v<typename Traits::Result>) {
        f(fromArg<std::tuple_element_t<I, typename Traits::Params>>(args[I])...);
        return Variant();
    } else {
        return Variant(f(fromArg<std::tuple_element_t<I, typename Traits::Params>>(args[I])...));
    }
}

template <class F> std::pair<Handler, std::size_t> wrap(F f) {
    constexpr std::size_t arity = std::tuple_size_v<typename CallableTraits<F>::Params>;
    Handler handler = [f = std::move(f)](std::vector<Variant>& args) mutable -> Variant {
        return invokeBound(f, args, std::make_index_sequence<arity>{});
    };
    return {std::move(handler), arity};
}

} // namespace detail

// The base of every automation class of ours. Objects are held by shared_ptr only.
class DispatchObject : public IDispatch, public std::enable_shared_from_this<DispatchObject> {
public:
    ~DispatchObject() override;
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    DISPID GetIDOfName(std::string_view name) override;
    Variant Invoke(DISPID id, InvokeKind kind, const DispParams& params) override;
    const TypeInfo* typeInfo() const override { return &type_; }
    IConnectionPoint* connectionPoint() override;

    // A property read that changes nothing, for a look at all properties at once (the
    // bus's GetAll): the member's onPeek handler where it has one, else its read.
    Variant Peek(DISPID id);

    // Objects of this kind alive in the process; a local server ends when it falls to 0.
    static long liveObjects();

protected:
    // `events` is the class's event interface, or null when it raises none.
    explicit DispatchObject(const TypeInfo& type, const TypeInfo* events = nullptr);

    // The handler's parameters match the member's declared parameters in number and order
    // (a property write's value last); a mismatch is a programming error (std::logic_error).
    template <class F> void onMethod(std::string_view name, F&& f) {
        on(MemberKind::Method, name, detail::wrap(std::forward<F>(f)));
    }
    template <class F> void onGet(std::string_view name, F&& f) {
        on(MemberKind::PropertyGet, name, detail::wrap(std::forward<F>(f)));
    }
    template <class F> void onPut(std::string_view name, F&& f) {
        on(MemberKind::PropertyPut, name, detail::wrap(std::forward<F>(f)));
    }
    // For a read with an effect of its own: what Peek gives instead.
    template <class F> void onPeek(std::string_view name, F&& f) {
        peek(name, detail::wrap(std::forward<F>(f)));
    }
    // The same for the members of a generated header (MemberIds.h).
    template <class F> void onMethod(const MethodId& member, F&& f) {
        onMethod(member.name, std::forward<F>(f));
    }
    template <class F> void onGet(const ReadOnlyPropertyId& member, F&& f) {
        onGet(member.name, std::forward<F>(f));
    }
    template <class F> void onPut(const PropertyId& member, F&& f) {
        onPut(member.name, std::forward<F>(f));
    }
    template <class F> void onPeek(const ReadOnlyPropertyId& member, F&& f) {
        onPeek(member.name, std::forward<F>(f));
    }

    // The events of this object (std::logic_error when the class has none).
    ConnectionPoint& events();

    // A member without a handler: E_NOTIMPL unless a subclass says otherwise.
    virtual Variant unhandled(const MemberInfo& member, std::vector<Variant>& args);

private:
    void on(MemberKind kind, std::string_view name,
            std::pair<detail::Handler, std::size_t> handler);
    void peek(std::string_view name, std::pair<detail::Handler, std::size_t> handler);
    std::size_t indexOf(MemberKind kind, std::string_view name, std::size_t arity) const;

    const TypeInfo& type_;
    std::vector<detail::Handler> handlers_; // one per member, in the order of type_.members()
    std::vector<detail::Handler> peekers_;  // likewise; empty where reading has no effect
    std::unique_ptr<ConnectionPoint> events_;
};

} // namespace win::automation
