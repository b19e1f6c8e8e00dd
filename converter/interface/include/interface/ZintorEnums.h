#pragma once

// The two enumerations of the server's type library, as clients and the server see them.
// Both cross the interface as 32-bit signed numbers.

#include <cstdint>

namespace zintor {

// The kind of the last error, read through ErrType. There is no 8.
enum ZintorConverterError : std::int32_t {
    NoError = 0,
    DllLocked = 1,
    AppClosed = 2,
    FileNotFound = 3,
    ZintorNotFound = 4,
    InvalidFormat = 5,
    Unknown = 6,
    PDFFileNotFound = 7,
    ExcelFileEmpty = 9,
};

// Who shows error texts, written to ErrGestion. Stored as written, any value.
enum ZintorConverterErrorGestion : std::int32_t {
    None = 0,
    AppMsgBox = 1,
    DllMsgBox = 2,
};

} // namespace zintor
