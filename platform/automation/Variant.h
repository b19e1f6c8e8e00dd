#pragma once

// The automation variant: the value that crosses every late-bound call.
//
//   Variant a;                        // Empty
//   Variant b = true;                 // Boolean -1 (false is 0)
//   Variant c = Variant::boolean(1);  // a Boolean holding 1: kept as it is, read back as 1
//   Variant d = std::int16_t{0};      // Integer (16-bit), as the Office routes pass 0 and 1
//   Variant e = 5;                    // Long (32-bit); enumerations become Long too
//   Variant f = "fran\u00e7ais";      // String, held as UTF-8
//   Variant g = Collection::create(); // string collection, by reference
//   Variant h = someDispatchPtr;      // object
//   Variant::missing()                // an optional argument left out
//
// The to...() conversions follow automation's coercion rules and throw win::ComError
// (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW) when the value cannot be converted.

#include "machine/ComError.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace win {

inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);

using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

namespace automation {

class Collection;
class IDispatch;
using CollectionPtr = std::shared_ptr<Collection>;
using DispatchPtr = std::shared_ptr<IDispatch>;

// The kinds a Variant holds. `Variant` is only a declared type (a parameter that takes any
// value); `Empty` as a declared result means the member returns nothing.
enum class VarType {
    Empty,
    Missing,
    Bool,
    Integer,
    Long,
    Double,
    String,
    Collection,
    Object,
    Variant
};

const char* varTypeName(VarType type);

class Variant {
public:
    Variant() = default;
    Variant(bool value) : type_(VarType::Bool), value_(std::int32_t{value ? -1 : 0}) {}
    Variant(std::int16_t value) : type_(VarType::Integer), value_(std::int32_t{value}) {}
    Variant(std::int32_t value) : type_(VarType::Long), value_(value) {}
    Variant(double value) : type_(VarType::Double), value_(value) {}
    Variant(const char* utf8) : type_(VarType::String), value_(std::string(utf8)) {}
    Variant(std::string utf8) : type_(VarType::String), value_(std::move(utf8)) {}
    Variant(std::string_view utf8) : type_(VarType::String), value_(std::string(utf8)) {}
    Variant(CollectionPtr collection);
    Variant(DispatchPtr object);
    template <class T>
    requires std::derived_from<T, IDispatch> Variant(std::shared_ptr<T> object)
        : Variant(DispatchPtr(std::move(object))) {}
    template <class E>
    requires std::is_enum_v<E> Variant(E value) : Variant(static_cast<std::int32_t>(value)) {}

    static Variant missing();
    // A Boolean holding any 16-bit number as it is (automation keeps a stored 1 as 1).
    static Variant boolean(VARIANT_BOOL raw);
    static Variant integer(std::int16_t value) { return Variant(value); }
    static Variant long_(std::int32_t value) { return Variant(value); }

    VarType type() const { return type_; }
    bool isEmpty() const { return type_ == VarType::Empty; }
    bool isMissing() const { return type_ == VarType::Missing; }

    // The 16-bit number a Boolean holds (-1, 0 or whatever was stored).
    VARIANT_BOOL rawBool() const;

    // Coercions (automation's rules): a Boolean is true when non-zero, numbers become
    // decimal text, "True"/"False" and numeric texts become numbers, Empty becomes 0 or "".
    bool toBool() const;
    std::int16_t toInteger() const;
    std::int32_t toLong() const;
    double toDouble() const;
    std::string toString() const;
    std::u16string toUtf16() const;
    CollectionPtr toCollection() const; // DISP_E_TYPEMISMATCH unless a collection
    DispatchPtr toObject() const;       // DISP_E_TYPEMISMATCH unless an object (or Empty: null)

    // The value converted to a declared type (VarType::Variant returns it unchanged).
    Variant coerced(VarType declared) const;

    // Same kind and same value; collections and objects compare by identity.
    bool operator==(const Variant& other) const;
    // For messages and test failures: e.g. Bool(-1), String("abc").
    std::string debugString() const;

private:
    VarType type_ = VarType::Empty;
    std::variant<std::monostate, std::int32_t, double, std::string, CollectionPtr, DispatchPtr>
        value_;
};

// UTF-8 <-> UTF-16, lossless for every valid text.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

} // namespace automation
} // namespace win
