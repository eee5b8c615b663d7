// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Adding images to the list: folders are walked (with or without their sub-folders), each
// candidate file passes the acceptance test and is probed, the new batch is ordered like the
// list and inserted as one block. The walk runs on an adding worker; what it shows and whether it
// should stop are asked of a host. The probe is a function, so that it can run wherever decoding
// user files is safe.

#include "ImageListEntry.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ImageSourceInfo;

// Reads a file's header for the list: true when the first image could be opened.
using ImageProbe = std::function<bool(const std::filesystem::path&, ImageSourceInfo&)>;

// The probe in this process (the engine's OpenImageSourceInfo).
bool ProbeInProcess(const std::filesystem::path& file, ImageSourceInfo& info);

// What the walk reports and asks while it runs.
class AddHost {
public:
    virtual ~AddHost() = default;
    // The walk starts with `found` items known (the given URLs).
    virtual void beginAdding(int64_t found) = 0;
    virtual void itemFound() = 0; // one more walked item
    virtual void imageAdded() = 0; // one more entry made
    virtual void endAdding() = 0;
    // A file that was looked at and not added (not an image, empty).
    virtual void itemSkipped(const std::filesystem::path&) { }
    // A file or folder that could not be read (no permission, a path past the system's length
    // limit...), with the plain reason: whatever it holds is missing from the list.
    virtual void itemFailed(const std::filesystem::path&, const std::string& /*reason*/) { }
    virtual bool isCancelled() = 0; // read between items
};

// How the list is sorted, so that a new batch can be ordered the same way.
struct ListSortDescriptor {
    enum class Key {
        Name,
        Size,
        Other,
    };
    Key key = Key::Name;
    bool ascending = true;
};

// The extensions accepted without a probe, and those never taken for images. Both are compared
// exactly (letter case matters).
const std::vector<std::string>& ImageTypes();
const std::vector<std::string>& NonImageTypes();

// Whether a file may enter the list: not empty, then by its extension (accepted, or excluded),
// otherwise whether the probe can open it.
bool IsSupportedImageFile(const std::filesystem::path& file, const ImageProbe& probe);

// The entry of one file: tested, probed (a `.webp` file the probe rejects is measured by
// libwebp), or none when it is not to be added.
std::optional<ImageListEntry> MakeEntry(const std::filesystem::path& file,
    const std::optional<std::filesystem::path>& parentFolder, const ImageProbe& probe);

// Walks the given files and folders in order and makes their entries: folders give their
// non-hidden files (sub-folders too when `recursive`; a folder reached twice, through a link or
// otherwise, is walked once), each with that folder as its parent. A folder or file that cannot
// be read is reported to the host as failed, with its reason. Stops at the next item once
// the host says cancel; what was collected stays, in walk order. Otherwise the batch is ordered
// by `sort` (which may advance `sortedByWidthFlag`).
std::vector<ImageListEntry> CollectEntries(const std::vector<std::filesystem::path>& urls,
    bool recursive, const std::optional<ListSortDescriptor>& sort, bool& sortedByWidthFlag,
    AddHost& host, const ImageProbe& probe);

// Inserts the batch as one block at `index` (at the end when beyond it, at the start when
// negative) and returns the index after the block.
int64_t InsertEntries(
    std::vector<ImageListEntry>& list, std::vector<ImageListEntry> batch, int64_t index);
