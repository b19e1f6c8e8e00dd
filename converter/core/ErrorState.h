#pragma once

// The object's last error (ErrType, ErrNumber and one text read as ErrLibelle and ErrDesc)
// and the rule of ErrGestion: which errors fill the state in which mode, and when the server
// shows a message box of its own.

#include "core/DllText.h"
#include "interface/ZintorEnums.h"
#include "machine/WinTypes.h"

#include <cstdint>
#include <string>

namespace zintor {

// One error as a step raises it: what it would store, and how ErrGestion treats it.
struct ErrorReport {
    ZintorConverterError type = NoError;
    std::int32_t number = 0;
    std::string text;
    // Filled in every mode (no box then), or only when ErrGestion is not None.
    bool everyMode = false;
    // The icon of the server's own box under DllMsgBox.
    win::UINT icon = 0;
};

class ErrorState {
public:
    // Any value is kept as written; only "not 0" and "exactly 2" are asked of it.
    std::int32_t gestion = None;

    ZintorConverterError type() const { return type_; }
    std::int32_t number() const { return number_; }
    const std::string& text() const { return text_; }

    // The start of a batch.
    void Clear();
    // Stores the report where the rule says so; true when the server must show the stored
    // text in a box of its own (title ErrorTitleBox, OK button, the report's icon).
    bool Record(const ErrorReport& report);

    // A merged batch clears an empty workbook's kind again after the file.
    void ClearType() { type_ = NoError; }

private:
    ZintorConverterError type_ = NoError;
    std::int32_t number_ = 0;
    std::string text_;
};

// The errors of the server, each with its number and the pieces of its text.
namespace errors {

inline constexpr std::int32_t kPdfFileNotFoundNumber = static_cast<std::int32_t>(0x80040007u);
inline constexpr std::int32_t kExcelFileEmptyNumber = static_cast<std::int32_t>(0x80040009u);

ErrorReport InvalidFormat(const DllText& t);
ErrorReport ZintorNotFound(const DllText& t);
ErrorReport AppClosed(const DllText& t, const std::string& application, std::int32_t number);
ErrorReport FileOccupied(const DllText& t, const std::string& path, std::int32_t number);
ErrorReport FileNotFound(const DllText& t, const std::string& path, std::int32_t number);
ErrorReport Unknown(const DllText& t, std::int32_t number, const std::string& description);
ErrorReport PdfFileNotFound(const DllText& t, const std::string& src);
ErrorReport ExcelFileEmpty(const DllText& t, const std::string& path);
// The document's output name cannot be used: InvalidFormat, as for an entry the batch refuses.
ErrorReport OutputNameInvalid(const DllText& t, const std::string& src);
// The document's PDF is named by no full path: InvalidFormat as well.
ErrorReport OutputPathNotFull(const DllText& t, const std::string& src);
// Another server's batch held the machine's printer past the wait's bound: the batch is
// refused as a whole, as for a list it cannot take.
ErrorReport DllLocked(const DllText& t);

// The text of the Word route's box when Word cannot start; it fills no field.
std::string UnknownText(const DllText& t, std::int32_t number, const std::string& description);

} // namespace errors

} // namespace zintor
