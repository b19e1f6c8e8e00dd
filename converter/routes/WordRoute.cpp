#include "automation/CreateObject.h"
#include "routes/EndOfJobWait.h"
#include "routes/OfficeApplications.h"
#include "routes/OfficeRoutes.h"
#include "routes/RouteHost.h"
#include "ui/MessageBox.h"

namespace zintor {

using namespace win::automation;

namespace {

constexpr std::int32_t kWordFileOccupied = 4605;
constexpr std::int32_t kWordFileNotFound = 5174;
constexpr std::int32_t kApplicationGone = static_cast<std::int32_t>(0x800706BEu);

ErrorReport WordReport(const DllText& t, const std::string& src, const PendingError& pending) {
    switch (pending.Number()) {
    case kWordFileOccupied:
        return errors::FileOccupied(t, src, pending.Number());
    case kWordFileNotFound:
        return errors::FileNotFound(t, src, pending.Number());
    case kApplicationGone:
        return errors::AppClosed(t, "Word", pending.Number());
    default:
        return errors::Unknown(t, pending.Number(), pending.Description());
    }
}

DispatchPtr Documents(const DispatchPtr& word) {
    return Get(word, "Documents").toObject();
}

} // namespace

bool ConvertWordFile(RouteHost& host, const std::string& src) {
    ExpectJobEnd(host);

    PendingError pending;
    DispatchPtr& word = host.WordApp();
    const DllText& t = host.Text();
    if (!word) {
        RunStep(pending, [&] { word = CreateOfficeApplication(host, "Word.Application"); });
        if (pending.IsPending()) {
            // Shown whatever ErrGestion holds; it fills no field.
            win::MessageBox(errors::UnknownText(t, pending.Number(), pending.Description()),
                            t.ErrorTitleBox, win::MB_OK | win::MB_ICONERROR);
        }
    }
    auto hide = [&] { RunStep(pending, [&] { Put(word, "Visible", false); }); };

    hide();
    RunStep(pending, [&] {
        Call(Documents(word), "Open",
             {Named("fileName", src), Named("ConfirmConversions", false), Named("ReadOnly", true),
              Named("AddToRecentFiles", false), Named("PasswordDocument", ""),
              Named("PasswordTemplate", ""), Named("Revert", false),
              Named("WritePasswordDocument", ""), Named("WritePasswordTemplate", ""),
              Named("Format", std::int16_t{0})});
    });
    hide();
    RunStep(pending, [&] {
        Put(Get(Documents(word), "Application").toObject(), "ActivePrinter", "ZINTOR");
    });
    hide();
    RunStep(pending, [&] {
        Call(word, "PrintOut",
             {Named("fileName", src), Named("Range", std::int16_t{0}),
              Named("Item", std::int16_t{0}), Named("Copies", std::int16_t{1}), Named("Pages", ""),
              Named("PageType", std::int16_t{0}), Named("collate", false),
              Named("Background", false), Named("printtofile", false)});
    });
    hide();
    if (!pending.IsPending())
        RunStep(pending, [&] { WaitEndConvert(host, pending); });
    hide();
    // Closes every document of this Word instance without saving.
    RunStep(pending, [&] { Call(Documents(word), "Close", {std::int16_t{0}}); });
    hide();

    if (!pending.IsPending())
        return true;
    ReportError(host, WordReport(t, src, pending));
    return false;
}

} // namespace zintor
