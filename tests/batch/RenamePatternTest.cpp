// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenamePattern.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

RenameSettings settings(int32_t nameType, std::string first, std::string suffix, int32_t numberType,
    int64_t zeros, int64_t start)
{
    RenameSettings s;
    s.nameType = nameType;
    s.firstText = std::move(first);
    s.suffix = std::move(suffix);
    s.numberType = numberType;
    s.leadingZeros = zeros;
    s.startNumber = start;
    return s;
}

// The base names of the first files of a run, as the batch forms them.
std::vector<std::string> runNames(const RenameSettings& s, const std::vector<std::string>& sources)
{
    bool usesSourceName = false;
    int32_t position = NumberTypeNone;
    const auto nameTemplate = CheckAndGetNewFileName(s, &usesSourceName, &position);
    std::vector<std::string> names;
    for (size_t i = 0; i < sources.size(); ++i) {
        names.push_back(ApplyRenameTemplate(nameTemplate, usesSourceName, position,
            s.startNumber + static_cast<int64_t>(i), sources[i]));
    }
    return names;
}

TEST(RenamePattern, BaseNamesOfARun)
{
    struct Case {
        const char* name;
        RenameSettings settings;
        std::vector<std::string> sources;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "new name, number before, two zeros",
            settings(NameTypeNew, "Holiday", "", NumberTypeBefore, 2, 1), { "a", "b", "c" },
            { "001Holiday", "002Holiday", "003Holiday" } },
        { "new name, number after, grows past the width",
            settings(NameTypeNew, "Holiday", "", NumberTypeAfter, 0, 9), { "a", "b", "c" },
            { "Holiday9", "Holiday10", "Holiday11" } },
        { "new name, no number", settings(NameTypeNew, "Holiday", "", NumberTypeNone, 3, 1),
            { "a", "b" }, { "Holiday", "Holiday" } },
        { "prefix and suffix, no number",
            settings(NameTypePrefixSuffix, "web_", "_small", NumberTypeNone, 0, 1), { "IMG_0042" },
            { "web_IMG_0042_small" } },
        { "empty prefix and suffix, number before",
            settings(NameTypePrefixSuffix, "", "", NumberTypeBefore, 3, 7), { "a" }, { "0007a" } },
        { "prefix and suffix, number after", settings(NameTypePrefixSuffix, "x-", "-y", 42, 1, 5),
            { "p", "q" }, { "x-p-y05", "x-q-y06" } },
        { "per cent signs stay literal",
            settings(NameTypeNew, "50% off %d %@", "", NumberTypeNone, 0, 1), { "a" },
            { "50% off %d %@" } },
        { "keep mode keeps the name",
            settings(NameTypeKeep, "ignored", "x", NumberTypeBefore, 2, 1), { "IMG_1", "IMG_2" },
            { "IMG_1", "IMG_2" } },
        { "unknown mode keeps the name", settings(7, "ignored", "", NumberTypeAfter, 0, 1),
            { "IMG_1" }, { "IMG_1" } },
        { "a separator never leaves the folder",
            settings(NameTypePrefixSuffix, "../", "/x", NumberTypeNone, 0, 1), { "a" },
            { ".._a_x" } },
        { "NUL becomes _", settings(NameTypeNew, std::string("a\0b", 3), "", NumberTypeNone, 0, 1),
            { "s" }, { "a_b" } },
        { "largest start number", settings(NameTypeNew, "n", "", NumberTypeAfter, 9, 2147483647),
            { "a", "b" }, { "n2147483647", "n2147483648" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runNames(c.settings, c.sources), c.expected);
    }
}

TEST(RenamePattern, TemplateFlagsAndPosition)
{
    bool usesSourceName = false;
    int32_t position = 0;
    EXPECT_FALSE(CheckAndGetNewFileName(
        settings(NameTypeKeep, "", "", NumberTypeBefore, 0, 1), &usesSourceName, &position));
    EXPECT_EQ(position, NumberTypeBefore); // written whatever the mode
    EXPECT_FALSE(usesSourceName);
    ASSERT_TRUE(CheckAndGetNewFileName(
        settings(NameTypeNew, "n", "", NumberTypeNone, 0, 1), &usesSourceName, &position));
    EXPECT_FALSE(usesSourceName);
    EXPECT_EQ(position, NumberTypeNone);
    ASSERT_TRUE(CheckAndGetNewFileName(
        settings(NameTypePrefixSuffix, "", "", 5, 12, 1), &usesSourceName, &position));
    EXPECT_TRUE(usesSourceName);
    EXPECT_EQ(position, 5);

    EXPECT_EQ(FormatFileNumber(7, 4), "0007");
    EXPECT_EQ(FormatFileNumber(12345, 2), "12345");
    EXPECT_EQ(FormatFileNumber(0, 1), "0");
}

TEST(RenamePattern, ExampleForTheSelectedRow)
{
    EXPECT_EQ(RenameExampleName(
                  settings(NameTypeNew, "Trip", "", NumberTypeAfter, 0, 1), std::nullopt, "x.jpg"),
        "");
    EXPECT_EQ(
        RenameExampleName(settings(NameTypeKeep, "", "", NumberTypeAfter, 0, 1), 3, "IMG_7.JPG"),
        "IMG_7.JPG");
    // The fifth row with start number 1 gets number 5.
    EXPECT_EQ(
        RenameExampleName(settings(NameTypeNew, "Trip", "", NumberTypeAfter, 0, 1), 4, "x.jpg"),
        "Trip5.jpg");
    EXPECT_EQ(RenameExampleName(
                  settings(NameTypePrefixSuffix, "s_", "", NumberTypeNone, 0, 1), 4, "x.tar.gz"),
        "s_x.tar.jpg");
    // The extension is the one the run writes: the source's own when its format is written
    // (letter case kept), that of a JPEG otherwise.
    const struct {
        int32_t mode;
        const char* file;
        const char* shown;
    } extensions[] = {
        { NameTypeKeep, "IMG_1.CR2", "IMG_1.jpg" },
        { NameTypeNew, "IMG_1.nef", "Trip3.jpg" },
        { NameTypeKeep, "scan.TIFF", "scan.TIFF" },
        { NameTypeNew, "logo.png", "Trip3.png" },
        { NameTypeKeep, "no extension", "no extension.jpg" },
    };
    for (const auto& c : extensions) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(RenameExampleName(settings(c.mode, "Trip", "", NumberTypeAfter, 0, 1), 2, c.file),
            c.shown);
    }
}

} // namespace
