// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A run decided once and carried out anywhere. The plan file holds JSON lines: a header with
// the run's shared options, its destination and the number of entries, then one line per
// source in run order with its position, its size and modification time when planned, and the
// final path of each of its outputs. The share of a task is every Nth entry from its Kth. Each
// output a task writes is recorded (size and SHA-256) in the folder "PLAN.done" beside the
// plan, one file per share, so that a task run again skips what an earlier attempt finished.
// Pure functions over files; any thread.

#include "BatchRun.h"
#include "OptionsCapture.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The share K/N: the entries at 1-based positions K, K+N, K+2N...
struct Shard {
    uint64_t index = 1; // K, 1 to count
    uint64_t count = 1; // N, at least 1
    bool holds(uint64_t position) const
    {
        return position >= index && (position - index) % count == 0;
    }
};

// The most shares a run is cut into: more than any cluster runs tasks of one job, and few enough
// that the shares a summary names can be listed.
inline constexpr uint64_t kMaxShards = 1000000;

// "K/N" with whole numbers 1 <= K <= N <= kMaxShards, in decimal digits only; nothing else (no
// sign, space, leading "+" or number too large for 64 bits). The one reading of a share, for
// --shard and for the summaries that --merge-reports reads.
std::optional<Shard> ParseShard(std::string_view text);

// True when `path` is absolute, has no "." or ".." part and lies below `folder` (not `folder`
// itself), part by part: "/data/outside" is not below "/data/out".
bool IsBelowFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

// Why a plan may not write into `destination` (absolute), or empty when it may: the root folder
// and the folders of the system (/etc, /usr...) and what lies below them are refused, whatever
// a plan's header says. A plan is a file that users pass around and edit.
std::string PlanDestinationRefusal(const std::filesystem::path& destination);

// What every entry of a plan shares.
struct PlanHeader {
    std::filesystem::path destination; // absolute
    ConversionControlsSnapshot controls; // the run's options, as the run captures them
    std::vector<SizeVariant> variants; // empty: one output of `controls`
    bool overwrite = false;
    bool keepDates = false;
    uint64_t entries = 0;
};

struct PlannedFile {
    std::filesystem::path path; // absolute, below the plan's destination
    std::string variant; // the size variant's name; empty without variants
    bool replacesSource = false;
    // A later output of the run writes the same file (with overwriting), so this one is not
    // written: on one machine the later one would replace it.
    bool superseded = false;
};

struct PlanEntry {
    uint64_t position = 0; // 1-based, in run order
    std::filesystem::path source; // absolute
    uint64_t size = 0; // bytes, when planned
    int64_t modifiedNs = 0; // modification time, nanoseconds since the epoch, when planned
    std::vector<PlannedFile> outputs; // one per variant, in their order (one without variants)
};

// The size and modification time of `file`, following links; false when it cannot be read.
bool SourceStamp(const std::filesystem::path& file, uint64_t& size, int64_t& modifiedNs);

// Whether a plan can be written as `file`, checked before the run is planned (which can take
// hours): its folder takes a new file, and no records of an earlier plan of that name are beside
// it (PLAN.done), which the new plan's tasks would take for their own.
bool CanWritePlan(const std::filesystem::path& file, std::string* reason);

// Writes the plan atomically (a temporary file beside it, renamed over it when complete).
bool WritePlan(const std::filesystem::path& file, const PlanHeader& header,
    const std::vector<PlanEntry>& entries, std::string* reason);

// Reads a plan, keeping only the entries of `shard`. Refuses, with the reason and the line, a
// plan that is cut short, of another version, with an entry out of order, a header field out of
// its range (an unknown unit, scale or format code, a resolution above 3000...), a destination
// that PlanDestinationRefusal() refuses (also where links lead), or an output that is not an
// image's name below the destination. Lines are read one at a time, each up to 1 MiB.
bool ReadPlan(const std::filesystem::path& file, const Shard& shard, PlanHeader& header,
    std::vector<PlanEntry>& entries, std::string* reason);

// The JSON line of a header and of an entry (without the newline), and back.
std::string PlanHeaderLine(const PlanHeader& header);
std::string PlanEntryLine(const PlanEntry& entry);
bool ParsePlanHeader(std::string_view line, PlanHeader& header, std::string* reason);
bool ParsePlanEntry(
    std::string_view line, const PlanHeader& header, PlanEntry& entry, std::string* reason);

// One task's summary, as far as the completeness of a run goes.
struct TaskAttempt {
    std::optional<Shard> shard; // none: a run of its own, not a share
    std::optional<int64_t> startedNs; // none: not known, and then a finished attempt counts
    bool cancelled = false;
    std::string name; // the summary's, to name it
};

// What keeps the run of these attempts from being complete; empty when it is. A run carried out
// in N shares is complete when the latest attempt of each share 1/N to N/N ran to its end; of
// several counts, one complete count is enough (the same plan carried out again in another
// number of shares). Otherwise the shares ("K/N") of the count with the most finished shares
// that have no finished latest attempt, the first `limit` of them. Attempts that are no share
// and were cancelled are named too.
std::vector<std::string> UnfinishedShares(const std::vector<TaskAttempt>& attempts, size_t limit);

// An output written by a task of the plan.
struct DoneRecord {
    std::filesystem::path output;
    uint64_t size = 0;
    std::string sha256; // lowercase hexadecimal
};

std::filesystem::path DoneFolder(const std::filesystem::path& plan);
std::filesystem::path DoneFile(const std::filesystem::path& plan, const Shard& shard);

std::string DoneLine(const DoneRecord& record);
bool ParseDoneLine(std::string_view line, DoneRecord& record);

// The line of a temporary file about to be made for an output, and back.
std::string BegunLine(const std::filesystem::path& temporary);
bool ParseBegunLine(std::string_view line, std::filesystem::path& temporary);

// The records of the outputs `outputs` of the share `shard`, by output path (a later record of
// a path replaces an earlier one). Only the files that can hold them are read: the share's own,
// and those of shares of another count (the plan carried out earlier in N' shares) that have
// positions in common with it. The files of the other shares of the same count are never
// opened. Files are read a line at a time and only the records of `outputs` kept, so memory
// follows the share, not the plan. A missing folder holds none. A line that is not a record (cut
// short by a kill) is left out.
// With `temporaries`, the temporary files that attempts of these shares began to write (see
// DoneLog::appendBegun) are added to it, each with the share that began it.
bool ReadDoneRecords(const std::filesystem::path& plan, const Shard& shard,
    const std::set<std::filesystem::path>& outputs,
    std::map<std::filesystem::path, DoneRecord>& records, std::string* reason,
    std::map<std::filesystem::path, Shard>* temporaries = nullptr);

// The share whose record file is named `name` ("K-of-N"), if it is one.
std::optional<Shard> ParseDoneFileName(std::string_view name);

// Whether the shares `a` and `b` hold a position in common.
bool SharesOverlap(const Shard& a, const Shard& b);

// Appends records to one share's file, each line written whole at once and on the disk
// (fdatasync) before append() returns; thread-safe. The file stays locked while it is open:
// open() fails while another attempt of the share has it.
class DoneLog {
public:
    DoneLog() = default;
    DoneLog(const DoneLog&) = delete;
    DoneLog& operator=(const DoneLog&) = delete;
    ~DoneLog();
    bool open(const std::filesystem::path& file, std::string* reason);
    bool isOpen() const { return m_fd >= 0; }
    bool append(const DoneRecord& record, std::string* reason);
    // Notes the temporary file about to be made, before it is made, so that an attempt of the
    // same share run again knows the files a killed one may have left, and removes no other.
    bool appendBegun(const std::filesystem::path& temporary, std::string* reason);

private:
    // Writes `line` and its newline at once; after a write that was cut short (a full disk), the
    // next line starts with a newline of its own, so that it is never glued to the broken one.
    bool writeLine(const std::string& line, std::string* reason);

    int m_fd = -1;
    std::atomic<bool> m_lineCut { false };
};
