// SPDX-License-Identifier: GPL-3.0-or-later
#include "BindMount.h"
#include "PrivateTrash.h"
#include "RunJournal.h"
#include "TestSupport.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Result {
    int status = -1;
    std::string output; // stdout and stderr
};

Result runProgram(const std::string& arguments)
{
    Result result;
    const std::string command = std::string(KESTRANE_CLI) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 512> buffer {};
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        result.output += buffer.data();
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string quoted(const std::filesystem::path& path)
{
    return "'" + path.string() + "'";
}

} // namespace

// --undo takes back the newest run (or the one named), and its exit status says whether
// everything was undone: 0 only then; 1 when nothing was left to undo, when an output was
// changed since, or when the journal cannot be used; 2 for arguments that are not usable.
TEST(UndoCommand, ExitStatusSaysWhetherEverythingWasUndone)
{
    ScratchFolder folder;
    const std::filesystem::path journals = folder / "journals";
    ::setenv("KESTRANE_STATE_DIR", journals.c_str(), 1);
    const std::filesystem::path out = folder / "out";
    std::filesystem::create_directories(out);
    const std::filesystem::path png = testData("formats/png/rgb.png");
    const std::filesystem::path jpeg = testData("formats/jpeg/rgb-baseline.jpg");
    std::ofstream(out / "rgb.png") << "the older rgb.png";
    std::ofstream(out / "rgb-baseline.jpg") << "the older jpeg";
    const std::string resize = "--width 20 --height 20 --overwrite -o " + quoted(out) + " ";

    Result none = runProgram("--undo");
    EXPECT_EQ(none.status, 1) << none.output;
    EXPECT_NE(none.output.find("no run to undo"), std::string::npos) << none.output;

    // A run that replaces both files, then its undo, then a second undo.
    Result run = runProgram(resize + quoted(png) + " " + quoted(jpeg));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(fileContents(out / "rgb.png"), "the older rgb.png");
    Result undo = runProgram("--undo");
    EXPECT_EQ(undo.status, 0) << undo.output;
    EXPECT_NE(undo.output.find("outputs removed: 2 of 2, replaced files put back: 2 of 2"),
        std::string::npos)
        << undo.output;
    EXPECT_EQ(fileContents(out / "rgb.png"), "the older rgb.png");
    EXPECT_EQ(fileContents(out / "rgb-baseline.jpg"), "the older jpeg");
    Result again = runProgram("--undo");
    EXPECT_EQ(again.status, 1) << again.output;
    EXPECT_NE(again.output.find("already undone"), std::string::npos) << again.output;
    EXPECT_EQ(fileContents(out / "rgb.png"), "the older rgb.png");

    // A run whose output is changed before its undo, named by its journal; the newest run is
    // another one.
    ASSERT_EQ(runProgram(resize + quoted(png) + " " + quoted(jpeg)).status, 0);
    const std::filesystem::path journal = ListJournals(journals).back();
    ASSERT_EQ(
        runProgram("--width 10 --height 10 -o " + quoted(folder / "other") + " " + quoted(png))
            .status,
        0);
    std::ofstream(out / "rgb.png") << "edited since";
    Result partly = runProgram("--undo " + quoted(journal));
    EXPECT_EQ(partly.status, 1) << partly.output;
    EXPECT_NE(partly.output.find((out / "rgb.png").string() + ": changed since the run"),
        std::string::npos)
        << partly.output;
    EXPECT_EQ(fileContents(out / "rgb.png"), "edited since");
    EXPECT_EQ(fileContents(out / "rgb-baseline.jpg"), "the older jpeg");
    EXPECT_TRUE(std::filesystem::exists(folder / "other" / "rgb.png")); // not this run's

    Result missing = runProgram("--undo " + quoted(folder / "no such journal"));
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_NE(missing.output.find("cannot open the journal"), std::string::npos) << missing.output;
    std::ofstream(folder / "garbage.jsonl") << "not\na journal\n";
    EXPECT_EQ(runProgram("--undo " + quoted(folder / "garbage.jsonl")).status, 1);
    EXPECT_EQ(runProgram("--undo a b").status, 2);

    ::setenv("KESTRANE_STATE_DIR", PrivateTrash::instance().journals().c_str(), 1);
}

// A photo resized over itself (--overwrite into its own folder): once the file it replaced is
// gone from the Trash (emptied, or only its information file lost), --undo leaves the resized
// file, the last copy of the picture, says why and exits 1.
TEST(UndoCommand, TheLastCopyOfAPictureIsNeverRemoved)
{
    const std::pair<const char*, bool> cases[] = {
        { "the Trash emptied", true },
        { "only its information file lost", false },
    };
    for (const auto& [name, emptied] : cases) {
        SCOPED_TRACE(name);
        ScratchFolder folder;
        const std::filesystem::path photo = folder / "photo.png";
        std::filesystem::copy_file(testData("formats/png/rgb.png"), photo);
        Result run = runProgram(
            "--width 20 --height 20 --overwrite -o " + quoted(folder.path()) + " " + quoted(photo));
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string resized = fileContents(photo);
        const std::filesystem::path trash = PrivateTrash::instance().homeTrash();
        if (emptied)
            std::filesystem::remove_all(trash / "files");
        std::filesystem::remove_all(trash / "info");

        Result undo = runProgram("--undo");
        EXPECT_EQ(undo.status, 1) << undo.output;
        EXPECT_NE(undo.output.find(photo.string()
                      + ": left in place: the file it replaced cannot be put back ("
                      + photo.string() + " is no longer in the Trash)"),
            std::string::npos)
            << undo.output;
        EXPECT_NE(undo.output.find("outputs removed: 0 of 1, replaced files put back: 0 of 1; "
                                   "problems: 1"),
            std::string::npos)
            << undo.output;
        EXPECT_EQ(fileContents(photo), resized);
        std::error_code ec;
        std::filesystem::remove_all(trash, ec);
    }
}

// A folder of the Trash's file system mounted a second time (a bind mount): --overwrite moves
// the replaced file to the Trash at the top of that mount (no rename reaches the home Trash from
// there), and --undo brings it back.
TEST(UndoCommand, OverwritingOnABindMountUsesThatMountsTrash)
{
    ScratchFolder folder;
    const std::filesystem::path shown = folder / "shown";
    const std::filesystem::path mount = folder / "mount";
    const BindMount bound(shown, mount);
    if (!bound.error().empty())
        GTEST_SKIP() << bound.error();
    std::ofstream(mount / "rgb.png") << "the older rgb.png";
    Result run = runProgram("--width 20 --height 20 --overwrite -o " + quoted(mount) + " "
        + quoted(testData("formats/png/rgb.png")));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(fileContents(mount / "rgb.png"), "the older rgb.png");
    const std::filesystem::path trash = mount / (".Trash-" + std::to_string(::getuid()));
    EXPECT_EQ(fileContents(trash / "files" / "rgb.png"), "the older rgb.png");
    Result undo = runProgram("--undo");
    EXPECT_EQ(undo.status, 0) << undo.output;
    EXPECT_EQ(fileContents(mount / "rgb.png"), "the older rgb.png");
    EXPECT_FALSE(std::filesystem::exists(trash / "files" / "rgb.png"));
}
