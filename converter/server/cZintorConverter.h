#pragma once

// The server object: its options, file list, error state and texts, and the scheduling of its
// batch, which it runs on itself as the batch's host. Members keep the names clients know
// them by; each is bound to its member of the interface description, so late-bound calls and
// C++ calls reach the same code.

#include "automation/CreateObject.h"
#include "automation/Dispatch.h"
#include "core/DllText.h"
#include "core/ErrorState.h"
#include "core/FileList.h"
#include "core/PrinterSettings.h"
#include "core/QualitySettings.h"
#include "server/BatchHost.h"
#include "server/ConverterEvents.h"
#include "server/mdlConverter.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win {
class zqRegistry;
}

namespace zintor {

class PrinterSettingsFile;

using StringList = std::vector<std::string>;

// A collection argument read item by item (positions from 1), so that an item that cannot be
// read as a string fails the call after the items before it were taken.
struct ItemSource {
    std::size_t count = 0;
    std::function<std::string(std::size_t position)> item;
};

// The optional destinations of AddListOfFile: empty when left out; otherwise read only when
// there are sources, and it throws when the argument is no collection.
using DestinationSource = std::function<ItemSource()>;

// Always held by shared_ptr (make it with std::make_shared or CreateObject).
class cZintorConverter : public win::automation::DispatchObject,
                         private ConverterEvents,
                         private BatchHost {
public:
    // Fails (throws win::ComError) when the registry component cannot be made or fails.
    cZintorConverter();
    ~cZintorConverter() override;

    std::int16_t Autolaunch() const { return settings_.Autolaunch; }
    void SetAutolaunch(std::int16_t value) { settings_.Autolaunch = value; }
    std::int16_t EMail() const { return settings_.EMail; }
    void SetEMail(std::int16_t value) { settings_.EMail = value; }
    const std::string& FixedDir() const { return settings_.FixedDir; }
    // Throws kErrPathTooLong or kErrPathLineBreak for a value the settings file cannot hold.
    void SetFixedDir(const std::string& value);
    std::int16_t Quality() { return quality_.Quality(); }
    void SetQuality(std::int16_t value) { quality_.SetQuality(value); }
    std::int16_t Compression() const { return quality_.Compression(); }
    void SetCompression(std::int16_t value) { quality_.SetCompression(value); }
    std::int16_t HaltOnError() const override { return haltOnError_; }
    void SetHaltOnError(std::int16_t value) { haltOnError_ = value; }
    std::string Language() const { return text_.Language(); }
    void SetLanguage(const std::string& value);
    bool FullInstalled() const { return settings_.FullInstalled; }

    // A new list on every read.
    StringList ExtensionValidWord() const;
    StringList ExtensionValidExcel() const;
    StringList ExtensionValidPowerpoint() const;
    StringList ExtensionValidList() const;
    StringList RegRClickRef() const { return {}; }
    StringList QualityList() const { return zintor::QualityList(text_); }
    StringList CompressionList() const { return zintor::CompressionList(text_); }
    bool DllLock() const { return false; }

    std::int32_t ErrGestion() const { return errors_.gestion; }
    void SetErrGestion(std::int32_t value) { errors_.gestion = value; }
    std::int32_t ErrType() const { return errors_.type(); }
    std::int32_t ErrNumber() const { return errors_.number(); }
    const std::string& ErrLibelle() const { return errors_.text(); }
    const std::string& ErrDesc() const { return errors_.text(); }

    bool IsValidFile(const std::string& src) const;
    void ClearListOfFile() { fileList_.Clear(); }
    // Throws kErrPathTooLong for a path beyond 32767 characters.
    void AddFile(const std::string& src, const std::string& dst = "");
    // dst left out: every source gets an empty destination; given with another count than
    // src: nothing is added.
    void AddListOfFile(const ItemSource& src, const DestinationSource& dst);
    void StartBatch();
    bool ConvertFile(const std::string& src, const std::string& dst = "", bool saveBox = false);
    bool ConvertListOfFile(const ItemSource& src, const std::string& dst = "",
                           bool saveBox = false);
    void Cancel() override { cancelRequested_ = true; }
    // The batch, inside the call.
    void Start();

    // For tests and the batch: the list as it stands.
    const FileList& Files() const { return fileList_; }
    bool CombineMode() const override { return combineMode_; }
    bool CancelRequested() const override { return cancelRequested_; }

    // The pause after each file of a batch; tests put a shorter one in its place.
    using FilePause = std::function<void()>;
    static constexpr std::chrono::milliseconds kFilePause{1000};
    void SetFilePause(FilePause pause) { filePause_ = std::move(pause); }

private:
    void BindMembers();
    void ScheduleStart();

    ConverterEvents& Events() override { return *this; }
    const DllText& Text() const override { return text_; }
    ErrorState& Errors() override { return errors_; }
    win::zqRegistry& Registry() override { return *registry_; }
    PrinterSettings& Settings() override { return settings_; }
    PrinterSettingsFile& SettingsFile() override { return *settingsFile_; }
    FileList& List() override { return fileList_; }
    void PauseAfterFile() override { filePause_(); }
    win::automation::DispatchPtr& WordApp() override { return wordApp_; }
    win::automation::DispatchPtr& ExcelApp() override { return excelApp_; }
    win::automation::DispatchPtr& PowerpointApp() override { return powerpointApp_; }

    void BatchStarted() override;
    void BatchTerminated() override;
    void BeginConvertion(const std::string& src, const std::string& dst) override;
    void FileConverted(const std::string& src, const std::string& dst) override;
    void EndConvertion(const std::string& src, const std::string& dst, bool convertOk) override;
    void OnProgress(std::int16_t percent) override;

    ErrorState errors_;
    DllText text_;
    std::unique_ptr<win::zqRegistry> registry_;
    PrinterSettings settings_;
    std::unique_ptr<PrinterSettingsFile> settingsFile_;
    QualitySettings quality_{settings_.Parameters};
    FileList fileList_;
    bool combineMode_ = false;
    bool cancelRequested_ = false;
    std::int16_t haltOnError_ = 0;
    // Created by the routes when first needed, kept for the batch, quit at its end.
    win::automation::DispatchPtr wordApp_;
    win::automation::DispatchPtr excelApp_;
    win::automation::DispatchPtr powerpointApp_;
    FilePause filePause_;
};

// The creatable class, as the server registers it.
win::automation::ClassInfo cZintorConverterClass();

} // namespace zintor
