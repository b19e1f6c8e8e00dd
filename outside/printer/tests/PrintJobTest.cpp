#include "PrinterFixture.h"
#include "printer/ProductLayout.h"
#include "testsupport/ProgramOutput.h"
#include "testsupport/ReadAll.h"

#include <cstdlib>
#include <fstream>
#include <thread>

namespace zq::printer::test {

namespace {

namespace fs = std::filesystem;

using Settings = std::map<std::string, std::string>;

class PrintJob : public PrinterFixture {};

TEST_F(PrintJob, ASingleJobEndsAtItsDestination) {
    struct Case {
        std::string data;
        Settings settings;
        std::string expected;
    };
    const Case cases[] = {
        // A destination the client gave: folder and bare name.
        {kHelloJob,
         {{"Output Folder", "C:\\out\\"}, {"Output File", "result"}},
         "C:\\out\\result.pdf"},
        // No destination: the full path beside the source, whatever the folder says.
        {pdfJob(),
         {{"Output Folder", "C:\\docs\\"}, {"Output File", "C:\\docs\\report.pdf"}},
         "C:\\docs\\report.pdf"},
        // A name as long as a folder holds (255 bytes with ".pdf").
        {kHelloJob,
         {{"Output Folder", "C:\\out\\"}, {"Output File", std::string(251, 'L')}},
         "C:\\out\\" + std::string(251, 'L') + ".pdf"},
    };
    for (const auto& c : cases) {
        setSettings(c.settings);
        EXPECT_EQ(printJob(c.data), 0) << logText();
        EXPECT_EQ(zq::test::PdfPageCount(host(c.expected)), 1) << c.expected;
    }
    // Nothing is left beside the destinations.
    EXPECT_EQ(std::distance(fs::directory_iterator(host("C:\\out")), fs::directory_iterator()), 2);
}

TEST_F(PrintJob, CombineDocumentsAppendsToThePreviousJobsPdf) {
    setSettings(
        {{"Output Folder", "C:\\out\\"}, {"Output File", "merged"}, {"Combine Documents", "0"}});
    ASSERT_EQ(printJob(kHelloJob), 0) << logText();
    setSettings({{"Combine Documents", "1"}});
    ASSERT_EQ(printJob(pdfJob()), 0) << logText();
    ASSERT_EQ(printJob(kHelloJob), 0) << logText();
    EXPECT_EQ(zq::test::PdfPageCount(host("C:\\out\\merged.pdf")), 3);

    // Without the flag the next job starts a PDF of its own again.
    setSettings({{"Combine Documents", "0"}});
    ASSERT_EQ(printJob(kHelloJob), 0);
    EXPECT_EQ(zq::test::PdfPageCount(host("C:\\out\\merged.pdf")), 1);
}

TEST_F(PrintJob, AJobToCombineAfterAFailedOneStartsANewPdf) {
    setSettings({{"Output Folder", "C:\\out\\"}, {"Output File", "earlier"}});
    ASSERT_EQ(printJob(kHelloJob), 0);
    // A merge whose first job fails: its second job must not take the earlier job's pages.
    setSettings({{"Output File", "merged"}});
    EXPECT_EQ(printJob("%!PS\nbroken\n"), 1);
    setSettings({{"Combine Documents", "1"}});
    ASSERT_EQ(printJob(kHelloJob), 0) << logText();
    EXPECT_EQ(zq::test::PdfPageCount(host("C:\\out\\merged.pdf")), 1);
    EXPECT_EQ(zq::test::PdfPageCount(host("C:\\out\\earlier.pdf")), 1);
}

TEST_F(PrintJob, AJobToCombineAppendsOnlyToItsOwnDestination) {
    setSettings({{"Output Folder", "C:\\out\\"}, {"Output File", "earlier"}});
    ASSERT_EQ(printJob(kHelloJob), 0);
    // A merge whose first document never reached the printer: its first job asks to combine.
    setSettings({{"Output File", "merged"}, {"Combine Documents", "1"}});
    ASSERT_EQ(printJob(pdfJob()), 0) << logText();
    EXPECT_EQ(zq::test::PdfPageCount(host("C:\\out\\merged.pdf")), 1);
    EXPECT_EQ(zq::test::PdfPageCount(host("C:\\out\\earlier.pdf")), 1);
    ASSERT_EQ(printJob(kHelloJob), 0) << logText();
    EXPECT_EQ(zq::test::PdfPageCount(host("C:\\out\\merged.pdf")), 2);
}

TEST_F(PrintJob, TheQualityOfTheConversionParametersShowsInThePdf) {
    std::map<std::string, std::uintmax_t> sizes;
    for (std::string quality : {"/screen", "/prepress"}) {
        std::string name = quality.substr(1);
        setSettings(
            {{"Output Folder", "C:\\out\\"},
             {"Output File", name},
             {"Conversion Parameters", "-sDEVICE=pdfwrite -q -dPDFSETTINGS=" + quality +
                                           " -dCompatibilityLevel=1.3 -dNOPAUSE -dBATCH "}});
        ASSERT_EQ(printJob(photoJob()), 0) << logText();
        sizes[name] = fs::file_size(host("C:\\out\\" + name + ".pdf"));
    }
    EXPECT_LT(sizes["screen"] * 2, sizes["prepress"]);
}

TEST_F(PrintJob, TheEndProcessProgramReportsTheEndOfEveryJob) {
    setSettings({{"Output Folder", "C:\\out\\"},
                 {"Output File", "ended"},
                 {"ProcessPDF", processPdfCommand()}});
    for (int job = 0; job < 2; ++job) {
        setEndConvert("FALSE");
        ASSERT_EQ(printJob(kHelloJob), 0) << logText();
        EXPECT_EQ(endConvert(), "TRUE") << "job " << job << "\n" << logText();
    }
}

TEST_F(PrintJob, AJobThatMakesNoPdfLeavesNoneAndDoesNotRunProcessPdf) {
    struct Case {
        const char* what;
        std::string command;
        std::string data;
        std::string folder;
        const char* logged;
        std::string output = "\"%1\"";
    };
    const std::string converter = productFolder_ + "res\\convert\\gswin32c.exe";
    const Case cases[] = {
        {"missing converter", productFolder_ + "res\\convert\\nothere.exe", kHelloJob, "C:\\out\\",
         "is missing"},
        {"failing converter", converter, "%!PS\nthis is no postscript at all\n", "C:\\out\\",
         "the converter failed"},
        // A folder that cannot be made (a file is in its way), as a full disk refuses the PDF.
        {"destination not writable", converter, kHelloJob, "C:\\out\\blocker\\",
         "the PDF did not reach C:\\out\\blocker\\failed.pdf"},
        // Paths on no drive of the machine, neither written somewhere else nor passed on as they
        // are: the destination, and a path the converter is given.
        {"destination on no drive", converter, kHelloJob, "D:\\out\\",
         "the destination D:\\out\\failed.pdf is on no drive of this machine"},
        {"converter output on no drive", converter, kHelloJob, "C:\\out\\",
         "the converter failed (exit code 1): D:\\job.pdf is on no drive of this machine",
         "D:\\job.pdf"},
    };
    fs::create_directories(host("C:\\out"));
    std::ofstream(host("C:\\out\\blocker")) << "a file";
    for (const auto& c : cases) {
        setSettings({{"Output Folder", c.folder},
                     {"Output File", "failed"},
                     {"ProcessPDF", processPdfCommand()}});
        configurePort(c.command, "@" + productFolder_ + "res\\pdfwrite.rsp -sOutputFile=" +
                                     c.output + " -c save pop -f -");
        setEndConvert("FALSE");
        EXPECT_EQ(printJob(c.data), 1) << c.what;
        EXPECT_FALSE(fs::exists(host(c.folder + "failed.pdf"))) << c.what;
        EXPECT_NE(logText().find(c.logged), std::string::npos) << c.what << "\n" << logText();
        // No end is reported for a PDF that is not there; a waiting server sees the job
        // leave the printer.
        EXPECT_NE(logText().find("no PDF was made, so ProcessPDF is not run"), std::string::npos)
            << c.what;
        EXPECT_EQ(endConvert(), "FALSE") << c.what;
    }
    // Nothing but the file in the way: no partial PDF, no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(host("C:\\out")), fs::directory_iterator()), 1)
        << "a partial file was left";
}

TEST_F(PrintJob, WritesThePdfForItsOwnerAloneAndNeverThroughALinkInItsPlace) {
    const fs::path victim = machine_.path() / "victim";
    std::ofstream(victim) << "not to be written";
    fs::create_directories(host("C:\\out"));
    fs::create_symlink(victim, host("C:\\out\\report.pdf"));
    setSettings({{"Output Folder", "C:\\out\\"}, {"Output File", "report"}});
    ASSERT_EQ(printJob(kHelloJob), 0) << logText();
    const fs::path pdf = host("C:\\out\\report.pdf");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(pdf)));
    EXPECT_EQ(zq::test::PdfPageCount(pdf), 1);
    EXPECT_EQ(fs::status(pdf).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(zq::test::readAll(victim), "not to be written");

    // A link put in place of the PDF that the next job appends to is not read.
    fs::remove(pdf);
    fs::create_symlink(victim, pdf);
    setSettings({{"Combine Documents", "1"}});
    ASSERT_EQ(printJob(kHelloJob), 0) << logText();
    EXPECT_EQ(zq::test::PdfPageCount(pdf), 1);
    EXPECT_NE(logText().find("is gone; a new PDF is started"), std::string::npos) << logText();
}

TEST_F(PrintJob, AFailedJobToCombineLeavesThePreviousPdfAsItWas) {
    setSettings({{"Output Folder", "C:\\out\\"}, {"Output File", "kept"}});
    ASSERT_EQ(printJob(kHelloJob), 0);
    setSettings({{"Combine Documents", "1"}});
    EXPECT_EQ(printJob("%!PS\nbroken\n"), 1);
    EXPECT_EQ(zq::test::PdfPageCount(host("C:\\out\\kept.pdf")), 1);
}

// Opening and mailing go to the desktop's programs, found on PATH; here they are fakes that
// record their arguments.
class Viewers : public PrinterFixture {
protected:
    Viewers() {
        bin_ = machine_.path() / "bin";
        fs::create_directories(bin_);
        if (const char* path = std::getenv("PATH"))
            oldPath_ = path;
        setenv("PATH", (bin_.string() + ":/usr/bin:/bin").c_str(), 1);
    }
    ~Viewers() override { setenv("PATH", oldPath_.c_str(), 1); }

    void fake(const std::string& name) {
        fs::path script = bin_ / name;
        // Written whole under another name first: the test may look at any moment.
        const std::string args = (bin_ / (name + ".args")).string();
        std::ofstream(script) << "#!/bin/sh\necho \"$@\" > '" << args << ".tmp' && mv '" << args
                              << ".tmp' '" << args << "'\n";
        fs::permissions(script, fs::perms::owner_all);
    }
    std::string argsOf(const std::string& name) {
        fs::path file = bin_ / (name + ".args");
        for (int i = 0; i < 3000 && !fs::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        return line;
    }
    void onlySystemPrograms() { setenv("PATH", "/nonexistent", 1); }

    fs::path bin_;
    std::string oldPath_;
};

TEST_F(Viewers, AutolaunchOpensAndEmailAttachesTheFinishedPdf) {
    fake("xdg-open");
    fake("xdg-email");
    setSettings({{"Output Folder", "C:\\out\\"},
                 {"Output File", "shown"},
                 {"Autolaunch", "1"},
                 {"Email", "1"}});
    ASSERT_EQ(printJob(kHelloJob), 0) << logText();
    std::string pdf = host("C:\\out\\shown.pdf").string();
    EXPECT_EQ(argsOf("xdg-open"), pdf);
    EXPECT_EQ(argsOf("xdg-email"), "--attach " + pdf);
}

TEST_F(Viewers, WithoutAnOpenerTheLogSaysSoAndTheJobStillEnds) {
    onlySystemPrograms();
    setSettings({{"Output Folder", "C:\\out\\"},
                 {"Output File", "alone"},
                 {"Autolaunch", "1"},
                 {"Email", "1"},
                 {"ProcessPDF", processPdfCommand()}});
    setEndConvert("FALSE");
    ASSERT_EQ(printJob(kHelloJob), 0) << logText();
    EXPECT_NE(logText().find("Autolaunch C:\\out\\alone.pdf: no xdg-open"), std::string::npos)
        << logText();
    EXPECT_NE(logText().find("Email C:\\out\\alone.pdf: no xdg-email"), std::string::npos);
    EXPECT_EQ(endConvert(), "TRUE");
}

} // namespace

} // namespace zq::printer::test
