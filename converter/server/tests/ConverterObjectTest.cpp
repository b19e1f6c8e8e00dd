// The server object through its automation interface, in this process: late-bound calls by
// member name, events through a connected sink, the message loop running the batch.

#include "BatchClient.h"
#include "automation/Automation.h"
#include "files/Files.h"
#include "interface/ZintorLib.h"
#include "machine/ComError.h"
#include "msgloop/MessageLoop.h"
#include "registry/Registry.h"
#include "server/cZintorConverter.h"
#include "testsupport/MessagePump.h"
#include "testsupport/TestMachine.h"
#include "ui/MessageBox.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace win::automation;
namespace members = zintor::members;
namespace events = zintor::events;
using zintor::cZintorConverter;
using namespace zintor::test;

namespace {

// Goes through the collection interface and lists its items as strings, so list properties can be
// compared with plain string vectors.
std::vector<std::string> stringsOf(const Variant& v) {
    return v.toCollection()->strings();
}

// The converter is held twice: as the concrete class, to inspect Files, CombineMode and
// CancelRequested directly, and as the dispatch pointer, which the late-bound Get, Put and Call go
// through; `seen` gathers the batch events' names in order.
struct AConverter : ::testing::Test {
    zq::test::TestMachine machine;
    win::HeadlessMessageBoxes boxes;
    std::shared_ptr<cZintorConverter> converter;
    DispatchPtr object;
    Seen seen;

    // Boxes are sent to the headless backend before the converter exists, so every box it shows is
    // recorded, and the event recorder is connected before any call, so no event is missed.
    void SetUp() override {
        win::SetMessageBoxBackend(&boxes);
        win::EnsureMessageLoop();
        converter = std::make_shared<cZintorConverter>();
        object = converter;
        recordBatchEvents(object, seen);
    }
    // Any batch a test left scheduled is drained first, while the headless box backend is still
    // set, so it neither runs into the next test nor shows a box without a backend.
    void TearDown() override {
        runPendingBatch();
        win::SetMessageBoxBackend(nullptr);
    }
    // Lets the message loop run the scheduled batch, with a bound on the wait.
    void runPendingBatch() {
        // Stops as soon as no batch is scheduled or after five seconds; a test that ends the wait
        // on the timeout is then caught by its own checks on `seen`.
        zq::test::pumpUntil([] { return !zintor::mdlConverter::IsScheduled(); },
                            std::chrono::seconds(5));
    }
    // Creates the document on this test machine's drive C and returns the path the converter is
    // given.
    std::string makeDocument(const std::string& name) {
        return zintor::test::makeDocument(machine.driveC(), name);
    }
};

} // namespace

// A fresh object reads english, no error, no error handling, HaltOnError false, not installed, not
// locked, with an empty file list.
TEST_F(AConverter, StartsEnglishIdleAndNotInstalled) {
    EXPECT_EQ(Get(object, members::Language).toString(), "english");
    EXPECT_EQ(Get(object, members::ErrType), Variant(zintor::NoError));
    EXPECT_EQ(Get(object, members::ErrGestion), Variant(zintor::None));
    // rawBool checks the stored value itself, here 0; a true written from C++ is stored as -1, as
    // the boolean test shows.
    EXPECT_EQ(Get(object, members::HaltOnError).rawBool(), 0);
    EXPECT_EQ(Get(object, members::FullInstalled), Variant(false));
    EXPECT_EQ(Get(object, members::DllLock), Variant(false));
    EXPECT_EQ(converter->Files().Count(), 0u);
    // The constructor opens (creates) the user's key of the server.
    EXPECT_TRUE(
        win::registry::keyExists(win::HKEY_CURRENT_USER, "Software\\Quenlow\\DLLs\\ZintorLib"));
}

// Every read builds a separate collection, so changing one never reaches the other or a later
// read.
TEST_F(AConverter, HandsOutANewCollectionOnEveryRead) {
    const Variant first = Get(object, members::ExtensionValidList);
    const Variant second = Get(object, members::ExtensionValidList);
    EXPECT_NE(first.toCollection(), second.toCollection());
    const std::vector<std::string> ten{"doc",  "rtf", "txt", "htm", "html",
                                       "xhtm", "xls", "csv", "ppt", "pps"};
    EXPECT_EQ(stringsOf(first), ten);
    // Adding "pdf" to the first copy leaves the second copy and a fresh read at the same ten
    // extensions.
    first.toCollection()->Add("pdf");
    EXPECT_EQ(stringsOf(second), ten);
    EXPECT_EQ(stringsOf(Get(object, members::ExtensionValidList)), ten);

    // The per-application lists are subsets of the ten: doc for Word, xls and csv for Excel, ppt
    // and pps for PowerPoint; RegRClickRef starts empty.
    EXPECT_EQ(stringsOf(Get(object, members::ExtensionValidWord)), (Seen{"doc"}));
    EXPECT_EQ(stringsOf(Get(object, members::ExtensionValidExcel)), (Seen{"xls", "csv"}));
    EXPECT_EQ(stringsOf(Get(object, members::ExtensionValidPowerpoint)), (Seen{"ppt", "pps"}));
    EXPECT_EQ(Get(object, members::RegRClickRef).toCollection()->Count(), 0);
    EXPECT_EQ(stringsOf(Get(object, members::QualityList)),
              (Seen{"Default", "Low", "Medium", "High"}));
    EXPECT_EQ(stringsOf(Get(object, members::CompressionList)), (Seen{"High", "Medium", "Low"}));
}

TEST_F(AConverter, LowerCasesTheLanguageItIsGiven) {
    // Each case pairs the written value with the one read back: plain and non-ASCII capitals are
    // lowered, and a language not known here reads back as english.
    const std::pair<const char*, const char*> cases[] = {
        {"French", "french"},
        {"FRAN\xC3\x87"
         "AIS",
         "fran\xC3\xA7"
         "ais"},
        {"Deutsch", "english"},
    };
    for (auto [written, read] : cases) {
        Put(object, members::Language, written);
        EXPECT_EQ(Get(object, members::Language).toString(), read);
    }
    // With French set, the quality list comes back in French, so list texts follow the language at
    // the moment of the read.
    Put(object, members::Language, "French");
    EXPECT_EQ(stringsOf(Get(object, members::QualityList)), (Seen{"Defaut", "Basse", "Moyenne",
                                                                  "Elev\xC3\xA9"
                                                                  "e"}));
}

TEST_F(AConverter, KeepsBooleansAsWrittenAndMapsQuality) {
    // A raw 1 written reads back as 1 while C++ true reads back as -1: the property keeps what it
    // was given rather than normalising it.
    Put(object, members::HaltOnError, Variant::boolean(1));
    EXPECT_EQ(Get(object, members::HaltOnError).rawBool(), 1);
    Put(object, members::EMail, true);
    EXPECT_EQ(Get(object, members::EMail).rawBool(), -1);
    // Not installed: no parameters were read, so the first read finds no level.
    EXPECT_EQ(Get(object, members::Quality).toInteger(), 0);
    // The first read reset the missing level, so the second read finds 1.
    EXPECT_EQ(Get(object, members::Quality).toInteger(), 1);
    Put(object, members::Quality, std::int16_t{2});
    EXPECT_EQ(Get(object, members::Quality).toInteger(), 2);
    // Writing 7 to Compression brings Quality back from 2 to 1, and Compression itself reads 3,
    // the count of entries in CompressionList.
    Put(object, members::Compression, std::int16_t{7});
    EXPECT_EQ(Get(object, members::Quality).toInteger(), 1);
    EXPECT_EQ(Get(object, members::Compression).toInteger(), 3);
}

// ConvertListOfFile answers false at once and only schedules the batch: the list is already filled
// and combine mode set, but no event has fired until the loop runs.
TEST_F(AConverter, FillsTheListForAMergedBatchAndReturnsBeforeItStarts) {
    const auto paths = Collection::fromStrings({"C:\\a.doc", "C:\\b.doc", "C:\\c.doc"});
    EXPECT_EQ(Call(object, members::ConvertListOfFile, {paths, "C:\\out\\all.pdf"}),
              Variant(false));
    const auto& files = converter->Files();
    ASSERT_EQ(files.Count(), 3u);
    EXPECT_EQ(files.Item(1).FileSrc, "C:\\a.doc");
    // Only the first entry carries the merged PDF's destination; every later entry has an empty
    // one.
    EXPECT_EQ(files.Item(1).FileDst, "C:\\out\\all.pdf");
    EXPECT_EQ(files.Item(2).FileSrc, "C:\\b.doc");
    EXPECT_EQ(files.Item(2).FileDst, "");
    EXPECT_EQ(files.Item(3).FileDst, "");
    EXPECT_TRUE(converter->CombineMode());
    // The client's collection is read, not emptied.
    EXPECT_EQ(paths->Count(), 3); // only read
    EXPECT_TRUE(seen.empty());

    runPendingBatch();
    EXPECT_EQ(seen, (Seen{"BatchStarted", "BatchTerminated"}));
}

TEST_F(AConverter, TakesOptionalArgumentsByPositionOrName) {
    // AddFile takes its source and optional destination by position, or by name in any order.
    Call(object, members::AddFile, {"C:\\a.doc"});
    Call(object, members::AddFile, {Named("dst", "C:\\x.pdf"), Named("src", "C:\\b.doc")});
    ASSERT_EQ(converter->Files().Count(), 2u);
    EXPECT_EQ(converter->Files().Item(1).FileDst, "");
    EXPECT_EQ(converter->Files().Item(2).FileSrc, "C:\\b.doc");
    EXPECT_EQ(converter->Files().Item(2).FileDst, "C:\\x.pdf");

    // ConvertFile replaces the whole list with its one file instead of appending, and leaves
    // combine mode off.
    EXPECT_EQ(Call(object, members::ConvertFile, {"C:\\only.doc"}), Variant(false));
    ASSERT_EQ(converter->Files().Count(), 1u);
    EXPECT_EQ(converter->Files().Item(1).FileDst, "");
    EXPECT_FALSE(converter->CombineMode());
}

TEST_F(AConverter, AddsListsOnlyWhenTheCountsMatch) {
    Call(object, members::AddFile, {"C:\\first.doc"});
    const auto three = Collection::fromStrings({"1", "2", "3"});
    // Three sources against two destinations add nothing and do not fail; with three of each,
    // entries 2 to 4 take x, y and z in turn, and a sources-only list gets empty destinations.
    Call(object, members::AddListOfFile, {three, Collection::fromStrings({"x", "y"})});
    EXPECT_EQ(converter->Files().Count(), 1u);
    Call(object, members::AddListOfFile, {three, Collection::fromStrings({"x", "y", "z"})});
    ASSERT_EQ(converter->Files().Count(), 4u);
    EXPECT_EQ(converter->Files().Item(2).FileDst, "x");
    EXPECT_EQ(converter->Files().Item(4).FileSrc, "3");
    EXPECT_EQ(converter->Files().Item(4).FileDst, "z");
    Call(object, members::AddListOfFile, {Collection::fromStrings({"4"})});
    EXPECT_EQ(converter->Files().Item(5).FileDst, "");
}

TEST_F(AConverter, FailsAnAddListOfFileWhoseDstIsNoCollection) {
    const auto two = Collection::fromStrings({"1", "2"});
    // A destination given as a plain string instead of a collection fails with a type mismatch and
    // adds nothing.
    EXPECT_EQ(failureOf([&] {
                  Call(object, members::AddListOfFile, {two, "C:\\out.pdf"});
              }),
              win::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(converter->Files().Count(), 0u);
    // Without sources the destinations are not looked at.
    Call(object, members::AddListOfFile, {Collection::create(), "C:\\out.pdf"});
    EXPECT_EQ(converter->Files().Count(), 0u);

    // An item that is no text fails the call; the items before it stay.
    auto mixed = Collection::fromStrings({"C:\\a.doc"});
    mixed->Add(Variant(object));
    mixed->Add("C:\\c.doc");
    // The object in the middle stops the call: the first item stays and the third is never
    // reached.
    EXPECT_EQ(failureOf([&] { Call(object, members::AddListOfFile, {mixed}); }),
              win::DISP_E_TYPEMISMATCH);
    ASSERT_EQ(converter->Files().Count(), 1u);
    EXPECT_EQ(converter->Files().Item(1).FileSrc, "C:\\a.doc");
}

TEST_F(AConverter, RefusesAnEmptyListAsErrGestionSays) {
    struct Case {
        std::int32_t gestion;
        zintor::ZintorConverterError type;
        std::size_t boxes;
    };
    // Start on an empty list, per ErrGestion value: None reports no error; AppMsgBox and the
    // unknown value 5 report InvalidFormat without a box; DllMsgBox also shows one box.
    const Case cases[] = {{zintor::None, zintor::NoError, 0},
                          {zintor::AppMsgBox, zintor::InvalidFormat, 0},
                          {zintor::DllMsgBox, zintor::InvalidFormat, 1},
                          {5, zintor::InvalidFormat, 0}};
    const std::string invalid = "Not valid file format or unknown file : commande canceled";
    for (const auto& c : cases) {
        // Boxes and events accumulate across the loop, so each case starts from empty.
        boxes.clear();
        seen.clear();
        Put(object, members::ErrGestion, c.gestion);
        // Start runs the batch inside the call, so both events are already in `seen` without
        // pumping.
        Call(object, members::Start);
        EXPECT_EQ(seen, (Seen{"BatchStarted", "BatchTerminated"}));
        EXPECT_EQ(Get(object, members::ErrType).toLong(), c.type) << c.gestion;
        EXPECT_EQ(Get(object, members::ErrNumber).toLong(), 0);
        // c.type is zero only for NoError, so only then must the text be empty; ErrDesc always
        // matches ErrLibelle.
        EXPECT_EQ(Get(object, members::ErrLibelle).toString(), c.type ? invalid : "") << c.gestion;
        EXPECT_EQ(Get(object, members::ErrDesc).toString(),
                  Get(object, members::ErrLibelle).toString());
        ASSERT_EQ(boxes.shown().size(), c.boxes) << c.gestion;
        if (c.boxes) {
            EXPECT_EQ(boxes.shown()[0].text, invalid);
            EXPECT_EQ(boxes.shown()[0].title, "Error");
            EXPECT_EQ(boxes.shown()[0].style, win::MB_OK | win::MB_ICONEXCLAMATION);
        }
    }
}

// One missing entry among real documents refuses the whole list as InvalidFormat; after clearing,
// a list of one real document passes that check and fails on the missing printer product, with the
// text in French.
TEST_F(AConverter, RefusesAListWithAMissingEntryAndThenAMissingPrinterProduct) {
    const auto a = makeDocument("a.doc");
    Put(object, members::ErrGestion, zintor::AppMsgBox);
    Call(object, members::AddFile, {a});
    Call(object, members::AddFile, {"C:\\docs\\gone.doc"});
    Call(object, members::AddFile, {a});
    Call(object, members::Start);
    EXPECT_EQ(Get(object, members::ErrType).toLong(), zintor::InvalidFormat);

    Call(object, members::ClearListOfFile);
    Call(object, members::AddFile, {a});
    Put(object, members::Language, "french");
    Call(object, members::Start);
    EXPECT_EQ(Get(object, members::ErrType).toLong(), zintor::ZintorNotFound);
    EXPECT_EQ(Get(object, members::ErrLibelle).toString(),
              "La librairie ZINTOR est introuvable : commande annul\xC3\xA9");
    EXPECT_EQ(seen, (Seen{"BatchStarted", "BatchTerminated", "BatchStarted", "BatchTerminated"}));
}

// The extension counts whatever its case; a hidden file, a missing file, and a file without an
// extension in a folder whose name holds a dot are all refused.
TEST_F(AConverter, ChecksFilesByTheirExtensionAndAttributes) {
    const auto upper = makeDocument("REPORT.DOC");
    const auto hidden = makeDocument("hidden.doc");
    ASSERT_TRUE(win::SetFileAttributes(hidden, win::FILE_ATTRIBUTE_HIDDEN));
    fs::create_directories(machine.driveC() / "my.docs");
    std::ofstream(machine.driveC() / "my.docs" / "readme") << "x";
    EXPECT_EQ(Call(object, members::IsValidFile, {upper}), Variant(true));
    EXPECT_EQ(Call(object, members::IsValidFile, {hidden}), Variant(false));
    EXPECT_EQ(Call(object, members::IsValidFile, {"C:\\my.docs\\readme"}), Variant(false));
    EXPECT_EQ(Call(object, members::IsValidFile, {"C:\\docs\\missing.doc"}), Variant(false));
}

// While a batch is pending, a second call on the same object and StartBatch, ConvertListOfFile or
// Start on another object all fail busy: the pending slot belongs to the process, not the object.
TEST_F(AConverter, KeepsOnePendingBatchPerProcess) {
    DispatchPtr other = std::make_shared<cZintorConverter>();
    Call(object, members::AddFile, {"C:\\a.doc"});
    Call(object, members::StartBatch);
    EXPECT_EQ(failureOf([&] { Call(object, members::ConvertFile, {"C:\\b.doc"}); }),
              zintor::kErrBatchBusy);
    EXPECT_EQ(failureOf([&] { Call(other, members::StartBatch); }), zintor::kErrBatchBusy);
    EXPECT_EQ(failureOf([&] {
                  Call(other, members::ConvertListOfFile, {Collection::fromStrings({"C:\\c.doc"})});
              }),
              zintor::kErrBatchBusy);
    // The refused call left the pending batch's list alone.
    ASSERT_EQ(converter->Files().Count(), 1u);
    EXPECT_EQ(converter->Files().Item(1).FileSrc, "C:\\a.doc");

    EXPECT_EQ(failureOf([&] { Call(other, members::Start); }), zintor::kErrBatchBusy);

    runPendingBatch();
    EXPECT_EQ(seen, (Seen{"BatchStarted", "BatchTerminated"}));
    // Once the batch has run, the other object may start one; failureOf gives S_OK for a call that
    // succeeds.
    EXPECT_EQ(failureOf([&] { Call(other, members::StartBatch); }), win::S_OK);
}

// An empty collection still clears the old list and schedules a batch, which then reports
// InvalidFormat.
TEST_F(AConverter, SchedulesABatchForAnEmptyCollectionToo) {
    Call(object, members::AddFile, {"C:\\old.doc"});
    Put(object, members::ErrGestion, zintor::AppMsgBox);
    Call(object, members::ConvertListOfFile, {Collection::create(), "C:\\all.pdf"});
    EXPECT_EQ(converter->Files().Count(), 0u);
    runPendingBatch();
    EXPECT_EQ(seen, (Seen{"BatchStarted", "BatchTerminated"}));
    EXPECT_EQ(Get(object, members::ErrType).toLong(), zintor::InvalidFormat);
}

TEST_F(AConverter, CannotBeMadeWithoutTheRegistryComponent) {
    // Naming zqRegistry in the machine's missing-components file makes the constructor fail with
    // the class-not-registered code.
    std::ofstream(machine.path() / "missing-components") << "zqRegistry\n";
    EXPECT_EQ(failureOf([] { std::make_shared<cZintorConverter>(); }), win::REGDB_E_CLASSNOTREG);
}

// Dropping both of the test's references does not free the object while its batch is pending; its
// events still arrive, and it is freed once the batch has run.
TEST_F(AConverter, RunsAPendingBatchOfAnObjectItsClientReleased) {
    Call(object, members::StartBatch);
    std::weak_ptr<cZintorConverter> watch = converter;
    object.reset();
    converter.reset();
    EXPECT_FALSE(watch.expired());
    runPendingBatch();
    EXPECT_EQ(seen, (Seen{"BatchStarted", "BatchTerminated"}));
    EXPECT_TRUE(watch.expired());
}

TEST_F(AConverter, RefusesAStartFromInsideItsOwnBatch) {
    std::vector<win::HRESULT> codes;
    auto sink = EventSink::create(zintor::cZintorConverterEvents());
    // Inside BatchStarted, both Start and StartBatch fail busy, and once Start returns no batch is
    // still running.
    sink->on(events::BatchStarted, [&] {
        codes.push_back(failureOf([&] { Call(object, members::Start); }));
        codes.push_back(failureOf([&] { Call(object, members::StartBatch); }));
    });
    object->connectionPoint()->Advise(sink);
    Call(object, members::Start);
    EXPECT_EQ(codes, (std::vector<win::HRESULT>{zintor::kErrBatchBusy, zintor::kErrBatchBusy}));
    EXPECT_FALSE(zintor::mdlConverter::IsRunning());
}

TEST_F(AConverter, TakesTheNextBatchFromTheHandlerOfTheLastEvent) {
    int batches = 0;
    auto sink = EventSink::create(zintor::cZintorConverterEvents());
    // A StartBatch from the BatchTerminated handler is accepted: the first pump runs batch one,
    // whose last event schedules batch two, hence the second pump; the counter keeps a third from
    // starting.
    sink->on(events::BatchTerminated, [&] {
        if (++batches == 1)
            Call(object, members::StartBatch);
    });
    object->connectionPoint()->Advise(sink);
    Call(object, members::StartBatch);
    runPendingBatch();
    runPendingBatch();
    EXPECT_EQ(batches, 2);
    EXPECT_EQ(seen, (Seen{"BatchStarted", "BatchTerminated", "BatchStarted", "BatchTerminated"}));
}

TEST_F(AConverter, RefusesAListBeyond32767Files) {
    auto many = Collection::create();
    // kMaxEntries + 1 items, one over the cap; the list keeps its one earlier entry and nothing is
    // scheduled.
    for (std::size_t i = 0; i <= zintor::FileList::kMaxEntries; ++i)
        many->Add("C:\\a.doc");
    Call(object, members::AddFile, {"C:\\kept.doc"});
    EXPECT_EQ(failureOf([&] { Call(object, members::ConvertListOfFile, {many}); }),
              zintor::kErrListTooLong);
    EXPECT_EQ(converter->Files().Count(), 1u);
    EXPECT_FALSE(zintor::mdlConverter::IsScheduled());
    // With one item removed the collection holds exactly kMaxEntries, but added to the kept entry
    // that makes one too many, so AddListOfFile is refused too.
    many->Remove(1);
    EXPECT_EQ(failureOf([&] { Call(object, members::AddListOfFile, {many}); }),
              zintor::kErrListTooLong);
    EXPECT_EQ(converter->Files().Count(), 1u);
}

TEST_F(AConverter, RefusesPathsNoSettingsFileOrWindowsPathCanHold) {
    // tooLong is 32768 characters; longest is 3 + 32764 = 32767 and must still be taken.
    const std::string tooLong(32768, 'a');
    const std::string longest = "C:\\" + std::string(32764, 'a');
    // A property: named in the failure, and left as it was.
    Put(object, members::FixedDir, "C:\\fixed");
    // A line feed, a carriage return and an over-long path are each refused, with a description
    // that starts with the property's name.
    for (const std::string& bad : {std::string("C:\\a\nb"), std::string("C:\\a\rb"), tooLong}) {
        try {
            Put(object, members::FixedDir, bad);
            ADD_FAILURE() << "taken";
        } catch (const win::ComError& e) {
            EXPECT_TRUE(e.code() == zintor::kErrPathLineBreak ||
                        e.code() == zintor::kErrPathTooLong);
            EXPECT_EQ(e.description().rfind("FixedDir: ", 0), 0u) << e.description();
        }
    }
    EXPECT_EQ(Get(object, members::FixedDir).toString(), "C:\\fixed");
    // The list's paths: an over-long one is refused before the list changes.
    Call(object, members::AddFile, {"C:\\kept.doc"});
    // An over-long source or destination is refused by AddFile, ConvertFile and ConvertListOfFile
    // before the list changes, so only kept.doc remains and nothing is scheduled.
    EXPECT_EQ(failureOf([&] { Call(object, members::AddFile, {tooLong}); }),
              zintor::kErrPathTooLong);
    EXPECT_EQ(failureOf([&] {
                  Call(object, members::AddFile, {"C:\\a.doc", tooLong});
              }),
              zintor::kErrPathTooLong);
    EXPECT_EQ(failureOf([&] { Call(object, members::ConvertFile, {tooLong}); }),
              zintor::kErrPathTooLong);
    EXPECT_EQ(failureOf([&] {
                  Call(object, members::ConvertListOfFile,
                       {Collection::fromStrings({"C:\\a.doc", tooLong})});
              }),
              zintor::kErrPathTooLong);
    EXPECT_EQ(converter->Files().Count(), 1u);
    EXPECT_FALSE(zintor::mdlConverter::IsScheduled());
    // Up to the limit, and a line break in a list's path, are the batch's to judge.
    Call(object, members::AddFile, {longest, "C:\\out\\two\nlines.pdf"});
    // kept.doc plus the entry just added.
    EXPECT_EQ(converter->Files().Count(), 2u);
}

TEST_F(AConverter, KeepsCancelRequestedOnceAsked) {
    // Cancel before Start: the request is still set after Start has run the batch.
    Call(object, members::Cancel);
    Call(object, members::Start);
    EXPECT_TRUE(converter->CancelRequested());
}

TEST_F(AConverter, IsCreatedByItsClassName) {
    // With the class factory registered for this scope, creation by class name gives a working
    // object, and member names resolve regardless of case.
    ScopedClassFactory registered(zintor::cZintorConverterClass());
    DispatchPtr created = CreateObject("ZintorLib.cZintorConverter");
    ASSERT_TRUE(created);
    EXPECT_EQ(Get(created, members::Language).toString(), "english");
    EXPECT_EQ(created->GetIDOfName("start"), members::Start.id);
}
