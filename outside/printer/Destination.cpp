#include "printer/Destination.h"

#include "files/Files.h"
#include "printer/PrinterSettings.h"
#include "printer/ProductLayout.h"

namespace zq::printer {

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// The document name an application gave, as a file name: its last part, without extension.
std::string nameFromDocument(std::string_view document) {
    auto slash = document.find_last_of("\\/");
    if (slash != std::string_view::npos)
        document.remove_prefix(slash + 1);
    auto dot = document.rfind('.');
    if (dot != std::string_view::npos && dot > 0)
        document = document.substr(0, dot);
    std::string name;
    for (char c : document) {
        bool bad = static_cast<unsigned char>(c) < 0x20 ||
                   std::string_view(":*?\"<>|").find(c) != std::string_view::npos;
        name += bad ? '_' : c;
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.pop_back();
    return name.empty() ? "document" : name;
}

} // namespace

std::string destinationFor(const PrinterSettings& settings, const ProductLayout& layout,
                           std::string_view documentName) {
    if (win::IsFullPath(settings.outputFile))
        return settings.outputFile;
    std::string folder = settings.outputFolder;
    if (folder.empty())
        folder = layout.defaultOutputFolder();
    if (!isSeparator(folder.back()))
        folder += '\\';
    std::string name =
        settings.outputFile.empty() ? nameFromDocument(documentName) : settings.outputFile;
    return folder + name + ".pdf";
}

} // namespace zq::printer
