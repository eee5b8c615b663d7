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

int signOf(int v)
{
    return (v > 0) - (v < 0);
}

void touch(const std::filesystem::path& file)
{
    std::ofstream(file) << "x";
}

} // namespace

TEST(FileHelpers, CompareSystemVersionAgainstTheRunningKernel)
{
    utsname info {};
    ASSERT_EQ(uname(&info), 0);
    int major = 0;
    int minor = 0;
    int patch = 0;
    ASSERT_GE(std::sscanf(info.release, "%d.%d.%d", &major, &minor, &patch), 2) << info.release;

    struct Case {
        int major;
        int minor;
        int patch;
        int sign;
    };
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
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::filesystem::path> seen;
    for (int i = 0; i < 200; ++i) {
        const auto url = GetTemporaryURL();
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->parent_path(), std::filesystem::temp_directory_path());
        EXPECT_TRUE(std::regex_match(url->filename().string(), uuid)) << *url;
        EXPECT_FALSE(std::filesystem::exists(*url));
        EXPECT_TRUE(seen.insert(*url).second) << "repeated " << *url;
    }
}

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

TEST(FileHelpers, GetUniqueURLInDirectoryCountsADanglingLinkAsTaken)
{
    ScratchFolder scratch;
    std::filesystem::create_symlink(scratch / "nowhere", scratch / "beach.jpg");
    EXPECT_EQ(GetUniqueURLInDirectory(scratch.path(), "beach", "jpg"), scratch / "beach 1.jpg");
}

TEST(FileHelpers, CompareFileNamesOrder)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        { "IMG2.jpg", "img10.jpg", -1 }, { "a.jpg", "B.jpg", -1 }, { "img9", "img10", -1 },
        { "img10", "img10", 0 }, { "", "", 0 }, { "", "a", -1 }, { "photo", "photo 2", -1 },
        { "img2x", "img10", -1 }, // numbers decide before what follows them
        { "img007", "img8", -1 }, // leading zeros do not count
        // Digit runs beyond 64 bits still compare by value.
        { "n99999999999999999999999", "n100000000000000000000000", -1 },
        { "n123456789012345678901234567890", "n123456789012345678901234567891", -1 },
        { "n0000000000000000000000000000001", "n2", -1 },
        // Case folding beyond ASCII: by code point alone 'é' would sort after 'É'.
        { "\xC3\xA9"
          "b",
            "\xC3\x89"
            "c",
            -1 }, // "éb" < "Éc" (Latin-1)
        { "\xC5\xBE"
          "a",
            "\xC5\xBD"
            "b",
            -1 }, // "ža" < "Žb" (Latin Extended-A)
        { "\xEF\xBC\xA1"
          "2",
            "a10", -1 }, // full-width 'Ａ' with numbers
        { "\xEF\xBC\x91\xEF\xBC\x92", "3", 1 }, // full-width "１２" is twelve
        { "a\xE3\x80\x80"
          "b",
            "a c", -1 }, // ideographic space is a space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.a << "' vs '" << c.b << "'");
        EXPECT_EQ(signOf(CompareFileNames(c.a, c.b)), c.sign);
        EXPECT_EQ(signOf(CompareFileNames(c.b, c.a)), -c.sign);
    }
}

TEST(FileHelpers, CompareFileNamesNeverCallsDifferentNamesEqual)
{
    // Each pair is alike under the case, width and numeric rules, yet must get a fixed order
    // that sits next to its neighbours: "Photo" and "photo" both after "Pho" and before "Pi".
    const std::pair<const char*, const char*> alike[] = {
        { "Photo", "photo" }, { "\xEF\xBD\x81", "a" }, // full-width 'ａ'
        { "img02", "img2" }, { "IMG02", "img2" }, { "\xC3\x89", "\xC3\xA9" }, // É, é
    };
    for (const auto& [a, b] : alike) {
        SCOPED_TRACE(testing::Message() << "'" << a << "' vs '" << b << "'");
        const int ab = CompareFileNames(a, b);
        EXPECT_NE(ab, 0);
        EXPECT_EQ(signOf(CompareFileNames(b, a)), -signOf(ab));
    }
    EXPECT_LT(CompareFileNames("Pho", "Photo"), 0);
    EXPECT_LT(CompareFileNames("photo", "Pi"), 0);
    EXPECT_LT(CompareFileNames("Photo", "pi"), 0);
}

TEST(FileHelpers, CompareFileNamesIsAConsistentTotalOrder)
{
    const std::vector<std::string> names = { "a", "A", "\xEF\xBD\x81", "a1", "a01", "A1", "a2",
        "a10", "a010", "b", "B.jpg", "IMG2.jpg", "img10.jpg", "img2.jpg", "", " ", "1", "01", "10",
        "\xC3\xA9", "\xC3\x89", "z", "\xFF", "\xFE", "a\xC3", "~" };
    for (const auto& a : names) {
        EXPECT_EQ(CompareFileNames(a, a), 0) << a;
        for (const auto& b : names) {
            const int ab = signOf(CompareFileNames(a, b));
            EXPECT_EQ(ab, -signOf(CompareFileNames(b, a))) << a << " / " << b;
            if (a != b) {
                EXPECT_NE(ab, 0) << a << " / " << b;
            }
            for (const auto& c : names) {
                if (ab < 0 && signOf(CompareFileNames(b, c)) < 0) {
                    EXPECT_LT(CompareFileNames(a, c), 0) << a << " < " << b << " < " << c;
                }
            }
        }
    }
}
