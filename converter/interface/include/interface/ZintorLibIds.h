#pragma once

// The fixed identifiers of the type library ZintorLib: its class, interfaces and
// enumerations. Changing one breaks every client built against it, as changing a member's
// dispatch identifier in ZintorLib.xml (interface/ZintorLibMembers.h) does.

namespace zintor::ids {

inline constexpr const char* kTypeLibrary = "{c9505dcf-d315-41f9-9a88-2c3aafd20662}";
inline constexpr const char* kClass = "{4fb79062-252a-45a6-873f-024970acd0d4}";
inline constexpr const char* kInterface = "{dc58aa91-593d-4617-8855-6efd44d35079}";
inline constexpr const char* kEvents = "{5ecc8e32-5468-49ef-8a07-a52ad77e4502}";
inline constexpr const char* kErrorEnum = "{3ce69eba-7bb9-451b-a848-05491ab2ef69}";
inline constexpr const char* kErrorGestionEnum = "{1caa4ec0-c621-45ef-a046-8630208caaa6}";

// The class name clients create the object by.
inline constexpr const char* kProgId = "ZintorLib.cZintorConverter";

} // namespace zintor::ids
