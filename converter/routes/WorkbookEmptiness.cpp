#include "routes/WorkbookEmptiness.h"

#include "automation/CreateObject.h"

namespace zintor::mdlExcelTest {

using namespace win::automation;

namespace {

// Nothing at all, or the empty text.
bool holdsNothing(const Variant& value) {
    return value.isEmpty() || value.isMissing() ||
           (value.type() == VarType::String && value.toString().empty());
}

// A cell may come back as a range object (read its value) or as the value itself.
Variant firstCellValue(const DispatchPtr& range) {
    Variant cell = Call(range, "cells", {std::int16_t{1}, std::int16_t{1}});
    if (cell.type() == VarType::Object)
        return Get(cell.toObject(), "Value");
    return cell;
}

template <class Step> void ignoringFailure(Step&& step) {
    try {
        step();
    } catch (...) {
    }
}

// The failure being handled, kept in `hung` when it is a call that did not answer in time.
void keepTimeout(PendingError& hung) {
    PendingError failure;
    failure.RecordCurrentException();
    if (failure.TimedOut())
        hung.Record(failure.Number(), failure.Description());
}

template <class Step> void ignoringFailure(Step&& step, PendingError& hung) {
    try {
        step();
    } catch (...) {
        keepTimeout(hung);
    }
}

} // namespace

void OpenWorkbook(const DispatchPtr& excelApp, const std::string& path) {
    Call(Get(excelApp, "Workbooks").toObject(), "Open",
         {Named("fileName", path), Named("ReadOnly", true), Named("UpdateLinks", false),
          Named("addtomru", false)});
}

DispatchPtr ActiveSheets(const DispatchPtr& excelApp) {
    return Get(Get(excelApp, "ActiveWorkbook").toObject(), "Sheets").toObject();
}

void CloseActiveWorkbook(const DispatchPtr& excelApp) {
    Call(Get(excelApp, "ActiveWorkbook").toObject(), "Close", {Named("savechanges", false)});
}

bool IsSheetEmpty(const DispatchPtr& sheet) {
    const DispatchPtr range = Get(sheet, "UsedRange").toObject();
    if (Get(range, "Count").toLong() != 1 || !holdsNothing(firstCellValue(range)))
        return false;
    const Variant charts = Call(sheet, "chartobjects");
    if (charts.type() != VarType::Object || !charts.toObject())
        return true;
    bool empty = false;
    ignoringFailure([&] { empty = Get(charts.toObject(), "Count").toLong() == 0; });
    return empty;
}

bool IsExcelFileEmpty(const std::string& path, DispatchPtr& excelApp,
                      std::chrono::milliseconds callBound, PendingError& untested) {
    bool empty = true;
    if (!excelApp)
        ignoringFailure([&] { excelApp = CreateObject("Excel.Application", callBound); }, untested);
    // Excel could be had: why it cannot open this workbook is the workbook's failure.
    if (excelApp && !RunStep(untested, [&] { OpenWorkbook(excelApp, path); }))
        return empty;
    std::int32_t count = 0;
    ignoringFailure([&] { count = Get(ActiveSheets(excelApp), "Count").toLong(); }, untested);
    for (std::int32_t i = 1; i <= count; ++i) {
        // Every sheet is tested, also after one was found not empty.
        try {
            const DispatchPtr sheet = Call(ActiveSheets(excelApp), "Item", {Variant(i)}).toObject();
            if (!IsSheetEmpty(sheet))
                empty = false;
        } catch (...) {
            keepTimeout(untested);
            empty = false;
        }
    }
    ignoringFailure([&] { CloseActiveWorkbook(excelApp); }, untested);
    return empty;
}

} // namespace zintor::mdlExcelTest
