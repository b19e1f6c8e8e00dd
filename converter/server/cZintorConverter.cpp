/*
 * Implements the server object that clients drive, either by late-bound calls or directly from
 * C++. The constructor builds the registry component and opens the server key. It then loads the
 * printer settings, first restoring a batch left behind by a dead server, but only when no batch
 * runs. Last, it binds each property and method. StartBatch, ConvertFile and ConvertListOfFile
 * check that the process is idle, fill the file list, set combine mode and hand a deferred Start
 * to mdlConverter, then return false before any file is converted. Start later runs a BatchEngine
 * with this object as its host, and the engine calls back the event methods at the end to raise
 * the client's events.
 */
#include "server/cZintorConverter.h"

#include "automation/ConnectionPoint.h"
#include "core/Extensions.h"
#include "core/FileChecks.h"
#include "core/PathArguments.h"
#include "core/ServerKeys.h"
#include "core/TextCase.h"
#include "interface/ZintorLib.h"
#include "machine/ComError.h"
#include "registry/zqRegistry.h"
#include "routes/PrinterSettingsFile.h"
#include "server/BatchEngine.h"
#include "server/MachineBatchLock.h"

#include <thread>

namespace zintor {

using win::automation::Collection;
using win::automation::CollectionPtr;
using win::automation::Variant;

namespace {

// A ComError passes through unchanged, and any other standard exception becomes
// REGDB_E_CLASSNOTREG carrying its message, so the constructor only ever fails with an automation
// error.
std::unique_ptr<win::zqRegistry> makeRegistry() {
    try {
        return win::zqRegistry::create();
    } catch (const win::ComError&) {
        throw;
    } catch (const std::exception& e) {
        throw win::ComError(win::REGDB_E_CLASSNOTREG, e.what());
    }
}

// A null collection fails at once with a type mismatch. Otherwise the count is taken now, while
// each item is fetched and turned into a string only when asked for. The lambda holds its own copy
// of the collection pointer, so the source stays usable after the argument is gone.
ItemSource itemsOf(const CollectionPtr& collection) {
    if (!collection)
        throw win::ComError(win::DISP_E_TYPEMISMATCH, "Type mismatch");
    // The position is passed to Item unchanged, so callers must count from 1, as every loop in
    // this file does.
    return ItemSource{static_cast<std::size_t>(collection->Count()), [collection](std::size_t k) {
                          return collection->Item(static_cast<win::LONG>(k)).toString();
                      }};
}

} // namespace

cZintorConverter::cZintorConverter()
    : DispatchObject(cZintorConverterInterface(), &cZintorConverterEvents()) {
    // The error state starts empty and the texts start in English, before anything below can fail
    // or report.
    errors_.Clear();
    text_.LoadLanguage("english");
    registry_ = makeRegistry();
    // The key is opened under HKEY_CURRENT_USER, so each user has their own server options.
    registry_->OpenKey(static_cast<win::LONG>(win::HKEY_CURRENT_USER), kServerKey, 1);
    // Needs both the registry and settings_ in place, which is why this comes after makeRegistry.
    settingsFile_ = std::make_unique<PrinterSettingsFile>(*registry_, settings_);
    settingsFile_->ComputeFullInstalled();
    // A server that died in a batch left the settings file as that batch had it: the user's
    // settings come back before anything reads or backs them up. A live batch of any server
    // holds the machine's batch mutex.
    MachineBatchLock machineLock;
    // A batch already running in this process is never mistaken for a dead one. Because of the
    // short-circuit, the machine lock is not even tried in that case.
    if (!mdlConverter::IsRunning() && machineLock.TryAcquire())
        settingsFile_->RestoreAbandonedBatch();
    // The lock is held only around the restore, so a batch started later can take it.
    machineLock.Release();
    // Loaded after any restore, so the options the client reads are the user's and not a dead
    // batch's.
    settingsFile_->LoadPrinterSettings();
    // By default each file of a batch is followed by a kFilePause sleep (1000 ms). SetFilePause
    // replaces it.
    filePause_ = [] { std::this_thread::sleep_for(kFilePause); };
    // Bound last, once every member the bindings reach has been set up.
    BindMembers();
}

cZintorConverter::~cZintorConverter() = default;

void cZintorConverter::BindMembers() {
    // Booleans a client stores are kept as the 16-bit numbers it wrote.
    onPut(members::Autolaunch, [this](Variant v) { SetAutolaunch(v.rawBool()); });
    // Autolaunch, EMail and HaltOnError are returned as boolean variants built from the stored
    // 16-bit value.
    onGet(members::Autolaunch, [this] { return Variant::boolean(Autolaunch()); });
    onPut(members::EMail, [this](Variant v) { SetEMail(v.rawBool()); });
    onGet(members::EMail, [this] { return Variant::boolean(EMail()); });
    onPut(members::FixedDir, [this](std::string v) { SetFixedDir(v); });
    onGet(members::FixedDir, [this] { return FixedDir(); });
    onPut(members::Quality, [this](std::int16_t v) { SetQuality(v); });
    onGet(members::Quality, [this] { return Quality(); });
    // A look at every property at once leaves an unknown quality as it is.
    onPeek(members::Quality, [this] { return quality_.PeekQuality(); });
    onPut(members::Compression, [this](std::int16_t v) { SetCompression(v); });
    onGet(members::Compression, [this] { return Compression(); });
    onPut(members::HaltOnError, [this](Variant v) { SetHaltOnError(v.rawBool()); });
    onGet(members::HaltOnError, [this] { return Variant::boolean(HaltOnError()); });
    onPut(members::Language, [this](std::string v) { SetLanguage(v); });
    onGet(members::Language, [this] { return Language(); });
    // Only a getter is bound, so clients cannot write FullInstalled. The same holds for the lists,
    // DllLock and the Err* values other than ErrGestion.
    onGet(members::FullInstalled, [this] { return FullInstalled(); });
    // Each read builds a new collection from a list that is itself rebuilt on every call.
    onGet(members::ExtensionValidWord,
          [this] { return Collection::fromStrings(ExtensionValidWord()); });
    onGet(members::ExtensionValidExcel,
          [this] { return Collection::fromStrings(ExtensionValidExcel()); });
    onGet(members::ExtensionValidPowerpoint,
          [this] { return Collection::fromStrings(ExtensionValidPowerpoint()); });
    onGet(members::ExtensionValidList,
          [this] { return Collection::fromStrings(ExtensionValidList()); });
    onGet(members::RegRClickRef, [this] { return Collection::fromStrings(RegRClickRef()); });
    onGet(members::QualityList, [this] { return Collection::fromStrings(QualityList()); });
    onGet(members::CompressionList, [this] { return Collection::fromStrings(CompressionList()); });
    onGet(members::DllLock, [this] { return DllLock(); });
    // ErrGestion is the only error member a client can write.
    onPut(members::ErrGestion, [this](std::int32_t v) { SetErrGestion(v); });
    onGet(members::ErrGestion, [this] { return ErrGestion(); });
    onGet(members::ErrType, [this] { return ErrType(); });
    onGet(members::ErrNumber, [this] { return ErrNumber(); });
    onGet(members::ErrLibelle, [this] { return ErrLibelle(); });
    onGet(members::ErrDesc, [this] { return ErrDesc(); });
    onMethod(members::IsValidFile, [this](std::string src) { return IsValidFile(src); });
    onMethod(members::ClearListOfFile, [this] { ClearListOfFile(); });
    onMethod(members::AddFile, [this](std::string src, std::string dst) { AddFile(src, dst); });
    // The sources are turned into an ItemSource before anything else, so a null source collection
    // fails before the destinations are looked at.
    onMethod(members::AddListOfFile, [this](CollectionPtr src, Variant dst) {
        DestinationSource destinations;
        // A left-out destination argument leaves destinations empty, so every source gets an empty
        // destination.
        if (!dst.isMissing()) {
            // Taken as a collection only once there are sources to pair it with.
            destinations = [dst] { return itemsOf(dst.toCollection()); };
        }
        // itemsOf(src) is evaluated here, before AddListOfFile runs.
        AddListOfFile(itemsOf(src), destinations);
    });
    onMethod(members::StartBatch, [this] { StartBatch(); });
    // Like the other two batch starters, this returns at once; the batch runs later from the
    // timer.
    onMethod(members::ConvertFile, [this](std::string src, std::string dst, bool saveBox) {
        return ConvertFile(src, dst, saveBox);
    });
    onMethod(members::ConvertListOfFile, [this](CollectionPtr src, std::string dst, bool saveBox) {
        return ConvertListOfFile(itemsOf(src), dst, saveBox);
    });
    onMethod(members::Cancel, [this] { Cancel(); });
    onMethod(members::Start, [this] { Start(); });
}

// The path is checked before it is stored, so a refused value leaves the old FixedDir in place.
void cZintorConverter::SetFixedDir(const std::string& value) {
    CheckPathProperty("FixedDir", value);
    settings_.FixedDir = value;
}

// The name is lowercased before loading, so "English" and "english" load the same texts.
void cZintorConverter::SetLanguage(const std::string& value) {
    text_.LoadLanguage(lowerCase(value));
}

StringList cZintorConverter::ExtensionValidWord() const {
    StringList list;
    AddWordExtensions(list);
    return list;
}

StringList cZintorConverter::ExtensionValidExcel() const {
    StringList list;
    AddExcelExtensions(list);
    return list;
}

StringList cZintorConverter::ExtensionValidPowerpoint() const {
    StringList list;
    AddPowerpointExtensions(list);
    return list;
}

StringList cZintorConverter::ExtensionValidList() const {
    return ValidExtensions();
}

// Qualified with the namespace so that it calls the free function and not this member, whose name
// hides it.
bool cZintorConverter::IsValidFile(const std::string& src) const {
    return zintor::IsValidFile(src);
}

// Both paths are checked before the list changes, so a refused path adds nothing.
void cZintorConverter::AddFile(const std::string& src, const std::string& dst) {
    CheckPathLength("src", src);
    CheckPathLength("dst", dst);
    fileList_.Add(src, dst);
}

void cZintorConverter::AddListOfFile(const ItemSource& src, const DestinationSource& dst) {
    // An empty source list returns before the destination argument is read, so a bad destination
    // goes unnoticed in that case.
    if (src.count == 0)
        return;
    std::optional<ItemSource> destinations;
    if (dst) {
        destinations = dst();
        // A count mismatch adds nothing and raises no error. For example, 3 sources with 2
        // destinations leaves the list as it was.
        if (destinations->count != src.count)
            return;
    }
    // Room for the whole count is checked before the first item is added.
    fileList_.CheckRoomFor(src.count);
    for (std::size_t k = 1; k <= src.count; ++k) {
        auto source = src.item(k);
        // Items are added one by one. If the third of three sources cannot be read as a string,
        // the first two stay in the list and the call then fails.
        AddFile(source, destinations ? destinations->item(k) : std::string());
    }
}

void cZintorConverter::StartBatch() {
    // Throws kErrBatchBusy while any batch of the process is scheduled or running; the list is not
    // touched.
    mdlConverter::CheckIdle();
    combineMode_ = false;
    ScheduleStart();
}

bool cZintorConverter::ConvertFile(const std::string& src, const std::string& dst, bool) {
    // The idle check and both path checks run before the list is cleared, so a refused call leaves
    // the previous list intact.
    mdlConverter::CheckIdle();
    CheckPathLength("src", src);
    CheckPathLength("dst", dst);
    ClearListOfFile();
    AddFile(src, dst);
    combineMode_ = false;
    ScheduleStart();
    // The batch has not run yet, so the result says nothing about the conversion. Events and the
    // Err* members report it.
    return false;
}

bool cZintorConverter::ConvertListOfFile(const ItemSource& src, const std::string& dst, bool) {
    mdlConverter::CheckIdle();
    // Only capacity is checked, against an empty list, because ClearListOfFile below removes the
    // current entries.
    FileList::CheckFits(src.count); // the list is emptied first
    CheckPathLength("dst", dst);
    // Every item is read and checked before the list changes.
    std::vector<std::string> sources;
    for (std::size_t k = 1; k <= src.count; ++k) {
        sources.push_back(src.item(k));
        CheckPathLength("src", sources.back());
    }
    ClearListOfFile();
    // Only the first source carries dst. With 3 sources and dst "C:\out\all.pdf" the list becomes
    // (s1, all.pdf), (s2, ""), (s3, "").
    for (std::size_t k = 1; k <= sources.size(); ++k)
        AddFile(sources[k - 1], k == 1 ? dst : std::string());
    // Combine mode tells the batch to merge the sources into the first one's PDF.
    combineMode_ = true;
    ScheduleStart();
    return false;
}

void cZintorConverter::ScheduleStart() {
    // The slot holds a counted reference and calls Start by name, as any client would.
    win::automation::DispatchPtr self = shared_from_this();
    auto* converter = this; // alive as long as the slot holds `self`
    // The start reaches Start by a late-bound call on the counted reference; the cancel calls
    // Cancel directly. mdlConverter drops both once the timer fires.
    mdlConverter::ScheduleStart([self] { win::automation::Call(self, members::Start); },
                                [converter] { converter->Cancel(); });
}

void cZintorConverter::Start() {
    // The whole batch runs inside this call, with this object as the engine's host for settings,
    // list, events and Office instances.
    BatchEngine(*this).Run();
}

void cZintorConverter::BatchStarted() {
    events().Raise(events::BatchStarted);
}

void cZintorConverter::BatchTerminated() {
    events().Raise(events::BatchTerminated);
}

void cZintorConverter::BeginConvertion(const std::string& src, const std::string& dst) {
    // The events carry the source and destination as string variants, in that order.
    events().Raise(events::BeginConvertion, {Variant(src), Variant(dst)});
}

void cZintorConverter::FileConverted(const std::string& src, const std::string& dst) {
    events().Raise(events::FileConverted, {Variant(src), Variant(dst)});
}

void cZintorConverter::EndConvertion(const std::string& src, const std::string& dst,
                                     bool convertOk) {
    // EndConvertion adds a third argument saying whether the file's conversion succeeded.
    events().Raise(events::EndConvertion, {Variant(src), Variant(dst), Variant(convertOk)});
}

void cZintorConverter::OnProgress(std::int16_t percent) {
    events().Raise(events::OnProgress, {Variant(percent)});
}

win::automation::ClassInfo cZintorConverterClass() {
    // The factory builds with make_shared, which ScheduleStart needs for shared_from_this.
    return {ids::kProgId, ids::kClass, "cZintorConverter",
            [] { return std::make_shared<cZintorConverter>(); }};
}

} // namespace zintor
