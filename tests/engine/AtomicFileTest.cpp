// SPDX-License-Identifier: GPL-3.0-or-later
// Outputs take their place whole, never replace what is not theirs to replace, and leave nothing
// else behind.

#include "AtomicFile.h"

#include "FitRequest.h"
#include "TestSupport.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

namespace {

std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

mode_t modeOf(const std::filesystem::path& file)
{
    struct stat info { };
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 0777;
}

mode_t umaskNow()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// The names in a folder.
std::set<std::string> names(const std::filesystem::path& folder)
{
    std::set<std::string> found;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        found.insert(item.path().filename().string());
    return found;
}

std::filesystem::path filledTemporary(const std::filesystem::path& folder, const std::string& text)
{
    std::filesystem::path temporary;
    std::string reason;
    EXPECT_TRUE(CreateTemporaryFile(folder, temporary, &reason)) << reason;
    EXPECT_TRUE(FillFile(temporary, bytes(text), nullptr, &reason)) << reason;
    return temporary;
}

TEST(AtomicFile, AFreeNameNeverReplacesAFileThatAppearedMeanwhile)
{
    ScratchFolder folder;
    std::ofstream(folder / "photo.jpg") << "another program's";
    std::ofstream(folder / "photo 1.jpg") << "another run's";
    const auto temporary = filledTemporary(folder.path(), "ours");
    int asked = 0;
    auto next = [&] { return folder / ("photo " + std::to_string(++asked) + ".jpg"); };
    std::filesystem::path written;
    std::string reason;
    ASSERT_TRUE(
        MoveTemporaryFileToFreeName(temporary, folder / "photo.jpg", next, written, &reason))
        << reason;
    EXPECT_EQ(written, folder / "photo 2.jpg");
    EXPECT_EQ(contents(folder / "photo.jpg"), "another program's");
    EXPECT_EQ(contents(folder / "photo 1.jpg"), "another run's");
    EXPECT_EQ(contents(written), "ours");
    EXPECT_EQ(modeOf(written), 0666 & ~umaskNow());
    EXPECT_EQ(names(folder.path()),
        (std::set<std::string> { "photo.jpg", "photo 1.jpg", "photo 2.jpg" }));

    // A name source that gives up leaves the temporary file to its maker, and replaces nothing.
    const auto second = filledTemporary(folder.path(), "again");
    EXPECT_FALSE(MoveTemporaryFileToFreeName(
        second, folder / "photo.jpg", [] { return std::filesystem::path(); }, written, &reason));
    EXPECT_EQ(contents(folder / "photo.jpg"), "another program's");
    EXPECT_TRUE(std::filesystem::exists(second));
}

TEST(AtomicFile, AReplacedFileKeepsItsPermissions)
{
    ScratchFolder folder;
    struct Case {
        const char* name;
        mode_t before; // 0: no file there
    };
    const Case cases[]
        = { { "private", 0600 }, { "group", 0640 }, { "read-only", 0444 }, { "new", 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto destination = folder / (std::string(c.name) + ".png");
        if (c.before) {
            std::ofstream(destination) << "old";
            std::filesystem::permissions(destination, std::filesystem::perms(c.before),
                std::filesystem::perm_options::replace);
        }
        std::string reason;
        ASSERT_TRUE(CreateFileAtomically(destination, bytes("new"), nullptr, &reason)) << reason;
        EXPECT_EQ(contents(destination), "new");
        EXPECT_EQ(modeOf(destination), c.before ? c.before : 0666 & ~umaskNow());
    }
    // Nothing else is left in the folder.
    EXPECT_EQ(names(folder.path()).size(), std::size(cases));
}

TEST(AtomicFile, LongNamesAndFailuresLeaveNothingBehind)
{
    ScratchFolder folder;
    // The longest name a folder can hold: the temporary file's short name still fits beside it.
    const std::string longest = std::string(251, 'n') + ".png";
    std::string reason;
    ASSERT_TRUE(CreateFileAtomically(folder / longest, bytes("data"), nullptr, &reason)) << reason;
    EXPECT_EQ(contents(folder / longest), "data");

    // A folder in the way, and a folder that does not exist.
    std::filesystem::create_directory(folder / "taken.png");
    EXPECT_FALSE(CreateFileAtomically(folder / "taken.png", bytes("x"), nullptr, &reason));
    EXPECT_NE(reason.find("folder is in the way"), std::string::npos) << reason;
    EXPECT_FALSE(CreateFileAtomically(folder / "none" / "x.png", bytes("x"), nullptr, &reason));
    EXPECT_EQ(names(folder.path()), (std::set<std::string> { longest, "taken.png" }));

    // Filling never creates a file, nor writes through a link.
    EXPECT_FALSE(FillFile(folder / "absent", bytes("x"), nullptr, &reason));
    EXPECT_FALSE(std::filesystem::exists(folder / "absent"));
    std::filesystem::create_symlink(folder / longest, folder / ".kst-link00");
    EXPECT_FALSE(FillFile(folder / ".kst-link00", bytes("x"), nullptr, &reason));
    EXPECT_EQ(contents(folder / longest), "data");
}

TEST(AtomicFile, TheEngineFillsTheCallersTemporaryFileAndMovesNothing)
{
    ScratchFolder folder;
    std::filesystem::path temporary;
    std::string reason;
    ASSERT_TRUE(CreateTemporaryFile(folder.path(), temporary, &reason)) << reason;
    EXPECT_EQ(temporary.filename().string().size(), 11u); // ".kst-XXXXXX"
    EXPECT_EQ(modeOf(temporary), 0600);
    ImageConversion request = fitRequest(40, 40);
    request.sourceURL = testData("formats/png/rgb.png");
    request.destinationURL = temporary;
    request.fillDestination = true;
    ASSERT_TRUE(PerformImageConversion(&request, &reason)) << reason;
    EXPECT_GT(std::filesystem::file_size(temporary), 0u);
    EXPECT_EQ(names(folder.path()), (std::set<std::string> { temporary.filename().string() }));
}

// Leftover temporary files: only a regular file of ours, named exactly as a run names its
// temporary files, of mode 0600 and held by no one, goes. Files of the user's with names close to
// ours, links, folders, a plan's temporary files and the files that a run still holds stay.
TEST(AtomicFile, OnlyUnheldTemporaryFilesOfOurNamesAreLeftovers)
{
    struct Case {
        const char* name;
        enum { File, Readable, Held, Link, Folder } kind; // File: mode 0600; Readable: 0644
        bool removed;
    };
    const Case cases[] = {
        { ".kst-Ab12Cd", Case::File, true }, { ".kst-Ab12Cd.jpg", Case::File, true },
        { ".kst-zzzzzz.jpeg", Case::File, true },
        { ".kst-Ab12Cd.123456789012345", Case::File, true },
        { ".kst-Ab12Ce.jpg", Case::Held, false },
        { ".kst-Ab12Cd.png", Case::Readable,
            false }, // not as we make them { ".kst-Ab12Cf.jpg", Case::Link, false },
        { ".kst-Ab12Cg.jpg", Case::Folder, false }, { ".kst-x.jpg", Case::File, false },
        { ".kst-Ab12C.jpg", Case::File, false }, { ".kst-Ab12Cd7.jpg", Case::File, false },
        { ".kst-Ab-2Cd.jpg", Case::File, false }, { ".kst-Ab12Cd.", Case::File, false },
        { ".kst-Ab12Cd.my jpg", Case::File, false },
        { ".kst-Ab12Cd.1234567890123456", Case::File, false },
        { ".kst-Ab12Cd.jpg~", Case::File, false }, { ".KST-Ab12Cd.jpg", Case::File, false },
        { "kst-Ab12Cd.jpg", Case::File, false },
        { ".kst-3-of-4-12-0.jpg", Case::File, false }, // a plan's: its share removes it
    };
    ScratchFolder folder;
    std::vector<TemporaryFileLock> locks;
    for (const Case& c : cases) {
        const std::filesystem::path file = folder / c.name;
        int error = 0;
        switch (c.kind) {
        case Case::File:
        case Case::Readable:
            std::ofstream(file) << "bytes";
            std::filesystem::permissions(file,
                c.kind == Case::File ? std::filesystem::perms(0600) : std::filesystem::perms(0644));
            break;
        case Case::Held:
            locks.emplace_back();
            ASSERT_TRUE(locks.back().create(file, error)) << std::strerror(error);
            break;
        case Case::Link:
            std::filesystem::create_symlink(folder / ".kst-Ab12Cd.jpg", file);
            break;
        case Case::Folder:
            std::filesystem::create_directory(file);
            break;
        }
    }
    size_t expected = 0;
    for (const Case& c : cases)
        expected += c.removed ? 1 : 0;
    EXPECT_EQ(RemoveLeftoverTemporaryFiles(folder.path()), expected);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            std::filesystem::exists(std::filesystem::symlink_status(folder / c.name)), !c.removed);
    }
    // A temporary file that its maker holds is not a leftover until the maker lets it go, and
    // one made without holding it is taken for one at once.
    std::filesystem::path made;
    std::string reason;
    TemporaryFileLock lock;
    ASSERT_TRUE(CreateTemporaryFile(folder.path(), made, &reason, ".png", &lock)) << reason;
    EXPECT_EQ(RemoveLeftoverTemporaryFiles(folder.path()), 0u);
    lock.release();
    EXPECT_EQ(RemoveLeftoverTemporaryFiles(folder.path()), 1u);
    EXPECT_FALSE(std::filesystem::exists(made));
    ASSERT_TRUE(CreateTemporaryFile(folder.path(), made, &reason, ".png")) << reason;
    EXPECT_EQ(modeOf(made), 0600u & ~umaskNow());
    EXPECT_EQ(RemoveLeftoverTemporaryFiles(folder.path()), 1u);
    // A name that is taken is never made again.
    int error = 0;
    TemporaryFileLock again;
    EXPECT_FALSE(again.create(folder / ".kst-Ab12Ce.jpg", error));
    EXPECT_EQ(error, EEXIST);
}

} // namespace
