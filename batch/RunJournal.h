// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The journal of a run: one JSON line for each file the run wrote, appended and flushed as the
// file is moved into place, so that a run that is cancelled, crashes or is killed still leaves a
// true account of what it did. A line holds the source, the output, the output's size and
// SHA-256 (to tell later whether it was changed since), and, when the output replaced a file, the
// replaced file's path and where it went in the Trash. Undoing a run reads its journal (see
// RunUndo.h); an undone journal ends with a line saying so.
//
// Journals live in $KESTRANE_STATE_DIR when set (tests), else $XDG_STATE_HOME/kestrane/journals
// (~/.local/state/kestrane/journals), one file a run, named by the time it began.

#include "Trash.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// One file written by a run.
struct JournalRecord {
    std::filesystem::path source;
    std::filesystem::path output;
    uint64_t size = 0;
    std::string sha256; // lowercase hexadecimal
    std::optional<TrashEntry> replaced; // `original` is the replaced file's path (the output's)
};

// A journal as read back.
struct JournalContents {
    std::vector<JournalRecord> records; // in the order they were written
    bool undone = false;
    std::string undoneAt; // local time, as written
    bool brokenLastLine = false; // a run killed while writing its last line
};

// Writes one run's journal. Any thread: `append` may be called by several conversion threads at
// once. The journal is locked (flock) while this object lives, so that it cannot be undone while
// its run still writes it.
class RunJournal {
public:
    RunJournal() = default;
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;
    ~RunJournal();

    // The folder of the journals (see above); empty when there is no home to put it in.
    static std::filesystem::path defaultFolder();

    // Creates a new journal in `folder` (made when missing) and removes the oldest journals
    // beyond `keep`.
    bool open(const std::filesystem::path& folder, std::string* reason, size_t keep = 50);
    bool isOpen() const { return m_fd >= 0; }
    const std::filesystem::path& path() const { return m_path; }

    // Appends the record's line and flushes it to the disk.
    bool append(const JournalRecord& record, std::string* reason);

    // Closes the journal, and removes it when it holds no record: a run that wrote nothing has
    // nothing to undo. True when it was removed.
    bool close();

private:
    int m_fd = -1;
    size_t m_records = 0;
    std::filesystem::path m_path;
    std::mutex m_mutex;
};

// The size and SHA-256 (lowercase hexadecimal) of a file's bytes; false when it cannot be read.
bool HashFile(const std::filesystem::path& file, uint64_t& size, std::string& sha256);

// The journals in `folder`, oldest first (by the time their runs began).
std::vector<std::filesystem::path> ListJournals(const std::filesystem::path& folder);

// Reads a journal. A last line cut in the middle (the run was killed while writing it) is left
// out and noted; any other line that is not a record is an error, and so is a file of more than
// 1 GiB.
bool ReadJournal(
    const std::filesystem::path& journal, JournalContents& contents, std::string* reason);

// The JSON line of a record, without its newline, and back.
std::string JournalLine(const JournalRecord& record);
bool ParseJournalLine(const std::string& line, JournalRecord& record);
