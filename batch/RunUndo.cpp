// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunUndo.h"

#include "RunJournal.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string plural(int64_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void countRecords(const JournalContents& contents, UndoSummary& summary)
{
    summary.outputs = static_cast<int64_t>(contents.records.size());
    for (const JournalRecord& record : contents.records)
        summary.replaced += record.replaced ? 1 : 0;
    summary.undoneAt = contents.undoneAt;
    summary.alreadyUndone = contents.undone;
    summary.brokenLastLine = contents.brokenLastLine;
}

// What is at a path the journal names, against the file the run wrote.
enum class Found {
    Ours, // a regular file of the recorded size and SHA-256
    Missing,
    Other, // anything else; its bytes are read only when its size is the recorded one
};

// Whether `path` is a regular file of `size` bytes with that SHA-256; its bytes are read only
// when its size is that one.
bool hasBytes(const std::filesystem::path& path, uint64_t size, const std::string& sha256)
{
    struct stat info { };
    uint64_t read = 0;
    std::string hash;
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && static_cast<uint64_t>(info.st_size) == size && HashFile(path, read, hash) && read == size
        && hash == sha256;
}

Found lookAt(const std::filesystem::path& path, const JournalRecord& record)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? Found::Missing : Found::Other;
    return hasBytes(path, record.size, record.sha256) ? Found::Ours : Found::Other;
}

bool isPlainAbsolute(const std::filesystem::path& path)
{
    if (!path.is_absolute() || path.filename().empty())
        return false;
    for (const auto& part : path) {
        if (part == "." || part == "..")
            return false;
    }
    return true;
}

// Whether the paths of a record are such as a run writes: an output at a plain absolute path, its
// temporary file beside it under a name of ours, and a Trash entry whose file and information
// file are a pair of one trash, for the output's path. A journal edited to name anything else is
// never acted upon.
bool isUsable(const JournalRecord& record)
{
    if (!isPlainAbsolute(record.output))
        return false;
    if (!record.temporary.empty()
        && (record.temporary.parent_path() != record.output.parent_path()
            || record.temporary.filename().string().rfind(".kst-", 0) != 0
            || !isPlainAbsolute(record.temporary)))
        return false;
    if (!record.replaced)
        return true;
    const TrashEntry& entry = *record.replaced;
    return entry.original == record.output && isPlainAbsolute(entry.file)
        && isPlainAbsolute(entry.info) && entry.file.parent_path().filename() == "files"
        && entry.info.parent_path().filename() == "info"
        && entry.file.parent_path().parent_path() == entry.info.parent_path().parent_path()
        && entry.info.filename().string() == entry.file.filename().string() + ".trashinfo";
}

// Whether the file that the output replaced can be put back: its entry is still in the Trash,
// and the file there is the one that went there (same size and SHA-256, where the journal says).
bool canPutBack(const JournalRecord& record, std::string& reason)
{
    if (!CheckTrashEntry(*record.replaced, &reason))
        return false;
    if (!record.replacedSha256.empty()
        && !hasBytes(record.replaced->file, record.replacedSize, record.replacedSha256)) {
        reason = record.replaced->original.string() + " is no longer in the Trash";
        return false;
    }
    return true;
}

void placeTaken(const TrashEntry& entry, UndoSummary& summary)
{
    summary.problems.push_back({ entry.original,
        "not put back: its place is taken; it is still in the Trash as " + entry.file.string() });
}

void restore(const JournalRecord& record, UndoSummary& summary)
{
    std::string reason;
    if (canPutBack(record, reason) && RestoreFromTrash(*record.replaced, &reason))
        ++summary.restored;
    else
        summary.problems.push_back({ record.replaced->original, reason });
}

enum class Removal {
    Free, // the output's path is free for the file it replaced
    Taken, // another file is there
    Kept, // the output stays, as the file it replaced cannot come back (and this was said)
};

// Removes the output when it is the file the run wrote and the file it replaced, if any, can be
// put back.
Removal removeOutput(const JournalRecord& record, Found found, UndoSummary& summary)
{
    if (found == Found::Missing) {
        summary.problems.push_back({ record.output, "missing: it was moved or removed since" });
        return Removal::Free;
    }
    if (found == Found::Other) {
        summary.problems.push_back({ record.output, "changed since the run: left alone" });
        return Removal::Taken;
    }
    // The output may be the last copy of the picture: it stays unless what it replaced comes
    // back.
    if (std::string reason; record.replaced && !canPutBack(record, reason)) {
        summary.problems.push_back({ record.output,
            "left in place: the file it replaced cannot be put back (" + reason + ")" });
        return Removal::Kept;
    }
    if (::unlink(record.output.c_str()) != 0) {
        summary.problems.push_back(
            { record.output, std::string("cannot be removed: ") + std::strerror(errno) });
        return Removal::Taken;
    }
    ++summary.removed;
    return Removal::Free;
}

// Undoes a record whose output was moved into place: the output goes, and what it replaced
// comes back.
void undoMoved(const JournalRecord& record, Found found, UndoSummary& summary)
{
    const Removal removal = removeOutput(record, found, summary);
    if (!record.replaced || removal == Removal::Kept)
        return;
    if (removal == Removal::Taken) {
        placeTaken(*record.replaced, summary);
        return;
    }
    restore(record, summary);
}

// A record whose run ended before it said that the move was done: killed after the line, before
// the move or just after it. The files tell which: the temporary file still there (ours, by its
// bytes) means the output never moved, and it is removed; the output's path holding our file
// and no temporary file means it did.
void undoUnfinished(const JournalRecord& record, UndoSummary& summary)
{
    const Found temporary = lookAt(record.temporary, record);
    const Found target = lookAt(record.output, record);
    if (temporary == Found::Missing && target == Found::Ours) {
        undoMoved(record, target, summary);
        return;
    }
    if (temporary == Found::Ours && ::unlink(record.temporary.c_str()) != 0)
        summary.problems.push_back(
            { record.temporary, std::string("cannot be removed: ") + std::strerror(errno) });
    else if (temporary == Found::Other)
        summary.problems.push_back({ record.temporary, "changed since the run: left alone" });
    else
        ++summary.removed; // nothing of the output is left
    if (!record.replaced)
        return;
    // The replaced file went to the Trash before the line was written: linked there with its
    // path kept (then both names are one file, and the Trash's goes), or moved (then its path
    // is free, and it comes back).
    const TrashEntry& entry = *record.replaced;
    struct stat atPath { };
    struct stat inTrash { };
    std::string reason;
    if (::lstat(record.output.c_str(), &atPath) == 0) {
        if (canPutBack(record, reason) && ::lstat(entry.file.c_str(), &inTrash) == 0
            && atPath.st_dev == inTrash.st_dev && atPath.st_ino == inTrash.st_ino
            && inTrash.st_nlink > 1) {
            DiscardTrashEntry(entry);
            ++summary.restored;
        } else {
            placeTaken(entry, summary);
        }
        return;
    }
    restore(record, summary);
}

} // namespace

std::filesystem::path NewestJournal(const std::filesystem::path& folder)
{
    const std::vector<std::filesystem::path> journals = ListJournals(folder);
    return journals.empty() ? std::filesystem::path() : journals.back();
}

UndoSummary PreviewUndo(const std::filesystem::path& journal)
{
    UndoSummary summary;
    JournalContents contents;
    if (!ReadJournal(journal, contents, &summary.error))
        return summary;
    countRecords(contents, summary);
    return summary;
}

UndoSummary UndoRun(const std::filesystem::path& journal)
{
    UndoSummary summary;
    const int fd = ::open(journal.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        summary.error = "cannot open the journal " + journal.string() + ": " + std::strerror(errno);
        return summary;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { fd };
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        summary.error = "the run of " + journal.string()
            + " is still going, or it is being undone: try again when it ends";
        return summary;
    }
    JournalContents contents;
    if (!ReadJournal(journal, contents, &summary.error))
        return summary;
    countRecords(contents, summary);
    if (contents.undone)
        return summary;

    for (auto it = contents.records.rbegin(); it != contents.records.rend(); ++it) {
        if (!isUsable(*it)) {
            summary.problems.push_back(
                { it->output, "not undone: the journal names paths that no run writes" });
            continue;
        }
        if (!it->moved)
            undoUnfinished(*it, summary);
        else
            undoMoved(*it, lookAt(it->output, *it), summary);
    }

    // The mark, on a line of its own even after a line cut in the middle.
    std::string mark = "{\"undone\":\"" + TrashDateNow()
        + "\",\"complete\":" + (summary.problems.empty() ? "true" : "false") + "}\n";
    struct stat info { };
    char last = '\n';
    if (::fstat(fd, &info) == 0 && info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1
        && last != '\n')
        mark.insert(mark.begin(), '\n');
    if (::write(fd, mark.data(), mark.size()) != static_cast<ssize_t>(mark.size())
        || ::fdatasync(fd) != 0)
        summary.problems.push_back(
            { journal, "cannot be marked undone: a second undo would try again" });
    return summary;
}

std::vector<std::string> DescribeUndo(const UndoSummary& summary)
{
    std::vector<std::string> lines;
    if (!summary.error.empty()) {
        lines.push_back(summary.error);
        return lines;
    }
    if (summary.alreadyUndone) {
        lines.push_back("this run was already undone"
            + (summary.undoneAt.empty() ? std::string() : " (" + summary.undoneAt + ")")
            + "; nothing was done");
        return lines;
    }
    for (const UndoProblem& problem : summary.problems)
        lines.push_back(problem.path.string() + ": " + problem.reason);
    lines.push_back("removed " + plural(summary.removed, "output", "outputs") + " of "
        + std::to_string(summary.outputs) + ", put back "
        + plural(summary.restored, "replaced file", "replaced files") + " of "
        + std::to_string(summary.replaced)
        + (summary.problems.empty()
                ? ""
                : "; " + plural(summary.problems.size(), "problem", "problems")));
    return lines;
}
