#include "core/ErrorState.h"

#include "ui/MessageBox.h"

namespace zintor {

void ErrorState::Clear() {
    type_ = NoError;
    number_ = 0;
    text_.clear();
}

bool ErrorState::Record(const ErrorReport& report) {
    if (!report.everyMode && gestion == None)
        return false;
    type_ = report.type;
    number_ = report.number;
    text_ = report.text;
    return !report.everyMode && gestion == DllMsgBox;
}

namespace errors {

namespace {

ErrorReport whenAsked(ZintorConverterError type, std::int32_t number, std::string text,
                      win::UINT icon) {
    return ErrorReport{type, number, std::move(text), false, icon};
}

} // namespace

ErrorReport InvalidFormat(const DllText& t) {
    return whenAsked(zintor::InvalidFormat, 0, t.ErrorFileInvalid, win::MB_ICONEXCLAMATION);
}

ErrorReport ZintorNotFound(const DllText& t) {
    return whenAsked(zintor::ZintorNotFound, 0, t.ErrorZintorNotFound, win::MB_ICONEXCLAMATION);
}

ErrorReport AppClosed(const DllText& t, const std::string& application, std::int32_t number) {
    return whenAsked(zintor::AppClosed, number, application + t.ErrorAppClosed, win::MB_ICONERROR);
}

ErrorReport FileOccupied(const DllText& t, const std::string& path, std::int32_t number) {
    return whenAsked(zintor::FileNotFound, number,
                     t.ErrorFileOccupied1 + path + t.ErrorFileOccupied2, win::MB_ICONERROR);
}

ErrorReport FileNotFound(const DllText& t, const std::string& path, std::int32_t number) {
    return whenAsked(zintor::FileNotFound, number,
                     t.ErrorFileNotFound1 + path + t.ErrorFileNotFound2, win::MB_ICONERROR);
}

std::string UnknownText(const DllText& t, std::int32_t number, const std::string& description) {
    return t.ErrorUnknown1 + std::to_string(number) + t.ErrorUnknown2 + description;
}

ErrorReport Unknown(const DllText& t, std::int32_t number, const std::string& description) {
    return whenAsked(zintor::Unknown, number, UnknownText(t, number, description),
                     win::MB_ICONERROR);
}

ErrorReport PdfFileNotFound(const DllText& t, const std::string& src) {
    return ErrorReport{zintor::PDFFileNotFound, kPdfFileNotFoundNumber,
                       t.ErrorPDFFileNotFound1 + " " + src + " " + t.ErrorPDFFileNotFound2, true,
                       0};
}

ErrorReport ExcelFileEmpty(const DllText& t, const std::string& path) {
    return ErrorReport{zintor::ExcelFileEmpty, kExcelFileEmptyNumber,
                       t.ErrorExcelFileEmpty + " " + path, true, 0};
}

ErrorReport OutputNameInvalid(const DllText& t, const std::string& src) {
    return whenAsked(zintor::InvalidFormat, 0, t.ErrorOutputName1 + src + t.ErrorOutputName2,
                     win::MB_ICONEXCLAMATION);
}

ErrorReport OutputPathNotFull(const DllText& t, const std::string& src) {
    return whenAsked(zintor::InvalidFormat, 0, t.ErrorOutputPath1 + src + t.ErrorOutputPath2,
                     win::MB_ICONEXCLAMATION);
}

ErrorReport DllLocked(const DllText& t) {
    return whenAsked(zintor::DllLocked, 0, t.ErrorDllLocked, win::MB_ICONEXCLAMATION);
}

} // namespace errors

} // namespace zintor
