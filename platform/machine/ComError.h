#pragma once

// A failed COM or automation call: its 32-bit failure code and a text the caller can show.
// Components and automation objects throw it; callers that follow the Office routes' rules
// catch it and record code and description.

#include "machine/WinTypes.h"

#include <stdexcept>
#include <string>

namespace win {

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = static_cast<HRESULT>(0x8002000Fu);
inline constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
inline constexpr HRESULT RPC_E_SERVER_UNAVAILABLE_HR = static_cast<HRESULT>(0x800706BAu);
inline constexpr HRESULT RPC_E_CALL_FAILED_HR = static_cast<HRESULT>(0x800706BEu);

// The failure code of a Win32 error (ERROR_SUCCESS stays S_OK).
inline HRESULT HRESULT_FROM_WIN32(DWORD error) {
    return error == 0 ? S_OK : static_cast<HRESULT>(0x80070000u | (error & 0xFFFFu));
}

class ComError : public std::runtime_error {
public:
    ComError(HRESULT code, const std::string& description)
        : std::runtime_error(description), code_(code), description_(description) {}

    HRESULT code() const { return code_; }
    const std::string& description() const { return description_; }

private:
    HRESULT code_;
    std::string description_;
};

} // namespace win
