#include "automation/CreateObject.h"
#include "core/ServerKeys.h"
#include "registry/zqRegistry.h"
#include "routes/EndOfJobWait.h"
#include "routes/OfficeApplications.h"
#include "routes/OfficeRoutes.h"
#include "routes/RouteHost.h"
#include "routes/WorkbookEmptiness.h"

namespace zintor {

using namespace win::automation;

namespace {

constexpr std::int32_t kExcelFileNotFound = 5174;

ErrorReport ExcelReport(const DllText& t, const std::string& src, const PendingError& pending) {
    if (pending.Number() == kExcelFileNotFound)
        return errors::FileNotFound(t, src, pending.Number());
    return errors::Unknown(t, pending.Number(), pending.Description());
}

} // namespace

bool ConvertExcelFile(RouteHost& host, const std::string& src) {
    PendingError pending;
    DispatchPtr& excel = host.ExcelApp();
    PrinterSettings& settings = host.Settings();
    if (!excel)
        RunStep(pending, [&] { excel = CreateOfficeApplication(host, "Excel.Application"); });
    PendingError untested;
    const bool empty =
        mdlExcelTest::IsExcelFileEmpty(src, excel, OfficeCallBound(host.Registry()), untested);
    if (untested.IsPending()) {
        ReportError(host, ExcelReport(host.Text(), src, untested));
        return false;
    }
    if (empty) {
        ReportError(host, errors::ExcelFileEmpty(host.Text(), src));
        return false;
    }
    RunStep(pending, [&] { mdlExcelTest::OpenWorkbook(excel, src); });

    const bool combineBefore = settings.CombineDocuments;
    std::int32_t count = 0;
    RunStep(pending, [&] { count = Get(mdlExcelTest::ActiveSheets(excel), "Count").toLong(); });
    for (std::int32_t i = 1; i <= count; ++i) {
        DispatchPtr sheet;
        RunStep(pending, [&] {
            sheet = Call(mdlExcelTest::ActiveSheets(excel), "Item", {Variant(i)}).toObject();
        });
        RunStep(pending, [&] { ExpectJobEnd(host); });
        RunStep(pending, [&] {
            host.Registry().SetValue(static_cast<win::LONG>(win::HKEY_CURRENT_USER), kServerKey, 1,
                                     "EndProcessFile", settings.OutputFile);
        });
        bool empty = false;
        // A sheet whose test fails counts as not empty.
        RunStep(pending, [&] { empty = mdlExcelTest::IsSheetEmpty(sheet); });
        if (empty)
            continue;
        RunStep(pending, [&] {
            Call(sheet, "PrintOut",
                 {Named("ActivePrinter", "ZINTOR"), Named("printtofile", false),
                  Named("collate", false)});
        });
        if (pending.IsPending())
            break;
        RunStep(pending, [&] { WaitEndConvert(host, pending); });
        // A sheet whose job did not end (the wait passed its bound or failed): the next
        // sheet would go out unawaited and end up under another document's name.
        if (pending.IsPending())
            break;
        // Every later sheet is appended to the PDF of this one.
        settings.CombineDocuments = true;
        bool saved = false;
        // A save that fails outright stops the workbook as one that returns false does.
        RunStep(pending, [&] { saved = host.SavePrinterSettings(); });
        if (!saved)
            break;
    }
    // In memory only: the file keeps what the last save wrote.
    settings.CombineDocuments = combineBefore;
    RunStep(pending, [&] { mdlExcelTest::CloseActiveWorkbook(excel); });

    if (!pending.IsPending())
        return true;
    ReportError(host, ExcelReport(host.Text(), src, pending));
    return false;
}

} // namespace zintor
