#include "office/OfficeProcess.h"
#include "office/OfficeUno.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XTableChartsSupplier.hpp>
#include <com/sun/star/task/PasswordRequest.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionApprove.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/implbase1.hxx>
#include <fstream>
#include <osl/file.hxx>
#include <rtl/ref.hxx>
#include <sstream>
#include <vector>

namespace zq::office {

using namespace com::sun::star;

namespace {

// Refuses every password request so that a protected document fails at once; other
// questions (format warnings) are approved where they can be, else refused.
class RefusingHandler : public cppu::WeakImplHelper1<task::XInteractionHandler> {
public:
    void SAL_CALL handle(const uno::Reference<task::XInteractionRequest>& request) override {
        const uno::Any what = request->getRequest();
        const bool password = what.isExtractableTo(cppu::UnoType<task::PasswordRequest>::get());
        if (password) {
            passwordRefused = true;
        }
        const auto continuations = request->getContinuations();
        if (!password) {
            for (const auto& continuation : continuations) {
                uno::Reference<task::XInteractionApprove> approve(continuation, uno::UNO_QUERY);
                if (approve.is()) {
                    approve->select();
                    return;
                }
            }
        }
        for (const auto& continuation : continuations) {
            uno::Reference<task::XInteractionAbort> abort(continuation, uno::UNO_QUERY);
            if (abort.is()) {
                abort->select();
                return;
            }
        }
    }
    bool passwordRefused = false;
};

beans::PropertyValue property(const char* name, const uno::Any& value) {
    beans::PropertyValue p;
    p.Name = rtl::OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

uno::Sequence<beans::PropertyValue> properties(const std::vector<beans::PropertyValue>& values) {
    return uno::Sequence<beans::PropertyValue>(values.data(),
                                               static_cast<sal_Int32>(values.size()));
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

uno::Reference<sheet::XSpreadsheet> sheetOf(const uno::Reference<lang::XComponent>& document,
                                            int index) {
    uno::Reference<sheet::XSpreadsheetDocument> spreadsheet(document, uno::UNO_QUERY_THROW);
    uno::Reference<container::XIndexAccess> sheets(spreadsheet->getSheets(), uno::UNO_QUERY_THROW);
    if (index < 0 || index >= sheets->getCount()) {
        throw OfficeError(OfficeError::Kind::Failed, "no such sheet");
    }
    uno::Reference<sheet::XSpreadsheet> sheet(sheets->getByIndex(index), uno::UNO_QUERY_THROW);
    return sheet;
}

} // namespace

std::string toUtf8(const rtl::OUString& text) {
    const rtl::OString bytes = rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8);
    return std::string(bytes.getStr(), static_cast<std::size_t>(bytes.getLength()));
}

rtl::OUString toOUString(const std::string& utf8) {
    return rtl::OStringToOUString(rtl::OString(utf8.data(), static_cast<sal_Int32>(utf8.size())),
                                  RTL_TEXTENCODING_UTF8);
}

rtl::OUString fileUrl(const std::filesystem::path& path) {
    rtl::OUString url;
    osl::FileBase::getFileURLFromSystemPath(toOUString(std::filesystem::absolute(path).string()),
                                            url);
    return url;
}

const uno::Reference<lang::XComponent>& OfficeProcess::Impl::document(DocumentId id) const {
    const auto found = documents.find(id);
    if (found == documents.end()) {
        throw OfficeError(OfficeError::Kind::Failed, "the document is not open");
    }
    return found->second;
}

OfficeProcess::DocumentId OfficeProcess::Load(const std::filesystem::path& file) {
    Start();
    Impl& d = *impl_;
    rtl::Reference<RefusingHandler> handler(new RefusingHandler);
    const auto options =
        properties({property("Hidden", uno::Any(true)), property("ReadOnly", uno::Any(true)),
                    // Never run a document's macros.
                    property("MacroExecutionMode", uno::Any(sal_Int16(0))),
                    property("InteractionHandler",
                             uno::Any(uno::Reference<task::XInteractionHandler>(handler.get())))});
    uno::Reference<lang::XComponent> document;
    try {
        uno::Reference<frame::XComponentLoader> loader(d.desktop, uno::UNO_QUERY_THROW);
        document = loader->loadComponentFromURL(fileUrl(file), "_blank", 0, options);
    } catch (const uno::Exception&) {
        if (!handler->passwordRefused) {
            d.rethrow("the document could not be loaded");
        }
    }
    if (handler->passwordRefused) {
        throw OfficeError(OfficeError::Kind::PasswordRefused, "the document needs a password");
    }
    if (!document.is()) {
        if (!d.childAlive()) {
            d.rethrow("");
        }
        throw OfficeError(OfficeError::Kind::LoadFailed, "the document could not be loaded");
    }
    const DocumentId id = d.nextId++;
    d.documents[id] = document;
    return id;
}

namespace {

std::string exportTo(OfficeProcess::Impl& d, const uno::Reference<lang::XComponent>& document,
                     const uno::Sequence<beans::PropertyValue>& options) {
    const std::filesystem::path out =
        d.profile / ("export-" + std::to_string(++d.exports) + ".pdf");
    try {
        uno::Reference<frame::XStorable> storable(document, uno::UNO_QUERY_THROW);
        storable->storeToURL(fileUrl(out), options);
    } catch (...) {
        d.rethrow("the document could not be exported");
    }
    std::string bytes = readAll(out);
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    if (bytes.empty()) {
        throw OfficeError(OfficeError::Kind::Failed, "the export produced nothing");
    }
    return bytes;
}

} // namespace

std::string OfficeProcess::ExportPdf(DocumentId document, const std::string& filter) {
    const auto options = properties({property("FilterName", uno::Any(toOUString(filter)))});
    return exportTo(*impl_, impl_->document(document), options);
}

std::string OfficeProcess::ExportSheetPdf(DocumentId document, int sheet) {
    Impl& d = *impl_;
    uno::Reference<sheet::XSpreadsheet> one;
    try {
        one = sheetOf(d.document(document), sheet);
    } catch (...) {
        d.rethrow("the sheet could not be found");
    }
    const auto filterData = properties({property("Selection", uno::Any(one))});
    const auto options =
        properties({property("FilterName", uno::Any(rtl::OUString("calc_pdf_Export"))),
                    property("FilterData", uno::Any(filterData))});
    return exportTo(d, d.document(document), options);
}

int OfficeProcess::SheetCount(DocumentId document) {
    Impl& d = *impl_;
    try {
        uno::Reference<sheet::XSpreadsheetDocument> spreadsheet(d.document(document),
                                                                uno::UNO_QUERY_THROW);
        uno::Reference<container::XIndexAccess> sheets(spreadsheet->getSheets(),
                                                       uno::UNO_QUERY_THROW);
        return sheets->getCount();
    } catch (...) {
        d.rethrow("the sheets could not be counted");
    }
}

SheetFacts OfficeProcess::Sheet(DocumentId document, int index) {
    Impl& d = *impl_;
    SheetFacts facts;
    try {
        const auto sheet = sheetOf(d.document(document), index);
        facts.name =
            toUtf8(uno::Reference<container::XNamed>(sheet, uno::UNO_QUERY_THROW)->getName());

        uno::Reference<sheet::XSheetCellCursor> cursor = sheet->createCursor();
        uno::Reference<sheet::XUsedAreaCursor> used(cursor, uno::UNO_QUERY_THROW);
        used->gotoStartOfUsedArea(false);
        used->gotoEndOfUsedArea(true);
        const table::CellRangeAddress area =
            uno::Reference<sheet::XCellRangeAddressable>(cursor, uno::UNO_QUERY_THROW)
                ->getRangeAddress();
        facts.usedCells =
            (area.EndColumn - area.StartColumn + 1) * (area.EndRow - area.StartRow + 1);

        const auto cell = sheet->getCellByPosition(area.StartColumn, area.StartRow);
        switch (cell->getType()) {
        case table::CellContentType_EMPTY:
            break;
        case table::CellContentType_VALUE:
            facts.firstCell.kind = CellValue::Kind::Number;
            facts.firstCell.number = cell->getValue();
            break;
        default:
            facts.firstCell.kind = CellValue::Kind::Text;
            facts.firstCell.text =
                toUtf8(uno::Reference<text::XText>(cell, uno::UNO_QUERY_THROW)->getString());
            break;
        }

        uno::Reference<table::XTableChartsSupplier> charts(sheet, uno::UNO_QUERY_THROW);
        facts.charts =
            uno::Reference<container::XIndexAccess>(charts->getCharts(), uno::UNO_QUERY_THROW)
                ->getCount();
    } catch (...) {
        d.rethrow("the sheet could not be read");
    }
    return facts;
}

void OfficeProcess::Close(DocumentId document) {
    Impl& d = *impl_;
    const auto found = d.documents.find(document);
    if (found == d.documents.end()) {
        return;
    }
    const auto component = found->second;
    d.documents.erase(found);
    try {
        uno::Reference<util::XCloseable> closeable(component, uno::UNO_QUERY);
        if (closeable.is()) {
            closeable->close(true);
        } else {
            component->dispose();
        }
    } catch (...) {
        d.rethrow("the document could not be closed");
    }
}

void OfficeProcess::CloseAll() {
    while (!impl_->documents.empty()) {
        try {
            Close(impl_->documents.begin()->first);
        } catch (const OfficeError&) {
            // Closing goes on with the others; a gone process has forgotten them all.
        }
    }
}

} // namespace zq::office
