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

// Removes the output when it is the file the run wrote; true when its path is free afterwards.
bool removeOutput(const JournalRecord& record, UndoSummary& summary)
{
    struct stat info { };
    if (::lstat(record.output.c_str(), &info) != 0) {
        summary.problems.push_back({ record.output, "missing: it was moved or removed since" });
        return errno == ENOENT;
    }
    uint64_t size = 0;
    std::string sha256;
    if (!S_ISREG(info.st_mode) || !HashFile(record.output, size, sha256) || size != record.size
        || sha256 != record.sha256) {
        summary.problems.push_back({ record.output, "changed since the run: left alone" });
        return false;
    }
    if (::unlink(record.output.c_str()) != 0) {
        summary.problems.push_back(
            { record.output, std::string("cannot be removed: ") + std::strerror(errno) });
        return false;
    }
    ++summary.removed;
    return true;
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
        const bool free = removeOutput(*it, summary);
        if (!it->replaced)
            continue;
        if (!free) {
            summary.problems.push_back({ it->replaced->original,
                "not put back: its place is taken; it is still in the Trash as "
                    + it->replaced->file.string() });
            continue;
        }
        std::string reason;
        if (RestoreFromTrash(*it->replaced, &reason))
            ++summary.restored;
        else
            summary.problems.push_back({ it->replaced->original, reason });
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
