// SPDX-License-Identifier: GPL-3.0-or-later
#include "ByteSize.h"

#include <gtest/gtest.h>

namespace {

// The cases show both unit families. A lone letter or "iB" counts in 1024s (500K = 512,000; 1.5 M
// = 1,572,864), and a letter with "B" counts in 1000s (500kB = 500,000). Spaces around the number
// or before the unit are allowed. Signs, exponents, results under one byte, and results past 2^62
// all give nullopt.
TEST(ByteSize, ParsesTheSuffixesOfTheGnuTools)
{
    struct Case {
        const char* text;
        std::optional<uint64_t> bytes;
    };
    const Case cases[] = {
        { "200000", 200'000 }, { "200000B", 200'000 }, { " 500k ", 512'000 }, { "500K", 512'000 },
        { "500KiB", 512'000 }, { "500kB", 500'000 }, { "500KB", 500'000 }, { "1.5MB", 1'500'000 },
        { "1.5 M", 1'572'864 }, { "2M", 2'097'152 }, { "1G", 1'073'741'824 },
        { "2gb", 2'000'000'000 }, { "0.5", std::nullopt }, // under one byte
        { "0", std::nullopt }, { "", std::nullopt }, { "k", std::nullopt }, { ".", std::nullopt },
        { "-5k", std::nullopt }, { "+5k", std::nullopt }, { "5e3", std::nullopt },
        { "inf", std::nullopt }, { "nan", std::nullopt }, { "5x", std::nullopt },
        { "5kiB2", std::nullopt }, { "1.2.3", std::nullopt },
        { "99999999999T", std::nullopt }, // beyond 2^62
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseByteSize(c.text), c.bytes);
    }
}

// Sizes are cut, not rounded: 500,999 bytes is 500.999 kB, shown as 500.9 kB. The limit 512,000
// comes out in KiB and 500,000 in kB, the family that divides each evenly.
TEST(ByteSize, FormatsSizesWithoutRoundingUpToTheLimit)
{
    EXPECT_EQ(FormatByteSize(812, false), "812 bytes");
    EXPECT_EQ(FormatByteSize(812'000, false), "812 kB");
    EXPECT_EQ(FormatByteSize(512'000, true), "500 KiB");
    EXPECT_EQ(FormatByteSize(1'500'000, false), "1.5 MB");
    EXPECT_EQ(FormatByteSize(500'999, false), "500.9 kB"); // never "501 kB" nor "500 kB"
    EXPECT_EQ(FormatByteLimit(512'000), "500 KiB");
    EXPECT_EQ(FormatByteLimit(500'000), "500 kB");
}

} // namespace
