#include "files/Files.h"
#include "testsupport/TestMachine.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace win;

namespace {

// C:\docs with one entry of every kind the search tells apart.
class ADocsFolder {
public:
    ADocsFolder() {
        fs::path docs = machine.driveC() / "docs";
        fs::create_directories(docs / "sub.doc");
        for (const char* name : {"report.doc", "readonly.doc", "archived.doc", "hidden.doc",
                                 "system.doc", ".dotted.doc"})
            std::ofstream(docs / name) << "x";
        SetFileAttributes("C:\\docs\\readonly.doc", FILE_ATTRIBUTE_READONLY);
        SetFileAttributes("C:\\docs\\archived.doc", FILE_ATTRIBUTE_ARCHIVE);
        SetFileAttributes("C:\\docs\\hidden.doc", FILE_ATTRIBUTE_HIDDEN);
        SetFileAttributes("C:\\docs\\system.doc", FILE_ATTRIBUTE_SYSTEM);
    }
    zq::test::TestMachine machine;
};

struct DirCase {
    const char* pattern;
    DWORD attributes;
    const char* found;
};

void PrintTo(const DirCase& c, std::ostream* os) {
    std::string shown = c.pattern;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    *os << '"' << shown << "\" " << c.attributes;
}

class TheDirectorySearch : public ::testing::TestWithParam<DirCase> {};

TEST_P(TheDirectorySearch, FindsWhatWindowsFinds) {
    ADocsFolder folder;
    const DirCase& c = GetParam();
    EXPECT_EQ(Dir(c.pattern, c.attributes), c.found) << c.pattern;
}

constexpr DWORD kFolders = FILE_ATTRIBUTE_DIRECTORY;

INSTANTIATE_TEST_SUITE_P(
    Cases, TheDirectorySearch,
    ::testing::Values(
        DirCase{"C:\\docs\\report.doc", 0, "report.doc"},
        DirCase{"c:\\DOCS\\Report.DOC", 0, "report.doc"},
        DirCase{"C:\\docs\\readonly.doc", 0, "readonly.doc"},
        DirCase{"C:\\docs\\archived.doc", 0, "archived.doc"},
        DirCase{"C:\\docs\\hidden.doc", 0, ""},
        DirCase{"C:\\docs\\hidden.doc", FILE_ATTRIBUTE_HIDDEN, "hidden.doc"},
        DirCase{"C:\\docs\\system.doc", 0, ""},
        DirCase{"C:\\docs\\system.doc", FILE_ATTRIBUTE_SYSTEM, "system.doc"},
        DirCase{"C:\\docs\\.dotted.doc", 0, ""}, DirCase{"C:\\docs\\sub.doc", 0, ""},
        DirCase{"C:\\docs\\sub.doc", kFolders, "sub.doc"}, DirCase{"C:\\docs\\missing.doc", 0, ""},
        DirCase{"C:\\nowhere\\report.doc", 0, ""}, DirCase{"Q:\\docs\\report.doc", 0, ""},
        DirCase{"C:\\docs\\rep*.doc", 0, "report.doc"},
        DirCase{"C:\\docs\\REPORT.?OC", 0, "report.doc"}, DirCase{"C:\\docs\\hid*", 0, ""},
        DirCase{"C:\\docs\\s*", 0, ""}, DirCase{"C:\\docs\\*.xls", 0, ""}, DirCase{"", 0, ""}));

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TheDirectorySearch, ListsEveryMatchAndTheAskedForKinds) {
    ADocsFolder folder;
    using V = std::vector<std::string>;
    EXPECT_EQ(sorted(DirEntries("C:\\docs\\*.*")),
              (V{"archived.doc", "readonly.doc", "report.doc"}));
    EXPECT_EQ(sorted(DirEntries("C:\\docs\\", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                  FILE_ATTRIBUTE_DIRECTORY)),
              (V{".dotted.doc", "archived.doc", "hidden.doc", "readonly.doc", "report.doc",
                 "sub.doc", "system.doc"}));
}

TEST(FileAttributes, AreSeenByOtherProcessesAndCanBeCleared) {
    ADocsFolder folder;
    pid_t child = fork();
    if (child == 0)
        _exit(SetFileAttributes("C:\\docs\\report.doc", FILE_ATTRIBUTE_HIDDEN) ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(GetFileAttributes("C:\\docs\\report.doc"), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetFileAttributes("C:\\docs\\readonly.doc"), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(GetFileAttributes("C:\\docs\\sub.doc"), FILE_ATTRIBUTE_DIRECTORY);

    ASSERT_TRUE(SetFileAttributes("C:\\docs\\readonly.doc", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributes("C:\\docs\\readonly.doc"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributes("C:\\docs\\missing.doc"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FileAttributes, AreNotInheritedByAFileMadeAnewBehindThePlatform) {
    ADocsFolder folder;
    fs::path hidden = folder.machine.driveC() / "docs" / "hidden.doc";
    // Kept open so that the new file cannot get the old one's inode.
    int old = open(hidden.c_str(), O_RDONLY);
    fs::remove(hidden);
    std::ofstream(hidden) << "new";
    EXPECT_EQ(Dir("C:\\docs\\hidden.doc"), "hidden.doc");
    close(old);
}

} // namespace
