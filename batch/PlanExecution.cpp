// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlanExecution.h"

#include "AtomicFile.h"
#include "FailureReason.h"
#include "RunJournal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

enum class OutputState {
    Pending,
    Written,
    DoneBefore,
    Failed,
    Superseded,
};

struct OutputResult {
    OutputState state = OutputState::Pending;
    std::filesystem::path temporary;
    TemporaryFileLock lock; // held while the temporary file is ours to move or remove
    std::string reason;
    ConversionOutcome outcome;
};

struct EntryResult {
    bool begun = false;
    std::vector<OutputResult> outputs;
};

// What the entries of a share have in common while they convert.
struct ShareRun {
    const PlanHeader& header;
    std::vector<OutputSlot> slots;
    ImageConversion request {};
    const FileConverter& convert;
    const FileSetConverter& convertSet;
    const Shard& shard;
    std::map<std::filesystem::path, DoneRecord> records;
    DoneLog log;
    // The share's outputs, and the temporary files that earlier attempts began for them (those
    // of a killed one are left over), with the share of each attempt: this one, or another of
    // the plan's positions in another number of shares.
    std::set<std::filesystem::path> outputs;
    std::map<std::filesystem::path, Shard> begun;
    std::set<std::pair<uint64_t, uint64_t>> earlierShares; // (K, N) of the other shares
    // The plan's destination where its links lead: every output's folder must lie below it.
    // Empty for a share without a plan file.
    std::filesystem::path realDestination;
};

// The temporary file of the output `k` of the entry at `position`, beside the output: its name
// says whose it is (".kst-K-of-N-P-k"), and it is noted in the share's records before it is
// made, so that an attempt of the same share run again finds exactly what a killed one left.
// The output's extension ends it, as for the temporary files of an ordinary run, when it is
// short and plain.
std::filesystem::path temporaryName(
    const std::filesystem::path& output, const Shard& shard, uint64_t position, size_t k)
{
    std::string name = ".kst-" + std::to_string(shard.index) + "-of-" + std::to_string(shard.count)
        + "-" + std::to_string(position) + "-" + std::to_string(k);
    const std::string extension = output.extension().string();
    if (extension.size() <= 16)
        name += extension;
    return output.parent_path() / name;
}

// Removes the temporary file `temporary` that an earlier attempt began, when it is still there
// as a regular file that no task holds (TemporaryFileLock.h): never a file that no attempt
// noted, nor an output, nor a link, nor the file of a task that is still converting (one of the
// plan in another number of shares).
void removeLeftover(const ShareRun& run, const std::filesystem::path& temporary)
{
    if (run.begun.count(temporary) && !run.outputs.count(temporary))
        RemoveUnheldTemporaryFile(temporary);
}

// Removes what earlier attempts left of the output `k` of `entry`: those of this share, and
// those of the shares of another count that held the entry. Only names made here from the plan
// are removed, whatever the records say.
void removeLeftovers(const ShareRun& run, const PlanEntry& entry, size_t k)
{
    const std::filesystem::path& output = entry.outputs[k].path;
    removeLeftover(run, temporaryName(output, run.shard, entry.position, k));
    for (const auto& [index, count] : run.earlierShares) {
        const Shard earlier { index, count };
        if (earlier.holds(entry.position))
            removeLeftover(run, temporaryName(output, earlier, entry.position, k));
    }
}

// Makes the empty temporary file `temporary` for an output, mode 0600, noted first in the
// share's records and held by `lock` as in use. A file of that name that the share did not leave
// is never replaced. Without records (a share without a plan) the output gets a temporary file
// as an ordinary run's.
bool createTemporary(ShareRun& run, const std::filesystem::path& output,
    std::filesystem::path& temporary, TemporaryFileLock& lock, std::string* reason)
{
    if (!run.log.isOpen()) {
        return CreateTemporaryFile(
            output.parent_path(), temporary, reason, output.extension().string(), &lock);
    }
    // A file there already is not ours: noted, it would be taken for one a killed attempt left.
    struct stat existing { };
    if (::lstat(temporary.c_str(), &existing) == 0) {
        if (reason)
            *reason = "cannot create " + temporary.string() + ": " + std::strerror(EEXIST);
        return false;
    }
    if (!run.log.appendBegun(temporary, reason))
        return false;
    if (int error = 0; !lock.create(temporary, error)) {
        if (reason)
            *reason = "cannot create " + temporary.string() + ": " + std::strerror(error);
        return false;
    }
    return true;
}

// Whether `folder`, where its links lead, is `realDestination` or lies below it; the part of
// `folder` that does not exist yet is taken as it is written.
bool staysInside(const std::filesystem::path& folder, const std::filesystem::path& realDestination)
{
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(folder, ec);
    return !ec && (real == realDestination || IsBelowFolder(real, realDestination));
}

// Whether `file` is the output that `record` describes.
bool matchesRecord(const std::filesystem::path& file, const DoneRecord& record)
{
    uint64_t size = 0;
    std::string sha256;
    return HashFile(file, size, sha256) && size == record.size && sha256 == record.sha256;
}

void fail(OutputResult& output, const std::string& reason)
{
    output.state = OutputState::Failed;
    output.reason = reason;
}

void convertEntry(const PlanEntry& entry, ShareRun& run, EntryResult& result)
{
    result.outputs = std::vector<OutputResult>(entry.outputs.size());
    // 1. What is settled already: outputs that a later one replaces, and those an earlier
    // attempt wrote. These are looked at before the source, which an output written in its
    // place has changed.
    std::vector<size_t> toWrite;
    for (size_t k = 0; k < entry.outputs.size(); ++k) {
        const PlannedFile& planned = entry.outputs[k];
        OutputResult& output = result.outputs[k];
        // Whatever happens to this output now, a file that a killed attempt was writing for it
        // does not stay.
        removeLeftovers(run, entry, k);
        if (planned.superseded) {
            output.state = OutputState::Superseded;
            continue;
        }
        const auto record = run.records.find(planned.path);
        if (record != run.records.end() && matchesRecord(planned.path, record->second)) {
            output.state = OutputState::DoneBefore;
            continue;
        }
        toWrite.push_back(k);
    }
    if (toWrite.empty())
        return;

    // 2. The source must be the one planned: another file under its name would give other
    // outputs than the plan and the other tasks expect.
    uint64_t size = 0;
    int64_t modified = 0;
    std::string refusal;
    if (!SourceStamp(entry.source, size, modified))
        refusal = "the file does not exist or cannot be read";
    else if (size != entry.size || modified != entry.modifiedNs)
        refusal = "changed since the plan was made";
    if (!refusal.empty()) {
        for (const size_t k : toWrite)
            fail(result.outputs[k], refusal);
        return;
    }

    // 3. A temporary file for each output still to write, beside it.
    bool anyToWrite = false;
    for (const size_t k : toWrite) {
        const PlannedFile& planned = entry.outputs[k];
        OutputResult& output = result.outputs[k];
        struct stat existing { };
        if (!run.header.overwrite && ::lstat(planned.path.c_str(), &existing) == 0) {
            // The name in quotes, so that its words are never taken for the reason's.
            fail(output,
                "the file \"" + planned.path.string()
                    + "\" exists and was not written by this plan: it is not replaced");
            continue;
        }
        // A link inside the destination (made since the plan, or put there by hand) never
        // leads an output, nor the folders made for it, out of the destination.
        if (!run.realDestination.empty()
            && !staysInside(planned.path.parent_path(), run.realDestination)) {
            fail(output,
                "the folder of " + planned.path.string() + " leads out of the plan's destination "
                    + run.header.destination.string() + " through a link");
            continue;
        }
        std::filesystem::path temporary = temporaryName(planned.path, run.shard, entry.position, k);
        std::error_code ec;
        std::filesystem::create_directories(planned.path.parent_path(), ec);
        if (!createTemporary(run, planned.path, temporary, output.lock, &output.reason)) {
            output.state = OutputState::Failed;
            continue;
        }
        output.temporary = temporary;
        anyToWrite = true;
    }
    if (!anyToWrite)
        return;

    // 4. The conversion, into the temporary files.
    const std::optional<FileAttributes> attributes
        = GetFileAttributes(entry.source, run.header.keepDates, run.header.keepDates);
    const FileAttributes* dates = attributes ? &*attributes : nullptr;
    std::vector<std::filesystem::path> temporaries;
    for (const OutputResult& output : result.outputs)
        temporaries.push_back(output.temporary);
    const std::vector<ConversionOutput> converted = ConvertOutputs(
        entry.source, run.request, run.slots, temporaries, dates, run.convert, run.convertSet);
    for (size_t k = 0; k < result.outputs.size(); ++k) {
        OutputResult& output = result.outputs[k];
        if (output.temporary.empty())
            continue;
        output.state = converted[k].written ? OutputState::Pending : OutputState::Failed;
        output.reason = converted[k].reason;
        output.outcome = converted[k].outcome;
    }

    // 5. Each output recorded, then moved into place.
    for (size_t k = 0; k < result.outputs.size(); ++k) {
        OutputResult& output = result.outputs[k];
        if (output.temporary.empty())
            continue;
        const std::filesystem::path& destination = entry.outputs[k].path;
        // The record goes first: a task killed between the two finds on its next attempt either
        // no file (written again) or the file of the record (done before).
        DoneRecord record;
        record.output = destination;
        if (output.state == OutputState::Pending && run.log.isOpen()) {
            if (!HashFile(output.temporary, record.size, record.sha256))
                fail(output, "cannot read the output back: " + output.temporary.string());
            else if (std::string why; !run.log.append(record, &why))
                fail(output, why);
        }
        if (output.state == OutputState::Pending) {
            std::filesystem::path written;
            std::optional<TrashEntry> replaced;
            // Exactly the planned path: a name taken meanwhile is a failure, never another name.
            const bool moved = run.header.overwrite
                ? ReplaceFileKeepingOld(output.temporary, destination, replaced, &output.reason)
                : MoveTemporaryFileToFreeName(
                    output.temporary, destination, nullptr, written, &output.reason);
            output.state = moved ? OutputState::Written : OutputState::Failed;
        }
        if (output.state != OutputState::Written) {
            std::error_code ec;
            std::filesystem::remove(output.temporary, ec);
            if (output.reason.empty())
                output.reason = "the conversion failed";
        }
        output.lock.release();
    }
}

} // namespace

bool ExecutePlan(const PlanHeader& header, const std::vector<PlanEntry>& entries,
    const std::filesystem::path& plan, const Shard& shard, const FileConverter& convert,
    const FileSetConverter& convertSet, size_t jobs, const PlanRunHooks& hooks,
    PlanRunReport& report, std::string* reason)
{
    report = PlanRunReport {};
    report.startedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch())
                           .count();
    report.run.entries = static_cast<int64_t>(entries.size());
    report.run.destination = header.destination;
    ShareRun run { header, {}, {}, convert, convertSet, shard, {}, {}, {}, {}, {}, {} };
    // A plan file may have been edited or passed on: where its destination leads is checked
    // again here, where the files are written. A share without one is the user's own run.
    if (!plan.empty()) {
        std::error_code ec;
        run.realDestination = std::filesystem::weakly_canonical(header.destination, ec);
        if (ec || !PlanDestinationRefusal(run.realDestination).empty()) {
            if (reason)
                *reason = ec ? "cannot read " + header.destination.string() + ": " + ec.message()
                             : PlanDestinationRefusal(run.realDestination);
            return false;
        }
    }

    // 1. The options, checked as a run checks them.
    SilentOptionsHost silent;
    if (const SizeVariant* unusable = nullptr; !MakeOutputSlots(
            header.controls, header.variants, silent, run.request, run.slots, &unusable)) {
        if (reason)
            *reason = unusable ? "the size \"" + unusable->name + "\" of the plan is not usable"
                               : "the options of the plan are not usable";
        return false;
    }
    run.request.fillDestination = true;

    // 2. The record of this attempt, which no other attempt of the share may write at the same
    // time, then what earlier attempts wrote and began.
    if (!plan.empty()) {
        if (!run.log.open(DoneFile(plan, shard), reason))
            return false;
        for (const PlanEntry& entry : entries) {
            for (const PlannedFile& file : entry.outputs)
                run.outputs.insert(file.path);
        }
        if (!ReadDoneRecords(plan, shard, run.outputs, run.records, reason, &run.begun))
            return false;
        for (const auto& [temporary, earlier] : run.begun) {
            if (earlier.index != shard.index || earlier.count != shard.count)
                run.earlierShares.emplace(earlier.index, earlier.count);
        }
    }
    report.run.started = true;

    // 3. The entries, up to `jobs` at once, begun in plan order until a cancel.
    std::vector<EntryResult> results(entries.size());
    std::atomic<size_t> next { 0 };
    std::atomic<bool> stopped { false };
    std::mutex progressMutex;
    int64_t begun = 0;
    int64_t ended = 0;
    const auto say = [&](int code, int64_t& counter, const PlanEntry& entry) {
        std::lock_guard lock(progressMutex);
        if (hooks.progress)
            hooks.progress(code, ++counter, entry.source.filename().string());
    };
    const auto work = [&] {
        for (;;) {
            if (stopped.load() || (hooks.isCancelled && hooks.isCancelled())) {
                stopped = true;
                return;
            }
            const size_t i = next.fetch_add(1);
            if (i >= entries.size())
                return;
            results[i].begun = true;
            say(kRunStatusFileBegun, begun, entries[i]);
            convertEntry(entries[i], run, results[i]);
            say(kRunStatusFileEnded, ended, entries[i]);
        }
    };
    if (hooks.progress)
        hooks.progress(kRunStatusBegun, 0, "");
    const size_t threads = std::clamp<size_t>(jobs, 1, std::max<size_t>(entries.size(), 1));
    if (threads == 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (size_t t = 0; t < threads; ++t) {
            pool.emplace_back([&] {
                work();
                EngineThreadShutdown();
            });
        }
        for (std::thread& thread : pool)
            thread.join();
    }

    // 4. The report, in plan order.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!results[i].begun) {
            report.run.cancelled = true;
            report.run.notBegun.push_back(entries[i].source);
            continue;
        }
        for (size_t k = 0; k < results[i].outputs.size(); ++k) {
            const OutputResult& output = results[i].outputs[k];
            const PlannedFile& planned = entries[i].outputs[k];
            switch (output.state) {
            case OutputState::Written:
                ++report.run.written;
                report.run.outputs.push_back(planned.path);
                report.run.outcomes.push_back(output.outcome);
                report.run.outputSources.push_back(entries[i].source);
                report.run.outputVariants.push_back(planned.variant);
                break;
            case OutputState::DoneBefore:
                report.doneBefore.push_back(planned.path);
                report.doneBeforeSources.push_back(entries[i].source);
                report.doneBeforeVariants.push_back(planned.variant);
                break;
            case OutputState::Failed:
            case OutputState::Pending:
                report.run.failures.push_back(
                    MakeFileFailure(entries[i].source, planned.path, output.reason));
                report.run.failures.back().variant = planned.variant;
                break;
            case OutputState::Superseded:
                break;
            }
        }
    }
    if (hooks.progress)
        hooks.progress(kRunStatusEnded, report.run.entries, "");
    return true;
}

std::vector<PlanEntry> MakePlanEntries(
    std::vector<PlannedOutput> plan, size_t variantCount, std::vector<FileFailure>& unreadable)
{
    const size_t perEntry = std::max<size_t>(variantCount, 1);
    // With overwriting, an output that a later one writes again is left to the later one: the
    // last of the outputs that name the first of them as writing the same file.
    std::vector<size_t> lastWriter(plan.size());
    for (size_t k = 0; k < plan.size(); ++k) {
        lastWriter[k] = k;
        if (plan[k].sameFileAs && *plan[k].sameFileAs < k)
            lastWriter[*plan[k].sameFileAs] = k;
    }
    std::vector<PlanEntry> entries;
    for (size_t first = 0; first + perEntry <= plan.size(); first += perEntry) {
        PlanEntry entry;
        entry.source = std::move(plan[first].source);
        if (!SourceStamp(entry.source, entry.size, entry.modifiedNs)) {
            unreadable.push_back(MakeFileFailure(entry.source, {}, CouldNotBeRead(errno)));
            continue;
        }
        entry.position = entries.size() + 1;
        for (size_t k = first; k < first + perEntry; ++k) {
            PlannedFile file;
            file.path = plan[k].destination.lexically_normal();
            file.variant = std::move(plan[k].variant);
            file.replacesSource = plan[k].replacesSource;
            file.superseded = lastWriter[plan[k].sameFileAs.value_or(k)] != k;
            entry.outputs.push_back(std::move(file));
            // Its names now live in the entry.
            plan[k] = {};
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}
