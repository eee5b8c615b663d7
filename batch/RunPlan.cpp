// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunPlan.h"

#include "DestinationNaming.h"

#include <map>
#include <set>

namespace {

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec))
        return true;
    return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

} // namespace

std::vector<PlannedOutput> PlanRun(const std::vector<ImageListEntry>& snapshot,
    const std::filesystem::path& destination, const RenameSettings& rename, int32_t outputType,
    bool maintainDirectory, bool overwrite)
{
    return PlanRun(
        snapshot, destination, rename, outputType, maintainDirectory, overwrite, {}, true);
}

std::vector<PlannedOutput> PlanRun(const std::vector<ImageListEntry>& snapshot,
    const std::filesystem::path& destination, const RenameSettings& rename, int32_t outputType,
    bool maintainDirectory, bool overwrite, const std::vector<SizeVariant>& variants,
    bool singleImageIntoDestination)
{
    // Without variants, one output of the run's own.
    std::vector<SizeVariant> outputs = variants;
    if (outputs.empty())
        outputs.emplace_back();
    bool usesSourceName = false;
    int32_t position = 0;
    const auto nameTemplate = CheckAndGetNewFileName(rename, &usesSourceName, &position);
    std::set<std::filesystem::path> reserved;
    // By the output's normal form's bytes: a set of paths would hold each one's parts too.
    std::map<std::string, size_t> firstWriter;
    std::vector<PlannedOutput> plan;
    for (size_t i = 0; i < snapshot.size(); ++i) {
        const ImageListEntry& entry = snapshot[i];
        // One folder per input, shared by all of its variants, so a variant's subfolder is always
        // taken under it.
        const std::filesystem::path folder = RunOutputFolder(entry, destination, snapshot.size(),
            singleImageIntoDestination, maintainDirectory, false);
        for (const SizeVariant& variant : outputs) {
            PlannedOutput output;
            output.source = entry.imageURL;
            output.input = i;
            output.variant = variant.name;
            // The number is the input's, not the output's: with startNumber 5, input 2 gets 7 for
            // each of its variants. `reserved` goes to every call of the run, across inputs and
            // variants.
            output.destination = GetDestinationFileURL(entry.imageURL,
                variant.subfolder.empty() ? folder : folder / variant.subfolder, nameTemplate,
                usesSourceName, rename.startNumber + static_cast<int64_t>(i), position,
                variant.outputType.value_or(outputType), overwrite, &reserved, variant.suffix);
            // Only the first output with a given normalized destination is kept in the map; a
            // later one points back to it. For example, if outputs 0 and 3 both normalize to one
            // path, plan[3].sameFileAs is 0. The match is lexical only, so two spellings through a
            // symbolic link are not matched.
            if (auto [it, inserted]
                = firstWriter.emplace(output.destination.lexically_normal().native(), plan.size());
                !inserted)
                output.sameFileAs = it->second;
            // True when the source is the destination. This is judged through the filesystem,
            // unlike the lexical match above.
            output.replacesSource = sameFile(output.source, output.destination);
            plan.push_back(std::move(output));
        }
    }
    return plan;
}

std::vector<size_t> InputsWritingSameFile(const std::vector<PlannedOutput>& plan, size_t index)
{
    std::vector<size_t> others;
    if (index >= plan.size())
        return others;
    // This uses the same lexical key as `firstWriter` in PlanRun. It scans the whole plan, so
    // outputs both before and after `index` are found.
    const std::filesystem::path key = plan[index].destination.lexically_normal();
    for (size_t i = 0; i < plan.size(); ++i) {
        if (i != index && plan[i].destination.lexically_normal() == key)
            others.push_back(i);
    }
    return others;
}

std::string VariantsWritingSameFile(const std::vector<PlannedOutput>& plan)
{
    for (const PlannedOutput& output : plan) {
        if (!output.sameFileAs)
            continue;
        const PlannedOutput& earlier = plan[*output.sameFileAs];
        // Two inputs of one variant writing one file are skipped here. Only a clash between
        // different variant names is reported, and only the first one met.
        if (earlier.variant == output.variant)
            continue;
        return "the sizes \"" + earlier.variant + "\" (of " + earlier.source.string() + ") and \""
            + output.variant + "\" (of " + output.source.string() + ") would both write "
            + output.destination.string();
    }
    return {};
}
