// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Undoing a run from its journal (RunJournal.h): each output the run wrote is removed when it is
// unchanged since (same size and SHA-256) and the file it replaced, if any, can come back; that
// file is then put back from the Trash to its path. An output whose replaced file is no longer
// in the Trash (emptied, its information file lost, or another file under its name) may be the
// last copy of the picture: it stays, and is reported with the reason. Outputs changed since, or
// gone, are left alone and reported; so is a replaced file whose place is taken. A record whose
// run ended before it said that the move was done is judged by the files: its temporary file
// still there, with the recorded bytes, means that the move never happened (the temporary file
// goes; a replaced file still at its path loses its second name in the Trash, one moved there
// comes back), its output in place and no temporary file means that it did. Records that name
// paths no run writes are reported and not acted upon; no file is removed unless its size and
// SHA-256 are the recorded ones. Files are undone from the last written to the first, so that an
// output written over an earlier output of the same run comes back as that earlier output before
// it is undone in turn. The journal is then marked undone, and a second undo does nothing and
// says so. Runs on the caller's thread (the command line's main thread, or the window's through
// a worker); it touches only the files the journal names.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct UndoProblem {
    std::filesystem::path path;
    std::string reason;
};

struct UndoSummary {
    std::string error; // the journal itself could not be used: nothing was done
    bool alreadyUndone = false; // nothing was done
    std::string undoneAt;
    int64_t outputs = 0; // outputs in the journal
    int64_t replaced = 0; // files they replaced
    int64_t removed = 0;
    int64_t restored = 0;
    std::vector<UndoProblem> problems; // in the order met
    bool brokenLastLine = false; // the run was killed while writing its last line

    // Everything the journal names was undone now.
    bool complete() const { return error.empty() && !alreadyUndone && problems.empty(); }
};

// The newest journal in `folder` (by the time its run began); empty when there is none.
std::filesystem::path NewestJournal(const std::filesystem::path& folder);

// What undoing `journal` would touch: `outputs` and `replaced`, or `error` / `alreadyUndone`.
// Nothing is changed.
UndoSummary PreviewUndo(const std::filesystem::path& journal);

// Undoes the run of `journal` (see above). Refuses, with `error`, while the run still writes its
// journal or another undo of it goes on.
UndoSummary UndoRun(const std::filesystem::path& journal);

// The summary as lines for the user: one per problem, then the totals.
std::vector<std::string> DescribeUndo(const UndoSummary& summary);
