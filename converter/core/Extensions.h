#pragma once

// The extensions the server takes, lower-case and without a dot. The builders append to the
// list they are given; the ...Convertible... lists choose a document's route and do not
// overlap.

#include <string>
#include <vector>

namespace zintor {

using ExtensionList = std::vector<std::string>;

void AddWordExtensions(ExtensionList& list);
void AddExcelExtensions(ExtensionList& list);
void AddPowerpointExtensions(ExtensionList& list);
void AddWordConvertibleExtensions(ExtensionList& list);
void AddExcelConvertibleExtensions(ExtensionList& list);
void AddPowerpointConvertibleExtensions(ExtensionList& list);

// Every extension of the three routes: the contents of ExtensionValidList.
ExtensionList ValidExtensions();

bool IsValidExtension(const std::string& extension);

} // namespace zintor
