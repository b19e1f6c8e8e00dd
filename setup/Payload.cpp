/*
 * Copies the product's payload files. ReadFileBytes loads a source whole into memory and
 * classifies why it could not; CopyFile turns each failure into a log line, checks that the
 * destination can be opened, then hands the bytes to WriteWholeFile. CopyPayload runs CopyFile
 * over a name list and ignores each result, so a missing payload file is only logged and the
 * install goes on.
 */
#include "Payload.h"

#include "SetupShell.h"
#include "files/Files.h"
#include "framework/AfxString.h"
#include "framework/File.h"

#include <new>

namespace setup {

using namespace win;

namespace {

// Whether the destination could be opened for writing now: an existing file that is not in
// use and not read-only, or a new name in an existing folder.
bool destinationOpens(const std::string& destination) {
    CFileStatus status;
    // An existing destination must open exclusively for read-write, which fails when another
    // program holds it or it is read-only.
    if (CFile::GetStatus(destination, status)) {
        CFile file;
        return file.Open(destination,
                         CFile::modeReadWrite | CFile::shareExclusive | CFile::typeBinary) != FALSE;
    }
    // A new name needs its folder: the text up to and including the last slash or backslash, or
    // the current directory for a bare name; e.g. "C:\d\x.dll" checks "C:\d\".
    const auto slash = destination.find_last_of("\\/");
    const std::string folder =
        slash == std::string::npos ? GetCurrentDirectory() : destination.substr(0, slash + 1);
    const DWORD attributes = GetFileAttributes(folder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

std::vector<std::string> MonitorDlls(const std::string& monitorDll) {
    // "vexmon.dll" pairs with "vexmona.dll"; any other name pairs with "vexmona95.dll".
    return {monitorDll, monitorDll == "vexmon.dll" ? "vexmona.dll" : "vexmona95.dll"};
}

FileBytes ReadFileBytes(const std::string& path) {
    FileBytes result;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) {
        result.failure = FileBytes::Failure::Open;
        return result;
    }
    try {
        const auto length = file.GetLength();
        try {
            // Both allocation failures, out of memory or a length beyond the string's limit,
            // report Memory.
            result.bytes.resize(length);
        } catch (const std::bad_alloc&) {
            result.failure = FileBytes::Failure::Memory;
            return result;
        } catch (const std::length_error&) {
            result.failure = FileBytes::Failure::Memory;
            return result;
        }
        // A short read counts as a failure; the bytes are cleared on any failure, so a caller
        // never sees part of a file.
        if (file.Read(result.bytes.data(), static_cast<UINT>(length)) != length)
            result.failure = FileBytes::Failure::Read;
        file.Close();
    } catch (const CFileException&) {
        result.failure = FileBytes::Failure::Read;
    }
    if (result.failure != FileBytes::Failure::None)
        result.bytes.clear();
    return result;
}

bool CopyFile(const std::string& source, const std::string& destination) {
    const FileBytes read = ReadFileBytes(source);
    switch (read.failure) {
    case FileBytes::Failure::Open:
        WriteSetupLog(AfxFormat("CopyFile InFile.Open Failed: %s", source.c_str()));
        return false;
    case FileBytes::Failure::Memory:
        WriteSetupLog(AfxFormat("CopyFile new Failed: %s", source.c_str()));
        return false;
    case FileBytes::Failure::Read:
        WriteSetupLog(AfxFormat("CopyFile Read Failed: %s", source.c_str()));
        return false;
    case FileBytes::Failure::None:
        break;
    }
    if (!destinationOpens(destination)) {
        WriteSetupLog(AfxFormat("CopyFile OutFile.Open Failed: %s", source.c_str()));
        return false;
    }
    if (!WriteWholeFile(destination, read.bytes)) {
        WriteSetupLog(AfxFormat("CopyFile Write Failed: %s", source.c_str()));
        return false;
    }
    return true;
}

void CopyPayload(const std::string& setupDir, const std::vector<std::string>& names,
                 const std::string& destinationFolder) {
    for (const auto& name : names)
        CopyFile(setupDir + "\\res\\drivedir\\" + name, destinationFolder + name);
}

} // namespace setup
