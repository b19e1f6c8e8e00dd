#pragma once

// A machine with the printer product installed and its port configured as the setup program
// configures it, and the means to print a job through the port monitor as the spooler does.

#include "testsupport/TestMachine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace zq::printer::test {

inline constexpr const char* kHelloJob =
    "%!PS\n/Helvetica findfont 24 scalefont setfont 72 700 moveto (Hello) show showpage\n";

// A page with a 600 x 600 image of noise, drawn 4 inches wide: what a photograph is to the
// converter's image compression.
std::string photoJob();
// A small PDF, made from kHelloJob.
std::string pdfJob();

class PrinterFixture : public ::testing::Test {
protected:
    // The port is written at once unless the test first registers the monitor itself, as
    // the setup program does before it writes the port.
    explicit PrinterFixture(bool writePort = true);

    // Writes keys of the section "Parameters" of the settings file.
    void setSettings(const std::map<std::string, std::string>& values);
    // Writes the port's values under the monitor's key, as the setup program does.
    void configurePort(const std::string& command, const std::string& arguments);
    // The port as the setup program writes it for the product's converter.
    void configureProductPort();
    // Runs the port monitor as the spooler does, with data on its standard input.
    int printJob(const std::string& data, const std::string& document = "Test document");

    std::filesystem::path host(const std::string& windowsPath) const;
    std::string logText() const;
    std::string endConvert() const;
    void setEndConvert(const std::string& value);
    // The end-process program's command line, as the server writes it into "ProcessPDF".
    std::string processPdfCommand() const;

    zq::test::TestMachine machine_;
    std::string productFolder_;
    int jobs_ = 0;
};

} // namespace zq::printer::test
