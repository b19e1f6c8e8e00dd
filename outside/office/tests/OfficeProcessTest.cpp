#include "office/OfficeProcess.h"

#include "testsupport/ReadAll.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zq::office::DocumentKind;
using zq::office::OfficeError;
using zq::office::OfficeProcess;

// A picture of one red pixel: a bitmap needs no compression to be written by hand.
std::string redPixelBmp() {
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    std::string bmp = "BM" + le32(58) + le32(0) + le32(54);
    bmp += le32(40) + le32(1) + le32(1) + std::string("\x01\0\x18\0", 4) + le32(0) + le32(4) +
           le32(2835) + le32(2835) + le32(0) + le32(0);
    return bmp + std::string("\0\0\xff\0", 4);
}

class OfficeProcessTest : public ::testing::Test {
protected:
    OfficeProcessTest()
        : folder_(fs::temp_directory_path() /
                  ("zq-office-test-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::create_directories(folder_);
    }
    ~OfficeProcessTest() override { fs::remove_all(folder_); }

    fs::path write(const std::string& name, const std::string& content) {
        const fs::path path = folder_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // A fixture cut to half its size, as a download that broke off leaves it.
    fs::path truncated(const std::string& fixture) {
        const std::string bytes = zq::test::readAll(fs::path(ZQ_OFFICE_FIXTURES) / fixture);
        return write("cut-" + fixture, bytes.substr(0, bytes.size() / 2));
    }
    static OfficeError::Kind loadFailure(OfficeProcess& office, const fs::path& file) {
        try {
            office.Load(file);
        } catch (const OfficeError& e) {
            return e.kind();
        }
        ADD_FAILURE() << file << " loaded";
        return OfficeError::Kind::Failed;
    }

    fs::path folder_;
};

// Each test starts an office of its own: its start takes about a second.
TEST_F(OfficeProcessTest, LoadsExportsAndEndsWithoutLeavingAProcess) {
    const fs::path text = write("hello.rtf", "{\\rtf1\\ansi Hello from the office test\\par}");
    long pid = -1;
    {
        OfficeProcess office(folder_ / "profile");
        EXPECT_FALSE(office.Running());

        const auto document = office.Load(text);
        EXPECT_TRUE(office.Running());
        EXPECT_EQ(office.Kind(document), DocumentKind::Text);
        pid = office.ProcessId();
        const std::string pdf = office.ExportPdf(document);
        EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
        office.Close(document);
        EXPECT_THROW(office.ExportPdf(document), OfficeError);
        EXPECT_EQ(loadFailure(office, folder_ / "missing.rtf"), OfficeError::Kind::Failed);
        EXPECT_TRUE(office.Running());
    }
    EXPECT_NE(pid, -1);
    EXPECT_NE(kill(static_cast<pid_t>(pid), 0), 0) << "the office process is still there";
    EXPECT_FALSE(fs::exists(folder_ / "profile"));
}

// A comment in a text document, and the <noscript> parts of a saved web page (which the
// import turns into comments), used to abort the headless office as soon as it laid the
// document out; the page's remote image must not be fetched, its local one must be shown,
// and the export is flattened as a print job is.
TEST_F(OfficeProcessTest, ExportsCommentsAndSavedWebPagesWithoutFetchingRemoteParts) {
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(server, 8), 0);
    ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string remote =
        "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/banner.png";

    const fs::path commented = write("commented.fodt", R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>
<text:p>Reviewed <office:annotation><dc:creator>Ann</dc:creator><text:p>Check this</text:p>
</office:annotation>text</text:p></office:text></office:body></office:document>)");
    write("page_files/logo.bmp", redPixelBmp());
    const fs::path page = write("page.xhtml", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>News</title>
<script type="text/javascript" src="page_files/site.js"></script>
<script type="text/javascript">//<![CDATA[
document.write("<p>written</p>");
//]]></script></head><body><h1>Saved page</h1>
<noscript><img src="page_files/pixel.gif" alt=""/></noscript>
<p><img src="page_files/logo.bmp" width="20" height="20" alt="logo"/>
<img src=")" + remote + R"(" alt="banner"/> Story text.</p>
<form action="http://www.example.com/search"><input type="text" name="q"/></form>
</body></html>
)");

    OfficeProcess office(folder_ / "profile");
    const auto text = office.Load(commented);
    EXPECT_EQ(office.ExportPdf(text).rfind("%PDF-", 0), 0u);
    const auto web = office.Load(page);
    EXPECT_EQ(office.Kind(web), DocumentKind::Web);
    const std::string pdf = office.ExportPdf(web);
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("/Subtype/Image"), std::string::npos) << "the local image is missing";
    // The mark of the image left out is half transparent; a print job carries none.
    EXPECT_EQ(pdf.find("/SMask"), std::string::npos);
    EXPECT_TRUE(office.Running());
    EXPECT_LT(accept(server, nullptr, nullptr), 0) << "the office fetched " << remote;
    close(server);
}

TEST_F(OfficeProcessTest, RefusesProtectedAndDamagedFilesAtOnce) {
    const fs::path fixtures = ZQ_OFFICE_FIXTURES;
    const struct {
        fs::path file;
        OfficeError::Kind kind;
    } cases[] = {
        {fixtures / "protected.doc", OfficeError::Kind::PasswordRefused},
        {fixtures / "protected.xls", OfficeError::Kind::PasswordRefused},
        {truncated("letter.doc"), OfficeError::Kind::Damaged},
        {truncated("book.xls"), OfficeError::Kind::Damaged},
    };
    OfficeProcess office(folder_ / "profile");
    // The bound is the refusal's, not the office's start.
    office.Start();
    for (const auto& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(loadFailure(office, c.file), c.kind) << c.file;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 30s) << c.file;
    }
    // The intact documents still load in the same office.
    EXPECT_EQ(office.Kind(office.Load(fixtures / "letter.doc")), DocumentKind::Text);
    EXPECT_EQ(office.Kind(office.Load(fixtures / "book.xls")), DocumentKind::Spreadsheet);
}

// A call into an office that stopped answering (here: stopped by a signal) ends at the
// call's bound with the office and its process group killed; the next call starts afresh.
TEST_F(OfficeProcessTest, StopsAnOfficeThatDoesNotAnswerAndStartsAFreshOne) {
    const fs::path text = write("hello.rtf", "{\\rtf1\\ansi Hello again\\par}");
    OfficeProcess office(folder_ / "profile", [] { return std::chrono::milliseconds(3s); });
    const auto document = office.Load(text);
    const auto stopped = static_cast<pid_t>(office.ProcessId());
    ASSERT_EQ(kill(stopped, SIGSTOP), 0);

    const auto started = std::chrono::steady_clock::now();
    try {
        office.ExportPdf(document);
        ADD_FAILURE() << "the export of a stopped office returned";
    } catch (const OfficeError& e) {
        EXPECT_EQ(e.kind(), OfficeError::Kind::TimedOut) << e.what();
        EXPECT_NE(std::string(e.what()).find("did not answer within 3 s"), std::string::npos)
            << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_NE(kill(-stopped, 0), 0) << "the stopped office's group is still there";
    EXPECT_FALSE(office.Running());

    const auto again = office.Load(text);
    EXPECT_NE(office.ProcessId(), stopped);
    EXPECT_EQ(office.ExportPdf(again).rfind("%PDF-", 0), 0u);
}

} // namespace
