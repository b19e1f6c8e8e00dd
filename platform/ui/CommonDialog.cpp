/*
 * Turns the dialog's properties into a request to the current toolkit and writes back what the
 * user chose. ParseFilter splits the filter string into label and pattern pairs. show converts the
 * index, adds the default extension and makes the chosen name an absolute Windows path.
 */
#include "ui/CommonDialog.h"

#include "files/Files.h"
#include "machine/ComError.h"
#include "ui/Toolkit.h"

#include <filesystem>

namespace win::ui {

namespace {

// Empty pieces are kept: "a||b" gives "a", "", "b", and "" gives one empty piece.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        pieces.push_back(text.substr(start, at - start));
        if (at == std::string::npos)
            return pieces;
        start = at + 1;
    }
}

} // namespace

std::vector<FileFilter> ParseFilter(const std::string& filter) {
    std::vector<FileFilter> filters;
    if (filter.empty())
        return filters;
    const auto pieces = split(filter, '|');
    // Pieces pair up as label then patterns: "All|*.doc;*.xls|Word|*.doc" gives All with two
    // patterns and Word with one.
    for (std::size_t i = 0; i < pieces.size(); i += 2) {
        FileFilter entry{pieces[i], {}};
        if (i + 1 < pieces.size() && !pieces[i + 1].empty())
            entry.patterns = split(pieces[i + 1], ';');
        filters.push_back(std::move(entry));
    }
    return filters;
}

void CommonDialog::ShowOpen() {
    show(false);
}

void CommonDialog::ShowSave() {
    show(true);
}

void CommonDialog::show(bool save) {
    FileDialogRequest request;
    request.save = save;
    request.title = title_;
    request.filters = ParseFilter(filter_);
    // Converts from 1-based to 0-based. An index of 0 or less, or one past the last entry, picks
    // the first: 3 with two filters becomes 2 and then 0.
    request.filterIndex = filterIndex_ > 0 ? filterIndex_ - 1 : 0;
    if (request.filterIndex >= static_cast<int>(request.filters.size()))
        request.filterIndex = 0;
    request.fileName = fileName_;
    request.initDir = initDir_;
    request.defaultExt = defaultExt_;
    auto chosen = CurrentToolkit().chooseFile(request);
    if (!chosen) {
        if (cancelError_)
            throw ComError(CDERR_CANCEL, "Cancel was selected.");
        return;
    }
    // "report" becomes "report.pdf"; a name that already has an extension, or a path ending in a
    // separator, stays as it is.
    if (!defaultExt_.empty() && !chosen->filename().empty() && !chosen->has_extension())
        *chosen += "." + defaultExt_;
    std::error_code error;
    // A relative name resolves against the process's working folder; if that fails, the name is
    // kept as chosen.
    auto absolute = std::filesystem::absolute(*chosen, error);
    fileName_ = WindowsPath((error ? *chosen : absolute).lexically_normal());
}

} // namespace win::ui
