#pragma once

// Fake Word, Excel and PowerPoint, registered in this process under their class names for
// the life of the object. Every call lands in `script`; PrintOut calls `onPrintOut` with the
// name of what was printed ("Word", "Sheet2", "Presentation"), so a test can play the
// end-process program or look at the settings file of the job.

#include "automation/CreateObject.h"
#include "routes/testing/FakeObject.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zq::fake {

struct FakeSheet {
    std::int32_t usedCells = 1;
    Variant firstCell;                  // Empty: the cell holds nothing
    std::optional<std::int32_t> charts; // none: chartobjects gives no object
};

struct FakeWorkbook {
    std::vector<FakeSheet> sheets;
};

// Excel's own failure for a workbook it cannot open (its number 1004).
inline constexpr win::HRESULT kExcelCannotOpen = static_cast<win::HRESULT>(0x800A03ECu);

class FakeOffice {
public:
    FakeOffice();
    ~FakeOffice();
    FakeOffice(const FakeOffice&) = delete;
    FakeOffice& operator=(const FakeOffice&) = delete;

    OfficeScript script;
    std::function<void(const std::string& printed)> onPrintOut;

    // Workbooks that Excel's Open finds; any other path fails with kExcelCannotOpen.
    void AddWorkbook(const std::string& path, FakeWorkbook workbook);
    // The creation of that class fails (e.g. REGDB_E_CLASSNOTREG).
    void FailCreation(const std::string& progId, win::HRESULT code, std::string description);
    int Created(const std::string& progId) const;
    // The objects the routes were given, for checks of their properties.
    std::shared_ptr<FakeObject> Object(const std::string& name) const;

private:
    DispatchPtr Create(const std::string& progId);
    std::shared_ptr<FakeObject> Make(const std::string& kind, const std::string& name = {});
    DispatchPtr MakeWord();
    DispatchPtr MakeExcel();
    DispatchPtr MakePowerpoint();
    DispatchPtr OpenWorkbook(const std::string& path);
    DispatchPtr MakeSheet(int index, const FakeSheet& sheet);
    void Printed(const std::string& what);

    std::map<std::string, FakeWorkbook> workbooks_;
    std::map<std::string, std::pair<win::HRESULT, std::string>> creationFailures_;
    std::map<std::string, int> created_;
    std::vector<std::shared_ptr<FakeObject>> objects_;
    DispatchPtr activeWorkbook_;
    std::vector<std::unique_ptr<win::automation::ScopedClassFactory>> classes_;
};

} // namespace zq::fake
