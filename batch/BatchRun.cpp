// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchRun.h"

#include "DestinationNaming.h"

#include <algorithm>
#include <deque>
#include <future>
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

// One file of a run: decided in run order, converted possibly on another thread.
struct FileJob {
    std::filesystem::path source;
    std::filesystem::path destination;
    std::optional<FileAttributes> attributes;
    bool written = false;
    std::string reason;
};

FileJob prepare(const ImageListEntry& entry, const std::filesystem::path& folder, int64_t number,
    RunNaming& naming, const ImageConversion& request, RunHost& host)
{
    FileJob job;
    job.source = entry.imageURL;
    job.destination = GetDestinationFileURL(job.source, folder, naming.nameTemplate,
        naming.usesSourceName, number, naming.numberPosition, request.options.outputType,
        host.overwriteExisting(), &naming.reserved);
    job.attributes = GetFileAttributes(
        job.source, host.preserveCreationDate(), host.preserveModificationDate());
    return job;
}

void execute(FileJob& job, const ImageConversion& request, const FileConverter& convert)
{
    job.written = convert(job.source, job.destination, request,
        job.attributes ? &*job.attributes : nullptr, &job.reason);
    if (!job.written && job.reason.empty())
        job.reason = "the conversion failed";
}

} // namespace

RunReport ConvertImage(const std::vector<ImageListEntry>& snapshot,
    const std::filesystem::path& destination, RunHost& host, const FileConverter& convert,
    size_t jobs)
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

    // Files are decided and begun in run order; up to `jobs` of them convert at once. Once a
    // cancel comes no file is begun, and the files in flight finish.
    std::vector<FileJob> files;
    files.reserve(snapshot.size());
    std::deque<std::future<void>> inFlight;
    const size_t parallel = std::max<size_t>(jobs, 1);
    for (size_t i = 0; i < snapshot.size(); ++i) {
        // A single image is never cancelled before it starts.
        if (snapshot.size() > 1 && host.isCancelled()) {
            report.cancelled = true;
            for (size_t left = i; left < snapshot.size(); ++left)
                report.notBegun.push_back(snapshot[left].imageURL);
            break;
        }
        const ImageListEntry& entry = snapshot[i];
        report.lastFileName = entry.imageURL.filename().string();
        host.changeProgressStatus(
            kRunStatusFileBegun, static_cast<int64_t>(i) + 1, report.lastFileName);
        // A single image goes straight into the destination, whatever its folder.
        const std::filesystem::path folder = snapshot.size() == 1
            ? destination
            : GetDestinationFolderURL(
                entry.imageURL, destination, entry.parentFolderName, host.maintainDirectory());
        files.push_back(prepare(
            entry, folder, naming.startNumber + static_cast<int64_t>(i), naming, request, host));
        FileJob& job = files.back();
        if (parallel == 1) {
            execute(job, request, convert);
            continue;
        }
        if (inFlight.size() == parallel) {
            inFlight.front().wait();
            inFlight.pop_front();
        }
        inFlight.push_back(std::async(std::launch::async, [&job, &request, &convert] {
            execute(job, request, convert);
            EngineThreadShutdown();
        }));
    }
    for (auto& running : inFlight)
        running.wait();
    for (const FileJob& job : files) {
        if (job.written) {
            ++report.written;
            report.outputs.push_back(job.destination);
        } else {
            report.failures.push_back({ job.source, job.destination, job.reason });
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
    CompletionMessage message { "ResizeStatusMessage", "", report.written,
        report.written == 1 ? "" : "s", nullptr, 0, "" };
    if (report.entries < 2 && report.written == 1) {
        message.key = "ResizeStatusMessage1";
        message.fileName = report.lastFileName;
        message.pluralEnding.clear();
    }
    if (!report.failures.empty()) {
        message.failedKey = "ResizeFailedMessage";
        message.failedCount = static_cast<int64_t>(report.failures.size());
        message.failedPluralEnding = message.failedCount == 1 ? "" : "s";
    }
    return message;
}
