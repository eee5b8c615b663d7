// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A plan of a run before anything is written: the output path each input would get, with the
// inputs that would write the same file and the outputs that would replace their own source.
// Creates nothing; any thread.

#include "ImageListEntry.h"
#include "RenamePattern.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

struct PlannedOutput {
    std::filesystem::path source;
    std::filesystem::path destination;
    // The earlier input (index in the run) that would write the same file, when overwriting.
    std::optional<size_t> sameFileAs;
    bool replacesSource = false;
};

std::vector<PlannedOutput> PlanRun(const std::vector<ImageListEntry>& snapshot,
    const std::filesystem::path& destination, const RenameSettings& rename, int32_t outputType,
    bool maintainDirectory, bool overwrite);

// The other inputs of `plan` (indexes in it) that would write the same file as input `index`,
// earlier or later in the run; empty when `index` is out of range.
std::vector<size_t> InputsWritingSameFile(const std::vector<PlannedOutput>& plan, size_t index);
