#pragma once

// The module mdlExcelTest: whether a workbook, or one sheet of it, holds anything to print.

#include "automation/Dispatch.h"
#include "routes/RouteFailure.h"

#include <chrono>
#include <string>

namespace zintor::mdlExcelTest {

// True when no sheet is found not empty; a workbook whose sheets cannot be read counts as
// empty. Creates Excel into `excelApp` when it is empty, with every call into it bounded by
// `callBound`. Never fails; what keeps the workbook from being tested at all is kept in
// `untested` (a call that did not answer in time, or the open's own failure: a protected,
// damaged or missing workbook), so that the workbook is not taken for empty for it.
bool IsExcelFileEmpty(const std::string& path, win::automation::DispatchPtr& excelApp,
                      std::chrono::milliseconds callBound, PendingError& untested);

// Its used range is one cell holding nothing and it has no chart objects. A failure of the
// used range or its cell is thrown to the caller.
bool IsSheetEmpty(const win::automation::DispatchPtr& sheet);

// Opens a workbook read-only, without updating links or the recent-files list.
void OpenWorkbook(const win::automation::DispatchPtr& excelApp, const std::string& path);
// The sheets of the active workbook.
win::automation::DispatchPtr ActiveSheets(const win::automation::DispatchPtr& excelApp);
void CloseActiveWorkbook(const win::automation::DispatchPtr& excelApp);

} // namespace zintor::mdlExcelTest
