/*
 * Builds the fake Office servers. The constructor registers one class factory per prog ID, and
 * each factory calls Create. Create applies any scripted creation failure, counts the creation and
 * builds a fresh object tree through Make. Every object is kept in `objects_`, so it lives as long
 * as the FakeOffice. Excel's workbooks are made from the AddWorkbook layouts when Open is called,
 * and each PrintOut reaches the test through Printed.
 */
#include "routes/testing/FakeOffice.h"

#include "machine/ComError.h"

namespace zq::fake {

namespace {

// A named argument must match its name exactly, case included; otherwise the positional argument
// at `position` is used. A missing argument gives an empty string.
std::string argText(const DispParams& params, const std::string& name, std::size_t position) {
    for (const auto& [n, v] : params.named) {
        if (n == name)
            return v.toString();
    }
    return position < params.positional.size() ? params.positional[position].toString() : "";
}

// A call the fake carries out without a result.
Variant answerNothing(const DispParams&) {
    return Variant();
}

} // namespace

FakeOffice::FakeOffice() {
    for (const char* progId : {"Word.Application", "Excel.Application", "Powerpoint.Application"}) {
        const std::string name = progId;
        const std::string clsid =
            name == "Word.Application"    ? "{5a8e0c01-0000-4000-8000-00000000f001}"
            : name == "Excel.Application" ? "{5a8e0c01-0000-4000-8000-00000000f002}"
                                          : "{5a8e0c01-0000-4000-8000-00000000f003}";
        // Each factory is owned by `classes_`, so the class stays registered only while this
        // object lives. The creation lambda captures `this`.
        classes_.push_back(std::make_unique<win::automation::ScopedClassFactory>(
            win::automation::ClassInfo{name, clsid, name, [this, name] { return Create(name); }}));
    }
}

FakeOffice::~FakeOffice() = default;

void FakeOffice::AddWorkbook(const std::string& path, FakeWorkbook workbook) {
    workbooks_[path] = std::move(workbook);
}

void FakeOffice::FailCreation(const std::string& progId, win::HRESULT code,
                              std::string description) {
    creationFailures_[progId] = {code, std::move(description)};
}

int FakeOffice::Created(const std::string& progId) const {
    auto it = created_.find(progId);
    return it == created_.end() ? 0 : it->second;
}

std::shared_ptr<FakeObject> FakeOffice::Object(const std::string& name) const {
    // Searches from the newest object back, so it returns the most recently made object of that
    // name, for example Sheet1 of the last opened workbook.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        if ((*it)->Name() == name)
            return *it;
    }
    return nullptr;
}

DispatchPtr FakeOffice::Create(const std::string& progId) {
    auto failure = creationFailures_.find(progId);
    // The failure is thrown before counting, so a failed creation does not raise Created.
    if (failure != creationFailures_.end())
        throw win::ComError(failure->second.first, failure->second.second);
    ++created_[progId];
    if (progId == "Word.Application")
        return MakeWord();
    if (progId == "Excel.Application")
        return MakeExcel();
    // Any prog ID other than Word's or Excel's gets PowerPoint; the registered factories pass only
    // the three names.
    return MakePowerpoint();
}

std::shared_ptr<FakeObject> FakeOffice::Make(const std::string& kind, const std::string& name) {
    auto object = std::make_shared<FakeObject>(script, kind, name);
    // Kept so a test can find the object with Object, and so it is not released when the routes
    // drop it.
    objects_.push_back(object);
    return object;
}

void FakeOffice::Printed(const std::string& what) {
    if (onPrintOut)
        onPrintOut(what);
}

DispatchPtr FakeOffice::MakeWord() {
    auto word = Make("Word");
    auto documents = Make("Documents");
    auto application = Make("Application");
    word->Property("Visible", true);
    // Documents returns the same object on every read. Its Application carries ActivePrinter as a
    // property that keeps what is written.
    word->OnGet("Documents", [documents] { return Variant(DispatchPtr(documents)); });
    word->OnMethod("PrintOut", [this](const DispParams&) {
        Printed("Word");
        return Variant();
    });
    word->OnMethod("Quit", answerNothing);
    documents->OnMethod("Open", answerNothing);
    documents->OnMethod("Close", answerNothing);
    documents->OnGet("Application", [application] { return Variant(DispatchPtr(application)); });
    application->Property("ActivePrinter", "Printer");
    return word;
}

DispatchPtr FakeOffice::MakeExcel() {
    auto excel = Make("Excel");
    auto books = Make("Workbooks");
    excel->OnGet("Workbooks", [books] { return Variant(DispatchPtr(books)); });
    // Read at call time, so it follows the last Open and is empty after the workbook's Close.
    excel->OnGet("ActiveWorkbook", [this] { return Variant(activeWorkbook_); });
    excel->OnMethod("Quit", answerNothing);
    books->OnMethod("Open", [this](const DispParams& p) {
        // A path not added with AddWorkbook throws kExcelCannotOpen inside OpenWorkbook, leaving
        // the former active workbook in place.
        activeWorkbook_ = OpenWorkbook(argText(p, "fileName", 0));
        return Variant(activeWorkbook_);
    });
    return excel;
}

DispatchPtr FakeOffice::OpenWorkbook(const std::string& path) {
    auto found = workbooks_.find(path);
    // Paths are matched exactly, case included.
    if (found == workbooks_.end())
        throw win::ComError(kExcelCannotOpen, "'" + path + "' could not be found.");
    auto book = Make("Workbook");
    auto sheets = Make("Sheets");
    std::vector<DispatchPtr> items;
    // Sheets are made in layout order, so the i-th layout becomes Sheet(i+1) and is served by
    // Item(i+1).
    for (std::size_t i = 0; i < found->second.sheets.size(); ++i)
        items.push_back(MakeSheet(static_cast<int>(i + 1), found->second.sheets[i]));
    book->OnGet("Sheets", [sheets] { return Variant(DispatchPtr(sheets)); });
    // Close only clears the active workbook; its objects stay in `objects_` for the test's checks.
    book->OnMethod("Close", [this](const DispParams&) {
        activeWorkbook_.reset();
        return Variant();
    });
    // Count is fixed when the workbook opens. For example, three layouts give 3, and Item then
    // accepts 1 to 3.
    sheets->OnGet("Count", [n = static_cast<std::int32_t>(items.size())] { return Variant(n); });
    sheets->OnMethod("Item", [items](const DispParams& p) {
        // A missing index is taken as 0, so it fails like any index out of range.
        const std::int32_t i = p.positional.empty() ? 0 : p.positional.front().toLong();
        if (i < 1 || static_cast<std::size_t>(i) > items.size())
            throw win::ComError(static_cast<win::HRESULT>(0x8002000Bu), "Invalid index.");
        return Variant(items[static_cast<std::size_t>(i) - 1]);
    });
    return book;
}

DispatchPtr FakeOffice::MakeSheet(int index, const FakeSheet& layout) {
    const std::string name = "Sheet" + std::to_string(index);
    auto sheet = Make("Sheet", name);
    auto range = Make("Range", name + ".UsedRange");
    auto cell = Make("Cell", name + ".Cell");
    cell->Property("Value", layout.firstCell);
    // Count reports usedCells whatever the cell holds, so a layout can pair an empty first cell
    // with several used cells.
    range->OnGet("Count", [n = layout.usedCells] { return Variant(n); });
    // The cell ignores its arguments and always gives the one fake cell. Member lookup ignores
    // case, so "Cells" reaches it too.
    range->OnMethod("cells", [cell](const DispParams&) { return Variant(DispatchPtr(cell)); });
    sheet->OnGet("UsedRange", [range] { return Variant(DispatchPtr(range)); });
    std::shared_ptr<FakeObject> charts;
    // Without charts in the layout no ChartObjects object is made, and chartobjects returns an
    // empty Variant rather than an object with Count 0.
    if (layout.charts) {
        charts = Make("ChartObjects", name + ".ChartObjects");
        charts->OnGet("Count", [n = *layout.charts] { return Variant(n); });
    }
    sheet->OnMethod("chartobjects", [charts](const DispParams&) {
        return charts ? Variant(DispatchPtr(charts)) : Variant();
    });
    // Printed is given the sheet's name, for example "Sheet2" for the second sheet.
    sheet->OnMethod("PrintOut", [this, name](const DispParams&) {
        Printed(name);
        return Variant();
    });
    return sheet;
}

DispatchPtr FakeOffice::MakePowerpoint() {
    auto powerpoint = Make("Powerpoint");
    auto presentations = Make("Presentations");
    powerpoint->OnGet("Presentations",
                      [presentations] { return Variant(DispatchPtr(presentations)); });
    powerpoint->OnMethod("Quit", answerNothing);
    // Each Open makes a new presentation with its own PrintOptions, so Object("PrintOptions")
    // finds the latest one. The path argument is not read.
    presentations->OnMethod("Open", [this](const DispParams&) {
        auto presentation = Make("Presentation");
        auto options = Make("PrintOptions");
        options->Property("ActivePrinter", "Printer");
        options->Property("PrintInBackground", true);
        presentation->OnGet("PrintOptions", [options] { return Variant(DispatchPtr(options)); });
        presentation->OnMethod("PrintOut", [this](const DispParams&) {
            Printed("Presentation");
            return Variant();
        });
        presentation->OnMethod("Close", answerNothing);
        return Variant(DispatchPtr(presentation));
    });
    return powerpoint;
}

} // namespace zq::fake
