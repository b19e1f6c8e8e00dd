#pragma once

// "Excel.Application": Workbooks (Open), ActiveWorkbook (Sheets, Close), the sheets (Count,
// Item) and each sheet's PrintOut, UsedRange (Count, cells) and chartobjects (Count), Quit.
// A sheet's PrintOut renders that sheet's pages alone to PDF as one print job.

#include "automation/Dispatch.h"

namespace zq::office {

win::automation::DispatchPtr CreateExcelApplication();

} // namespace zq::office
