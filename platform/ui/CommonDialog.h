#pragma once

// The common open and save dialog: a title, a filter of "label|patterns|label|patterns..."
// (patterns joined by ";"), the entry it opens on (FilterIndex, from 1; 0 also means the
// first), whether cancelling raises an error, the file name, proposed before and chosen
// after, the folder it opens in (InitDir) and the extension added to a name chosen without
// one (DefaultExt). The name chosen is an absolute Windows path of the machine (Z:\... for a
// host path). Without InitDir and without a proposed name the dialog opens in the user's home
// folder, not in the folder the process happens to be in.
//
//   CommonDialog dialog;
//   dialog.setDialogTitle("Open file");
//   dialog.setFilter("All|*.doc;*.xls|Word document|*.doc");
//   dialog.setFileName("");
//   dialog.ShowOpen();
//   dialog.FileName();                   // "" when the user cancelled

#include "machine/WinTypes.h"

#include <string>
#include <utility>
#include <vector>

namespace win::ui {

// The error a cancelled dialog raises when CancelError is set (32755).
inline constexpr HRESULT CDERR_CANCEL = static_cast<HRESULT>(0x800A7FF3u);

struct FileFilter {
    std::string label;
    std::vector<std::string> patterns;
};

// What a backend is asked to show.
struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::vector<FileFilter> filters;
    int filterIndex = 0;  // from 0
    std::string fileName; // the proposed name, a Windows path or ""
    std::string initDir;  // a Windows path or ""
    std::string defaultExt;
};

// The filter string split into its entries; a trailing label without patterns keeps none.
std::vector<FileFilter> ParseFilter(const std::string& filter);

class CommonDialog {
public:
    const std::string& DialogTitle() const { return title_; }
    void setDialogTitle(std::string title) { title_ = std::move(title); }
    const std::string& Filter() const { return filter_; }
    void setFilter(std::string filter) { filter_ = std::move(filter); }
    int FilterIndex() const { return filterIndex_; }
    void setFilterIndex(int index) { filterIndex_ = index; }
    bool CancelError() const { return cancelError_; }
    void setCancelError(bool raise) { cancelError_ = raise; }
    const std::string& FileName() const { return fileName_; }
    void setFileName(std::string name) { fileName_ = std::move(name); }
    const std::string& InitDir() const { return initDir_; }
    void setInitDir(std::string folder) { initDir_ = std::move(folder); }
    // Without the dot: "pdf".
    const std::string& DefaultExt() const { return defaultExt_; }
    void setDefaultExt(std::string extension) { defaultExt_ = std::move(extension); }

    // Modal. A chosen file sets FileName; a cancel leaves it as it was, or throws
    // ComError(CDERR_CANCEL) when CancelError is set.
    void ShowOpen();
    void ShowSave();

private:
    void show(bool save);

    std::string title_;
    std::string filter_;
    int filterIndex_ = 0;
    bool cancelError_ = false;
    std::string fileName_;
    std::string initDir_;
    std::string defaultExt_;
};

} // namespace win::ui
