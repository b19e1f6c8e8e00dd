#pragma once

// The fixed identifiers of the type library ZintorLib: its class, interfaces and
// enumerations, and the dispatch identifier of every member and event. Changing one breaks
// every client built against it.

#include <cstdint>

namespace zintor::ids {

inline constexpr const char* kTypeLibrary = "{c9505dcf-d315-41f9-9a88-2c3aafd20662}";
inline constexpr const char* kClass = "{4fb79062-252a-45a6-873f-024970acd0d4}";
inline constexpr const char* kInterface = "{dc58aa91-593d-4617-8855-6efd44d35079}";
inline constexpr const char* kEvents = "{5ecc8e32-5468-49ef-8a07-a52ad77e4502}";
inline constexpr const char* kErrorEnum = "{3ce69eba-7bb9-451b-a848-05491ab2ef69}";
inline constexpr const char* kErrorGestionEnum = "{1caa4ec0-c621-45ef-a046-8630208caaa6}";

// The class name clients create the object by.
inline constexpr const char* kProgId = "ZintorLib.cZintorConverter";

// Members of _cZintorConverter, one identifier per property (its write and read slots share it).
enum Member : std::int32_t {
    Autolaunch = 0x101,
    EMail,
    FixedDir,
    Quality,
    Compression,
    HaltOnError,
    Language,
    FullInstalled,
    ExtensionValidWord,
    ExtensionValidExcel,
    ExtensionValidPowerpoint,
    ExtensionValidList,
    RegRClickRef,
    QualityList,
    CompressionList,
    DllLock,
    ErrGestion,
    ErrType,
    ErrNumber,
    ErrLibelle,
    ErrDesc,
    IsValidFile,
    ClearListOfFile,
    AddFile,
    AddListOfFile,
    StartBatch,
    ConvertFile,
    ConvertListOfFile,
    Cancel,
    Start,
};

// Events of __cZintorConverter.
enum Event : std::int32_t {
    BatchStarted = 1,
    BatchTerminated = 2,
    BeginConvertion = 3,
    FileConverted = 4,
    EndConvertion = 5,
    OnProgress = 6,
};

} // namespace zintor::ids
