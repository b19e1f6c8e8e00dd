#include "office/OfficeProcess.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using zq::office::OfficeError;
using zq::office::OfficeProcess;

fs::path makeFolder() {
    fs::path folder = fs::temp_directory_path() / ("zq-office-test-" + std::to_string(getpid()));
    fs::create_directories(folder);
    return folder;
}

// One office process for the whole executable: its start takes seconds.
TEST(OfficeProcessTest, LoadsExportsAndEndsWithoutLeavingAProcess) {
    const fs::path folder = makeFolder();
    const fs::path text = folder / "hello.rtf";
    std::ofstream(text) << "{\\rtf1\\ansi Hello from the office test\\par}";

    long pid = -1;
    {
        OfficeProcess office(folder / "profile");
        EXPECT_FALSE(office.Running());

        const auto document = office.Load(text);
        EXPECT_TRUE(office.Running());
        pid = office.ProcessId();
        const std::string pdf = office.ExportPdf(document, "writer_pdf_Export");
        EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
        office.Close(document);
        EXPECT_THROW(office.ExportPdf(document, "writer_pdf_Export"), OfficeError);

        try {
            office.Load(folder / "missing.rtf");
            ADD_FAILURE() << "a missing file loaded";
        } catch (const OfficeError& e) {
            EXPECT_EQ(e.kind(), OfficeError::Kind::Failed) << e.what();
        }
        EXPECT_TRUE(office.Running());
    }
    EXPECT_NE(pid, -1);
    EXPECT_NE(kill(static_cast<pid_t>(pid), 0), 0) << "the office process is still there";
    EXPECT_FALSE(fs::exists(folder / "profile"));
    fs::remove_all(folder);
}

} // namespace
