// SPDX-License-Identifier: GPL-3.0-or-later
// Outputs take their place whole, never replace what is not theirs to replace, and leave nothing
// else behind.

#include "AtomicFile.h"

#include "FitRequest.h"
#include "TestSupport.h"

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

} // namespace
