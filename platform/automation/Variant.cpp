#include "automation/Variant.h"

#include "automation/Collection.h"
#include "machine/AsciiCase.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace win::automation {
namespace {

[[noreturn]] void typeMismatch(VarType from, const char* to) {
    throw ComError(DISP_E_TYPEMISMATCH,
                   std::string("Type mismatch: ") + varTypeName(from) + " to " + to);
}

[[noreturn]] void overflow() {
    throw ComError(DISP_E_OVERFLOW, "Overflow");
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// A numeric text, or "True"/"False", as automation converts them.
double parseNumber(VarType from, const std::string& text, const char* to) {
    std::string_view t = trimmed(text);
    if (win::equalsIgnoringCase(t, "true"))
        return -1;
    if (win::equalsIgnoringCase(t, "false"))
        return 0;
    std::string copy(t);
    char* end = nullptr;
    double value = std::strtod(copy.c_str(), &end);
    if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value))
        typeMismatch(from, to);
    return value;
}

// Automation rounds to the nearest even number when it narrows a real.
std::int64_t roundToInteger(double value, std::int64_t low, std::int64_t high) {
    double rounded = std::nearbyint(value);
    if (!(rounded >= static_cast<double>(low) && rounded <= static_cast<double>(high)))
        overflow();
    return static_cast<std::int64_t>(rounded);
}

} // namespace

const char* varTypeName(VarType type) {
    switch (type) {
    case VarType::Empty:
        return "Empty";
    case VarType::Missing:
        return "Missing";
    case VarType::Bool:
        return "Boolean";
    case VarType::Integer:
        return "Integer";
    case VarType::Long:
        return "Long";
    case VarType::Double:
        return "Double";
    case VarType::String:
        return "String";
    case VarType::Collection:
        return "Collection";
    case VarType::Object:
        return "Object";
    case VarType::Variant:
        return "Variant";
    }
    return "?";
}

Variant::Variant(CollectionPtr collection)
    : type_(VarType::Collection), value_(std::move(collection)) {}
Variant::Variant(DispatchPtr object) : type_(VarType::Object), value_(std::move(object)) {}

Variant Variant::missing() {
    Variant v;
    v.type_ = VarType::Missing;
    return v;
}

Variant Variant::boolean(VARIANT_BOOL raw) {
    Variant v;
    v.type_ = VarType::Bool;
    v.value_ = std::int32_t{raw};
    return v;
}

VARIANT_BOOL Variant::rawBool() const {
    if (type_ != VarType::Bool)
        typeMismatch(type_, "Boolean");
    return static_cast<VARIANT_BOOL>(std::get<std::int32_t>(value_));
}

double Variant::toDouble() const {
    switch (type_) {
    case VarType::Empty:
        return 0;
    case VarType::Bool:
    case VarType::Integer:
    case VarType::Long:
        return std::get<std::int32_t>(value_);
    case VarType::Double:
        return std::get<double>(value_);
    case VarType::String:
        return parseNumber(type_, std::get<std::string>(value_), "Double");
    default:
        typeMismatch(type_, "Double");
    }
}

std::int32_t Variant::toLong() const {
    switch (type_) {
    case VarType::Empty:
        return 0;
    case VarType::Bool:
    case VarType::Integer:
    case VarType::Long:
        return std::get<std::int32_t>(value_);
    case VarType::Double:
    case VarType::String:
        return static_cast<std::int32_t>(roundToInteger(toDouble(),
                                                        std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
    default:
        typeMismatch(type_, "Long");
    }
}

std::int16_t Variant::toInteger() const {
    if (type_ == VarType::Missing || type_ == VarType::Collection || type_ == VarType::Object)
        typeMismatch(type_, "Integer");
    double value = (type_ == VarType::Double || type_ == VarType::String) ? toDouble() : toLong();
    return static_cast<std::int16_t>(roundToInteger(value, std::numeric_limits<std::int16_t>::min(),
                                                    std::numeric_limits<std::int16_t>::max()));
}

bool Variant::toBool() const {
    switch (type_) {
    case VarType::Empty:
        return false;
    case VarType::Bool:
    case VarType::Integer:
    case VarType::Long:
        return std::get<std::int32_t>(value_) != 0;
    case VarType::Double:
        return std::get<double>(value_) != 0;
    case VarType::String:
        return parseNumber(type_, std::get<std::string>(value_), "Boolean") != 0;
    default:
        typeMismatch(type_, "Boolean");
    }
}

std::string Variant::toString() const {
    switch (type_) {
    case VarType::Empty:
        return {};
    case VarType::Bool:
        return std::get<std::int32_t>(value_) != 0 ? "True" : "False";
    case VarType::Integer:
    case VarType::Long:
        return std::to_string(std::get<std::int32_t>(value_));
    case VarType::Double: {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.15g", std::get<double>(value_));
        return buffer;
    }
    case VarType::String:
        return std::get<std::string>(value_);
    default:
        typeMismatch(type_, "String");
    }
}

std::u16string Variant::toUtf16() const {
    return automation::toUtf16(toString());
}

CollectionPtr Variant::toCollection() const {
    if (type_ != VarType::Collection)
        typeMismatch(type_, "Collection");
    return std::get<CollectionPtr>(value_);
}

DispatchPtr Variant::toObject() const {
    if (type_ == VarType::Empty)
        return nullptr;
    if (type_ != VarType::Object)
        typeMismatch(type_, "Object");
    return std::get<DispatchPtr>(value_);
}

Variant Variant::coerced(VarType declared) const {
    if (declared == VarType::Variant || declared == type_)
        return *this;
    switch (declared) {
    case VarType::Bool:
        return Variant(toBool());
    case VarType::Integer:
        return Variant(toInteger());
    case VarType::Long:
        return Variant(toLong());
    case VarType::Double:
        return Variant(toDouble());
    case VarType::String:
        return Variant(toString());
    case VarType::Collection:
        return Variant(toCollection());
    case VarType::Object:
        return Variant(toObject());
    case VarType::Empty:
        return Variant();
    default:
        typeMismatch(type_, varTypeName(declared));
    }
}

bool Variant::operator==(const Variant& other) const {
    return type_ == other.type_ && value_ == other.value_;
}

std::string Variant::debugString() const {
    std::string inner;
    switch (type_) {
    case VarType::Empty:
    case VarType::Missing:
        return varTypeName(type_);
    case VarType::String:
        inner = '"' + std::get<std::string>(value_) + '"';
        break;
    case VarType::Collection: {
        const auto& c = std::get<CollectionPtr>(value_);
        inner = c ? std::to_string(c->Count()) + " items" : "null";
        break;
    }
    case VarType::Object:
        inner = std::get<DispatchPtr>(value_) ? "object" : "Nothing";
        break;
    default:
        inner = type_ == VarType::Bool ? std::to_string(rawBool()) : toString();
    }
    return std::string(varTypeName(type_)) + "(" + inner + ")";
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
    while (i < utf8.size()) {
        unsigned char lead = byte(i);
        char32_t cp = 0xFFFD;
        std::size_t length = 1;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead >> 5) == 0x6) {
            length = 2;
        } else if ((lead >> 4) == 0xE) {
            length = 3;
        } else if ((lead >> 3) == 0x1E) {
            length = 4;
        }
        if (length > 1) {
            bool valid = i + length <= utf8.size();
            char32_t value = lead & (0x7F >> length);
            for (std::size_t k = 1; valid && k < length; ++k) {
                if ((byte(i + k) & 0xC0) != 0x80)
                    valid = false;
                else
                    value = (value << 6) | (byte(i + k) & 0x3F);
            }
            if (valid && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
                cp = value;
            } else {
                length = 1; // a broken sequence stands for one replacement character
            }
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += length;
    }
    return out;
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace win::automation
