#include "framework/File.h"

#include "files/Files.h"

#include <cerrno>

namespace win {

CFileException::CFileException(DWORD osError, const std::string& fileName)
    : std::runtime_error("file error " + std::to_string(osError) + " on " + fileName),
      m_lOsError(osError), m_strFileName(fileName) {}

CFile::~CFile() {
    Abort();
}

BOOL CFile::Open(std::string_view path, UINT openFlags, CFileException* error) {
    Abort();
    const bool writes = (openFlags & (modeWrite | modeReadWrite)) != 0;
    if (!writes) {
        file_ = OpenForReading(path);
    } else if ((openFlags & modeCreate) && !(openFlags & modeNoTruncate)) {
        file_ = OpenForWriting(path, "w+b");
    } else {
        file_ = OpenForWriting(path, "r+b");
        if (!file_ && (openFlags & modeCreate) && GetLastError() == ERROR_FILE_NOT_FOUND)
            file_ = OpenForWriting(path, "w+b");
    }
    if (!file_) {
        if (error)
            *error = CFileException(GetLastError(), std::string(path));
        return FALSE;
    }
    path_ = std::string(path);
    return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
    if (!file_)
        throw CFileException(ERROR_INVALID_HANDLE, path_);
    std::size_t got = std::fread(buffer, 1, count, file_);
    if (got < count && std::ferror(file_))
        throw CFileException(ERROR_READ_FAULT, path_);
    return static_cast<UINT>(got);
}

void CFile::Write(const void* buffer, UINT count) {
    if (!file_)
        throw CFileException(ERROR_INVALID_HANDLE, path_);
    if (std::fwrite(buffer, 1, count, file_) != count || std::fflush(file_) != 0)
        throw CFileException(ERROR_WRITE_FAULT, path_);
}

std::uint64_t CFile::SeekToEnd() {
    if (!file_ || std::fseek(file_, 0, SEEK_END) != 0)
        throw CFileException(file_ ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE, path_);
    return static_cast<std::uint64_t>(std::ftell(file_));
}

std::uint64_t CFile::GetLength() const {
    if (!file_)
        throw CFileException(ERROR_INVALID_HANDLE, path_);
    long here = std::ftell(file_);
    std::fseek(file_, 0, SEEK_END);
    long end = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    if (here < 0 || end < 0)
        throw CFileException(ERROR_ACCESS_DENIED, path_);
    return static_cast<std::uint64_t>(end);
}

void CFile::Close() {
    if (!file_)
        return;
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0)
        throw CFileException(ERROR_WRITE_FAULT, path_);
}

void CFile::Abort() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

BOOL CFile::GetStatus(std::string_view path, CFileStatus& status) {
    DWORD attributes = GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    status = CFileStatus{};
    status.m_attribute = attributes;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        auto size = GetFileSize(path);
        if (!size)
            return FALSE;
        status.m_size = *size;
    }
    return TRUE;
}

void CFile::Remove(std::string_view path) {
    if (!DeleteFile(path))
        throw CFileException(GetLastError(), std::string(path));
}

void CFile::Rename(std::string_view oldName, std::string_view newName) {
    if (!MoveFile(oldName, newName))
        throw CFileException(GetLastError(), std::string(oldName));
}

} // namespace win
