#include "files/Files.h"
#include "machine/Machine.h"
#include "machine/MachineSettings.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ReadAll.h"
#include "testsupport/TestMachine.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace win;

namespace {

class FileOperations : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(c("Data"));
        write("Data/a.txt", "alpha");
        write("Data/b.txt", "beta");
        write("Data/locked.txt", "locked");
        SetFileAttributes("C:\\data\\locked.txt", FILE_ATTRIBUTE_READONLY);
    }
    fs::path c(const std::string& relative) const { return machine.driveC() / relative; }
    void write(const std::string& relative, const std::string& text) {
        std::ofstream(c(relative), std::ios::binary) << text;
    }
    std::string read(const std::string& relative) const { return zq::test::readAll(c(relative)); }
    zq::test::TestMachine machine;
};

TEST_F(FileOperations, CopyMoveAndDeleteAsWindowsDoes) {
    ASSERT_TRUE(CopyFile("C:\\DATA\\A.TXT", "C:\\Data\\Copy.txt", TRUE));
    EXPECT_EQ(read("Data/Copy.txt"), "alpha");
    ASSERT_TRUE(CopyFile("C:\\data\\b.txt", "C:\\data\\copy.txt", FALSE));
    EXPECT_EQ(read("Data/Copy.txt"), "beta");

    ASSERT_TRUE(MoveFile("C:\\data\\copy.txt", "C:\\Data\\Moved.txt"));
    EXPECT_FALSE(fs::exists(c("Data/Copy.txt")));
    EXPECT_EQ(read("Data/Moved.txt"), "beta");
    ASSERT_TRUE(MoveFile("C:\\data\\moved.txt", "C:\\data\\MOVED.TXT"));
    EXPECT_TRUE(fs::exists(c("Data/MOVED.TXT")));

    ASSERT_TRUE(DeleteFile("c:\\data\\moved.txt"));
    EXPECT_FALSE(fs::exists(c("Data/MOVED.TXT")));
    EXPECT_EQ(GetFileSize("C:\\Data\\a.txt"), 5u);
}

TEST_F(FileOperations, KeepAttributesWithTheFile) {
    SetFileAttributes("C:\\data\\a.txt", FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(CopyFile("C:\\data\\a.txt", "C:\\data\\copy.txt", TRUE));
    EXPECT_EQ(GetFileAttributes("C:\\data\\copy.txt"), FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(MoveFile("C:\\data\\a.txt", "C:\\data\\renamed.txt"));
    EXPECT_EQ(GetFileAttributes("C:\\data\\renamed.txt"), FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(MoveFile("C:\\data", "C:\\Archive"));
    EXPECT_EQ(GetFileAttributes("C:\\archive\\renamed.txt"), FILE_ATTRIBUTE_HIDDEN);
}

// Every flush of this process fails from here on, as on a failing disk (EIO): a system call
// filter fails the calls themselves, with nothing changed in the code under test.
bool failFlushes() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A folder on another host file system than drive C:, where a move has to copy, removed with
// what it holds at the end; none (an empty path) when the host has no other at hand.
struct FolderElsewhere {
    explicit FolderElsewhere(const fs::path& driveC) {
        char pattern[] = "/dev/shm/zq-move-XXXXXX";
        struct stat folder, drive;
        if (mkdtemp(pattern) && stat(pattern, &folder) == 0 && stat(driveC.c_str(), &drive) == 0 &&
            folder.st_dev != drive.st_dev)
            path = pattern;
        else
            rmdir(pattern);
    }
    ~FolderElsewhere() {
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
    fs::path path;
};

// A copy that fails partway (at a limit of the file size, as at a full disk) or at its flush
// to disk leaves the file it was to replace as it was, and nothing beside it; so does a move
// to another file system, which copies, and its source stays. One that succeeds replaces the
// file with the source's content, mode and attributes.
TEST_F(FileOperations, ReplaceAFileByACopyWholeOrNotAtAll) {
    const std::string big(256 * 1024, 'z');
    write("Data/big.txt", big);
    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                      fs::perms::group_write;
    fs::permissions(c("Data/big.txt"), mode);
    ASSERT_TRUE(SetFileAttributes("C:\\data\\big.txt", FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(SetFileAttributes("C:\\data\\b.txt", FILE_ATTRIBUTE_HIDDEN));
    const DWORD all = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const auto entries = DirEntries("C:\\data\\*", all);
    const FolderElsewhere other(machine.driveC());
    const bool elsewhere = !other.path.empty();
    const std::string moved = WindowsPath(other.path / "big.txt");

    const struct {
        const char* fault;
        bool (*set)();
    } faults[] = {
        {"a limit of the file size",
         [] {
             // Writes past the limit fail with EFBIG instead of ending the process.
             std::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{64 * 1024, 64 * 1024};
             return setrlimit(RLIMIT_FSIZE, &limit) == 0;
         }},
        {"a flush that fails", failFlushes},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.fault);
        const pid_t child = zq::test::startChild([&] {
            if (!fault.set())
                return 3;
            if (CopyFile("C:\\data\\big.txt", "C:\\data\\b.txt", FALSE) ||
                CopyFile("C:\\data\\big.txt", "C:\\data\\new.txt", FALSE) ||
                (elsewhere && MoveFile("C:\\data\\big.txt", moved)))
                return 1;
            return 0;
        });
        ASSERT_EQ(zq::test::waitChild(child, std::chrono::seconds(60)), 0);
        EXPECT_EQ(read("Data/b.txt"), "beta");
        EXPECT_EQ(GetFileAttributes("C:\\data\\b.txt"), FILE_ATTRIBUTE_HIDDEN);
        EXPECT_EQ(DirEntries("C:\\data\\*", all), entries);
        if (elsewhere) {
            EXPECT_EQ(read("Data/big.txt"), big);
            EXPECT_TRUE(fs::is_empty(other.path));
        }
    }

    ASSERT_TRUE(CopyFile("C:\\data\\big.txt", "C:\\data\\b.txt", FALSE));
    EXPECT_EQ(read("Data/b.txt"), big);
    EXPECT_EQ(GetFileAttributes("C:\\data\\b.txt"), FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(fs::status(c("Data/b.txt")).permissions() & fs::perms::mask, mode);
    EXPECT_EQ(DirEntries("C:\\data\\*", all), entries);
    if (elsewhere) {
        ASSERT_TRUE(MoveFile("C:\\data\\big.txt", moved));
        EXPECT_EQ(zq::test::readAll(other.path / "big.txt"), big);
        EXPECT_EQ(GetFileAttributes(moved), FILE_ATTRIBUTE_SYSTEM);
        EXPECT_FALSE(fs::exists(c("Data/big.txt")));
    }
}

struct FailingCall {
    const char* what;
    std::function<BOOL()> call;
    DWORD error;
};

void expectFailures(const std::vector<FailingCall>& cases) {
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(c.call(), FALSE) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

TEST_F(FileOperations, FailWithTheWin32Error) {
    expectFailures({
        {"copy of a missing file",
         [] { return CopyFile("C:\\data\\none.txt", "C:\\data\\x.txt", FALSE); },
         ERROR_FILE_NOT_FOUND},
        {"copy into a missing folder",
         [] { return CopyFile("C:\\data\\a.txt", "C:\\none\\x.txt", FALSE); },
         ERROR_PATH_NOT_FOUND},
        {"copy over an existing file when told not to",
         [] { return CopyFile("C:\\data\\a.txt", "C:\\data\\b.txt", TRUE); }, ERROR_FILE_EXISTS},
        {"copy over a read-only file",
         [] { return CopyFile("C:\\data\\a.txt", "C:\\data\\locked.txt", FALSE); },
         ERROR_ACCESS_DENIED},
        {"copy of a file onto itself",
         [] { return CopyFile("C:\\data\\a.txt", "C:\\DATA\\a.txt", FALSE); },
         ERROR_SHARING_VIOLATION},
        {"copy from an unmapped drive",
         [] { return CopyFile("Q:\\a.txt", "C:\\data\\x.txt", FALSE); }, ERROR_PATH_NOT_FOUND},
        {"move onto an existing file",
         [] { return MoveFile("C:\\data\\a.txt", "C:\\data\\b.txt"); }, ERROR_ALREADY_EXISTS},
        {"move of a missing file", [] { return MoveFile("C:\\data\\none.txt", "C:\\data\\x.txt"); },
         ERROR_FILE_NOT_FOUND},
        {"delete of a missing file", [] { return DeleteFile("C:\\data\\none.txt"); },
         ERROR_FILE_NOT_FOUND},
        {"delete in a missing folder", [] { return DeleteFile("C:\\none\\a.txt"); },
         ERROR_PATH_NOT_FOUND},
        {"delete of a read-only file", [] { return DeleteFile("C:\\data\\locked.txt"); },
         ERROR_ACCESS_DENIED},
        {"delete of a folder", [] { return DeleteFile("C:\\data"); }, ERROR_ACCESS_DENIED},
        {"folder that exists", [] { return CreateDirectory("C:\\DATA"); }, ERROR_ALREADY_EXISTS},
        {"folder in a missing folder", [] { return CreateDirectory("C:\\none\\sub"); },
         ERROR_PATH_NOT_FOUND},
    });
    EXPECT_EQ(read("Data/a.txt"), "alpha");
    EXPECT_EQ(read("Data/b.txt"), "beta");
    EXPECT_EQ(read("Data/locked.txt"), "locked");
}

// A damaged attribute database (an empty file too: SQLite would take it for a new one) fails
// every call that needs the attributes and changes nothing, rather than take a hidden file
// for a normal one.
TEST_F(FileOperations, FailAndChangeNothingWhenTheAttributeStoreIsDamaged) {
    ASSERT_TRUE(SetFileAttributes("C:\\data\\a.txt", FILE_ATTRIBUTE_HIDDEN));
    const fs::path store = machine::stateFile("file-attributes.db");
    for (const std::string& damaged : {std::string(4096, 'x'), std::string()}) {
        SCOPED_TRACE(damaged.size());
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(store.string() + suffix);
        std::ofstream(store, std::ios::binary) << damaged;

        expectFailures({
            {"attributes",
             [] { return GetFileAttributes("C:\\data\\a.txt") != INVALID_FILE_ATTRIBUTES; },
             ERROR_FILE_CORRUPT},
            {"set attributes",
             [] { return SetFileAttributes("C:\\data\\b.txt", FILE_ATTRIBUTE_HIDDEN); },
             ERROR_FILE_CORRUPT},
            {"search", [] { return !Dir("C:\\data\\*.txt", FILE_ATTRIBUTE_HIDDEN).empty(); },
             ERROR_FILE_CORRUPT},
            {"copy", [] { return CopyFile("C:\\data\\a.txt", "C:\\data\\copy.txt", TRUE); },
             ERROR_FILE_CORRUPT},
            {"move", [] { return MoveFile("C:\\data\\a.txt", "C:\\data\\moved.txt"); },
             ERROR_FILE_CORRUPT},
            {"delete", [] { return DeleteFile("C:\\data\\a.txt"); }, ERROR_FILE_CORRUPT},
            {"rewrite", [] { return WriteWholeFile("C:\\data\\a.txt", "new"); },
             ERROR_FILE_CORRUPT},
        });
        EXPECT_EQ(read("Data/a.txt"), "alpha");
        EXPECT_FALSE(fs::exists(c("Data/copy.txt")));
        EXPECT_FALSE(fs::exists(c("Data/moved.txt")));
        EXPECT_EQ(zq::test::readAll(store), damaged);
    }
}

// Its temporary name is cut to fit the folder, where a character starts.
TEST_F(FileOperations, WriteWholeFileTakesANameAsLongAsAFolderHolds) {
    std::string accented = "x";
    for (int i = 0; i < 125; ++i)
        accented += "\xc3\xa9";
    const std::string tag = "12345.0.tmp";
    for (const std::string& name : {std::string(251, 'L') + ".txt", accented + ".txt"}) {
        ASSERT_EQ(WriteWholeFile("C:\\data\\" + name, "long"), TRUE) << GetLastError();
        EXPECT_EQ(read("Data/" + name), "long");
        const std::string temp = TemporaryBeside(c("Data/" + name), tag).filename().string();
        EXPECT_LE(temp.size(), 255u);
        const std::string kept = temp.substr(1, temp.size() - tag.size() - 2);
        EXPECT_EQ(name.rfind(kept, 0), 0u) << temp;
        EXPECT_NE(static_cast<unsigned char>(name[kept.size()]) & 0xC0, 0x80) << temp;
    }
    // No temporary file is left.
    EXPECT_EQ(DirEntries("C:\\data\\*", FILE_ATTRIBUTE_HIDDEN).size(), 5u);
}

// A planted file or link can only meet a name someone foretold: these are random, and a name
// that is taken is never opened.
TEST_F(FileOperations, FilesBesideATargetTakeRandomNamesAndTheModeAsked) {
    const fs::path target = c("Data/a.txt");
    std::vector<std::string> names;
    for (int i = 0; i < 2; ++i) {
        fs::path made;
        const int fd = CreateFileBeside(target, 0600, &made, "part");
        ASSERT_GE(fd, 0) << std::strerror(errno);
        close(fd);
        EXPECT_EQ(made.parent_path(), target.parent_path());
        const std::string name = made.filename().string();
        EXPECT_EQ(name.rfind(".a.txt.", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 5), ".part") << name;
        EXPECT_EQ(name.find(std::to_string(getpid())), std::string::npos) << name;
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::mask,
                  fs::perms::owner_read | fs::perms::owner_write);
        names.push_back(name);
    }
    EXPECT_NE(names[0], names[1]);
    // The file a rewrite replaces keeps its mode.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(WriteWholeFile("C:\\data\\a.txt", "private"));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FileOperations, OpenForWritingRefusesAReadOnlyFileAndCreatesWithTheCaseGiven) {
    EXPECT_EQ(OpenForWriting("C:\\data\\locked.txt"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    std::FILE* file = OpenForWriting("C:\\DATA\\New.Txt");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(fs::exists(c("Data/New.Txt")));
    ASSERT_TRUE(CreateDirectory("C:\\data\\Sub"));
    EXPECT_TRUE(fs::is_directory(c("Data/Sub")));
}

TEST(SystemFolders, FollowTheWindowsFamily) {
    zq::test::TestMachine machine;
    EXPECT_EQ(GetWindowsDirectory(), "C:\\WINDOWS");
    EXPECT_EQ(GetSystemDirectory(), "C:\\WINDOWS\\SYSTEM32");
    EXPECT_TRUE(fs::is_directory(machine.driveC() / "WINDOWS" / "SYSTEM32"));
    machine::setWindowsVersion(machine::WindowsVersion::Win98);
    EXPECT_EQ(GetSystemDirectory(), "C:\\WINDOWS\\SYSTEM");
    EXPECT_TRUE(fs::is_directory(machine.driveC() / "WINDOWS" / "SYSTEM"));
}

} // namespace
