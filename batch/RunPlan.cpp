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
    bool usesSourceName = false;
    int32_t position = 0;
    const auto nameTemplate = CheckAndGetNewFileName(rename, &usesSourceName, &position);
    std::set<std::filesystem::path> reserved;
    std::map<std::filesystem::path, size_t> firstWriter;
    std::vector<PlannedOutput> plan;
    for (size_t i = 0; i < snapshot.size(); ++i) {
        const ImageListEntry& entry = snapshot[i];
        // A run of one image writes straight into the destination.
        const std::filesystem::path folder = snapshot.size() == 1
            ? destination
            : GetDestinationFolderURL(
                entry.imageURL, destination, entry.parentFolderName, maintainDirectory, false);
        PlannedOutput output;
        output.source = entry.imageURL;
        output.destination = GetDestinationFileURL(entry.imageURL, folder, nameTemplate,
            usesSourceName, rename.startNumber + static_cast<int64_t>(i), position, outputType,
            overwrite, &reserved);
        const std::filesystem::path key = output.destination.lexically_normal();
        if (auto [it, inserted] = firstWriter.emplace(key, i); !inserted)
            output.sameFileAs = it->second;
        output.replacesSource = sameFile(output.source, output.destination);
        plan.push_back(std::move(output));
    }
    return plan;
}

std::vector<size_t> InputsWritingSameFile(const std::vector<PlannedOutput>& plan, size_t index)
{
    std::vector<size_t> others;
    if (index >= plan.size())
        return others;
    const std::filesystem::path key = plan[index].destination.lexically_normal();
    for (size_t i = 0; i < plan.size(); ++i) {
        if (i != index && plan[i].destination.lexically_normal() == key)
            others.push_back(i);
    }
    return others;
}
