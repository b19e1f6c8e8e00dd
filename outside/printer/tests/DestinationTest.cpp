#include "printer/Destination.h"

#include "printer/PrinterSettings.h"
#include "printer/ProductLayout.h"

#include <gtest/gtest.h>

namespace {

using namespace zq::printer;

struct DestinationCase {
    std::string outputFolder;
    std::string outputFile;
    std::string document;
    std::string expected;
};

TEST(Destination, NamesThePdfFromFolderAndFile) {
    const DestinationCase cases[] = {
        // The server's two ways: a bare name with its folder, or a full path on its own.
        {"C:\\out\\", "result", "doc", "C:\\out\\result.pdf"},
        {"C:\\docs\\", "C:\\docs\\report.pdf", "doc", "C:\\docs\\report.pdf"},
        {"C:\\elsewhere\\", "Z:/tmp/a.pdf", "doc", "Z:/tmp/a.pdf"},
        {"C:\\out", "result", "doc", "C:\\out\\result.pdf"},
        {"", "result", "doc", "C:\\zintor\\output\\result.pdf"},
        // Without a name the document's own serves, made fit for a file name.
        {"C:\\out\\", "", "Word - C:\\docs\\my: report?.doc", "C:\\out\\my_ report_.pdf"},
        {"C:\\out\\", "", "", "C:\\out\\document.pdf"},
    };
    ProductLayout layout("C:\\");
    for (const auto& c : cases) {
        PrinterSettings settings;
        settings.outputFolder = c.outputFolder;
        settings.outputFile = c.outputFile;
        EXPECT_EQ(destinationFor(settings, layout, c.document), c.expected)
            << c.outputFolder << " + " << c.outputFile;
    }
}

} // namespace
