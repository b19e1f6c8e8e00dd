#pragma once

// A machine with a printer "ZINTOR" whose port's monitor program appends each job to the
// machine's file "monitor-jobs.log", and small documents written in the test.

#include "automation/Dispatch.h"
#include "testsupport/TestMachine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace zq::office::test {

class OfficeFixture : public ::testing::Test {
protected:
    OfficeFixture();
    ~OfficeFixture() override;

    // A file of the test's own folder with that content; returns its host path.
    std::string writeFile(const std::string& name, const std::string& content);
    // A copy of a document of tests/fixtures in the test's folder, cut to half its size when
    // `cut` (as a download that broke off leaves it); returns its host path.
    std::string fixture(const std::string& name, bool cut = false);
    // Every job's log line, once the printer's queue is empty (bounded wait).
    std::string printedJobs();
    // The text of the last job's PDF, as pdftotext reads it.
    std::string lastPrintedText();
    // True while an office process runs with a profile under that folder.
    static bool officeRunningUnder(const std::filesystem::path& folder);

    zq::test::TestMachine machine_;
};

// Expects the call to fail with that automation error code.
void ExpectFailure(const std::function<void()>& call, win::HRESULT code);

} // namespace zq::office::test
