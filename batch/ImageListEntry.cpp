// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageListEntry.h"

#include "ImageSource.h"
#include "NameOrder.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <set>

namespace {

// An entry's place in the name order; none for an entry without a path.
struct NameKeys {
    // Compared first, so entries group by containing folder.
    NameSortKey folder;
    NameSortKey name;
};

std::optional<NameKeys> nameKeys(const NameCollator& collator, const ImageListEntry& entry)
{
    // An entry without a path has no keys; compareNameKeys puts it last.
    if (entry.imageURL.empty())
        return std::nullopt;
    return NameKeys { collator.key(entry.imageURL.parent_path().string()),
        collator.key(entry.imageURL.filename().string()) };
}

int compareNameKeys(
    const std::optional<NameKeys>& a, const std::optional<NameKeys>& b, bool ascending)
{
    // This result is not negated, so an entry without keys stays after every keyed one in both
    // directions; two keyless entries tie.
    if (!a || !b)
        return bool(a) == bool(b) ? 0 : (a ? -1 : 1);
    int result = a->folder.compare(b->folder);
    if (result == 0)
        result = a->name.compare(b->name);
    return ascending ? result : -result;
}

} // namespace

ImageListEntry MakeImageListEntry(const std::filesystem::path& image,
    const std::optional<std::filesystem::path>& parentFolder, const ImageSourceInfo& probe)
{
    ImageListEntry entry;
    entry.imageURL = image;
    entry.parentFolderName = parentFolder;
    entry.width = static_cast<float>(DisplayedWidth(probe));
    entry.height = static_cast<float>(DisplayedHeight(probe));
    // std::round sends halves away from zero: 71.5 gives 72.
    entry.resolution = static_cast<float>(std::round(ResolutionX(probe)));
    return entry;
}

int CompareEntriesByName(const ImageListEntry& a, const ImageListEntry& b, bool ascending)
{
    // Builds a collator and keys on every call; EntriesInNameOrder makes each key once for whole
    // sorts.
    const NameCollator collator;
    return compareNameKeys(nameKeys(collator, a), nameKeys(collator, b), ascending);
}

SizeKey SizeKeyForSort(bool& sortedByWidthFlag, bool ascending)
{
    // Trace with the flag true: ascending gives Width and keeps it; descending gives Width and
    // clears it, so the next sort uses Height, and a descending Height sort sets it back.
    const SizeKey key = sortedByWidthFlag ? SizeKey::Width : SizeKey::Height;
    if (!ascending)
        sortedByWidthFlag = !sortedByWidthFlag;
    return key;
}

int CompareEntriesBySize(
    const ImageListEntry& a, const ImageListEntry& b, SizeKey key, bool ascending)
{
    const float va = key == SizeKey::Width ? a.width : a.height;
    const float vb = key == SizeKey::Width ? b.width : b.height;
    // Zero sizes go last in both directions because this result is not negated; two zeros tie.
    if (va == 0.0f || vb == 0.0f)
        return (va == 0.0f) == (vb == 0.0f) ? 0 : (va == 0.0f ? 1 : -1);
    if (va == vb)
        return 0;
    const int result = va < vb ? -1 : 1;
    return ascending ? result : -result;
}

void SortEntriesByName(std::vector<ImageListEntry>& entries, bool ascending)
{
    std::vector<ImageListEntry> sorted;
    sorted.reserve(entries.size());
    // Moves each entry into its place in the permutation; `entries` is then replaced, so its
    // moved-from elements are never read.
    for (const size_t i : EntriesInNameOrder(entries, ascending))
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

void SortEntriesBySize(std::vector<ImageListEntry>& entries, SizeKey key, bool ascending)
{
    // stable_sort keeps entries of equal size in their current order.
    std::stable_sort(
        entries.begin(), entries.end(), [key, ascending](const auto& a, const auto& b) {
            return CompareEntriesBySize(a, b, key, ascending) < 0;
        });
}

RowSelection SelectRowStartingAtRow(int64_t row, int64_t rowCount)
{
    if (rowCount <= 0)
        return {};
    if (row == -1)
        row = 0;
    // A row past the end becomes the last: row 5 of 3 rows gives row 2; other negative rows select
    // nothing.
    if (row >= rowCount)
        row = rowCount - 1;
    if (row < 0)
        return {};
    return { row, 1 };
}

RowSelection SelectRowStartingAtRowWithCount(int64_t row, int64_t count, int64_t rowCount)
{
    if (row == -1)
        row = 0;
    // Count is clamped to the rows that remain: row 8, count 5, 10 rows gives {8, 2}; a count of 0
    // still selects one row.
    if (row >= 0 && row < rowCount)
        return { row, std::clamp<int64_t>(count, 1, rowCount - row) };
    // A start row that does not exist, such as −2 or one past the end, selects the last row.
    if (rowCount > 0)
        return { rowCount - 1, 1 };
    return {};
}

std::optional<std::vector<ImageListEntry>> GetItemsForIndexSet(
    const std::vector<ImageListEntry>& list, const std::vector<int64_t>& indexes)
{
    // An index set: ascending, each index once.
    const std::set<int64_t> ordered(indexes.begin(), indexes.end());
    std::vector<ImageListEntry> items;
    for (int64_t index : ordered) {
        // Indexes come ascending and once each from the set; indexes out of range are dropped
        // silently.
        if (index >= 0 && index < static_cast<int64_t>(list.size()))
            items.push_back(list[static_cast<size_t>(index)]);
    }
    if (items.empty())
        return std::nullopt;
    return items;
}

std::string ImageCountPluralEnding(int64_t count)
{
    // 0, 1 and negative counts get no ending.
    return count >= 2 ? "s" : "";
}

bool ListCommandsEnabled(const std::vector<ImageListEntry>* list)
{
    // A null list counts as empty.
    return list && !list->empty();
}

std::vector<size_t> EntriesInNameOrder(
    const std::vector<ImageListEntry>& entries, bool ascending, const QLocale& locale)
{
    const NameCollator collator(locale);
    std::vector<std::optional<NameKeys>> keys;
    keys.reserve(entries.size());
    for (const ImageListEntry& entry : entries)
        keys.push_back(nameKeys(collator, entry));
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting positions, not entries, avoids moving entries during the sort; stability keeps
    // entries that compare equal (the same path, or no path) in their input order.
    std::stable_sort(order.begin(), order.end(),
        [&](size_t a, size_t b) { return compareNameKeys(keys[a], keys[b], ascending) < 0; });
    return order;
}
