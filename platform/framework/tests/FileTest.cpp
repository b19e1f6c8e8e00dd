#include "framework/File.h"

#include "files/Files.h"
#include "testsupport/TestMachine.h"

#include <gtest/gtest.h>

namespace {

class FrameworkFile : public ::testing::Test {
protected:
    FrameworkFile() { win::WriteWholeFile("C:\\a.txt", "old"); }
    static std::string content(const std::string& path) {
        return win::ReadWholeFile(path).value_or("<none>");
    }
    zq::test::TestMachine machine_;
};

TEST_F(FrameworkFile, CreatesEmptiesOrKeepsAsTheFlagsSay) {
    win::CFile file;
    ASSERT_TRUE(file.Open("C:\\a.txt", win::CFile::modeCreate | win::CFile::modeNoTruncate |
                                           win::CFile::modeReadWrite | win::CFile::typeBinary));
    EXPECT_EQ(file.SeekToEnd(), 3u);
    file.Write("+new", 4);
    file.Close();
    EXPECT_EQ(content("C:\\a.txt"), "old+new");

    ASSERT_TRUE(file.Open("C:\\fresh.txt", win::CFile::modeCreate | win::CFile::modeNoTruncate |
                                               win::CFile::modeReadWrite));
    file.Close();
    EXPECT_EQ(content("C:\\fresh.txt"), "");

    ASSERT_TRUE(file.Open("C:\\a.txt", win::CFile::modeCreate | win::CFile::modeWrite));
    file.Close();
    EXPECT_EQ(content("C:\\a.txt"), "");
}

TEST_F(FrameworkFile, ReadsWholeFilesAndReportsWhyAnOpenFailed) {
    win::CFile file;
    ASSERT_TRUE(file.Open("c:\\A.TXT", win::CFile::modeRead | win::CFile::shareDenyNone));
    EXPECT_EQ(file.GetLength(), 3u);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
    EXPECT_STREQ(buffer, "old");
    file.Close();

    win::CFileException error(0, "");
    EXPECT_FALSE(file.Open("C:\\missing.txt", win::CFile::modeRead, &error));
    EXPECT_EQ(error.m_lOsError, win::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(file.Open("C:\\no\\such\\folder.txt", win::CFile::modeCreate |
                                                           win::CFile::modeNoTruncate |
                                                           win::CFile::modeReadWrite));
    EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);

    // A file in use is read, never written.
    win::FileHold hold("C:\\a.txt");
    EXPECT_TRUE(file.Open("C:\\a.txt", win::CFile::modeRead | win::CFile::shareDenyNone));
    file.Close();
    EXPECT_FALSE(
        file.Open("C:\\a.txt", win::CFile::modeCreate | win::CFile::modeReadWrite, &error));
    EXPECT_EQ(error.m_lOsError, win::ERROR_SHARING_VIOLATION);
    EXPECT_EQ(content("C:\\a.txt"), "old");
    EXPECT_THROW(win::CFile::Remove("C:\\a.txt"), win::CFileException);
}

TEST_F(FrameworkFile, StatusRenameAndRemove) {
    win::CFileStatus status;
    ASSERT_TRUE(win::CFile::GetStatus("C:\\a.txt", status));
    EXPECT_EQ(status.m_size, 3u);
    EXPECT_FALSE(win::CFile::GetStatus("C:\\missing.txt", status));

    win::CFile::Rename("C:\\a.txt", "C:\\b.txt");
    EXPECT_EQ(content("C:\\b.txt"), "old");
    win::WriteWholeFile("C:\\a.txt", "other");
    try {
        win::CFile::Rename("C:\\a.txt", "C:\\b.txt");
        ADD_FAILURE() << "renamed onto an existing file";
    } catch (const win::CFileException& e) {
        EXPECT_EQ(e.m_lOsError, win::ERROR_ALREADY_EXISTS);
    }
    win::CFile::Remove("C:\\b.txt");
    EXPECT_FALSE(win::CFile::GetStatus("C:\\b.txt", status));
    EXPECT_THROW(win::CFile::Remove("C:\\b.txt"), win::CFileException);
}

} // namespace
