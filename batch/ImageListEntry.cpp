// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageListEntry.h"

#include "FileHelpers.h"
#include "ImageSource.h"

#include <algorithm>
#include <cmath>
#include <set>

ImageListEntry MakeImageListEntry(const std::filesystem::path& image,
    const std::optional<std::filesystem::path>& parentFolder, const ImageSourceInfo& probe)
{
    ImageListEntry entry;
    entry.imageURL = image;
    entry.parentFolderName = parentFolder;
    entry.width = static_cast<float>(DisplayedWidth(probe));
    entry.height = static_cast<float>(DisplayedHeight(probe));
    entry.resolution = static_cast<float>(std::round(ResolutionX(probe)));
    return entry;
}

int CompareEntriesByName(const ImageListEntry& a, const ImageListEntry& b, bool ascending)
{
    const bool aHasPath = !a.imageURL.empty();
    const bool bHasPath = !b.imageURL.empty();
    if (!aHasPath || !bHasPath)
        return aHasPath == bHasPath ? 0 : (aHasPath ? -1 : 1);

    int result
        = CompareFileNames(a.imageURL.parent_path().string(), b.imageURL.parent_path().string());
    if (result == 0)
        result = CompareFileNames(a.imageURL.filename().string(), b.imageURL.filename().string());
    return ascending ? result : -result;
}

SizeKey SizeKeyForSort(bool& sortedByWidthFlag, bool ascending)
{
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
    if (va == 0.0f || vb == 0.0f)
        return (va == 0.0f) == (vb == 0.0f) ? 0 : (va == 0.0f ? 1 : -1);
    if (va == vb)
        return 0;
    const int result = va < vb ? -1 : 1;
    return ascending ? result : -result;
}

void SortEntriesByName(std::vector<ImageListEntry>& entries, bool ascending)
{
    std::stable_sort(entries.begin(), entries.end(), [ascending](const auto& a, const auto& b) {
        return CompareEntriesByName(a, b, ascending) < 0;
    });
}

void SortEntriesBySize(std::vector<ImageListEntry>& entries, SizeKey key, bool ascending)
{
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
    if (row >= 0 && row < rowCount)
        return { row, std::clamp<int64_t>(count, 1, rowCount - row) };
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
        if (index >= 0 && index < static_cast<int64_t>(list.size()))
            items.push_back(list[static_cast<size_t>(index)]);
    }
    if (items.empty())
        return std::nullopt;
    return items;
}

std::string ImageCountPluralEnding(int64_t count)
{
    return count >= 2 ? "s" : "";
}

bool ListCommandsEnabled(const std::vector<ImageListEntry>* list)
{
    return list && !list->empty();
}
