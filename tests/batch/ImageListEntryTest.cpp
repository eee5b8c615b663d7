// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageListEntry.h"

#include "ImageSource.h"

#include <gtest/gtest.h>

namespace {

// Width and height default to 0, which size sorting treats as having no size and keeps last.
ImageListEntry entry(const std::string& path, float width = 0, float height = 0)
{
    ImageListEntry e;
    e.imageURL = path;
    e.width = width;
    e.height = height;
    return e;
}

// Flattening the entries to strings lets a whole ordering be checked in one EXPECT_EQ.
std::vector<std::string> paths(const std::vector<ImageListEntry>& entries)
{
    std::vector<std::string> result;
    for (const auto& e : entries)
        result.push_back(e.imageURL.string());
    return result;
}

TEST(ImageListEntry, NameOrderGroupsByFolderAndKeepsPathlessEntriesLast)
{
    std::vector<ImageListEntry> list = { entry("/b/a.jpg"), entry(""), entry("/a/img10.jpg"),
        entry("/a/B.jpg"), entry("/a/img2.jpg") };
    // Ascending order groups by folder (/a before /b) and compares names without regard to case
    // and by number, so B comes before img2 and img2 before img10; the pathless entry goes last.
    SortEntriesByName(list, true);
    EXPECT_EQ(paths(list),
        (std::vector<std::string> { "/a/B.jpg", "/a/img2.jpg", "/a/img10.jpg", "/b/a.jpg", "" }));
    // Descending reverses every entry with a path, but the pathless one still stays last.
    SortEntriesByName(list, false);
    EXPECT_EQ(paths(list),
        (std::vector<std::string> { "/b/a.jpg", "/a/img10.jpg", "/a/img2.jpg", "/a/B.jpg", "" }));
}

TEST(ImageListEntry, SizeOrderKeepsZeroSizesLastAndCyclesItsKey)
{
    std::vector<ImageListEntry> list = { entry("/w300", 300, 10), entry("/zero", 0, 0),
        entry("/w100", 100, 30), entry("/w200", 200, 20) };
    SortEntriesBySize(list, SizeKey::Width, true);
    EXPECT_EQ(paths(list), (std::vector<std::string> { "/w100", "/w200", "/w300", "/zero" }));
    SortEntriesBySize(list, SizeKey::Width, false);
    EXPECT_EQ(paths(list), (std::vector<std::string> { "/w300", "/w200", "/w100", "/zero" }));
    // Heights are 10, 20 and 30, so ascending by height gives w300, w200, w100, and the zero entry
    // stays last.
    SortEntriesBySize(list, SizeKey::Height, true);
    EXPECT_EQ(paths(list), (std::vector<std::string> { "/w300", "/w200", "/w100", "/zero" }));

    // Clicks on the size header alternate the direction: width up, width down, height up, height
    // down, and again.
    bool flag = true;
    const SizeKey expected[]
        = { SizeKey::Width, SizeKey::Width, SizeKey::Height, SizeKey::Height, SizeKey::Width };
    bool ascending = true;
    // The same ascending value yields Width on the first call and Height on the third, so flag
    // must be taken by reference and changed by SizeKeyForSort.
    for (SizeKey key : expected) {
        EXPECT_EQ(SizeKeyForSort(flag, ascending), key);
        ascending = !ascending;
    }
}

TEST(ImageListEntry, SelectionHelpers)
{
    struct Case {
        const char* name;
        int64_t row, count, rows;
        RowSelection expected;
    };
    // A row of -1 clamps to 0 and a row past the end clamps to the last one (9 with 5 rows gives
    // 4); a single row is selected, and an empty table selects nothing.
    const Case afterRemoving[] = {
        { "minus one is the first row", -1, 0, 5, { 0, 1 } },
        { "past the end is the last row", 9, 0, 5, { 4, 1 } },
        { "empty table", 0, 0, 0, { 0, 0 } },
    };
    for (const auto& c : afterRemoving) {
        SCOPED_TRACE(c.name);
        const RowSelection s = SelectRowStartingAtRow(c.row, c.rows);
        EXPECT_EQ(s.first, c.expected.first);
        EXPECT_EQ(s.count, c.expected.count);
    }
    // The added rows keep their count while they fit, but a start past the end falls back to the
    // last row alone.
    const Case afterAdding[] = {
        { "the added rows", 3, 2, 5, { 3, 2 } },
        { "minus one starts at the first row", -1, 2, 5, { 0, 2 } },
        { "a start past the end selects the last row", 7, 2, 5, { 4, 1 } },
        { "empty table", 0, 2, 0, { 0, 0 } },
    };
    for (const auto& c : afterAdding) {
        SCOPED_TRACE(c.name);
        const RowSelection s = SelectRowStartingAtRowWithCount(c.row, c.count, c.rows);
        EXPECT_EQ(s.first, c.expected.first);
        EXPECT_EQ(s.count, c.expected.count);
    }
}

TEST(ImageListEntry, SnapshotCountAndCommands)
{
    const std::vector<ImageListEntry> list = { entry("/0"), entry("/1"), entry("/2") };
    // Both an empty index set and an index past the end yield no snapshot.
    EXPECT_FALSE(GetItemsForIndexSet(list, {}));
    EXPECT_FALSE(GetItemsForIndexSet(list, { 7 }));
    // The duplicate 2 appears only once, and the entries come in list order, not in the order the
    // indices were given.
    const auto snapshot = GetItemsForIndexSet(list, { 2, 0, 2 });
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(paths(*snapshot), (std::vector<std::string> { "/0", "/2" }));

    // Zero takes the same ending as one.
    EXPECT_EQ(ImageCountPluralEnding(0), "");
    EXPECT_EQ(ImageCountPluralEnding(1), "");
    EXPECT_EQ(ImageCountPluralEnding(2), "s");
    // List commands need a list that exists and is not empty.
    EXPECT_FALSE(ListCommandsEnabled(nullptr));
    const std::vector<ImageListEntry> empty;
    EXPECT_FALSE(ListCommandsEnabled(&empty));
    EXPECT_TRUE(ListCommandsEnabled(&list));
}

TEST(ImageListEntry, EntryFromTheProbe)
{
    ImageSourceInfo probe;
    probe.hasImage = true;
    probe.pixelsWide = 4000;
    probe.pixelsHigh = 3000;
    probe.orientation = 6;
    probe.dpiX = 299.5;
    // Orientation 6 is the EXIF quarter turn, so 4000 by 3000 pixels is listed as 3000 wide and
    // 4000 high; 299.5 dpi is rounded to 300.
    const ImageListEntry e = MakeImageListEntry("/p/x.jpg", std::filesystem::path("/p"), probe);
    EXPECT_EQ(e.width, 3000.0f);
    EXPECT_EQ(e.height, 4000.0f);
    EXPECT_EQ(e.resolution, 300.0f);
    ASSERT_TRUE(e.parentFolderName);
    EXPECT_EQ(*e.parentFolderName, "/p");
}

} // namespace
