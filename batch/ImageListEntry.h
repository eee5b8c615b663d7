// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The entries of the image list, their two orders, and the selection and snapshot helpers that
// the list's users share. Pure functions over plain values; any thread (the list itself belongs
// to whoever shows it).

#include <QLocale>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct ImageSourceInfo;

// One image of the list, made once when it is added and never changed.
struct ImageListEntry {
    std::filesystem::path imageURL; // empty: no path
    // The folder the user added, in which the walk found this image; absent for images added one
    // by one. The batch mirrors the tree below it.
    std::optional<std::filesystem::path> parentFolderName;
    float width = 0.0f; // displayed size, in pixels
    float height = 0.0f;
    float resolution = 0.0f; // horizontal dots per inch, a whole number
};

// An entry from the probe of its file: displayed size, and the resolution rounded to the nearest
// whole number (halves away from zero).
ImageListEntry MakeImageListEntry(const std::filesystem::path& image,
    const std::optional<std::filesystem::path>& parentFolder, const ImageSourceInfo& probe);

// Name order: by containing folder, then by file name, both in the order of NameCollator for the
// user's locale; reversed when descending, except that entries without a path stay at the end.
// Negative when a comes first, 0 only for the same path.
int CompareEntriesByName(const ImageListEntry& a, const ImageListEntry& b, bool ascending);

// The positions of `entries` in name order, as CompareEntriesByName() orders them for `locale`;
// each name's key is made once, so that large lists sort fast.
std::vector<size_t> EntriesInNameOrder(
    const std::vector<ImageListEntry>& entries, bool ascending, const QLocale& locale = QLocale());

enum class SizeKey {
    Width,
    Height,
};

// Which size a size sort uses, and the flag's next state: successive sorts cycle through width
// ascending, width descending, height ascending and height descending.
SizeKey SizeKeyForSort(bool& sortedByWidthFlag, bool ascending);

// Size order by `key`; a zero size stays at the end in both directions. Negative when a comes
// first, 0 when the order is not defined.
int CompareEntriesBySize(
    const ImageListEntry& a, const ImageListEntry& b, SizeKey key, bool ascending);

// Sorts in place with either order; entries the order leaves equal keep their relative order.
void SortEntriesByName(std::vector<ImageListEntry>& entries, bool ascending);
void SortEntriesBySize(std::vector<ImageListEntry>& entries, SizeKey key, bool ascending);

// The rows a selection helper selects.
struct RowSelection {
    int64_t first = 0;
    int64_t count = 0; // 0: nothing selected
};

// After removing: row −1 means the first row, a row past the end the last; nothing in an empty
// table.
RowSelection SelectRowStartingAtRow(int64_t row, int64_t rowCount);

// After adding a batch of `count` rows at `row` (−1: the first): those rows when the start row
// exists, else the last row. The first selected row is the one to scroll into view.
RowSelection SelectRowStartingAtRowWithCount(int64_t row, int64_t count, int64_t rowCount);

// The entries at the given indexes, in ascending index order (indexes out of range are
// skipped); none when that selects nothing.
std::optional<std::vector<ImageListEntry>> GetItemsForIndexSet(
    const std::vector<ImageListEntry>& list, const std::vector<int64_t>& indexes);

// The plural ending of the count label: "s" for 2 or more entries.
std::string ImageCountPluralEnding(int64_t count);

// Convert, Convert All, Remove and Remove All are enabled exactly when the list holds an entry.
bool ListCommandsEnabled(const std::vector<ImageListEntry>* list);
