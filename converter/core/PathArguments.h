#pragma once

// The paths clients hand the server: a path of more than 32767 characters (UTF-16 units, as
// Windows counts them) is refused, as an over-long list is; a path property refuses a line
// break, which no settings file can hold.

#include <string>

namespace zintor {

// Throws kErrPathTooLong, naming the argument or property.
void CheckPathLength(const char* name, const std::string& path);
// Throws kErrPathTooLong or kErrPathLineBreak, naming the property.
void CheckPathProperty(const char* name, const std::string& path);

} // namespace zintor
