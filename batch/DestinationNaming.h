// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where each output of a run goes: its folder (the destination, or the image's place below the
// folder the user added, mirrored under it) and its file name (rename pattern, extension of
// what the file holds, collision rule). Runs on the conversion worker; any thread.

#include "ImageListEntry.h"
#include "RenamePattern.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

// The folder for one image's output. With `maintainDirectory` and a parent folder (the folder
// the user added, in which the image was found), the image's sub-folders below the parent are
// repeated below the destination and created; otherwise, or when they cannot be created, the
// destination itself. `create` false only computes the folder (for a plan).
std::filesystem::path GetDestinationFolderURL(const std::filesystem::path& source,
    const std::filesystem::path& destination, const std::optional<std::filesystem::path>& parent,
    bool maintainDirectory, bool create = true);

// The folder for the output of `entry` in a run of `runSize` images. With
// `singleImageIntoDestination` (the window's run of one row) a run of one image writes straight
// into the destination, whatever its folder; otherwise, and for every run of several images, as
// GetDestinationFolderURL() decides: a folder given on the command line keeps its tree even when
// it holds one image.
std::filesystem::path RunOutputFolder(const ImageListEntry& entry,
    const std::filesystem::path& destination, size_t runSize, bool singleImageIntoDestination,
    bool maintainDirectory, bool create = true);

// Why no output of a run can go into `folder`, told once before the run instead of once for
// each file: it does not exist, it is not a folder, or this user cannot make files in it (no
// permission, a read-only file system), as an English sentence that ReasonTexts translates.
// Empty when outputs can be written there. Looks only; creates nothing.
std::string DestinationFolderProblem(const std::filesystem::path& folder);

// The extension (without the dot) for an output type code; empty for 0.
std::string GetImageExtension(int32_t outputType);

// The extension an output of `source` gets: the source's own, letter case kept, when the output
// keeps the source's format; the extension of what the output holds otherwise ("photo.cr2" gives
// "jpg"). A non-zero `outputType` names the output's format directly.
std::string OutputExtension(const std::filesystem::path& source, int32_t outputType);

// The output file of one image: base name from the rename template (or the source's), the output
// extension, and either that exact path (`overwrite`) or the first free one among "b.e",
// "b 1.e", "b 2.e"... A free name is one where nothing exists and that is not in `reserved`;
// the name chosen is added to `reserved`, so that files decided before they are written do not
// get the same name. `suffix` (an output of several sizes) follows the base name.
std::filesystem::path GetDestinationFileURL(const std::filesystem::path& source,
    const std::filesystem::path& folder, const std::optional<RenameTemplate>& nameTemplate,
    bool usesSourceName, int64_t number, int32_t numberPosition, int32_t outputType, bool overwrite,
    std::set<std::filesystem::path>* reserved = nullptr, const std::string& suffix = {});
