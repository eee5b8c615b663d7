// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ImageListEntry.h"

#include <filesystem>
#include <optional>

// A list entry for a path, with the folder it was added with when it came from a walk.
inline ImageListEntry entryFor(
    const std::filesystem::path& image, std::optional<std::filesystem::path> parent = std::nullopt)
{
    ImageListEntry e;
    e.imageURL = image;
    e.parentFolderName = std::move(parent);
    return e;
}
