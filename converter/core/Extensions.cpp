#include "core/Extensions.h"

#include "core/PathNames.h"

namespace zintor {

void AddWordExtensions(ExtensionList& list) {
    list.push_back("doc");
}

void AddExcelExtensions(ExtensionList& list) {
    list.push_back("xls");
    list.push_back("csv");
}

void AddPowerpointExtensions(ExtensionList& list) {
    list.push_back("ppt");
    list.push_back("pps");
}

void AddWordConvertibleExtensions(ExtensionList& list) {
    AddWordExtensions(list);
    for (const char* extension : {"rtf", "txt", "htm", "html", "xhtm"})
        list.push_back(extension);
}

void AddExcelConvertibleExtensions(ExtensionList& list) {
    AddExcelExtensions(list);
}

void AddPowerpointConvertibleExtensions(ExtensionList& list) {
    AddPowerpointExtensions(list);
}

ExtensionList ValidExtensions() {
    ExtensionList list;
    AddWordConvertibleExtensions(list);
    AddExcelConvertibleExtensions(list);
    AddPowerpointConvertibleExtensions(list);
    return list;
}

bool IsValidExtension(const std::string& extension) {
    return IsInList(extension, ValidExtensions());
}

} // namespace zintor
