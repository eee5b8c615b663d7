// SPDX-License-Identifier: GPL-3.0-or-later
#include "NameOrder.h"

#include "ImageListEntry.h"

#include <gtest/gtest.h>

namespace {

// Reduces a comparison result to -1, 0 or 1 so expectations can be written by sign alone; 42 gives
// (1) - (0) = 1, and -7 gives (0) - (1) = -1.
int signOf(int value)
{
    return (value > 0) - (value < 0);
}

// "é" composed (NFC) and decomposed (NFD), "Ä" the same.
const std::string kEAcuteNfc = "\xC3\xA9";
const std::string kEAcuteNfd = "e\xCC\x81";
const std::string kAUmlautNfc = "\xC3\x84";
const std::string kAUmlautNfd = "A\xCC\x88";

// Each row names a locale and the sign expected from compare(a, b). The loop also checks the
// swapped call for the opposite sign, so every row tests antisymmetry as well.
TEST(NameOrder, NamesAsPeopleReadThem)
{
    struct Case {
        const char* name;
        const char* locale;
        std::string a;
        std::string b;
        int sign;
    };
    // The rows cover letters placed by the locale's alphabet, where the Swedish row expects +1 and
    // the German and English rows expect -1. They also cover case set aside, digit runs compared
    // by value even past 64 bits, width and space variants, and byte sequences that are not valid
    // UTF-8, which must still get a place.
    const Case cases[] = {
        { "an accented capital among the A's", "de_DE", kAUmlautNfc + "rger", "Zoo", -1 },
        { "the same in English", "en_US", kAUmlautNfc + "rger", "Zoo", -1 },
        { "an accented small letter among the e's", "fr_FR", kEAcuteNfc + "clair", "Zoo", -1 },
        { "accents after the plain letter", "fr_FR", "eclair", kEAcuteNfc + "clair", -1 },
        { "accents before the next letter", "fr_FR", kEAcuteNfc + "clair", "ed", -1 },
        { "decomposed like composed", "de_DE", kAUmlautNfd + "rger", "Zoo", -1 },
        { "Swedish puts \xC3\x84 after Z", "sv_SE", kAUmlautNfc + "rger", "Zoo", 1 },
        { "case aside", "en_US", "a.jpg", "B.jpg", -1 },
        { "case aside, capital first", "en_US", "Apple", "banana", -1 },
        { "numbers by value", "en_US", "img2", "img10", -1 },
        { "numbers by value, case aside", "en_US", "IMG2.jpg", "img10.jpg", -1 },
        { "numbers decide before what follows", "en_US", "img2x", "img10", -1 },
        { "leading zeros do not count", "en_US", "img007", "img8", -1 },
        { "numbers beyond 64 bits", "en_US", "n99999999999999999999999",
            "n100000000000000000000000", -1 },
        { "a prefix first", "en_US", "photo", "photo 2", -1 },
        { "empty first", "en_US", "", "a", -1 },
        { "case aside beyond ASCII", "en_US",
            "\xC3\xA9"
            "b",
            "\xC3\x89"
            "c",
            -1 },
        { "case aside in Latin Extended-A", "cs_CZ",
            "\xC5\xBE"
            "a",
            "\xC5\xBD"
            "b",
            -1 },
        { "full-width letters with numbers", "en_US",
            "\xEF\xBC\xA1"
            "2",
            "a10", -1 },
        { "full-width digits by value", "en_US", "\xEF\xBC\x91\xEF\xBC\x92", "3", 1 },
        { "an ideographic space is a space", "en_US",
            "a\xE3\x80\x80"
            "b",
            "a c", -1 },
        { "the C locale reads numbers too", "C", "img2", "img10", -1 },
        { "the C locale is not by code point", "C", kEAcuteNfc + "clair", "Zoo", -1 },
        { "a bad byte sorts and is no letter", "en_US", "caf\xE9.jpg", "cafe.jpg", 1 },
        { "bad bytes by value", "en_US", "\xFE", "\xFF", -1 },
        { "a name cut inside a character", "en_US", "a\xC3", "a", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " (" << c.locale << ")");
        // A new collator is built for each row from the row's locale name, so no row's result
        // depends on another row's locale.
        const NameCollator collator { QLocale(QString::fromLatin1(c.locale)) };
        EXPECT_EQ(signOf(collator.compare(c.a, c.b)), c.sign);
        EXPECT_EQ(signOf(collator.compare(c.b, c.a)), -c.sign);
    }
}

// Names the alphabet calls equal sit in one place among the others, and still get one fixed
// order between them: by their bytes.
TEST(NameOrder, AlikeNamesTakeOnePlaceAndAFixedOrder)
{
    // For each alike pair the collator must break the tie by the raw bytes, as
    // std::string::compare does. Both names of the pair must also fall on the same side of every
    // other name.
    const NameCollator collator { QLocale(QStringLiteral("de_DE")) };
    const std::pair<std::string, std::string> alike[] = {
        { "Photo", "photo" }, { kEAcuteNfc + "clair", kEAcuteNfd + "clair" },
        { "Caf" + kEAcuteNfd, "caf" + kEAcuteNfc }, { kAUmlautNfc + "rger", kAUmlautNfd + "rger" },
        { "img02", "img2" }, { "\xEF\xBD\x81", "a" }, // full-width 'ａ'
    };
    const std::vector<std::string> others = { "", "a", "Aa", "B", "d", "e", "eclair", "ed", "f",
        "img1", "img3", "img10", "Pho", "Photos", "Pi", "Zoo", "caf", "cafe", "cafes" };
    for (const auto& [a, b] : alike) {
        SCOPED_TRACE(testing::Message() << "'" << a << "' vs '" << b << "'");
        // In "Photo" against "photo", 'P' (0x50) is below 'p' (0x70), so std::string::compare is
        // negative and the collator must also be negative.
        EXPECT_EQ(signOf(collator.compare(a, b)), signOf(a.compare(b)));
        EXPECT_EQ(signOf(collator.compare(b, a)), signOf(b.compare(a)));
        for (const std::string& other : others) {
            // Skipped because "a" is both an other and half of the full-width pair: compare("a",
            // "a") is 0 while the full-width name against "a" is not, so the two would differ for
            // a reason unrelated to placement.
            if (other == a || other == b)
                continue;
            // For example, "img02" and "img2" must both sort after "img1" and before "img3".
            EXPECT_EQ(signOf(collator.compare(a, other)), signOf(collator.compare(b, other)))
                << other;
        }
    }
}

// Brute force over a mixed set of 31 names: each name equals itself, each pair is antisymmetric,
// distinct byte strings never tie, and a < b < c implies a < c. The innermost loop runs 31 × 31 ×
// 31 = 29791 times.
TEST(NameOrder, IsATotalOrder)
{
    const std::vector<std::string> names = { "a", "A", "\xEF\xBD\x81", "a1", "a01", "A1", "a2",
        "a10", "a010", "b", "B.jpg", "IMG2.jpg", "img10.jpg", "img2.jpg", "", " ", "1", "01", "10",
        kEAcuteNfc, kEAcuteNfd, "\xC3\x89", "z", "\xFF", "\xFE", "a\xC3", "~", "\xEF\xBF\xBD",
        kAUmlautNfc + "rger", kAUmlautNfd + "rger", "Zoo" };
    const NameCollator collator { QLocale(QStringLiteral("en_US")) };
    for (const auto& a : names) {
        EXPECT_EQ(collator.compare(a, a), 0) << a;
        for (const auto& b : names) {
            const int ab = signOf(collator.compare(a, b));
            EXPECT_EQ(ab, -signOf(collator.compare(b, a))) << a << " / " << b;
            // Distinct byte strings must never compare equal. The byte tie-break is what turns
            // names the alphabet calls equal into a strict total order.
            if (a != b) {
                EXPECT_NE(ab, 0) << a << " / " << b;
            }
            for (const auto& c : names) {
                // Transitivity is checked only along increasing chains. Together with the
                // antisymmetry check above, this also covers chains that decrease.
                if (ab < 0 && signOf(collator.compare(b, c)) < 0) {
                    EXPECT_LT(collator.compare(a, c), 0) << a << " < " << b << " < " << c;
                }
            }
        }
    }
}

// Only imageURL is set, so the order checked below depends on the path alone.
ImageListEntry entry(const std::string& path)
{
    ImageListEntry e;
    e.imageURL = path;
    return e;
}

TEST(NameOrder, EntriesByFolderThenNameInTheGivenLocale)
{
    const std::vector<ImageListEntry> entries = { entry("/b/Zoo.jpg"), entry(""),
        entry("/b/" + kAUmlautNfd + "rger.jpg"), entry("/b/img10.jpg"), entry("/b/img2.jpg"),
        entry("/" + kAUmlautNfc + "/z.jpg"), entry("/a/y.jpg") };
    // EntriesInNameOrder returns indexes into entries rather than the entries themselves.
    const auto order = [&](const char* locale, bool ascending) {
        return EntriesInNameOrder(entries, ascending, QLocale(QString::fromLatin1(locale)));
    };
    // The folder compares first: "/a" (6), then "/Ä" (5), which German places with the A's, then
    // "/b". Within "/b" come Ärger (2), img2 (4), img10 (3) and Zoo (0), and the empty path (1)
    // comes last.
    EXPECT_EQ(order("de_DE", true), (std::vector<size_t> { 6, 5, 2, 4, 3, 0, 1 }));
    // This is the ascending order reversed, except that entry 1, whose path is empty, stays last
    // in both directions.
    EXPECT_EQ(order("de_DE", false), (std::vector<size_t> { 0, 3, 4, 2, 5, 6, 1 }));
    // In Swedish "Ä" follows "Z", the folder "/Ä" the folder "/b".
    EXPECT_EQ(order("sv_SE", true), (std::vector<size_t> { 6, 4, 3, 0, 2, 5, 1 }));
}

} // namespace
