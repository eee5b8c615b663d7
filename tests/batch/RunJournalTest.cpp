// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunJournal.h"

#include "EntryFor.h"
#include "PrivateTrash.h"
#include "RecordingRunHost.h"
#include "RunUndo.h"
#include "TestSupport.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>

namespace {

// A run's host that keeps its journals in a folder of the test's own.
class JournalingHost : public RecordingRunHost {
public:
    explicit JournalingHost(std::filesystem::path folder)
        : m_folder(std::move(folder))
    {
        overwrite = true;
    }
    std::filesystem::path journalFolder() override { return m_folder; }

private:
    std::filesystem::path m_folder;
};

// Writes "new NAME" for each source; asks for a cancel while the `cancelDuring`th file converts.
FileConverter writingConverter(RecordingRunHost& host, int cancelDuring = 0)
{
    auto calls = std::make_shared<std::atomic<int>>(0);
    return [&host, calls, cancelDuring](const std::filesystem::path& source,
               const std::filesystem::path& output, const ImageConversion&, const FileAttributes*,
               std::string*) {
        if (++*calls == cancelDuring)
            host.cancelled = true;
        writeContents(output, "new " + source.filename().string());
        return true;
    };
}

// Sources in/NAME and, for those that `existing` names, an older out/NAME that a run replaces.
struct Folders {
    ScratchFolder root;
    std::filesystem::path in = root / "in";
    std::filesystem::path out = root / "out";
    std::filesystem::path journals = root / "journals";
    std::vector<ImageListEntry> snapshot;

    Folders(const std::vector<std::string>& names, size_t existing)
    {
        std::filesystem::create_directories(in);
        std::filesystem::create_directories(out);
        for (size_t i = 0; i < names.size(); ++i) {
            writeContents(in / names[i], "source " + names[i]);
            if (i < existing)
                writeContents(out / names[i], "old " + names[i]);
            snapshot.push_back(entryFor(in / names[i]));
        }
    }
};

} // namespace

// A run with overwriting moves each file it replaces to the Trash and records each output; undo
// removes the outputs and puts the replaced files back byte for byte; a second undo does nothing
// and says so. The same with several files converting at once.
TEST(RunJournal, ReplacedFilesGoToTheTrashAndAnUndoBringsThemBack)
{
    for (const size_t jobs : { 1, 3 }) {
        SCOPED_TRACE(jobs);
        const std::vector<std::string> names { "a.jpg", "b c%.jpg", "\xff.png", "new.jpg" };
        Folders folders(names, 3);
        JournalingHost host(folders.journals);
        const RunReport report
            = ConvertImage(folders.snapshot, folders.out, host, writingConverter(host), jobs);
        ASSERT_EQ(report.written, 4);
        ASSERT_EQ(report.trashed.size(), 3u);
        EXPECT_TRUE(report.journalError.empty()) << report.journalError;
        ASSERT_EQ(report.journal.parent_path(), folders.journals);

        JournalContents journal;
        std::string reason;
        ASSERT_TRUE(ReadJournal(report.journal, journal, &reason)) << reason;
        ASSERT_EQ(journal.records.size(), 4u);
        std::map<std::string, JournalRecord> byName;
        for (const JournalRecord& record : journal.records)
            byName[record.output.filename().string()] = record;
        for (size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i]);
            const JournalRecord& record = byName[names[i]];
            EXPECT_EQ(record.source, folders.in / names[i]);
            EXPECT_EQ(record.output, folders.out / names[i]);
            EXPECT_EQ(fileContents(record.output), "new " + names[i]);
            uint64_t size = 0;
            std::string sha256;
            ASSERT_TRUE(HashFile(record.output, size, sha256));
            EXPECT_EQ(record.size, size);
            EXPECT_EQ(record.sha256, sha256);
            ASSERT_EQ(record.replaced.has_value(), i < 3);
            if (record.replaced) {
                EXPECT_EQ(record.replaced->original, folders.out / names[i]);
                EXPECT_EQ(record.replaced->file.parent_path(),
                    PrivateTrash::instance().homeTrash() / "files");
                EXPECT_EQ(fileContents(record.replaced->file), "old " + names[i]);
                EXPECT_TRUE(std::filesystem::exists(record.replaced->info));
            }
        }

        const UndoSummary undo = UndoRun(report.journal);
        EXPECT_TRUE(undo.complete()) << DescribeUndo(undo).front();
        EXPECT_EQ(undo.removed, 4);
        EXPECT_EQ(undo.restored, 3);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(fileContents(folders.out / names[i]), "old " + names[i]);
        EXPECT_FALSE(std::filesystem::exists(folders.out / "new.jpg"));
        for (const TrashEntry& entry : report.trashed) {
            EXPECT_FALSE(std::filesystem::exists(entry.file));
            EXPECT_FALSE(std::filesystem::exists(entry.info));
        }

        const UndoSummary again = UndoRun(report.journal);
        EXPECT_TRUE(again.alreadyUndone);
        EXPECT_FALSE(again.complete());
        EXPECT_NE(DescribeUndo(again).front().find("already undone"), std::string::npos);
        EXPECT_EQ(again.removed + again.restored, 0);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(fileContents(folders.out / names[i]), "old " + names[i]);
    }
}

// An output written over its own source: the source goes to the Trash, and comes back. Two
// files of a run with one output: the second replaces the first's output, and an undo takes
// them back last first, down to the file that was there before the run.
TEST(RunJournal, OutputsThatReplaceTheirSourceOrEachOtherAreUndone)
{
    Folders folders({ "self.jpg" }, 0);
    JournalingHost host(folders.journals);
    const RunReport report
        = ConvertImage(folders.snapshot, folders.in, host, writingConverter(host));
    ASSERT_EQ(report.written, 1);
    ASSERT_EQ(report.trashed.size(), 1u);
    EXPECT_EQ(fileContents(folders.in / "self.jpg"), "new self.jpg");
    EXPECT_EQ(fileContents(report.trashed[0].file), "source self.jpg");
    EXPECT_TRUE(UndoRun(report.journal).complete());
    EXPECT_EQ(fileContents(folders.in / "self.jpg"), "source self.jpg");

    std::filesystem::create_directories(folders.in / "a");
    std::filesystem::create_directories(folders.in / "b");
    writeContents(folders.in / "a" / "x.jpg", "");
    writeContents(folders.in / "b" / "x.jpg", "");
    writeContents(folders.out / "x.jpg", "before the run");
    host.maintain = false;
    auto convert = [](const std::filesystem::path& source, const std::filesystem::path& output,
                       const ImageConversion&, const FileAttributes*, std::string*) {
        writeContents(output, "from " + source.parent_path().filename().string());
        return true;
    };
    const RunReport twice = ConvertImage({ entryFor(folders.in / "a" / "x.jpg", folders.in),
                                             entryFor(folders.in / "b" / "x.jpg", folders.in) },
        folders.out, host, convert);
    ASSERT_EQ(twice.written, 2);
    ASSERT_EQ(twice.trashed.size(), 2u);
    EXPECT_EQ(fileContents(folders.out / "x.jpg"), "from b");
    const UndoSummary undo = UndoRun(twice.journal);
    EXPECT_TRUE(undo.complete()) << DescribeUndo(undo).front();
    EXPECT_EQ(fileContents(folders.out / "x.jpg"), "before the run");
}

// A run cancelled after three files, whose journal was then cut in the middle of a line (a run
// killed while writing), and whose outputs were touched since: what can be undone is, the rest
// is left alone and reported, and the undo says it is not complete.
TEST(RunJournal, UndoAfterAPartialRunLeavesChangedOutputsAlone)
{
    const std::vector<std::string> names { "0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg" };
    Folders folders(names, names.size());
    JournalingHost host(folders.journals);
    const RunReport report
        = ConvertImage(folders.snapshot, folders.out, host, writingConverter(host, 4));
    ASSERT_TRUE(report.cancelled);
    ASSERT_EQ(report.written, 4);
    writeContents(report.journal, fileContents(report.journal) + "{\"source\":\"/in/5.j");

    // 0 stays as written; 1 is changed; 2 is removed; 3's replaced file was emptied from the
    // Trash.
    writeContents(folders.out / "1.jpg", "changed by the user");
    std::filesystem::remove(folders.out / "2.jpg");
    const TrashEntry emptied = report.trashed[3];
    std::filesystem::remove(emptied.file);
    std::filesystem::remove(emptied.info);

    const UndoSummary preview = PreviewUndo(report.journal);
    EXPECT_EQ(preview.outputs, 4);
    EXPECT_EQ(preview.replaced, 4);
    EXPECT_TRUE(preview.brokenLastLine);

    const UndoSummary undo = UndoRun(report.journal);
    EXPECT_FALSE(undo.complete());
    EXPECT_TRUE(undo.error.empty()) << undo.error;
    EXPECT_EQ(undo.removed, 1); // 0
    EXPECT_EQ(undo.restored, 2); // 0 and 2
    EXPECT_EQ(fileContents(folders.out / "0.jpg"), "old 0.jpg");
    EXPECT_EQ(fileContents(folders.out / "1.jpg"), "changed by the user");
    EXPECT_EQ(fileContents(report.trashed[1].file), "old 1.jpg"); // still in the Trash
    EXPECT_EQ(fileContents(folders.out / "2.jpg"), "old 2.jpg");
    // The only copy of 3 left: its output.
    EXPECT_EQ(fileContents(folders.out / "3.jpg"), "new 3.jpg");
    for (size_t i = 4; i < names.size(); ++i)
        EXPECT_EQ(fileContents(folders.out / names[i]), "old " + names[i]); // never begun

    std::map<std::string, std::string> problems;
    for (const UndoProblem& problem : undo.problems)
        problems[problem.path.filename().string()] += problem.reason + ";";
    EXPECT_NE(problems["1.jpg"].find("changed since"), std::string::npos) << problems["1.jpg"];
    EXPECT_NE(problems["1.jpg"].find("still in the Trash"), std::string::npos);
    EXPECT_NE(problems["2.jpg"].find("missing"), std::string::npos) << problems["2.jpg"];
    EXPECT_NE(problems["3.jpg"].find("left in place"), std::string::npos) << problems["3.jpg"];
    EXPECT_NE(problems["3.jpg"].find("no longer in the Trash"), std::string::npos)
        << problems["3.jpg"];
    EXPECT_EQ(problems.size(), 3u);

    JournalContents journal;
    ASSERT_TRUE(ReadJournal(report.journal, journal, nullptr));
    EXPECT_TRUE(journal.undone);
    EXPECT_TRUE(UndoRun(report.journal).alreadyUndone);
}

// A photo converted over itself (the destination is its own folder), then the file it replaced
// is lost from the Trash in each of the ways it can be: the undo leaves the output, which is now
// the only copy of the picture, says why, and counts it as a problem. Other outputs of the run
// are undone as usual.
TEST(RunJournal, UndoNeverRemovesAnOutputWhoseReplacedFileCannotComeBack)
{
    struct Case {
        const char* name;
        std::function<void(const TrashEntry&)> lose; // empty: nothing is lost
    };
    const Case cases[] = {
        { "the Trash emptied",
            [](const TrashEntry& entry) {
                std::filesystem::remove(entry.file);
                std::filesystem::remove(entry.info);
            } },
        { "its information file lost",
            [](const TrashEntry& entry) { std::filesystem::remove(entry.info); } },
        { "its file lost", [](const TrashEntry& entry) { std::filesystem::remove(entry.file); } },
        { "its information names another file",
            [](const TrashEntry& entry) {
                writeContents(entry.info, "[Trash Info]\nPath=/elsewhere/photo.jpg\n");
            } },
        { "another file under its name",
            [](const TrashEntry& entry) {
                std::filesystem::remove(entry.file);
                writeContents(entry.file, "another picture, trashed later");
            } },
        { "another file of the same size under its name",
            [](const TrashEntry& entry) {
                const std::string same(std::filesystem::file_size(entry.file), 'x');
                std::filesystem::remove(entry.file);
                writeContents(entry.file, same);
            } },
        { "nothing lost", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folders folders({ "photo.jpg", "other.jpg" }, 0);
        JournalingHost host(folders.journals);
        const RunReport report
            = ConvertImage(folders.snapshot, folders.in, host, writingConverter(host));
        ASSERT_EQ(report.written, 2);
        ASSERT_EQ(report.trashed.size(), 2u);
        const TrashEntry& photo = report.trashed[0].original.filename() == "photo.jpg"
            ? report.trashed[0]
            : report.trashed[1];
        if (c.lose)
            c.lose(photo);

        const UndoSummary undo = UndoRun(report.journal);
        EXPECT_EQ(fileContents(folders.in / "other.jpg"), "source other.jpg");
        if (!c.lose) {
            EXPECT_TRUE(undo.complete());
            EXPECT_EQ(fileContents(folders.in / "photo.jpg"), "source photo.jpg");
            continue;
        }
        EXPECT_FALSE(undo.complete());
        EXPECT_EQ(undo.removed, 1);
        EXPECT_EQ(undo.restored, 1);
        EXPECT_EQ(fileContents(folders.in / "photo.jpg"), "new photo.jpg");
        ASSERT_EQ(undo.problems.size(), 1u);
        EXPECT_EQ(undo.problems[0].path, folders.in / "photo.jpg");
        EXPECT_EQ(undo.problems[0].reason,
            "left in place: the file it replaced cannot be put back ("
                + (folders.in / "photo.jpg").string() + " is no longer in the Trash)");
        EXPECT_NE(DescribeUndo(undo).back().find("1 problem"), std::string::npos);
    }
}

// A journal is a file the user may edit. Lines that name paths no run writes (relative, with
// "..", a temporary file elsewhere or not of our name, a Trash entry that is not a pair of one
// trash) are refused; a line that names a file of the user's with a size or hash that is not
// that file's leaves it alone; and a moved or abandoned mark that names no record is an error.
TEST(RunJournal, AnEditedJournalNeverCostsTheUserAFile)
{
    ScratchFolder folder;
    const std::filesystem::path mine = folder / "mine.jpg";
    writeContents(mine, "the user's own");
    writeContents(folder / ".kst-Ab12Cd.jpg", "the user's own too");
    uint64_t size = 0;
    std::string sha256;
    ASSERT_TRUE(HashFile(mine, size, sha256));
    JournalRecord honest;
    honest.source = folder / "source.jpg";
    honest.output = mine;
    honest.size = size;
    honest.sha256 = std::string(64, '0'); // not the hash of its bytes
    const auto edited = [&](const std::function<void(JournalRecord&)>& edit) {
        JournalRecord record = honest;
        edit(record);
        return record;
    };
    const TrashEntry elsewhere { mine, "/etc/files/passwd", "/etc/info/passwd.trashinfo" };
    const std::pair<const char*, JournalRecord> cases[] = {
        { "a hash that is not the file's", honest },
        { "a size that is not the file's", edited([&](JournalRecord& r) {
             r.sha256 = sha256;
             r.size = size + 1;
         }) },
        { "a relative output", edited([&](JournalRecord& r) {
             r.sha256 = sha256;
             r.output = "mine.jpg";
         }) },
        { "an output with ..", edited([&](JournalRecord& r) {
             r.sha256 = sha256;
             r.output = folder / ".." / folder.path().filename() / "mine.jpg";
         }) },
        { "a temporary file of another name", edited([&](JournalRecord& r) {
             r.moved = false;
             r.sha256 = sha256;
             r.output = folder / "gone.jpg";
             r.temporary = mine;
         }) },
        { "a temporary file in another folder", edited([&](JournalRecord& r) {
             r.moved = false;
             r.output = "/nowhere/gone.jpg";
             r.temporary = folder / ".kst-Ab12Cd.jpg";
             HashFile(r.temporary, r.size, r.sha256);
         }) },
        { "a Trash entry that is no pair", edited([&](JournalRecord& r) {
             r.sha256 = sha256;
             r.replaced = TrashEntry { mine, folder / "files" / "x", folder / "info" / "y" };
         }) },
        { "a Trash entry for another path", edited([&](JournalRecord& r) {
             r.replaced = elsewhere;
             r.replaced->original = folder / "other.jpg";
         }) },
    };
    for (const auto& [name, record] : cases) {
        SCOPED_TRACE(name);
        RunJournal journal;
        std::string reason;
        ASSERT_TRUE(journal.open(folder / "journals", &reason)) << reason;
        JournalRecord line = record;
        const bool moved = line.moved;
        if (line.temporary.empty())
            line.temporary = line.output.parent_path() / ".kst-Zz99Zz.jpg";
        ASSERT_TRUE(journal.append(line, &reason)) << reason;
        if (moved) {
            ASSERT_TRUE(journal.markMoved(line.number, &reason)) << reason;
        }
        const std::filesystem::path path = journal.path();
        journal.close();
        const UndoSummary undo = UndoRun(path);
        EXPECT_FALSE(undo.complete());
        EXPECT_EQ(undo.removed + undo.restored, 0) << name;
        EXPECT_EQ(fileContents(mine), "the user's own");
        EXPECT_EQ(fileContents(folder / ".kst-Ab12Cd.jpg"), "the user's own too");
    }

    const std::string record = JournalLine(honest) + "\n";
    const std::pair<const char*, std::string> marks[] = {
        { "a moved mark for no record", "{\"moved\":7}\n" + record },
        { "an abandoned mark for no record", "{\"abandoned\":1}\n" + record },
        { "a record numbered twice",
            JournalLine(edited([](JournalRecord& r) {
                r.temporary = "/a/.kst-Ab12Cd.jpg";
                r.number = 1;
            })) + "\n"
                + JournalLine(edited([](JournalRecord& r) {
                      r.temporary = "/a/.kst-Ab12Ce.jpg";
                      r.number = 1;
                  }))
                + "\n{\"undone\":\"x\"}\n" },
    };
    for (const auto& [name, text] : marks) {
        SCOPED_TRACE(name);
        writeContents(folder / "run-edited.jsonl", text);
        JournalContents contents;
        std::string reason;
        EXPECT_FALSE(ReadJournal(folder / "run-edited.jsonl", contents, &reason));
        EXPECT_NE(reason.find("is not a run's journal"), std::string::npos) << reason;
    }
}

// When the replaced file cannot go to the Trash, the file fails with that reason: the old file
// stays as it was, nothing is written over it, and the journal does not name it.
TEST(RunJournal, AFileThatCannotBeTrashedFailsAndStaysUntouched)
{
    Folders folders({ "kept.jpg", "fresh.jpg" }, 1);
    writeContents(folders.root / "not a folder", "");
    const std::string saved = std::getenv("XDG_DATA_HOME");
    ::setenv("XDG_DATA_HOME", (folders.root / "not a folder" / "data").c_str(), 1);
    JournalingHost host(folders.journals);
    const RunReport report
        = ConvertImage(folders.snapshot, folders.out, host, writingConverter(host));
    // A run that writes nothing leaves no journal: it has nothing to undo.
    const RunReport nothing
        = ConvertImage({ folders.snapshot[0] }, folders.out, host, writingConverter(host));
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    EXPECT_EQ(nothing.written, 0);
    EXPECT_TRUE(nothing.journal.empty());
    EXPECT_EQ(
        ListJournals(folders.journals), std::vector<std::filesystem::path> { report.journal });

    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].source, folders.in / "kept.jpg");
    EXPECT_NE(report.failures[0].reason.find("Trash"), std::string::npos)
        << report.failures[0].reason;
    EXPECT_EQ(fileContents(folders.out / "kept.jpg"), "old kept.jpg");
    EXPECT_EQ(report.written, 1);
    // No temporary file is left beside it.
    size_t files = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(folders.out))
        ++files;
    EXPECT_EQ(files, 2u);
    JournalContents journal;
    ASSERT_TRUE(ReadJournal(report.journal, journal, nullptr));
    ASSERT_EQ(journal.records.size(), 1u);
    EXPECT_EQ(journal.records[0].output, folders.out / "fresh.jpg");
}

// Journals: unique names for runs at once, no undo while a run still writes its journal, lines
// that keep any path exactly, damage refused except in the last line, and only the newest kept.
TEST(RunJournal, JournalsAreUniqueLockedExactAndBounded)
{
    ScratchFolder folder;
    RunJournal first;
    RunJournal second;
    std::string reason;
    ASSERT_TRUE(first.open(folder.path(), &reason)) << reason;
    ASSERT_TRUE(second.open(folder.path(), &reason)) << reason;
    EXPECT_NE(first.path(), second.path());
    EXPECT_EQ(NewestJournal(folder.path()), second.path());

    JournalRecord record;
    record.source = "/in/\xff\xfe\n\"quoted\".jpg";
    record.output = "/out/é.jpg";
    record.size = 5'000'000'000;
    record.sha256 = std::string(64, 'a');
    record.replaced = TrashEntry { "/out/é.jpg", "/t/files/é.jpg", "/t/info/é.jpg.trashinfo" };
    ASSERT_TRUE(first.append(record, &reason)) << reason;
    const UndoSummary refused = UndoRun(first.path());
    EXPECT_NE(refused.error.find("still going"), std::string::npos) << refused.error;

    JournalContents contents;
    ASSERT_TRUE(ReadJournal(first.path(), contents, &reason)) << reason;
    ASSERT_EQ(contents.records.size(), 1u);
    const JournalRecord& read = contents.records[0];
    EXPECT_EQ(read.source, record.source);
    EXPECT_EQ(read.output, record.output);
    EXPECT_EQ(read.size, record.size);
    EXPECT_EQ(read.sha256, record.sha256);
    ASSERT_TRUE(read.replaced.has_value());
    EXPECT_EQ(read.replaced->info, record.replaced->info);

    const std::string line = JournalLine(record);
    const std::pair<const char*, std::string> damaged[] = {
        { "a line that is not JSON", "garbage\n" + line + "\n" },
        { "a record without a hash",
            "{\"source\":\"/a\",\"output\":\"/b\",\"size\":1}\n" + line + "\n" },
    };
    for (const auto& [name, text] : damaged) {
        SCOPED_TRACE(name);
        writeContents(folder / "run-damaged.jsonl", text);
        EXPECT_FALSE(ReadJournal(folder / "run-damaged.jsonl", contents, &reason));
        EXPECT_NE(reason.find("line 1"), std::string::npos) << reason;
    }

    // A file far too big to be a journal is refused without being read.
    writeContents(folder / "run-huge.jsonl", line + "\n");
    std::filesystem::resize_file(folder / "run-huge.jsonl", (uintmax_t(1) << 30) + 1);
    EXPECT_FALSE(ReadJournal(folder / "run-huge.jsonl", contents, &reason));
    EXPECT_NE(reason.find("too large"), std::string::npos) << reason;

    ScratchFolder bounded;
    std::vector<std::filesystem::path> opened;
    for (int i = 0; i < 5; ++i) {
        RunJournal journal;
        ASSERT_TRUE(journal.open(bounded.path(), &reason, 3)) << reason;
        opened.push_back(journal.path());
    }
    EXPECT_EQ(ListJournals(bounded.path()),
        std::vector<std::filesystem::path>(opened.begin() + 2, opened.end()));
}
