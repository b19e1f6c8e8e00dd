/*
 * Tests IsValidFile, FileExists and AreAllFilesValid on files made under the test machine's drive
 * C:, addressed by Windows-style paths. IsValidFile takes an existing regular file, reached after
 * following links, that is neither hidden nor system and has a route's extension in any case.
 * FileExists also matches wildcard patterns. AreAllFilesValid is false as soon as one entry fails.
 */
#include "core/FileChecks.h"

#include "files/Files.h"
#include "testsupport/TestMachine.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace zintor;

namespace {

// The fixture holds the machine whose drive C: resolves the "C:\" paths used in every test.
struct AFileCheck : ::testing::Test {
    zq::test::TestMachine machine;

    // Makes a file under drive C: from a path relative to it, with "/" between folders.
    void make(const std::string& relative) {
        const auto host = machine.driveC() / relative;
        fs::create_directories(host.parent_path());
        // Writing one byte creates the file; its content plays no part in these checks.
        std::ofstream(host) << "x";
    }
};

} // namespace

TEST_F(AFileCheck, TakesAnExistingDocumentOfARouteWhateverTheCaseOfItsExtension) {
    make("docs/REPORT.DOC");
    make("docs/book.csv");
    make("docs/notes.pdf");
    EXPECT_TRUE(IsValidFile("C:\\docs\\REPORT.DOC"));
    EXPECT_TRUE(IsValidFile("C:\\docs\\book.csv"));
    // An existing PDF is refused because pdf is not an extension of any route.
    EXPECT_FALSE(IsValidFile("C:\\docs\\notes.pdf"));
    EXPECT_FALSE(IsValidFile("C:\\docs\\missing.doc"));
    EXPECT_FALSE(IsValidFile(""));
}

// The extension is everything after the last dot of the whole path, not of the file name alone.
TEST_F(AFileCheck, ReadsTheExtensionAcrossADotInAFolderName) {
    make("my.docs/readme");
    EXPECT_TRUE(FileExists("C:\\my.docs\\readme"));
    EXPECT_FALSE(IsValidFile("C:\\my.docs\\readme")); // its extension reads docs\readme
}

TEST_F(AFileCheck, CountsNeitherHiddenNorSystemFilesNorFolders) {
    make("docs/hidden.doc");
    make("docs/system.doc");
    make("docs/readonly.doc");
    make("docs/.dotted.doc");
    fs::create_directories(machine.driveC() / "docs" / "folder.doc");
    // The attributes are set through the win layer, which is the same view that IsValidFile reads
    // them through.
    ASSERT_TRUE(win::SetFileAttributes("C:\\docs\\hidden.doc", win::FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(win::SetFileAttributes("C:\\docs\\system.doc", win::FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(win::SetFileAttributes("C:\\docs\\readonly.doc", win::FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(IsValidFile("C:\\docs\\hidden.doc"));
    EXPECT_FALSE(IsValidFile("C:\\docs\\system.doc"));
    EXPECT_FALSE(IsValidFile("C:\\docs\\folder.doc"));
    EXPECT_FALSE(IsValidFile("C:\\docs\\.dotted.doc")); // hidden, as a dot file is on the host
    // Read-only is the one attribute here that does not refuse a file.
    EXPECT_TRUE(IsValidFile("C:\\docs\\readonly.doc"));
}

TEST_F(AFileCheck, CountsOnlyRegularFilesAfterFollowingLinks) {
    make("docs/real.doc");
    const auto docs = machine.driveC() / "docs";
    // A named pipe exists under a document's name but is not a regular file.
    ASSERT_EQ(mkfifo((docs / "pipe.doc").c_str(), 0644), 0);
    // A link to a device: following it reaches something that is not a regular file.
    fs::create_symlink("/dev/null", docs / "device.doc");
    fs::create_symlink(docs / "real.doc", docs / "link.doc");
    // A dangling link names a file that does not exist, so there is nothing to follow.
    fs::create_symlink(docs / "gone.doc", docs / "dangling.doc");
    EXPECT_FALSE(IsValidFile("C:\\docs\\pipe.doc"));
    EXPECT_FALSE(IsValidFile("C:\\docs\\device.doc"));
    EXPECT_FALSE(IsValidFile("C:\\docs\\dangling.doc"));
    EXPECT_TRUE(IsValidFile("C:\\docs\\link.doc"));
    EXPECT_FALSE(FileExists("C:\\docs\\p*.doc")); // nor through a pattern
}

TEST_F(AFileCheck, MatchesWildcardsAsAPattern) {
    make("docs/a.doc");
    // "*.doc" matches a.doc, while no file matches "*.xls".
    EXPECT_TRUE(FileExists("C:\\docs\\*.doc"));
    EXPECT_FALSE(FileExists("C:\\docs\\*.xls"));
}

TEST_F(AFileCheck, StopsAListAtItsFirstInvalidEntry) {
    make("docs/a.doc");
    FileList list;
    EXPECT_TRUE(AreAllFilesValid(list));
    list.Add("C:\\docs\\a.doc", "");
    EXPECT_TRUE(AreAllFilesValid(list));
    list.Add("C:\\docs\\gone.doc", "");
    list.Add("C:\\docs\\a.doc", "");
    // The missing second entry makes the result false, although the third entry is valid; an empty
    // list counts as all valid.
    EXPECT_FALSE(AreAllFilesValid(list));
}
