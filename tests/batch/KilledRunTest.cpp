// SPDX-License-Identifier: GPL-3.0-or-later
// Runs killed for real (the killed-run helper, KilledRun.cpp) at each point of moving an output
// into place: what they leave, their undo, and the next run into their folder.

#include "AtomicFile.h"
#include "EntryFor.h"
#include "PrivateTrash.h"
#include "RecordingRunHost.h"
#include "RunJournal.h"
#include "RunUndo.h"
#include "TestSupport.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::set<std::string> namesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        names.insert(item.path().filename().string());
    return names;
}

// The names of the temporary files of runs in `folder`: regular files, ".kst-", six letters or
// digits, ".jpg".
std::set<std::string> temporaries(const std::filesystem::path& folder)
{
    std::set<std::string> found;
    for (const std::string& name : namesIn(folder)) {
        if (name.size() == 15 && name.rfind(".kst-", 0) == 0 && name.ends_with(".jpg")
            && std::all_of(name.begin() + 5, name.begin() + 11, ::isalnum)
            && std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / name)))
            found.insert(name);
    }
    return found;
}

// The helper, started with `arguments`; with `pipes`, its input and output are pipes of ours.
struct Helper {
    pid_t pid = -1;
    int input = -1; // its standard input, to write to
    FILE* output = nullptr; // its standard output, to read

    static Helper start(const std::vector<std::string>& arguments, bool pipes)
    {
        Helper helper;
        std::vector<std::string> all { KILLED_RUN_PROGRAM };
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        int in[2] = { -1, -1 };
        int out[2] = { -1, -1 };
        if (pipes && ::pipe2(in, O_CLOEXEC) == 0 && ::pipe2(out, O_CLOEXEC) == 0) {
            ::posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
            ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        }
        ::posix_spawn(&helper.pid, argv[0], &actions, nullptr, argv.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        if (pipes) {
            ::close(in[0]);
            ::close(out[1]);
            helper.input = in[1];
            helper.output = ::fdopen(out[0], "r");
        }
        return helper;
    }

    // The wait status when it ends.
    int wait()
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }

    ~Helper()
    {
        if (input >= 0)
            ::close(input);
        if (output)
            std::fclose(output);
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            wait();
        }
    }
};

// A source folder with "a.jpg", and an output folder that holds, beside what a case puts there,
// a file of the user's named almost as our temporary files are.
struct Folders {
    ScratchFolder root;
    std::filesystem::path in = root / "in";
    std::filesystem::path out = root / "out";
    std::filesystem::path journals = root / "journals";

    Folders()
    {
        std::filesystem::create_directories(in);
        std::filesystem::create_directories(out);
        writeContents(in / "a.jpg", "source");
        writeContents(out / ".kst-x.jpg", "the user's");
    }
};

// Runs the helper to its death at `point`; false (with the test skipped) where it cannot be
// killed so.
bool runKilled(const Folders& folders, const std::string& point, bool overwrite, int& status)
{
    Helper helper = Helper::start({ point, folders.in.string(), folders.out.string(),
                                      folders.journals.string(), overwrite ? "overwrite" : "keep" },
        false);
    status = helper.wait();
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 77);
}

} // namespace

// A run killed at each point of writing an output: as the file it replaces goes to the Trash,
// as the output is moved into place (its journal line written), and just after the move (before
// the line that says so). Its undo takes back exactly what happened: the file replaced is where
// it was, the Trash holds no copy of it, the output and its temporary file are gone, and the
// user's file of a name like ours stays. What the undo cannot know of (a temporary file made
// before any journal line) goes with the next run into the folder.
TEST(KilledRun, UndoAfterAKillAtEachPointTakesBackExactlyWhatHappened)
{
    struct Case {
        const char* point;
        bool overwrite;
        int64_t records; // in the journal
        int64_t removed; // by the undo
        int64_t restored;
    };
    const Case cases[] = {
        { "at-trash", true, 0, 0, 0 },
        { "at-move", true, 1, 1, 1 },
        { "after-move", true, 1, 1, 1 },
        { "at-move", false, 1, 1, 0 },
        { "after-move", false, 1, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.point) + (c.overwrite ? ", replacing" : ", a new file"));
        Folders folders;
        if (c.overwrite)
            writeContents(folders.out / "a.jpg", "older a.jpg");
        const std::set<std::string> before = namesIn(folders.out);
        int status = 0;
        if (!runKilled(folders, c.point, c.overwrite, status))
            GTEST_SKIP() << "no seccomp filter can be set here, so a run cannot be killed at a "
                            "chosen system call";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) << status;
        // The killed run's complete temporary file is still there, unless it was moved.
        EXPECT_EQ(temporaries(folders.out).size(), std::string(c.point) == "after-move" ? 0u : 1u);
        EXPECT_TRUE(std::filesystem::exists(folders.out / "a.jpg") || !c.overwrite);

        const std::filesystem::path journal = NewestJournal(folders.journals);
        ASSERT_FALSE(journal.empty());
        JournalContents contents;
        std::string reason;
        ASSERT_TRUE(ReadJournal(journal, contents, &reason)) << reason;
        ASSERT_EQ(int64_t(contents.records.size()), c.records);
        for (const JournalRecord& record : contents.records)
            EXPECT_FALSE(record.moved); // killed before its run said so

        const UndoSummary undo = UndoRun(journal);
        EXPECT_TRUE(undo.complete())
            << (undo.problems.empty() ? undo.error : undo.problems[0].reason);
        EXPECT_EQ(undo.removed, c.removed);
        EXPECT_EQ(undo.restored, c.restored);
        if (c.overwrite) {
            EXPECT_EQ(fileContents(folders.out / "a.jpg"), "older a.jpg");
        }
        EXPECT_EQ(fileContents(folders.out / ".kst-x.jpg"), "the user's");
        const std::filesystem::path trashFiles = PrivateTrash::instance().homeTrash() / "files";
        for (const JournalRecord& record : contents.records) {
            if (record.replaced) {
                EXPECT_FALSE(std::filesystem::exists(record.replaced->file));
            }
        }
        if (std::string(c.point) == "at-trash") {
            // Linked into the Trash in the instant of the kill, or not at all: never lost.
            EXPECT_EQ(temporaries(folders.out).size(), 1u);
            EXPECT_EQ(RemoveLeftoverTemporaryFiles(folders.out), 1u);
        }
        EXPECT_EQ(namesIn(folders.out), before);
        std::error_code ec;
        std::filesystem::remove_all(trashFiles.parent_path(), ec);
    }
}

// The temporary files of a run killed with SIGKILL (complete, hidden, a megabyte) go with the
// next run into the folder; those of a run still going stay, and so do the user's files of
// names like ours; once that run is gone too, the next run removes its file as well.
TEST(KilledRun, TheNextRunRemovesWhatKilledRunsLeftAndNothingElse)
{
    Folders folders;
    // Files of the user's that come close to our names: a link, a folder, names one letter longer
    // or with another extension.
    std::filesystem::create_symlink(folders.in / "a.jpg", folders.out / ".kst-Ab12Cd.jpg");
    std::filesystem::create_directory(folders.out / ".kst-Ef34Gh.jpg");
    writeContents(folders.out / ".kst-Ab12Cd7.jpg", "the user's");
    writeContents(folders.out / ".kst-Ab12Cd.my jpg", "the user's");
    writeContents(folders.out / ".kst-Ab-2Cd.jpg", "the user's");

    // A run of the batch killed as it was about to replace a.jpg (its output complete), then two
    // helpers that each make and fill a temporary file as a run does: one killed, one still
    // going.
    writeContents(folders.out / "a.jpg", "older a.jpg");
    int runStatus = 0;
    if (runKilled(folders, "at-trash", true, runStatus)) {
        ASSERT_TRUE(WIFSIGNALED(runStatus)) << runStatus;
    }
    Helper killed = Helper::start({ "hold", folders.out.string() }, true);
    Helper live = Helper::start({ "hold", folders.out.string() }, true);
    char line[4096] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, killed.output));
    const std::filesystem::path leftover = std::string(line, std::strlen(line) - 1);
    ASSERT_TRUE(std::fgets(line, sizeof line, live.output));
    const std::filesystem::path held = std::string(line, std::strlen(line) - 1);
    EXPECT_GT(std::filesystem::file_size(leftover), 1u << 20);
    ::kill(killed.pid, SIGKILL);
    const int status = killed.wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const std::set<std::string> before = namesIn(folders.out);
    const std::set<std::string> left = temporaries(folders.out);
    EXPECT_EQ(left.size(), runStatus != 0 && WIFSIGNALED(runStatus) ? 3u : 2u);

    RecordingRunHost host;
    const FileConverter convert
        = [](const std::filesystem::path&, const std::filesystem::path& output,
              const ImageConversion&, const FileAttributes*, std::string*) {
              writeContents(output, "new");
              return true;
          };
    const RunReport next
        = ConvertImage({ entryFor(folders.in / "a.jpg") }, folders.out, host, convert, 1);
    ASSERT_EQ(next.written, 1);
    std::set<std::string> expected = before;
    for (const std::string& name : left) {
        if (name != held.filename().string())
            expected.erase(name);
    }
    expected.insert(next.outputs.at(0).filename().string());
    EXPECT_EQ(namesIn(folders.out), expected);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_GT(std::filesystem::file_size(held), 1u << 20);

    ::kill(live.pid, SIGKILL);
    live.wait();
    const RunReport last
        = ConvertImage({ entryFor(folders.in / "a.jpg") }, folders.out, host, convert, 1);
    ASSERT_EQ(last.written, 1);
    EXPECT_FALSE(std::filesystem::exists(held));
    EXPECT_EQ(fileContents(folders.out / ".kst-x.jpg"), "the user's");
    EXPECT_EQ(fileContents(folders.out / ".kst-Ab12Cd7.jpg"), "the user's");
    EXPECT_EQ(fileContents(folders.out / ".kst-Ab12Cd.my jpg"), "the user's");
    EXPECT_EQ(fileContents(folders.out / ".kst-Ab-2Cd.jpg"), "the user's");
    EXPECT_TRUE(std::filesystem::is_symlink(folders.out / ".kst-Ab12Cd.jpg"));
    EXPECT_TRUE(std::filesystem::is_directory(folders.out / ".kst-Ef34Gh.jpg"));
}
