#include "files/Files.h"
#include "office/OfficeProcess.h"
#include "office/OfficeUno.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/BrokenPackageRequest.hpp>
#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XLoadable.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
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
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/implbase1.hxx>
#include <osl/file.hxx>
#include <rtl/ref.hxx>
#include <vector>

namespace zq::office {

using namespace com::sun::star;

namespace {

// Refuses every password request and every offer to repair a damaged file, so that such a
// document fails at once and says why; other questions (format warnings) are approved where
// they can be, else refused.
class RefusingHandler : public cppu::WeakImplHelper1<task::XInteractionHandler> {
public:
    void SAL_CALL handle(const uno::Reference<task::XInteractionRequest>& request) override {
        const uno::Any what = request->getRequest();
        const bool password = what.isExtractableTo(cppu::UnoType<task::PasswordRequest>::get());
        const bool repair =
            what.isExtractableTo(cppu::UnoType<document::BrokenPackageRequest>::get());
        passwordRefused = passwordRefused || password;
        repairRefused = repairRefused || repair;
        const auto continuations = request->getContinuations();
        if (!password && !repair) {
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
    bool repairRefused = false;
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

rtl::OUString valueOf(const uno::Sequence<beans::PropertyValue>& values, const char* name) {
    rtl::OUString value;
    for (const auto& p : values) {
        if (p.Name.equalsAscii(name))
            p.Value >>= value;
    }
    return value;
}

uno::Reference<uno::XInterface> create(OfficeProcess::Impl& d, const rtl::OUString& service) {
    return d.remote->getServiceManager()->createInstanceWithContext(service, d.remote);
}

DocumentKind kindOf(const rtl::OUString& service) {
    if (service == "com.sun.star.text.WebDocument")
        return DocumentKind::Web;
    if (service == "com.sun.star.text.TextDocument" ||
        service == "com.sun.star.text.GlobalDocument")
        return DocumentKind::Text;
    if (service == "com.sun.star.sheet.SpreadsheetDocument")
        return DocumentKind::Spreadsheet;
    if (service == "com.sun.star.presentation.PresentationDocument")
        return DocumentKind::Presentation;
    if (service == "com.sun.star.drawing.DrawingDocument")
        return DocumentKind::Drawing;
    return DocumentKind::Other;
}

const char* exportFilterOf(DocumentKind kind) {
    switch (kind) {
    case DocumentKind::Web:
        return "writer_web_pdf_Export";
    case DocumentKind::Spreadsheet:
        return "calc_pdf_Export";
    case DocumentKind::Presentation:
        return "impress_pdf_Export";
    case DocumentKind::Drawing:
        return "draw_pdf_Export";
    default:
        return "writer_pdf_Export";
    }
}

[[noreturn]] void damaged() {
    throw OfficeError(OfficeError::Kind::Damaged,
                      "the file is damaged or is not a document that can be read");
}

// Comments leave no mark on a printed page, and a text view would build a window for each
// of them, which this headless office cannot build: it aborts. Web pages bring them too,
// for each <noscript> and unknown element.
void removeComments(const uno::Reference<lang::XComponent>& document) {
    uno::Reference<text::XTextFieldsSupplier> supplier(document, uno::UNO_QUERY);
    if (!supplier.is())
        return;
    std::vector<uno::Reference<text::XTextContent>> comments;
    const auto fields = supplier->getTextFields()->createEnumeration();
    while (fields->hasMoreElements()) {
        uno::Reference<lang::XServiceInfo> field(fields->nextElement(), uno::UNO_QUERY);
        if (field.is() && field->supportsService("com.sun.star.text.textfield.Annotation"))
            comments.emplace_back(field, uno::UNO_QUERY);
    }
    for (const auto& comment : comments) {
        if (comment.is())
            comment->getAnchor()->getText()->removeTextContent(comment);
    }
}

uno::Reference<sheet::XSpreadsheet> sheetOf(const uno::Reference<lang::XComponent>& document,
                                            int index) {
    uno::Reference<sheet::XSpreadsheetDocument> spreadsheet(document, uno::UNO_QUERY_THROW);
    uno::Reference<container::XIndexAccess> sheets(spreadsheet->getSheets(), uno::UNO_QUERY_THROW);
    if (index < 0 || index >= sheets->getCount())
        throw OfficeError(OfficeError::Kind::Failed, "no such sheet");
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

const OfficeProcess::Impl::Document& OfficeProcess::Impl::document(DocumentId id) const {
    const auto found = documents.find(id);
    if (found == documents.end())
        throw OfficeError(OfficeError::Kind::Failed, "the document is not open");
    return found->second;
}

std::string OfficeProcess::DetectFilter(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        throw OfficeError(OfficeError::Kind::Failed, "no such file: " + file.string());
    Start();
    Impl& d = *impl_;
    return d.bounded("the file could not be examined", [&] {
        uno::Reference<document::XTypeDetection> detection(
            create(d, "com.sun.star.document.TypeDetection"), uno::UNO_QUERY_THROW);
        auto descriptor = properties({property("URL", uno::Any(fileUrl(file)))});
        const rtl::OUString type = detection->queryTypeByDescriptor(descriptor, true);
        if (type.isEmpty())
            damaged();
        rtl::OUString filter = valueOf(descriptor, "FilterName");
        if (filter.isEmpty()) {
            uno::Reference<container::XNameAccess> types(detection, uno::UNO_QUERY_THROW);
            uno::Sequence<beans::PropertyValue> facts;
            types->getByName(type) >>= facts;
            filter = valueOf(facts, "PreferredFilter");
        }
        if (filter.isEmpty())
            damaged();
        return toUtf8(filter);
    });
}

OfficeProcess::DocumentId OfficeProcess::Load(const std::filesystem::path& file,
                                              const LoadRequest& request) {
    const std::string filter = request.filter.empty() ? DetectFilter(file) : request.filter;
    Start();
    Impl& d = *impl_;
    return d.bounded("the document could not be loaded", [&] {
        uno::Reference<container::XNameAccess> filters(
            create(d, "com.sun.star.document.FilterFactory"), uno::UNO_QUERY_THROW);
        uno::Sequence<beans::PropertyValue> facts;
        if (!filters->hasByName(toOUString(filter)))
            throw OfficeError(OfficeError::Kind::Failed, "no import filter " + filter);
        filters->getByName(toOUString(filter)) >>= facts;
        const rtl::OUString service = valueOf(facts, "DocumentService");

        // The document alone, without a frame or view: nothing in it runs before it is
        // checked, and a spreadsheet or presentation needs no view to be exported.
        uno::Reference<frame::XLoadable> loadable(create(d, service), uno::UNO_QUERY);
        uno::Reference<lang::XComponent> model(loadable, uno::UNO_QUERY);
        if (!loadable.is() || !model.is())
            throw OfficeError(OfficeError::Kind::Failed, "no document service for " + filter);
        rtl::Reference<RefusingHandler> handler(new RefusingHandler);
        std::vector<beans::PropertyValue> descriptor = {
            property("URL", uno::Any(fileUrl(file))),
            property("FilterName", uno::Any(toOUString(filter))),
            property("ReadOnly", uno::Any(true)), property("Hidden", uno::Any(true)),
            // Never run a document's macros, never update its links.
            property("MacroExecutionMode", uno::Any(sal_Int16(0))),
            property("UpdateDocMode", uno::Any(sal_Int16(0))),
            property("InteractionHandler",
                     uno::Any(uno::Reference<task::XInteractionHandler>(handler.get())))};
        if (!request.filterOptions.empty()) {
            descriptor.push_back(
                property("FilterOptions", uno::Any(toOUString(request.filterOptions))));
        }
        try {
            loadable->load(properties(descriptor));
        } catch (const uno::Exception&) {
            if (!d.childAlive())
                throw;
            try {
                model->dispose();
            } catch (const uno::Exception&) {
            }
            if (handler->passwordRefused) {
                throw OfficeError(OfficeError::Kind::PasswordRefused,
                                  "the document is protected by a password");
            }
            damaged();
        }
        const DocumentKind kind = kindOf(service);
        if (kind == DocumentKind::Text || kind == DocumentKind::Web) {
            // A text document is laid out for export by a view of its own.
            removeComments(model);
            uno::Reference<frame::XComponentLoader> loader(d.desktop, uno::UNO_QUERY_THROW);
            loader->loadComponentFromURL(
                "private:object", "_blank", 0,
                properties({property("Model", uno::Any(uno::Reference<frame::XModel>(
                                                  model, uno::UNO_QUERY))),
                            property("Hidden", uno::Any(true))}));
        }
        const DocumentId id = d.nextId++;
        d.documents[id] = {model, kind};
        return id;
    });
}

DocumentKind OfficeProcess::Kind(DocumentId document) const {
    return impl_->document(document).kind;
}

namespace {

std::string exportTo(OfficeProcess::Impl& d, const uno::Reference<lang::XComponent>& document,
                     const uno::Sequence<beans::PropertyValue>& options) {
    const std::filesystem::path out =
        d.profile / ("export-" + std::to_string(++d.exports) + ".pdf");
    d.bounded("the document could not be exported", [&] {
        uno::Reference<frame::XStorable> storable(document, uno::UNO_QUERY_THROW);
        storable->storeToURL(fileUrl(out), options);
    });
    // A host path names the same file on drive Z:.
    std::string bytes = win::ReadWholeFile(out.string()).value_or("");
    std::error_code ignored;
    std::filesystem::remove(out, ignored);
    if (bytes.empty())
        throw OfficeError(OfficeError::Kind::Failed, "the export produced nothing");
    return bytes;
}

} // namespace

namespace {

// A print job carries no transparency: a printer flattens it. Left in, the printer's own
// conversion to PDF 1.3 flattens it again for every use (seconds for a web page with forty
// half-transparent image marks); so a PDF that has some is made again as PDF/A-1b, which the
// office flattens itself, once. (Not every PDF: PDF/A costs the printer's conversion a little
// on each job.)
bool hasTransparency(const std::string& pdf) {
    for (const char* mark : {"/SMask", "/S/Transparency", "/S /Transparency", "/ca ", "/CA "}) {
        if (pdf.find(mark) != std::string::npos)
            return true;
    }
    return false;
}

std::string exportPrintable(OfficeProcess::Impl& d,
                            const uno::Reference<lang::XComponent>& document, const char* filter,
                            std::vector<beans::PropertyValue> filterData) {
    auto options = [&](bool flattened) {
        auto data = filterData;
        if (flattened)
            data.push_back(property("SelectPdfVersion", uno::Any(sal_Int32(1))));
        return properties({property("FilterName", uno::Any(rtl::OUString::createFromAscii(filter))),
                           property("FilterData", uno::Any(properties(data)))});
    };
    std::string pdf = exportTo(d, document, options(false));
    return hasTransparency(pdf) ? exportTo(d, document, options(true)) : pdf;
}

} // namespace

std::string OfficeProcess::ExportPdf(DocumentId document) {
    const auto& open = impl_->document(document);
    return exportPrintable(*impl_, open.model, exportFilterOf(open.kind), {});
}

std::string OfficeProcess::ExportSheetPdf(DocumentId document, int sheet) {
    Impl& d = *impl_;
    const auto model = d.document(document).model;
    const auto one =
        d.bounded("the sheet could not be found", [&] { return sheetOf(model, sheet); });
    return exportPrintable(d, model, "calc_pdf_Export", {property("Selection", uno::Any(one))});
}

int OfficeProcess::SheetCount(DocumentId document) {
    Impl& d = *impl_;
    const auto model = d.document(document).model;
    return d.bounded("the sheets could not be counted", [&] {
        uno::Reference<sheet::XSpreadsheetDocument> spreadsheet(model, uno::UNO_QUERY_THROW);
        uno::Reference<container::XIndexAccess> sheets(spreadsheet->getSheets(),
                                                       uno::UNO_QUERY_THROW);
        return static_cast<int>(sheets->getCount());
    });
}

SheetFacts OfficeProcess::Sheet(DocumentId document, int index) {
    Impl& d = *impl_;
    const auto model = d.document(document).model;
    return d.bounded("the sheet could not be read", [&] {
        SheetFacts facts;
        const auto sheet = sheetOf(model, index);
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
        return facts;
    });
}

void OfficeProcess::Close(DocumentId document) {
    Impl& d = *impl_;
    const auto found = d.documents.find(document);
    if (found == d.documents.end())
        return;
    const auto component = found->second.model;
    d.documents.erase(found);
    d.bounded("the document could not be closed", [&] {
        uno::Reference<util::XCloseable> closeable(component, uno::UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
        else
            component->dispose();
    });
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
