// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Carrying out a share of a plan: each entry exactly as the plan says, into the very paths it
// names. No name is looked for again: an output whose path is taken by a file that this plan
// did not write fails (unless the plan overwrites), and one that an earlier attempt wrote, as its
// record in the plan's done folder shows, is done before. Called on the main thread; up to
// `jobs` entries convert at once on threads of their own.

#include "BatchRun.h"
#include "PlanFile.h"
#include "RunPlan.h"

#include <functional>

struct PlanRunReport {
    // Outputs written and failures, in plan order; `cancelled` when the run stopped early.
    RunReport run;
    // Outputs an earlier attempt wrote, with the source and size variant of each.
    std::vector<std::filesystem::path> doneBefore;
    std::vector<std::filesystem::path> doneBeforeSources;
    std::vector<std::string> doneBeforeVariants;
    // When the share began, in nanoseconds since the epoch by this machine's clock: the order of
    // attempts of a share, for the merged reports of a run.
    int64_t startedNs = 0;
};

// How a share goes; `progress` is called one call at a time with a RunStatus code, the number
// of entries begun or ended, and the source's file name.
struct PlanRunHooks {
    std::function<bool()> isCancelled;
    std::function<void(int code, int64_t index, const std::string& fileName)> progress;
};

// The entries (of the share) of a plan converted into place. With `plan`, each output is
// recorded in DoneFile(plan, shard) before it is moved into place, and outputs recorded there
// by earlier attempts are not written again; without, nothing is recorded. Each output is
// written as a run writes it: into a temporary file beside it, then moved into place. The
// temporary file's name holds the share, the entry's position and the output's index
// (".kst-K-of-N-P-k.ext") and it is noted in the share's records before it is made, so that an
// attempt of the same share run again removes what a killed one left, and only that (without
// `plan`, it is named as an ordinary run's). False, with
// the reason, when the run cannot start at all: the options of the header are not usable, the
// records cannot be read or written.
bool ExecutePlan(const PlanHeader& header, const std::vector<PlanEntry>& entries,
    const std::filesystem::path& plan, const Shard& shard, const FileConverter& convert,
    const FileSetConverter& convertSet, size_t jobs, const PlanRunHooks& hooks,
    PlanRunReport& report, std::string* reason);

// The plan of a run, as PlanRun() decides it, with each source's size and modification time;
// `plan` is used up as its entries are made. Sources that cannot be looked at are left out and
// named in `unreadable` with the reason.
std::vector<PlanEntry> MakePlanEntries(
    std::vector<PlannedOutput> plan, size_t variantCount, std::vector<FileFailure>& unreadable);
