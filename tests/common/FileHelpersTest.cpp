// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileHelpers.h"

#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sys/utsname.h>
#include <vector>

namespace {

// Turns any int into -1, 0 or 1: 7 gives 1 - 0 = 1 and -3 gives 0 - 1 = -1. Only the direction of
// a comparison is checked, not its size.
int signOf(int v)
{
    return (v > 0) - (v < 0);
}

void touch(const std::filesystem::path& file)
{
    std::ofstream(file) << "x";
}

} // namespace

// The cases are built around the running kernel's own release, so they hold on any machine. The
// sign is -1 when the given version is newer than the running one, and 1 when it is older.
TEST(FileHelpers, CompareSystemVersionAgainstTheRunningKernel)
{
    utsname info {};
    ASSERT_EQ(uname(&info), 0);
    int major = 0;
    int minor = 0;
    int patch = 0;
    // A release such as "6.8-generic" matches only two numbers, and patch stays 0, so two matches
    // are enough.
    ASSERT_GE(std::sscanf(info.release, "%d.%d.%d", &major, &minor, &patch), 2) << info.release;

    struct Case {
        int major;
        int minor;
        int patch;
        int sign;
    };
    // The INT32_MIN and INT32_MAX majors are far enough from the real one that a plain int
    // subtraction would overflow and flip the sign.
    const Case cases[] = {
        { major, minor, patch, 0 },
        { major, minor, patch + 1, -1 },
        { major, minor, patch - 1, 1 },
        { major, minor + 1, 0, -1 },
        { major, minor - 1, 999, 1 },
        { major + 1, 0, 0, -1 },
        { major - 1, 999, 999, 1 },
        { INT32_MIN, 0, 0, 1 }, // no overflow in the difference
        { INT32_MAX, 0, 0, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << "." << c.patch);
        EXPECT_EQ(signOf(CompareSystemVersion(c.major, c.minor, c.patch)), c.sign);
    }
}

TEST(FileHelpers, GetTemporaryURLIsANewUuidPathInTheTemporaryFolder)
{
    // Lowercase hex, with version digit 4 and variant 8 to b, which is the form of a random
    // (version 4) UUID.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::filesystem::path> seen;
    // Over 200 draws, the set catches any repeat, and the exists check shows the path is only
    // named, never created.
    for (int i = 0; i < 200; ++i) {
        const auto url = GetTemporaryURL();
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->parent_path(), std::filesystem::temp_directory_path());
        EXPECT_TRUE(std::regex_match(url->filename().string(), uuid)) << *url;
        EXPECT_FALSE(std::filesystem::exists(*url));
        EXPECT_TRUE(seen.insert(*url).second) << "repeated " << *url;
    }
}

// Any entry counts as taken, including a folder, but only under the exact name plus extension. The
// lowest free number wins: with beach.jpg and beach 2.jpg present, "beach 1.jpg" is chosen.
TEST(FileHelpers, GetUniqueURLInDirectory)
{
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> folders;
        std::string extension;
        std::string expected;
    };
    const Case cases[] = {
        { "empty folder", {}, {}, "jpg", "beach.jpg" },
        { "empty folder, no extension", {}, {}, "", "beach" },
        { "two taken", { "beach.jpg", "beach 1.jpg" }, {}, "jpg", "beach 2.jpg" },
        { "gap is reused", { "beach.jpg", "beach 2.jpg" }, {}, "jpg", "beach 1.jpg" },
        { "folder counts", {}, { "beach" }, "", "beach 1" },
        { "folder with the extension counts", {}, { "beach.jpg" }, "jpg", "beach 1.jpg" },
        { "other extension is free", { "beach.png", "beach" }, {}, "jpg", "beach.jpg" },
        { "ten taken",
            { "beach", "beach 1", "beach 2", "beach 3", "beach 4", "beach 5", "beach 6", "beach 7",
                "beach 8", "beach 9" },
            {}, "", "beach 10" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        for (const auto& f : c.files)
            touch(scratch / f);
        for (const auto& d : c.folders)
            std::filesystem::create_directory(scratch / d);
        EXPECT_EQ(
            GetUniqueURLInDirectory(scratch.path(), "beach", c.extension), scratch / c.expected);
    }
}

// A name at the file system's limit of 255 bytes makes room for the number by cutting its base,
// never inside a UTF-8 character; a non-UTF-8 base is cut by bytes.
TEST(FileHelpers, GetUniqueURLInDirectoryShortensNamesAtTheLengthLimit)
{
    struct Case {
        const char* name;
        std::string base;
        std::string extension;
        int taken; // "base.ext", "base 1.ext"... as far as they fit, already there
        std::string expected;
    };
    const std::string a250(250, 'a');
    // Each base is a few bytes under the limit: 125 × 2 = 250 bytes, 83 × 3 = 249, and 62 × 4 =
    // 248.
    std::string eAcute; // 125 "é", 250 bytes
    std::string euro; // 83 "€", 249 bytes
    std::string camera; // 62 "📷", 248 bytes
    for (int i = 0; i < 125; ++i)
        eAcute += "\xC3\xA9";
    for (int i = 0; i < 83; ++i)
        euro += "\xE2\x82\xAC";
    for (int i = 0; i < 62; ++i)
        camera += "\xF0\x9F\x93\xB7";
    // Take 251 'a' + ".jpg", which is 255 bytes. Once that is taken, " 1.jpg" needs 6 bytes, so
    // the base is cut to 249, and " 10.jpg" cuts it to 248. With "a" + 83 "€" (250 bytes), cutting
    // to 249 would split the last "€", so the base falls back to 247. A 254-byte base with ".jpg"
    // is 258 bytes, so it is cut to 251 even with no number.
    const Case cases[] = {
        { "255 bytes", a250 + "a", "jpg", 1, a250.substr(0, 249) + " 1.jpg" },
        { "254 bytes", a250, "jpg", 1, a250.substr(0, 249) + " 1.jpg" },
        { "253 bytes: the number fits", a250.substr(0, 249), "jpg", 1,
            a250.substr(0, 249) + " 1.jpg" },
        { "255 bytes, no extension", a250 + "aaaaa", "", 1, std::string(253, 'a') + " 1" },
        { "255 bytes, ten taken", a250 + "a", "jpg", 10, a250.substr(0, 248) + " 10.jpg" },
        { "two-byte characters", eAcute + "a", "jpg", 1, eAcute.substr(0, 248) + " 1.jpg" },
        { "three-byte characters", "a" + euro + "a", "jpg", 1,
            ("a" + euro).substr(0, 247) + " 1.jpg" },
        { "four-byte characters", "aa" + camera + "a", "jpg", 1,
            ("aa" + camera).substr(0, 246) + " 1.jpg" },
        { "a name too long to begin with", a250 + "aaaa", "jpg", 0, a250 + "a.jpg" },
        { "not UTF-8", std::string(251, '\xE9'), "jpg", 1, std::string(249, '\xE9') + " 1.jpg" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        // Each taken name comes from the function itself and is then created. With taken = 10, the
        // unnumbered name and " 1" through " 9" fill up, and the next call has to reach " 10".
        for (int n = 0; n < c.taken; ++n) {
            // The names that fit as they come; those that do not, as the search makes them.
            const std::filesystem::path taken
                = GetUniqueURLInDirectory(scratch.path(), c.base, c.extension);
            ASSERT_LE(taken.filename().native().size(), 255u);
            touch(taken);
        }
        const std::filesystem::path free
            = GetUniqueURLInDirectory(scratch.path(), c.base, c.extension);
        EXPECT_EQ(free, scratch / c.expected);
        EXPECT_LE(free.filename().native().size(), 255u);
        // It can be made.
        std::ofstream(free) << "x";
        EXPECT_TRUE(std::filesystem::exists(free));
    }
}

TEST(FileHelpers, GetUniqueURLInDirectoryCountsADanglingLinkAsTaken)
{
    ScratchFolder scratch;
    // std::filesystem::exists follows the link and reports false here. The expected "beach 1.jpg"
    // therefore means the link's own entry is what counts as taken.
    std::filesystem::create_symlink(scratch / "nowhere", scratch / "beach.jpg");
    EXPECT_EQ(GetUniqueURLInDirectory(scratch.path(), "beach", "jpg"), scratch / "beach 1.jpg");
}
