// Converting on the headless toolkit: the Convert button and its already-converted texts,
// the options, the single and merged batches handed to the server, and the window's side of
// the server's events (progress, the end of each document, the end of the batch with the save
// of a merged PDF), with the faults of the batch's start and end made sound.

#include "DesktopFixture.h"
#include "files/Files.h"

#include <fstream>

using namespace lumatro;
using namespace lumatro::test;
using win::automation::Variant;

namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::string>;

// Every test starts the program in SetUp, so each test body begins with the window loaded and
// idle.
struct Converting : DesktopFixture {
    void SetUp() override { ASSERT_TRUE(start()); }
    frmMain& w() { return window(); }
    // The list holds these, not converted yet.
    void listOf(const Entries& entries) {
        fill(entries);
        // fill works on the list control directly and leaves Converted as it was (true after
        // start, as the first test asserts), so it is cleared here to make Convert hand the list
        // over.
        w().Converted = false;
    }
    void convert() { w().LblConvert.click(); }
    void finish(zintor::ZintorConverterError errType = zintor::NoError) {
        // Stored before the event is raised, because the window's handler of the batch end reads
        // it.
        server->errType = errType;
        server->raise(zintor::events::BatchTerminated);
    }
    // A merged PDF the server made, at `name` in the start folder.
    std::string mergedPdf(const std::string& name) {
        std::ofstream(started / name) << "%PDF merged";
        // Returned as a Windows path, the form the tests compare with MergedFile.
        return win::WindowsPath(started / name);
    }
    static std::string content(const fs::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(Converting, SaysTheListIsConvertedAlreadyAndSendsNothing) {
    struct Case {
        Entries entries;
        const char* text; // null: no message
    } cases[] = {
        {{"A"}, "The file is already converted"},
        {{"A", "B", "C"}, "The files are already converted"},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        boxes.clear();
        // fill leaves Converted true, so every case takes the already-converted branch, including
        // the empty list, which shows no message.
        fill(c.entries);
        ASSERT_TRUE(w().Converted);
        convert();
        if (c.text) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text, c.text);
            EXPECT_EQ(boxes.shown()[0].title, "Information");
            EXPECT_EQ(boxes.shown()[0].style, win::MB_OK);
        } else {
            EXPECT_TRUE(boxes.shown().empty());
        }
        EXPECT_FALSE(w().busy());
    }
    EXPECT_TRUE(server->batchCalls().empty());
}

TEST_F(Converting, AnEmptyListThatChangedSendsNothingAndStaysIdle) {
    document("a.doc");
    w().LstFile.dropFiles({(started / "a.doc").string()});
    // The drop set Converted to false; ss_lst_clear_Click changes only the list, the entry count
    // and the mail rule, so it stays false.
    listMenu("ss_lst_clear");
    ASSERT_FALSE(w().Converted);
    convert();
    // An empty list that was not converted only sets Converted, with no server call and no busy
    // state.
    EXPECT_TRUE(w().Converted);
    EXPECT_FALSE(w().busy());
    EXPECT_TRUE(server->batchCalls().empty());
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Converting, HandsTheListOverFileByFileWithTheChosenOptions) {
    listOf({"A", "B"});
    // Index 2 of the combo is expected to reach the server as Quality=3; the tests that leave it
    // alone expect 4.
    w().cmbCompression.choose(2);
    w().LblShow.click();
    convert();
    // Options come first, then the server's list is cleared, then one AddFile per entry in list
    // order, and StartBatch last.
    EXPECT_EQ(server->batchCalls(),
              (Entries{"Quality=3", "Autolaunch=true", "EMail=false", "ClearListOfFile",
                       "AddFile=A|", "AddFile=B|", "StartBatch"}));
    EXPECT_TRUE(w().busy());
    // The bar starts at 0.1 when the batch begins.
    EXPECT_FLOAT_EQ(w().BarProgress.Value(), 0.1f);
    EXPECT_TRUE(w().Converted);

    // Busy: Convert and the captions do nothing; the boxes themselves still toggle.
    const auto calls = server->calls.size();
    convert();
    w().LblLink.click();
    // The caption click is ignored while busy, but toggling the box itself works.
    EXPECT_EQ(w().OptLink.Value(), win::ui::kUnchecked);
    w().OptLink.toggle();
    EXPECT_EQ(w().OptLink.Value(), win::ui::kChecked);
    EXPECT_EQ(server->calls.size(), calls);
    finish();
    EXPECT_FALSE(w().busy());
    // The end of the batch leaves the busy state and fills the bar.
    EXPECT_FLOAT_EQ(w().BarProgress.Value(), 100);
}

TEST_F(Converting, MergesTheWholeListInOneCall) {
    listOf({"A", "B", "A"});
    w().LblLink.click();
    convert();
    // A merged batch sends all entries in one call, joined with ';' and duplicates kept, instead
    // of ClearListOfFile, AddFile and StartBatch.
    EXPECT_EQ(server->batchCalls(), (Entries{"Quality=4", "Autolaunch=false", "EMail=false",
                                             "ConvertListOfFile=A;B;A||false"}));
}

TEST_F(Converting, MailsOnlyWhenTheOptionIsCheckedAndEnabled) {
    const std::string a = document("a.doc");
    document("b.doc");
    listOf({a});
    // One entry, so the caption is enabled and the click checks the box.
    w().LblMail.click();
    convert();
    EXPECT_EQ(server->batchCalls().at(2), "EMail=true");
    finish();

    w().LstFile.dropFiles({(started / "b.doc").string()});
    ASSERT_FALSE(w().OptMail.Enabled());
    w().LblMail.click(); // a disabled caption takes no click
    EXPECT_EQ(w().OptMail.Value(), win::ui::kChecked);
    convert();
    // The box is still checked but disabled by the two-entry rule, so the server is told not to
    // mail.
    EXPECT_EQ(server->batchCalls().at(2), "EMail=false");
}

TEST_F(Converting, OffersMailOnlyWhileTheListHoldsOneDocument) {
    const std::string a = document("a.doc");
    const std::string b = document("b.doc");
    const std::string c = document("c.doc");
    auto mailOffered = [&] {
        EXPECT_EQ(w().OptMail.Enabled(), w().LblMail.Enabled()) << "the box and its caption";
        return w().OptMail.Enabled();
    };
    listOf({a});
    w().LblMail.click();
    // Two more handed over: no job of the batch is mailed.
    setValue("File", b + "," + c);
    w().Timer1.fire();
    EXPECT_FALSE(mailOffered());
    convert();
    EXPECT_EQ(server->batchCalls().at(2), "EMail=false");
    // The end of each conversion: once one document is left, mail is offered again.
    server->endConvertion(a, "a.pdf", true);
    // Each converted document leaves the list; two remain after a, so mail stays off.
    EXPECT_FALSE(mailOffered());
    server->endConvertion(b, "b.pdf", true);
    // Only c is left, so mail is offered again during the same batch.
    EXPECT_TRUE(mailOffered());
    server->endConvertion(c, "c.pdf", true);
    EXPECT_TRUE(mailOffered());
    finish();
}

TEST_F(Converting, TakesOffEveryEntryEqualToAConvertedDocument) {
    struct Case {
        Entries entries;
        const char* src;
        Entries after;
    } cases[] = {
        {{"A", "A", "B"}, "A", {"B"}},
        {{"A", "B", "A"}, "A", {"B"}},
        {{"A", "B", "C"}, "X", {"A", "B", "C"}},
        {{"Z:\\docs\\a.doc"}, "Z:\\docs\\A.DOC", {"Z:\\docs\\a.doc"}},
    };
    for (const Case& c : cases) {
        listOf(c.entries);
        convert();
        server->endConvertion(c.src, "out.pdf", true);
        EXPECT_EQ(list(), c.after) << c.src;
        finish();
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Converting, ShowsOneMessageForEveryFailedReportAndKeepsTheList) {
    listOf({"A", "B", "C"});
    convert();
    server->errLibelle = "Word cannot open the document";
    server->endConvertion("A", "A.pdf", false);
    server->endConvertion("A", "A.pdf", false);
    // Each failed report shows its own box, even when the same document is reported twice.
    ASSERT_EQ(boxes.shown().size(), 2u);
    for (const auto& box : boxes.shown()) {
        EXPECT_EQ(box.text, "Error during convertion :\r\nWord cannot open the document");
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.style, win::MB_OK | win::MB_ICONERROR);
    }
    EXPECT_EQ(list(), (Entries{"A", "B", "C"}));
    // No entry left the list, so three entries keep mail off.
    EXPECT_FALSE(w().OptMail.Enabled());
    finish(zintor::Unknown);
    // A batch ending with an error leaves the list unconverted.
    EXPECT_FALSE(w().Converted);
}

TEST_F(Converting, FollowsTheProgressWithinTheBarsRange) {
    listOf({"A"});
    convert();
    for (const std::int16_t percent : {0, 50, 100}) {
        server->raise(zintor::events::OnProgress, {Variant(percent)});
        // A report of 0 sets the bar to 0.0001 rather than 0; 50 and 100 go through as they are.
        EXPECT_FLOAT_EQ(w().BarProgress.Value(), percent == 0 ? 0.0001f : percent);
    }
}

TEST_F(Converting, MovesTheMergedPdfWhereTheSaveDialogSays) {
    struct Case {
        const char* answer;  // host name in the start folder; null cancels, "=" keeps
        const char* savedAs; // null: not moved
    } cases[] = {{"out/all.pdf", "out/all.pdf"},
                 {"out/merged out", "out/merged out.pdf"},
                 {"=", nullptr},
                 {nullptr, nullptr}};
    fs::create_directories(started / "out");
    for (const Case& c : cases) {
        const std::string merged = mergedPdf("a.pdf");
        listOf({"a.doc", "b.doc"});
        w().OptLink.setValue(win::ui::kChecked);
        convert();
        server->endConvertion("a.doc", merged, true);
        server->endConvertion("b.doc", merged, true);
        EXPECT_EQ(w().MergedFile, merged);
        if (c.answer)
            toolkit.answerFileDialog(std::string(c.answer) == "=" ? started / "a.pdf"
                                                                  : started / c.answer);
        finish();
        const auto& dialog = toolkit.dialogs().back();
        EXPECT_TRUE(dialog.save);
        EXPECT_EQ(dialog.title, "Save file ...");
        ASSERT_EQ(dialog.filters.size(), 1u);
        EXPECT_EQ(dialog.filters[0].label, "Document PDF");
        EXPECT_EQ(dialog.filters[0].patterns, (Entries{"*.pdf"}));
        EXPECT_EQ(dialog.fileName, merged);
        EXPECT_EQ(dialog.defaultExt, "pdf");
        // a.pdf is still in the home folder exactly when the save did not move it.
        EXPECT_EQ(fs::exists(started / "a.pdf"), !c.savedAs);
        if (c.savedAs) {
            EXPECT_EQ(content(started / c.savedAs), "%PDF merged") << c.answer;
            fs::remove(started / c.savedAs);
        }
        EXPECT_FALSE(w().busy());
        EXPECT_TRUE(w().Converted);
    }
    // "merged out" is saved only as "merged out.pdf", never without the extension.
    EXPECT_FALSE(fs::exists(started / "out/merged out")) << "saved with its extension only";
    EXPECT_TRUE(boxes.shown().empty());
}

// The server ends a failed document of a merged batch once, as failed: the merged PDF of the
// documents after it is still offered, and the failed one stays in the list.
TEST_F(Converting, OffersTheMergedPdfWhenItsFirstDocumentFailed) {
    const std::string merged = mergedPdf("a.pdf");
    listOf({"a.doc", "b.doc"});
    w().OptLink.setValue(win::ui::kChecked);
    convert();
    server->endConvertion("a.doc", merged, false);
    server->endConvertion("b.doc", merged, true);
    toolkit.answerFileDialog(started / "kept.pdf");
    finish(zintor::PDFFileNotFound);
    // One dialog, for the PDF of the document that did convert; the error type does not stop the
    // offer.
    EXPECT_EQ(toolkit.dialogs().size(), 1u);
    EXPECT_EQ(content(started / "kept.pdf"), "%PDF merged");
    EXPECT_EQ(w().LstFile.items(), Entries{"a.doc"});
}

TEST_F(Converting, TakesTheMergeChoiceAndTheMergedNameWhenTheBatchStarts) {
    // Merged at the click, unchecked meanwhile: this batch's PDF is still offered.
    const std::string merged = mergedPdf("a.pdf");
    listOf({"a.doc"});
    w().OptLink.setValue(win::ui::kChecked);
    convert();
    // Unchecking after the click does not change the batch: the choice made at the click still
    // leads to the save dialog.
    w().OptLink.toggle();
    server->endConvertion("a.doc", merged, true);
    toolkit.answerFileDialog(started / "kept.pdf");
    finish();
    EXPECT_EQ(toolkit.dialogs().size(), 1u);
    EXPECT_TRUE(fs::exists(started / "kept.pdf"));

    // A merged batch that reports nothing converted offers no file, above all not the
    // earlier run's, which stays where it is.
    const std::string earlier = mergedPdf("earlier.pdf");
    // A name left from an earlier run; starting a merged batch clears it, so a failed report
    // cannot bring it back.
    w().MergedFile = earlier;
    listOf({"b.doc"});
    w().OptLink.setValue(win::ui::kChecked);
    convert();
    EXPECT_EQ(w().MergedFile, "");
    server->endConvertion("b.doc", earlier, false);
    finish(zintor::Unknown);
    // Still only the first dialog: nothing converted, nothing offered, and earlier.pdf stays in
    // place.
    EXPECT_EQ(toolkit.dialogs().size(), 1u);
    EXPECT_TRUE(fs::exists(started / "earlier.pdf"));

    // Single at the click, merge checked meanwhile: no save.
    listOf({"c.doc"});
    w().OptLink.setValue(win::ui::kUnchecked);
    convert();
    w().OptLink.toggle();
    server->endConvertion("c.doc", mergedPdf("c.pdf"), true);
    finish();
    // Checking merge after a single batch has started opens no save dialog.
    EXPECT_EQ(toolkit.dialogs().size(), 1u);
}

TEST_F(Converting, CopiesTheMergedPdfBeforeItDeletesItAndLosesNothingOnAFailure) {
    struct Case {
        const char* target;
        // Case 1: the target folder does not exist, so the copy fails. Case 2: the merged PDF is
        // held open, so the copy succeeds but the removal fails. In both cases the merged PDF
        // stays and one error box names it.
        bool holdMerged; // held open: it cannot be removed
        bool copied;
        const char* says;
    } cases[] = {
        {"missing folder/all.pdf", false, false, "could not be copied to"},
        {"all.pdf", true, true, "could not be removed (the file is in use)"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        const std::string merged = mergedPdf("a.pdf");
        std::optional<win::FileHold> hold;
        if (c.holdMerged)
            hold.emplace(merged);
        listOf({"a.doc"});
        w().OptLink.setValue(win::ui::kChecked);
        convert();
        server->endConvertion("a.doc", merged, true);
        toolkit.answerFileDialog(started / c.target);
        finish();
        EXPECT_EQ(content(started / "a.pdf"), "%PDF merged") << "the merged PDF is kept";
        EXPECT_EQ(fs::exists(started / c.target), c.copied);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_NE(boxes.shown()[0].text.find(c.says), std::string::npos) << boxes.shown()[0].text;
        EXPECT_NE(boxes.shown()[0].text.find(merged), std::string::npos);
        EXPECT_EQ(boxes.shown()[0].title, "Error");
        EXPECT_FALSE(w().busy());
    }
}

TEST_F(Converting, DoesNotCountDocumentsHandedOverDuringABatchAsConverted) {
    const std::string a = document("a.doc");
    const std::string b = document("b.doc");
    listOf({a});
    convert();
    setValue("File", a + "," + b);
    w().Timer1.fire();
    // The handed-over a sits beside the original one, so the list holds two equal entries.
    ASSERT_EQ(list(), (Entries{a, a, b}));
    server->endConvertion(a, "a.pdf", true);
    EXPECT_EQ(list(), (Entries{a, b})) << "the copy handed over meanwhile stays";
    finish();
    // Entries handed over during the batch keep the list unconverted, so the next click sends both
    // a and b.
    EXPECT_FALSE(w().Converted);
    convert();
    EXPECT_TRUE(boxes.shown().empty()) << "no already-converted message";
    EXPECT_EQ(server->batchCalls(),
              (Entries{"Quality=4", "Autolaunch=false", "EMail=false", "ClearListOfFile",
                       "AddFile=" + a + "|", "AddFile=" + b + "|", "StartBatch"}));
}

TEST_F(Converting, LeavesTheBusyStateAndSaysWhyWhenTheBatchCannotStart) {
    struct Case {
        bool merge;
        const char* failingCall;
        win::HRESULT code;
        const char* text;
    } cases[] = {
        {false, "StartBatch", zintor::kErrBatchBusy, zintor::kErrBatchBusyText},
        {true, "ConvertListOfFile", zintor::kErrBatchBusy, zintor::kErrBatchBusyText},
        {false, "Quality", win::RPC_E_SERVER_UNAVAILABLE_HR, "The conversion server has gone"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        server->failingCall = c.failingCall;
        server->failure = c.code;
        server->failureText = c.text;
        listOf({"A", "B"});
        w().OptLink.setValue(c.merge ? win::ui::kChecked : win::ui::kUnchecked);
        convert();
        EXPECT_FALSE(w().busy()) << c.failingCall;
        // The batch never started, so Converted stays false and the list is untouched.
        EXPECT_FALSE(w().Converted) << "the next click tries again";
        EXPECT_EQ(boxTexts(), (Entries{std::string("Error during convertion :\r\n") + c.text}));
        EXPECT_EQ(list(), (Entries{"A", "B"}));
    }
    // With the failure cleared and the window idle, Close unloads the window.
    server->failingCall.clear();
    close();
    EXPECT_FALSE(w().loaded()) << "an idle window closes";
}

// The program's own messages, which no language file holds, follow the server's language.
TEST_F(Converting, SaysItsOwnMessagesInTheServersLanguage) {
    copyShipped("language/english.qlg");
    copyShipped("language/french.qlg");
    // Each language paired with a fragment of the copy-failure message; the missing folder below
    // makes the copy fail, so the message is shown.
    const std::pair<const char*, const char*> cases[] = {
        {"french", "n'a pas pu \xC3\xAAtre copi\xC3\xA9 vers"},
        {"english", "could not be copied to"},
    };
    for (const auto& [language, says] : cases) {
        w().setLanguage(language);
        // setLanguage switches the window's own texts, and they count as French only for the
        // French language.
        EXPECT_EQ(w().ownTexts().french(), std::string(language) == "french");
        boxes.clear();
        const std::string merged = mergedPdf("a.pdf");
        listOf({"a.doc"});
        w().OptLink.setValue(win::ui::kChecked);
        convert();
        server->endConvertion("a.doc", merged, true);
        toolkit.answerFileDialog(started / "missing folder" / "all.pdf");
        finish();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_NE(boxes.shown()[0].text.find(says), std::string::npos) << boxes.shown()[0].text;
    }
}

TEST_F(Converting, KeepsADocumentReportedFailedAndThenConverted) {
    listOf({"A", "B"});
    w().OptLink.setValue(win::ui::kChecked);
    convert();
    server->errLibelle = "The workbook is empty";
    server->endConvertion("A", "", false);
    server->endConvertion("A", "A.pdf", true);
    server->endConvertion("B", "A.pdf", true);
    // B is removed by its success, but A stays: its failed report keeps it even though a success
    // for it followed.
    EXPECT_EQ(list(), (Entries{"A"}));
    EXPECT_EQ(boxTexts(), (Entries{"Error during convertion :\r\nThe workbook is empty"}));
    finish(zintor::NoError); // an empty workbook's error is taken back in a merged batch
    EXPECT_FALSE(w().Converted) << "its failure stays visible: the next click converts it";
}

TEST_F(Converting, ShowsTheServersReasonForABatchRefusedAsAWhole) {
    listOf({"A", "B"});
    convert();
    server->errLibelle = "Can't found the ZINTOR dll";
    // The batch is refused as a whole: BatchStarted comes with the reason set, and the batch ends
    // with ZintorNotFound.
    server->raise(zintor::events::BatchStarted);
    finish(zintor::ZintorNotFound);
    EXPECT_EQ(boxTexts(), (Entries{"Error during convertion :\r\nCan't found the ZINTOR dll"}));
    // No document was converted, so the list stays, the window is idle and the list is
    // unconverted.
    EXPECT_EQ(list(), (Entries{"A", "B"}));
    EXPECT_FALSE(w().busy());
    EXPECT_FALSE(w().Converted);
}

} // namespace
