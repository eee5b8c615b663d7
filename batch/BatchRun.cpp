// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchRun.h"

#include "AtomicFile.h"
#include "DestinationNaming.h"
#include "FailureReason.h"
#include "FileHelpers.h"
#include "RunJournal.h"

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <sys/stat.h>

bool ConvertInProcess(const std::filesystem::path& source, const std::filesystem::path& output,
    const ImageConversion& request, const FileAttributes* attributes, std::string* reason)
{
    return ConvertImageFormatFromURL(source, output, request, attributes, reason);
}

bool ConvertSetInProcess(const std::filesystem::path& source, const ImageConversion& shared,
    std::vector<ConversionOutput>& outputs)
{
    ImageConversion request = shared;
    request.sourceURL = source;
    return PerformImageConversions(request, outputs);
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

FileFailure MakeFileFailure(const std::filesystem::path& source,
    const std::filesystem::path& destination, const std::string& text)
{
    FailureReason explained = ExplainFailure(text);
    return { source, destination, std::move(explained.reason), std::move(explained.details) };
}

namespace {

struct RunNaming {
    std::optional<RenameTemplate> nameTemplate;
    // Names promised in this run, so that a name is never given twice even before its file
    // exists. Guarded by `mutex`: files moved into place on other threads take names too.
    std::set<std::filesystem::path> reserved;
    std::mutex mutex;
    bool usesSourceName = false;
    int32_t numberPosition = 0;
    int64_t startNumber = 0;
    bool overwrite = false;
    // The folders whose leftover temporary files were removed (run thread only).
    std::set<std::filesystem::path> swept;
};

// One output of one file of a run.
struct OutputJob {
    std::filesystem::path destination; // as decided
    std::filesystem::path written; // where the output went, when it was written
    std::filesystem::path temporary; // the run's own, while the output converts
    // The name the output is numbered from when its name is taken ("b" of "b 1.e", and "e").
    std::string baseName;
    std::string extension;
    std::filesystem::path destinationKey; // resolved
    bool ok = false;
    std::string reason;
    ConversionOutcome outcome;
    std::optional<TrashEntry> replaced; // the file the output replaced, now in the Trash
};

// One file of a run: decided in run order, converted possibly on another thread. Its outputs
// are in the order of the run's slots.
struct FileJob {
    std::filesystem::path source;
    // Resolved, to find files of the run that read or write the same file.
    std::filesystem::path sourceKey;
    std::optional<FileAttributes> attributes;
    std::vector<OutputJob> outputs;
};

// The run's journal, shared by the files' threads.
struct RunRecord {
    RunJournal journal;
    std::mutex mutex; // guards `error`
    std::string error;
};

std::filesystem::path resolved(const std::filesystem::path& path)
{
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : canonical;
}

// Whether `later` must wait for `earlier`: one writes what the other reads or writes.
bool conflicts(const FileJob& later, const FileJob& earlier)
{
    for (const OutputJob& output : later.outputs) {
        if (output.destinationKey == earlier.sourceKey)
            return true;
        for (const OutputJob& earlierOutput : earlier.outputs) {
            if (output.destinationKey == earlierOutput.destinationKey)
                return true;
        }
    }
    return std::any_of(earlier.outputs.begin(), earlier.outputs.end(),
        [&](const OutputJob& output) { return output.destinationKey == later.sourceKey; });
}

FileJob prepare(const ImageListEntry& entry, const std::filesystem::path& folder, int64_t number,
    RunNaming& naming, const std::vector<OutputSlot>& slots, RunHost& host)
{
    FileJob job;
    job.source = entry.imageURL;
    job.sourceKey = resolved(job.source);
    job.attributes = GetFileAttributes(
        job.source, host.preserveCreationDate(), host.preserveModificationDate());
    for (const OutputSlot& slot : slots) {
        OutputJob output;
        std::filesystem::path outputFolder = folder;
        if (!slot.subfolder.empty()) {
            // A folder that cannot be made fails this output alone, when its file is made.
            outputFolder /= slot.subfolder;
            std::error_code ec;
            std::filesystem::create_directories(outputFolder, ec);
        }
        // What killed runs left in the folder goes before this run writes there.
        if (naming.swept.insert(resolved(outputFolder)).second)
            RemoveLeftoverTemporaryFiles(outputFolder);
        {
            std::lock_guard lock(naming.mutex);
            output.destination = GetDestinationFileURL(job.source, outputFolder,
                naming.nameTemplate, naming.usesSourceName, number, naming.numberPosition,
                slot.options.outputType, naming.overwrite, &naming.reserved, slot.suffix);
        }
        output.extension = OutputExtension(job.source, slot.options.outputType);
        output.baseName = ApplyRenameTemplate(naming.nameTemplate, naming.usesSourceName,
                              naming.numberPosition, number, job.source.stem().string())
            + slot.suffix;
        output.destinationKey = resolved(output.destination);
        job.outputs.push_back(std::move(output));
    }
    return job;
}

} // namespace

// Moves the complete `temporary` over `destination`, after moving a file there to the Trash.
// Where the file system has hard links the old file is linked into the Trash and the new one
// renamed over it, so that the path never goes missing; elsewhere it is moved there first and
// put back if the new file cannot take its place.
bool ReplaceFileKeepingOld(const std::filesystem::path& temporary,
    const std::filesystem::path& destination, std::optional<TrashEntry>& replaced,
    std::string* reason, const std::function<void(const std::optional<TrashEntry>&)>& beforeMove)
{
    struct stat existing { };
    if (::lstat(destination.c_str(), &existing) != 0 || S_ISDIR(existing.st_mode)) {
        if (beforeMove)
            beforeMove(std::nullopt);
        return ReplaceWithTemporaryFile(temporary, destination, reason);
    }
    TrashEntry entry;
    bool linked = false;
    std::string trashReason;
    if (!MoveToTrash(destination, entry, &trashReason, TrashWay::Link, &linked)) {
        // The old file is never deleted: without a trash the output is not written over it.
        if (reason)
            *reason = "could not be written: the file it would replace cannot be moved to the "
                      "Trash ("
                + trashReason + ")";
        return false;
    }
    if (beforeMove)
        beforeMove(entry);
    if (!ReplaceWithTemporaryFile(temporary, destination, reason)) {
        if (linked) {
            DiscardTrashEntry(entry);
        } else if (std::string why; !RestoreFromTrash(entry, &why) && reason) {
            // Not lost: the old file waits in the Trash, where the user can restore it.
            *reason += "; the file it would have replaced stays in the Trash, as it could not be "
                       "put back ("
                + why + ")";
        }
        return false;
    }
    // A private file stays private when it is replaced, though it was no longer there to say so.
    if (!linked && S_ISREG(existing.st_mode))
        ::chmod(destination.c_str(), existing.st_mode & 0777);
    replaced = entry;
    return true;
}

namespace {

// The journal's lines for one output: before each try to move it into place, the record with
// the name tried (the try before it abandoned), and after the last, how it ended. Without a
// journal it does nothing.
class OutputLines {
public:
    OutputLines(RunRecord& record, JournalRecord line)
        : m_record(record)
        , m_line(std::move(line))
    {
    }

    void beforeMove(const std::filesystem::path& target, const std::optional<TrashEntry>& replaced)
    {
        if (!m_record.journal.isOpen())
            return;
        end(false);
        m_line.output = target;
        m_line.replaced = replaced;
        m_line.replacedSha256.clear();
        if (replaced && !HashFile(replaced->file, m_line.replacedSize, m_line.replacedSha256))
            m_line.replacedSha256.clear();
        std::string reason;
        if (m_record.journal.append(m_line, &reason))
            m_pending = true;
        else
            keep(reason);
    }

    void end(bool moved)
    {
        if (!m_pending)
            return;
        m_pending = false;
        std::string reason;
        if (!(moved ? m_record.journal.markMoved(m_line.number, &reason)
                    : m_record.journal.markAbandoned(m_line.number, &reason)))
            keep(reason);
    }

private:
    void keep(const std::string& reason)
    {
        std::lock_guard lock(m_record.mutex);
        m_record.error = reason;
    }

    RunRecord& m_record;
    JournalRecord m_line;
    bool m_pending = false;
};

// Moves a converted output into place: over an existing file only when overwriting (the file
// replaced goes to the Trash), otherwise at a free name. The journal's line for it is written
// before the move.
void moveIntoPlace(OutputJob& output, RunNaming& naming, OutputLines& lines)
{
    if (naming.overwrite) {
        output.ok = ReplaceFileKeepingOld(output.temporary, output.destination, output.replaced,
            &output.reason, [&](const std::optional<TrashEntry>& replaced) {
                lines.beforeMove(output.destination, replaced);
            });
        output.written = output.destination;
    } else {
        const std::filesystem::path folder = output.destination.parent_path();
        auto nextFreeName = [&] {
            std::lock_guard lock(naming.mutex);
            const std::filesystem::path next = GetUniqueURLInDirectory(
                folder, output.baseName, output.extension, &naming.reserved);
            naming.reserved.insert(next);
            return next;
        };
        output.ok = MoveTemporaryFileToFreeName(output.temporary, output.destination, nextFreeName,
            output.written, &output.reason,
            [&](const std::filesystem::path& target) { lines.beforeMove(target, std::nullopt); });
    }
    lines.end(output.ok);
}

// Converts each output into a temporary file of the run's own, all in one call of the
// converter, then moves each into place on its own. Whatever fails, the output's temporary file
// is removed, and only it; an output whose file cannot be made fails alone. Each output is
// recorded in the journal, when the run keeps one, before it is moved into place.
void execute(FileJob& job, RunNaming& naming, const ImageConversion& request,
    const std::vector<OutputSlot>& slots, const FileConverter& convert,
    const FileSetConverter& convertSet, RunRecord& record)
{
    std::vector<std::filesystem::path> temporaries;
    std::vector<TemporaryFileLock> locks(job.outputs.size());
    for (size_t k = 0; k < job.outputs.size(); ++k) {
        OutputJob& output = job.outputs[k];
        CreateTemporaryFile(output.destination.parent_path(), output.temporary, &output.reason,
            output.destination.extension().string(), &locks[k]);
        temporaries.push_back(output.temporary);
    }
    const std::vector<ConversionOutput> converted = ConvertOutputs(job.source, request, slots,
        temporaries, job.attributes ? &*job.attributes : nullptr, convert, convertSet);
    for (size_t k = 0; k < job.outputs.size(); ++k) {
        OutputJob& output = job.outputs[k];
        if (output.temporary.empty())
            continue;
        output.ok = converted[k].written;
        output.reason = converted[k].reason;
        output.outcome = converted[k].outcome;
    }
    for (OutputJob& output : job.outputs) {
        JournalRecord line;
        line.source = job.source;
        line.temporary = output.temporary;
        if (output.ok && record.journal.isOpen()
            && !HashFile(output.temporary, line.size, line.sha256)) {
            output.ok = false;
            output.reason = "cannot read the output back: " + output.temporary.string();
        }
        if (output.ok) {
            output.reason.clear();
            OutputLines lines(record, std::move(line));
            moveIntoPlace(output, naming, lines);
        }
        if (!output.ok) {
            std::error_code ec;
            if (!output.temporary.empty())
                std::filesystem::remove(output.temporary, ec);
            if (output.reason.empty())
                output.reason = "the conversion failed";
        }
    }
}

bool isPlainRelativeFolder(const std::filesystem::path& folder)
{
    if (folder.is_absolute() || folder.has_root_path())
        return false;
    for (const auto& part : folder) {
        if (part == ".." || part == ".")
            return false;
    }
    return true;
}

// The files converting at once, by their index in the run, and those that have ended on their
// threads since the run last reported.
struct InFlight {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<size_t> running;
    std::vector<size_t> ended;
};

} // namespace

bool MakeOutputSlots(const ConversionControlsSnapshot& controls,
    const std::vector<SizeVariant>& variants, OptionsHost& host, ImageConversion& request,
    std::vector<OutputSlot>& slots, const SizeVariant** unusable)
{
    slots.clear();
    if (unusable)
        *unusable = nullptr;
    if (!IsConversionOptionsValid(&request, controls, host))
        return false;
    if (variants.empty())
        slots.push_back({ {}, request.options, request.resize, {}, {} });
    for (const SizeVariant& variant : variants) {
        ImageConversion sized {};
        if (!IsConversionOptionsValid(&sized, variant.controls, host)) {
            if (unusable)
                *unusable = &variant;
            return false;
        }
        OutputSlot slot { variant.name, request.options, sized.resize, variant.subfolder,
            variant.suffix };
        if (variant.outputType)
            slot.options.outputType = *variant.outputType;
        slots.push_back(std::move(slot));
    }
    return true;
}

std::vector<ConversionOutput> ConvertOutputs(const std::filesystem::path& source,
    const ImageConversion& request, const std::vector<OutputSlot>& slots,
    const std::vector<std::filesystem::path>& temporaries, const FileAttributes* attributes,
    const FileConverter& convert, const FileSetConverter& convertSet)
{
    std::vector<ConversionOutput> results(slots.size());
    if (slots.size() == 1 && convert) {
        if (temporaries.front().empty())
            return results;
        ImageConversion fileRequest = request;
        fileRequest.options = slots.front().options;
        fileRequest.resize = slots.front().resize;
        fileRequest.outcome = &results.front().outcome;
        results.front().written = convert(
            source, temporaries.front(), fileRequest, attributes, &results.front().reason);
        return results;
    }
    std::vector<ConversionOutput> set;
    std::vector<size_t> made;
    for (size_t k = 0; k < slots.size(); ++k) {
        if (temporaries[k].empty())
            continue;
        made.push_back(k);
        ConversionOutput output;
        output.options = slots[k].options;
        output.resize = slots[k].resize;
        output.destinationURL = temporaries[k];
        set.push_back(std::move(output));
    }
    if (set.empty())
        return results;
    ImageConversion shared = request;
    shared.fileAttributes = attributes;
    convertSet(source, shared, set);
    for (size_t m = 0; m < made.size(); ++m)
        results[made[m]] = std::move(set[m]);
    return results;
}

std::string CheckSizeVariants(const std::vector<SizeVariant>& variants)
{
    std::set<std::pair<std::filesystem::path, std::string>> places;
    for (const SizeVariant& variant : variants) {
        const std::string label = "the size \"" + variant.name + "\"";
        if (!isPlainRelativeFolder(variant.subfolder))
            return label
                + " has a sub-folder that is not a plain folder name below the "
                  "destination: \""
                + variant.subfolder.string() + "\"";
        if (variant.suffix.find('/') != std::string::npos
            || variant.suffix.find('\0') != std::string::npos)
            return label + " has a name suffix with a \"/\": \"" + variant.suffix + "\"";
        if (variants.size() < 2)
            continue;
        if (variant.subfolder.empty() && variant.suffix.empty())
            return label
                + " needs a sub-folder or a name suffix of its own: with several sizes, it would "
                  "write over the others";
        const std::filesystem::path folder = variant.subfolder.lexically_normal();
        const std::filesystem::path key = folder.has_filename() ? folder : folder.parent_path();
        if (!places.emplace(key, variant.suffix).second)
            return label + " would write the same files as another size (sub-folder \""
                + key.string() + "\", suffix \"" + variant.suffix + "\")";
    }
    return {};
}

RunReport ConvertImage(const std::vector<ImageListEntry>& snapshot,
    const std::filesystem::path& destination, RunHost& host, const FileConverter& convert,
    size_t jobs)
{
    return ConvertImage(snapshot, destination, host, {}, convert, ConvertSetInProcess, jobs);
}

RunReport ConvertImage(const std::vector<ImageListEntry>& snapshot,
    const std::filesystem::path& destination, RunHost& host,
    const std::vector<SizeVariant>& variants, const FileConverter& convert,
    const FileSetConverter& convertSet, size_t jobs)
{
    RunReport report;
    report.entries = static_cast<int64_t>(snapshot.size());
    report.destination = destination;
    if (snapshot.empty())
        return report;
    report.refusal = CheckSizeVariants(variants);
    if (!report.refusal.empty())
        return report;
    // The names and the folder, once: a run that could write no file is refused whole instead of
    // failing once for each file. Every front end checks them earlier, with the same words; this
    // covers what changed meanwhile.
    const RenameSettings rename = host.renameSettings();
    if (const auto problem = CheckRenameSettings(rename)) {
        report.refusal = problem->reason;
        return report;
    }
    report.refusal = DestinationFolderProblem(destination);
    if (!report.refusal.empty())
        return report;

    // 1. Options, once for the whole run, and the size of each variant.
    ImageConversion request {};
    std::vector<OutputSlot> slots;
    if (!MakeOutputSlots(host.conversionControls(), variants, host, request, slots))
        return report;
    report.started = true;
    // Each file is converted into a temporary file that the run made, and moved into place here.
    request.fillDestination = true;

    // 2. Rename settings, once for the whole run.
    RunNaming naming;
    naming.nameTemplate
        = CheckAndGetNewFileName(rename, &naming.usesSourceName, &naming.numberPosition);
    naming.startNumber = rename.startNumber;
    naming.overwrite = host.overwriteExisting();

    // 3. The journal, before any file is written.
    RunRecord record;
    if (const std::filesystem::path folder = host.journalFolder(); !folder.empty()) {
        if (record.journal.open(folder, &report.journalError))
            report.journal = record.journal.path();
    }

    host.clearCancel();
    host.beginProgress(report.entries);
    host.changeProgressStatus(kRunStatusBegun, 0, "");

    // Files are decided and begun in run order; up to `jobs` of them convert at once. Once a
    // cancel comes no file is begun, and the files in flight finish.
    std::vector<FileJob> files;
    files.reserve(snapshot.size()); // jobs in flight hold references into it
    InFlight flight;
    // The thread of each file in flight, by index. A file's thread is joined as soon as the file
    // is reported ended: an ended thread that is never joined keeps its stack, so a long run
    // would hold one for every file it converted.
    std::vector<std::future<void>> threads(snapshot.size());
    const size_t parallel = std::max<size_t>(jobs, 1);
    // Files are counted as they end, so that the progress says how many are done. The host
    // hears of them on this thread only, whenever the run wakes.
    int64_t endedCount = 0;
    const auto reportEnded = [&](size_t i) {
        if (threads[i].valid())
            threads[i] = {};
        host.changeProgressStatus(
            kRunStatusFileEnded, ++endedCount, files[i].source.filename().string());
    };
    // Waits until `ready` holds (tested under the lock), reporting the files that end meanwhile.
    const auto waitReporting = [&](auto ready) {
        std::unique_lock lock(flight.mutex);
        for (;;) {
            flight.changed.wait(lock, [&] { return ready() || !flight.ended.empty(); });
            std::vector<size_t> ended;
            ended.swap(flight.ended);
            if (ended.empty())
                return;
            lock.unlock();
            for (size_t i : ended)
                reportEnded(i);
            lock.lock();
        }
    };
    // A single image is never cancelled before it starts. A cancel before file `i` leaves it and
    // every later one not begun.
    const auto cancelledBefore = [&](size_t i) {
        if (snapshot.size() < 2 || !host.isCancelled())
            return false;
        report.cancelled = true;
        for (size_t left = i; left < snapshot.size(); ++left)
            report.notBegun.push_back(snapshot[left].imageURL);
        return true;
    };
    for (size_t i = 0; i < snapshot.size(); ++i) {
        // A free place first, then the question: a cancel that comes while waiting for one
        // begins nothing more.
        waitReporting([&] { return flight.running.size() < parallel; });
        if (cancelledBefore(i))
            break;
        const ImageListEntry& entry = snapshot[i];
        const std::filesystem::path folder = RunOutputFolder(entry, destination, snapshot.size(),
            host.singleImageIntoDestination(), host.maintainDirectory());
        FileJob job = prepare(
            entry, folder, naming.startNumber + static_cast<int64_t>(i), naming, slots, host);
        // An earlier file that writes what this one reads or writes finishes first.
        waitReporting([&] {
            return std::none_of(flight.running.begin(), flight.running.end(),
                [&](size_t earlier) { return conflicts(job, files[earlier]); });
        });
        if (cancelledBefore(i))
            break;
        report.lastFileName = entry.imageURL.filename().string();
        host.changeProgressStatus(
            kRunStatusFileBegun, static_cast<int64_t>(i) + 1, report.lastFileName);
        files.push_back(std::move(job));
        FileJob& begun = files.back();
        if (parallel == 1) {
            execute(begun, naming, request, slots, convert, convertSet, record);
            reportEnded(i);
            continue;
        }
        {
            std::lock_guard lock(flight.mutex);
            flight.running.push_back(i);
        }
        threads[i] = std::async(std::launch::async, [&, i] {
            execute(files[i], naming, request, slots, convert, convertSet, record);
            EngineThreadShutdown();
            {
                std::lock_guard lock(flight.mutex);
                flight.running.erase(std::find(flight.running.begin(), flight.running.end(), i));
                flight.ended.push_back(i);
            }
            flight.changed.notify_all();
        });
    }
    waitReporting([&] { return flight.running.empty(); });
    for (const FileJob& job : files) {
        for (size_t k = 0; k < job.outputs.size(); ++k) {
            const OutputJob& output = job.outputs[k];
            if (output.ok) {
                ++report.written;
                report.outputs.push_back(output.written);
                report.outcomes.push_back(output.outcome);
                report.outputSources.push_back(job.source);
                report.outputVariants.push_back(slots[k].name);
                if (output.replaced)
                    report.trashed.push_back(*output.replaced);
            } else {
                report.failures.push_back(
                    MakeFileFailure(job.source, output.destination, output.reason));
                report.failures.back().variant = slots[k].name;
            }
        }
    }

    if (report.journalError.empty())
        report.journalError = record.error;
    if (record.journal.close())
        report.journal.clear();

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
    for (const ConversionOutcome& outcome : report.outcomes) {
        message.unchangedCount += outcome.origin == kOutputSourceUnchanged;
        message.sourceSmallerCount += outcome.origin == kOutputSourceSmaller;
    }
    return message;
}
