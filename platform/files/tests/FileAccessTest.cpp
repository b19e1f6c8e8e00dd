// Who may read a file made from documents, and what tells one version of a file from the next.

#include "files/Files.h"
#include "testsupport/TestMachine.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace win;

namespace {

struct FileAccess : ::testing::Test {
    zq::test::TestMachine machine;
    mode_t umaskBefore = ::umask(022);

    FileAccess() { fs::create_directories(machine.driveC() / "docs"); }
    ~FileAccess() override { ::umask(umaskBefore); }

    MachinePath file(const std::string& name, mode_t mode) {
        const fs::path host = machine.driveC() / "docs" / name;
        std::ofstream(host) << name;
        fs::permissions(host, static_cast<fs::perms>(mode));
        return MachinePath("C:\\docs\\" + name);
    }
    mode_t modeOf(const MachinePath& path) {
        return static_cast<mode_t>(fs::symlink_status(path.host()).permissions() & fs::perms::mask);
    }
};

TEST_F(FileAccess, SharesAFileNoWiderThanEachOfItsDocuments) {
    struct Case {
        std::vector<mode_t> documents;
        mode_t shared;
    };
    const Case cases[] = {
        {{0600}, 0600},
        {{0640}, 0640},
        {{0644}, 0644},
        {{0666}, 0644}, // no wider than a new file of the process either
        {{0400}, 0600}, // the owner always reads and writes its PDF
        {{0644, 0640, 0604}, 0600},
    };
    for (const Case& c : cases) {
        std::vector<MachinePath> documents;
        for (std::size_t i = 0; i < c.documents.size(); ++i)
            documents.push_back(file("doc" + std::to_string(i) + ".txt", c.documents[i]));
        const MachinePath pdf = file("made.pdf", 0600);
        ASSERT_TRUE(ShareNoWiderThan(pdf, documents)) << GetLastError();
        EXPECT_EQ(modeOf(pdf), c.shared) << std::oct << c.documents.front();
    }
}

TEST_F(FileAccess, ChangesNothingThroughALinkOrForADocumentItCannotSee) {
    const MachinePath victim = file("victim.txt", 0600);
    const fs::path link = machine.driveC() / "docs" / "made.pdf";
    fs::create_symlink(victim.host(), link);
    EXPECT_FALSE(ShareNoWiderThan(MachinePath("C:\\docs\\made.pdf"), {file("open.txt", 0644)}));
    EXPECT_EQ(modeOf(victim), 0600u);

    const MachinePath pdf = file("other.pdf", 0600);
    EXPECT_FALSE(ShareNoWiderThan(pdf, {MachinePath("C:\\docs\\gone.txt")}));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(modeOf(pdf), 0600u);
}

TEST_F(FileAccess, AFileReplacedOrWrittenToIsAnotherVersion) {
    const MachinePath path = file("a.pdf", 0644);
    const auto first = GetFileVersion(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(GetFileVersion(path.windows()), first);
    ASSERT_TRUE(WriteWholeFile(path.windows(), "a.pdf")); // the same bytes, in a new file
    const auto replaced = GetFileVersion(path);
    EXPECT_NE(replaced, first);
    std::ofstream(path.host(), std::ios::app) << "more";
    EXPECT_NE(GetFileVersion(path), replaced);
    EXPECT_FALSE(GetFileVersion("C:\\docs\\none.pdf"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

} // namespace
