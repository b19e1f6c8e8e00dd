#pragma once

// Serialises the read-modify-write of one file among all processes and threads of the
// machine: while a FileUpdateLock of a file lives, a second one of the same file waits, so
// two writers of different parts of the file never lose each other's change. Readers need
// none, as writers replace the file in one rename. The lock is a lock file in the machine's
// folder (locks/), named after the path given; a process that dies lets go of it. Not
// re-entrant.

#include <filesystem>

namespace win::machine {

class FileUpdateLock {
public:
    // Waits for the lock for up to ten seconds (a writer holds it for milliseconds);
    // held() tells whether it was had.
    explicit FileUpdateLock(const std::filesystem::path& file);
    ~FileUpdateLock();
    FileUpdateLock(const FileUpdateLock&) = delete;
    FileUpdateLock& operator=(const FileUpdateLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace win::machine
