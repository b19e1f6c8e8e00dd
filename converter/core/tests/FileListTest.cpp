/*
 * Tests FileList's one-based Item, its keeping of duplicate sources, and its cap of kMaxEntries,
 * beyond which Add and CheckRoomFor throw a ComError carrying kErrListTooLong and a description.
 */
#include "core/FileList.h"

#include "interface/ZintorCallErrors.h"
#include "machine/ComError.h"

#include <gtest/gtest.h>

using namespace zintor;

TEST(AFileList, CountsFromOneAndKeepsDuplicates) {
    FileList list;
    list.Add("a.doc", "");
    list.Add("a.doc", "x.pdf");
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Item(1).FileDst, "");
    EXPECT_EQ(list.Item(2).FileDst, "x.pdf");
    // An index past Count throws std::out_of_range.
    EXPECT_THROW(list.Item(3), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
}

TEST(AFileList, RefusesAnEntryBeyondWhatABatchCanCount) {
    FileList list;
    for (std::size_t i = 0; i < FileList::kMaxEntries; ++i)
        list.Add("a.doc", "");
    try {
        list.Add("one.doc", "too many");
        FAIL() << "no error";
    } catch (const win::ComError& e) {
        EXPECT_EQ(e.code(), kErrListTooLong);
        EXPECT_FALSE(e.description().empty());
    }
    // The refused Add leaves the list at the cap. CheckRoomFor counts the entries already held: a
    // full list has no room for one more, and an empty one has room for exactly kMaxEntries.
    EXPECT_EQ(list.Count(), FileList::kMaxEntries);
    EXPECT_THROW(list.CheckRoomFor(1), win::ComError);
    list.Clear();
    EXPECT_NO_THROW(list.CheckRoomFor(FileList::kMaxEntries));
    EXPECT_THROW(list.CheckRoomFor(FileList::kMaxEntries + 1), win::ComError);
}
