#pragma once

// The application framework's file object: a file opened by a Windows path with the open
// flags of the framework, read and written as bytes, with failures thrown as CFileException.
// Opened for writing, a file held in use (files/Files.h, FileHold) or read-only is refused;
// opened for reading, it is not. The share flags are taken but keep no other program out.

#include "machine/WinTypes.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace win {

class CFileException : public std::runtime_error {
public:
    CFileException(DWORD osError, const std::string& fileName);
    DWORD m_lOsError;
    std::string m_strFileName;
};

struct CFileStatus {
    std::uint64_t m_size = 0;
    DWORD m_attribute = 0;
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,     // creates the file, emptying one that is there
        modeNoTruncate = 0x2000, // with modeCreate: keeps the content of one that is there
        typeBinary = 0x8000,     // bytes unchanged: the only way files are read here
    };

    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE on failure, with the error in *error when given (and in GetLastError()).
    BOOL Open(std::string_view path, UINT openFlags, CFileException* error = nullptr);
    // The bytes read, fewer only at the end of the file.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    std::uint64_t SeekToEnd();
    std::uint64_t GetLength() const;
    // Throws when the last bytes cannot be written; the file is closed all the same.
    void Close();
    // Closes without throwing.
    void Abort();
    bool IsOpen() const { return file_ != nullptr; }

    // FALSE when there is no such file or folder.
    static BOOL GetStatus(std::string_view path, CFileStatus& status);
    static void Remove(std::string_view path);
    static void Rename(std::string_view oldName, std::string_view newName);

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

} // namespace win
