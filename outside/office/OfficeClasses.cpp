#include "office/OfficeClasses.h"

#include "office/ExcelApplication.h"
#include "office/PowerpointApplication.h"
#include "office/WordApplication.h"

namespace zq::office {

win::automation::LocalServerInfo OfficeServer() {
    win::automation::LocalServerInfo server;
    server.name = "ZqOffice";
    server.classes = {
        {"Word.Application", "{5b0c6a3e-3f7d-4d42-9a0e-1c2b7e6f4a01}", "Word Application",
         [] { return CreateWordApplication(); }},
        {"Excel.Application", "{5b0c6a3e-3f7d-4d42-9a0e-1c2b7e6f4a02}", "Excel Application",
         [] { return CreateExcelApplication(); }},
        {"Powerpoint.Application", "{5b0c6a3e-3f7d-4d42-9a0e-1c2b7e6f4a03}",
         "PowerPoint Application", [] { return CreatePowerpointApplication(); }},
    };
    return server;
}

} // namespace zq::office
