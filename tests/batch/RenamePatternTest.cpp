// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenamePattern.h"

#include "ImageConversion.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Builds a RenameSettings from the six fields these tests vary and leaves every other field at its
// default; the two strings are moved in, so the caller's temporaries are not copied twice.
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
    // The flag and the position are set through the pointers by CheckAndGetNewFileName, so they
    // start at values that a missed write would show as a failure.
    bool usesSourceName = false;
    int32_t position = NumberTypeNone;
    // The template is worked out once per run and then reused for each file, as the batch does.
    const auto nameTemplate = CheckAndGetNewFileName(s, &usesSourceName, &position);
    std::vector<std::string> names;
    // File i gets the number startNumber + i, added in int64_t so it keeps counting past the int32
    // range: start 2147483647 gives 2147483647 for the first file and 2147483648 for the second.
    for (size_t i = 0; i < sources.size(); ++i) {
        names.push_back(ApplyRenameTemplate(nameTemplate, usesSourceName, position,
            s.startNumber + static_cast<int64_t>(i), sources[i]));
    }
    return names;
}

// Each case maps the settings and the source base names to the base names a run would write;
// SCOPED_TRACE puts the case's label on any mismatch.
TEST(RenamePattern, BaseNamesOfARun)
{
    struct Case {
        const char* name;
        RenameSettings settings;
        std::vector<std::string> sources;
        std::vector<std::string> expected;
    };
    // The leading-zeros setting gives a number one digit wider than its value: 2 zeros and start 1
    // give "001", and 3 zeros and start 7 give "0007". A number wider than that is never cut
    // ("Holiday10"). A position code such as 42 places the number after the name. Each "/" and NUL
    // in the texts turns into "_", so "../" + "a" + "/x" becomes ".._a_x".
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
    // A whole vector is compared per case, so one wrong name shows the full run's names in the
    // failure message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runNames(c.settings, c.sources), c.expected);
    }
}

// Checks what CheckAndGetNewFileName reports besides the template: whether the source's name is
// part of it, and where the number goes.
TEST(RenamePattern, TemplateFlagsAndPosition)
{
    bool usesSourceName = false;
    int32_t position = 0;
    // In keep mode the result tests false, yet the position is still written from the settings.
    EXPECT_FALSE(CheckAndGetNewFileName(
        settings(NameTypeKeep, "", "", NumberTypeBefore, 0, 1), &usesSourceName, &position));
    EXPECT_EQ(position, NumberTypeBefore); // written whatever the mode
    EXPECT_FALSE(usesSourceName);
    // A new name never uses the source's name, and with no number the position comes back as
    // NumberTypeNone.
    ASSERT_TRUE(CheckAndGetNewFileName(
        settings(NameTypeNew, "n", "", NumberTypeNone, 0, 1), &usesSourceName, &position));
    EXPECT_FALSE(usesSourceName);
    EXPECT_EQ(position, NumberTypeNone);
    // Prefix and suffix wrap the source's name, so the flag is set. The position code 5 comes back
    // exactly as given; it is not mapped to before or after here.
    ASSERT_TRUE(CheckAndGetNewFileName(
        settings(NameTypePrefixSuffix, "", "", 5, 12, 1), &usesSourceName, &position));
    EXPECT_TRUE(usesSourceName);
    EXPECT_EQ(position, 5);

    // FormatFileNumber's second argument is the total width. It pads with zeros up to that width
    // ("0007") and never cuts a longer number (12345 at width 2 stays whole).
    EXPECT_EQ(FormatFileNumber(7, 4), "0007");
    EXPECT_EQ(FormatFileNumber(12345, 2), "12345");
    EXPECT_EQ(FormatFileNumber(0, 1), "0");
}

// RenameExampleName shows the name the selected row's file would get. With no row selected
// (nullopt) it gives an empty string. Rows count from 0, so row r gets startNumber + r.
TEST(RenamePattern, ExampleForTheSelectedRow)
{
    // kImageTypeSameAsSource keeps each source's own format, which decides the extension in the
    // cases below.
    const int32_t same = kImageTypeSameAsSource;
    EXPECT_EQ(RenameExampleName(settings(NameTypeNew, "Trip", "", NumberTypeAfter, 0, 1),
                  std::nullopt, "x.jpg", same),
        "");
    // Keep mode with the source's format kept returns the name untouched, upper-case ".JPG"
    // included.
    EXPECT_EQ(RenameExampleName(
                  settings(NameTypeKeep, "", "", NumberTypeAfter, 0, 1), 3, "IMG_7.JPG", same),
        "IMG_7.JPG");
    // The fifth row with start number 1 gets number 5.
    EXPECT_EQ(RenameExampleName(
                  settings(NameTypeNew, "Trip", "", NumberTypeAfter, 0, 1), 4, "x.jpg", same),
        "Trip5.jpg");
    // Only the last extension is swapped. ".gz" is not a format the run writes, so "x.tar.gz"
    // becomes "s_x.tar" + ".jpg", and the prefix goes before the whole base name.
    EXPECT_EQ(RenameExampleName(settings(NameTypePrefixSuffix, "s_", "", NumberTypeNone, 0, 1), 4,
                  "x.tar.gz", same),
        "s_x.tar.jpg");
    // Numbers past the largest start number go on counting; they never wrap.
    EXPECT_EQ(RenameExampleName(settings(NameTypeNew, "Trip", "", NumberTypeAfter, 0, 2147483647),
                  2, "x.jpg", same),
        "Trip2147483649.jpg");
    // The extension is the one the run writes: the chosen format's, or with the source's format
    // kept, the source's own when its format is written (letter case kept), that of a JPEG
    // otherwise.
    const struct {
        // mode is the name type, file is the source's name, format is the chosen output code, and
        // shown is the expected example.
        int32_t mode;
        const char* file;
        int32_t format;
        const char* shown;
    } extensions[] = {
        { NameTypeKeep, "IMG_1.CR2", same, "IMG_1.jpg" },
        { NameTypeNew, "IMG_1.nef", same, "Trip3.jpg" },
        { NameTypeKeep, "scan.TIFF", same, "scan.TIFF" },
        { NameTypeNew, "logo.png", same, "Trip3.png" },
        { NameTypeKeep, "no extension", same, "no extension.jpg" },
        { NameTypeKeep, "IMG_1.JPG", kImageTypeWebP, "IMG_1.webp" },
        { NameTypeNew, "IMG_1.JPG", kImageTypePNG, "Trip3.png" },
        { NameTypeKeep, "logo.png", kImageTypeJPEG, "logo.jpg" },
        { NameTypeKeep, "scan.TIFF", kImageTypeAVIF, "scan.avif" },
        { NameTypeKeep, "IMG_1.CR2", kImageTypeJPEGXL, "IMG_1.jxl" },
        { NameTypeKeep, "logo.png", kImageTypeTIFF, "logo.tif" },
        { NameTypeKeep, "no extension", kImageTypeWebP, "no extension.webp" },
        // A code no run writes keeps the source's format, as the run does.
        { NameTypeKeep, "logo.png", kImageTypeBMP, "logo.png" },
        { NameTypeKeep, "logo.png", 8, "logo.png" },
        { NameTypeKeep, "logo.png", -3, "logo.png" },
    };
    // Every case uses row 2 with start number 1, hence number 3 in "Trip3". The trace names the
    // file and the format code, since several cases share a file.
    for (const auto& c : extensions) {
        SCOPED_TRACE(testing::Message() << c.file << " as " << c.format);
        EXPECT_EQ(RenameExampleName(
                      settings(c.mode, "Trip", "", NumberTypeAfter, 0, 1), 2, c.file, c.format),
            c.shown);
    }
}

// The one check of the names before a run, shared by the window and the command line.
TEST(RenamePattern, NamesNoFileCanHaveAreRefused)
{
    // refused names the text that is blamed (name, prefix or suffix), or nullopt when the settings
    // pass. reasonStart is only a prefix of the reason, so the wording after it may vary.
    struct Case {
        const char* what;
        RenameSettings settings;
        std::optional<RenameText> refused;
        const char* reasonStart;
    };
    // These are short aliases so the table rows fit on a line.
    const int32_t before = NumberTypeBefore;
    const int32_t none = NumberTypeNone;
    const int32_t after = NumberTypeAfter;
    // A dot is refused only when it would start the file's name. A number placed before the text
    // saves it ("..." with a number before passes), and a number after does not. An empty new name
    // passes only when a number gives the file a name. "/" and control characters are refused
    // wherever they appear, including DEL and C1 controls given as UTF-8. A text the mode does not
    // use is never checked.
    const Case cases[] = {
        // A new name.
        { "empty, no number", settings(NameTypeNew, "", "", none, 0, 1), RenameText::Name,
            "the new name is empty" },
        { "empty, number after", settings(NameTypeNew, "", "", after, 0, 1), std::nullopt, "" },
        { "empty, number before", settings(NameTypeNew, "", "", before, 0, 1), std::nullopt, "" },
        { "dot, no number", settings(NameTypeNew, ".", "", none, 0, 1), RenameText::Name,
            "the new name \".\" starts with a dot" },
        { "dot dot, no number", settings(NameTypeNew, "..", "", none, 0, 1), RenameText::Name,
            "the new name \"..\" starts with a dot" },
        { "dot dot, number after", settings(NameTypeNew, "..", "", after, 0, 1), RenameText::Name,
            "the new name \"..\"" },
        { "dots, number before", settings(NameTypeNew, "...", "", before, 0, 1), std::nullopt, "" },
        { "hidden name", settings(NameTypeNew, ".trip", "", after, 0, 1), RenameText::Name,
            "the new name \".trip\"" },
        { "an unknown position counts as after", settings(NameTypeNew, ".x", "", 7, 0, 1),
            RenameText::Name, "the new name" },
        { "dots inside", settings(NameTypeNew, "a..b", "", none, 0, 1), std::nullopt, "" },
        { "ends with a dot", settings(NameTypeNew, "trip.", "", none, 0, 1), std::nullopt, "" },
        { "slash", settings(NameTypeNew, "a/b", "", before, 0, 1), RenameText::Name,
            "the new name holds a \"/\"" },
        { "slash alone", settings(NameTypeNew, "/", "", after, 0, 1), RenameText::Name,
            "the new name holds a \"/\"" },
        { "line feed", settings(NameTypeNew, "a\nb", "", before, 0, 1), RenameText::Name,
            "the new name holds a control character" },
        { "tab", settings(NameTypeNew, "a\tb", "", after, 0, 1), RenameText::Name,
            "the new name holds a control character" },
        { "NUL", settings(NameTypeNew, std::string("a\0b", 3), "", after, 0, 1), RenameText::Name,
            "the new name holds a control character" },
        { "escape", settings(NameTypeNew, "\x1b[1m", "", after, 0, 1), RenameText::Name,
            "the new name holds a control character" },
        { "DEL", settings(NameTypeNew, "a\x7f", "", after, 0, 1), RenameText::Name,
            "the new name holds a control character" },
        { "C1 control", settings(NameTypeNew, "a\xc2\x85", "", after, 0, 1), RenameText::Name,
            "the new name holds a control character" },
        { "accents and symbols", settings(NameTypeNew, "Été 50% \xc2\xa0ü", "", none, 0, 1),
            std::nullopt, "" },
        // A prefix and suffix around the source's name.
        { "empty prefix and suffix", settings(NameTypePrefixSuffix, "", "", none, 0, 1),
            std::nullopt, "" },
        { "dot prefix, no number", settings(NameTypePrefixSuffix, ".", "", none, 0, 1),
            RenameText::Prefix, "the prefix \".\" starts with a dot" },
        { "dot prefix, number after", settings(NameTypePrefixSuffix, ".x", "s", after, 0, 1),
            RenameText::Prefix, "the prefix \".x\"" },
        { "dot prefix, number before", settings(NameTypePrefixSuffix, ".", "", before, 0, 1),
            std::nullopt, "" },
        { "dot suffix", settings(NameTypePrefixSuffix, "", ".", none, 0, 1), std::nullopt, "" },
        { "slash in the prefix", settings(NameTypePrefixSuffix, "../", "", before, 0, 1),
            RenameText::Prefix, "the prefix holds a \"/\"" },
        { "slash in the suffix", settings(NameTypePrefixSuffix, "a", "/..", after, 0, 1),
            RenameText::Suffix, "the suffix holds a \"/\"" },
        { "control in the suffix", settings(NameTypePrefixSuffix, "a", "x\ry", after, 0, 1),
            RenameText::Suffix, "the suffix holds a control character" },
        { "control in the prefix", settings(NameTypePrefixSuffix, "\x01", "", before, 0, 1),
            RenameText::Prefix, "the prefix holds a control character" },
        // Texts that are not in use are not looked at.
        { "keep the name", settings(NameTypeKeep, "/", "\n", none, 0, 1), std::nullopt, "" },
        { "a suffix under a new name", settings(NameTypeNew, "trip", "/", after, 0, 1),
            std::nullopt, "" },
        { "an unknown mode keeps the name", settings(9, "..", "", none, 0, 1), std::nullopt, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This is the same check the window and the command line run before a run starts.
        const std::optional<RenameProblem> problem = CheckRenameSettings(c.settings);
        // The presence of a problem is asserted first, and the unexpected reason is printed when
        // the case should have passed. Later checks would dereference c.refused, so a mismatch
        // stops the case here.
        ASSERT_EQ(problem.has_value(), c.refused.has_value())
            << (problem ? problem->reason : std::string());
        // A case that passes as expected has no text or reason to compare.
        if (!problem)
            continue;
        EXPECT_EQ(problem->text, *c.refused);
        // rfind with position 0 can only match at the start, so comparing its result with 0 tests
        // that the reason begins with reasonStart.
        EXPECT_EQ(problem->reason.rfind(c.reasonStart, 0), 0u) << problem->reason;
    }
}

} // namespace
