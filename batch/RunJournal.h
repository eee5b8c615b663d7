// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The journal of a run: one JSON line for each file the run is about to move into place,
// appended and flushed to the disk BEFORE the move, so that a run that is cancelled, crashes or
// is killed still leaves a true account of what it did, down to the file it was moving when it
// ended. A line holds the source, the output, the output's temporary file, the output's size and
// SHA-256 (to tell later whether a file is the one the run wrote), and, when the output replaces
// a file, the replaced file's path, where it went in the Trash and its size and SHA-256 there. A
// short line follows once the move is done ({"moved":N}), or once it failed and was taken back
// ({"abandoned":N}); a record that has neither was cut short by the end of its run, and its undo
// looks at the disk to tell whether the move happened (see RunUndo.h). Undoing a run reads its
// journal; an undone journal ends with a line saying so. Journals of older runs, whose lines were
// written after the move, hold records without a temporary file: those were moved.
//
// A journal is a file the user may edit: it is read with bounds, and the undo checks every path
// it names before it touches anything.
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
    // The replaced file as it went to the Trash, so that another file given its name there since
    // is not taken for it; no hash when unknown (journals of older runs, a symbolic link).
    uint64_t replacedSize = 0;
    std::string replacedSha256;
    // The output's temporary file, beside it; empty in journals of older runs.
    std::filesystem::path temporary;
    uint64_t number = 0; // given by RunJournal::append, from 1
    bool moved = true; // false when the run ended before it said that the move was done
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

    // Appends the record's line, before its output is moved into place, and flushes it to the
    // disk; gives the record its `number`.
    bool append(JournalRecord& record, std::string* reason);
    // Says that the move of the record `number` was done, or that it failed and everything it
    // began was taken back. Not flushed: a line lost with the machine leaves the record for the
    // undo to judge by the files.
    bool markMoved(uint64_t number, std::string* reason);
    bool markAbandoned(uint64_t number, std::string* reason);

    // Closes the journal, and removes it when it holds no record that was not abandoned: a run
    // that wrote nothing has nothing to undo. True when it was removed.
    bool close();

private:
    bool writeLine(const std::string& line, bool flush, std::string* reason);

    int m_fd = -1;
    uint64_t m_numbers = 0;
    size_t m_records = 0; // not abandoned
    std::filesystem::path m_path;
    std::mutex m_mutex;
};

// The size and SHA-256 (lowercase hexadecimal) of a file's bytes; false when it cannot be read.
bool HashFile(const std::filesystem::path& file, uint64_t& size, std::string& sha256);

// The journals in `folder`, oldest first (by the time their runs began).
std::vector<std::filesystem::path> ListJournals(const std::filesystem::path& folder);

// Reads a journal: its records in the order written, each with `moved` as its lines say, those
// abandoned left out. A last line cut in the middle (the run was killed while writing it) is left
// out and noted; any other line that is not a record, a record numbered twice, a line naming a
// record that is not there, and a file of more than 1 GiB are errors.
bool ReadJournal(
    const std::filesystem::path& journal, JournalContents& contents, std::string* reason);

// The JSON line of a record, without its newline, and back (as written: `moved` when it has no
// temporary file).
std::string JournalLine(const JournalRecord& record);
bool ParseJournalLine(const std::string& line, JournalRecord& record);
