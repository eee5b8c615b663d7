// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A plan of a run before anything is written: the output path each input would get, with the
// inputs that would write the same file and the outputs that would replace their own source.
// Creates nothing; any thread.

#include "BatchRun.h"
#include "ImageListEntry.h"
#include "RenamePattern.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

struct PlannedOutput {
    std::filesystem::path source;
    std::filesystem::path destination;
    // The earlier output (index in the plan) that would write the same file, when overwriting.
    // Without variants the plan holds one output per input, in run order.
    std::optional<size_t> sameFileAs;
    bool replacesSource = false;
    size_t input = 0; // index in the run
    std::string variant; // the size variant's name; empty without variants
};

std::vector<PlannedOutput> PlanRun(const std::vector<ImageListEntry>& snapshot,
    const std::filesystem::path& destination, const RenameSettings& rename, int32_t outputType,
    bool maintainDirectory, bool overwrite);

// The plan of a run of several sizes: for each input, one output per variant, in the order of
// the variants (a variant's own output type replaces `outputType`). No variants: as above.
// `singleImageIntoDestination` as RunHost::singleImageIntoDestination() says (the form above:
// true, as the window runs).
std::vector<PlannedOutput> PlanRun(const std::vector<ImageListEntry>& snapshot,
    const std::filesystem::path& destination, const RenameSettings& rename, int32_t outputType,
    bool maintainDirectory, bool overwrite, const std::vector<SizeVariant>& variants,
    bool singleImageIntoDestination = true);

// Empty when no two variants of `plan` would write the same file; otherwise which, in plain
// words.
std::string VariantsWritingSameFile(const std::vector<PlannedOutput>& plan);

// The other inputs of `plan` (indexes in it) that would write the same file as input `index`,
// earlier or later in the run; empty when `index` is out of range.
std::vector<size_t> InputsWritingSameFile(const std::vector<PlannedOutput>& plan, size_t index);
