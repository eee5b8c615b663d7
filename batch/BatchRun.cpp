// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchRun.h"

#include "DestinationNaming.h"

#include <set>

bool ConvertInProcess(const std::filesystem::path& source, const std::filesystem::path& destination,
    const ImageConversion& request, const FileAttributes* attributes, std::string* reason)
{
    return ConvertImageFormatFromURL(source, destination, request, attributes, reason);
}

std::optional<FileAttributes> GetFileAttributes(
    const std::filesystem::path& source, bool preserveCreationDate, bool preserveModificationDate)
{
    if (!preserveCreationDate || !preserveModificationDate)
        return std::nullopt;
    std::error_code ec;
    const auto modified = std::filesystem::last_write_time(source, ec);
    if (ec)
        return std::nullopt;
    FileAttributes attributes;
    attributes.hasModificationTime = true;
    attributes.modificationTime = modified;
    return attributes;
}

namespace {

struct RunNaming {
    std::optional<RenameTemplate> nameTemplate;
    // Names promised in this run, so that a name is never given twice even before its file
    // exists.
    std::set<std::filesystem::path> reserved;
    bool usesSourceName = false;
    int32_t numberPosition = 0;
    int64_t startNumber = 0;
};

void convertOne(const ImageListEntry& entry, const std::filesystem::path& folder, int64_t number,
    RunNaming& naming, const ImageConversion& request, RunHost& host, const FileConverter& convert,
    RunReport& report)
{
    const std::filesystem::path source = entry.imageURL;
    const std::filesystem::path file = GetDestinationFileURL(source, folder, naming.nameTemplate,
        naming.usesSourceName, number, naming.numberPosition, request.options.outputType,
        host.overwriteExisting(), &naming.reserved);
    const std::optional<FileAttributes> attributes
        = GetFileAttributes(source, host.preserveCreationDate(), host.preserveModificationDate());
    std::string reason;
    if (convert(source, file, request, attributes ? &*attributes : nullptr, &reason)) {
        ++report.written;
        report.outputs.push_back(file);
    } else {
        report.failures.push_back(
            { source, file, reason.empty() ? "the conversion failed" : reason });
    }
}

} // namespace

RunReport ConvertImage(const std::vector<ImageListEntry>& snapshot,
    const std::filesystem::path& destination, RunHost& host, const FileConverter& convert)
{
    RunReport report;
    report.entries = static_cast<int64_t>(snapshot.size());
    report.destination = destination;
    if (snapshot.empty())
        return report;

    // 1. Options, once for the whole run.
    ImageConversion request {};
    if (!IsConversionOptionsValid(&request, host.conversionControls(), host))
        return report;
    report.started = true;

    // 2. Rename settings, once for the whole run.
    RunNaming naming;
    const RenameSettings rename = host.renameSettings();
    naming.nameTemplate
        = CheckAndGetNewFileName(rename, &naming.usesSourceName, &naming.numberPosition);
    naming.startNumber = rename.startNumber;

    host.clearCancel();
    host.beginProgress(report.entries);
    host.changeProgressStatus(kRunStatusBegun, 0, "");

    if (snapshot.size() == 1) {
        // A single image goes straight into the destination, whatever its folder.
        const ImageListEntry& entry = snapshot.front();
        report.lastFileName = entry.imageURL.filename().string();
        host.changeProgressStatus(kRunStatusFileBegun, 1, report.lastFileName);
        convertOne(entry, destination, naming.startNumber, naming, request, host, convert, report);
    } else {
        for (size_t i = 0; i < snapshot.size(); ++i) {
            if (host.isCancelled()) {
                report.cancelled = true;
                break;
            }
            const ImageListEntry& entry = snapshot[i];
            report.lastFileName = entry.imageURL.filename().string();
            host.changeProgressStatus(
                kRunStatusFileBegun, static_cast<int64_t>(i) + 1, report.lastFileName);
            const std::filesystem::path folder = GetDestinationFolderURL(
                entry.imageURL, destination, entry.parentFolderName, host.maintainDirectory());
            convertOne(entry, folder, naming.startNumber + static_cast<int64_t>(i), naming, request,
                host, convert, report);
        }
    }

    host.changeProgressStatus(
        kRunStatusEnded, static_cast<int64_t>(report.entries), report.lastFileName);
    host.endProgress();
    if (!report.cancelled)
        host.runCompleted(report);
    else
        host.clearCancel();
    return report;
}

CompletionMessage CompletionMessageFor(const RunReport& report)
{
    if (report.entries < 2)
        return { "ResizeStatusMessage1", report.lastFileName, report.written, "" };
    return { "ResizeStatusMessage", "", report.written, report.written == 1 ? "" : "s" };
}
