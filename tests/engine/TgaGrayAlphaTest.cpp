// SPDX-License-Identifier: GPL-3.0-or-later
// Gray Targa images with alpha: pixels placed by the header's origin, raw and run-length coded.

#include "TgaGrayAlpha.h"

#include <gtest/gtest.h>
#include <vector>
#include <vips/vips8>

namespace {

// A 3 × 2 image: gray 10 × (index + 1), alpha 200 + index, for pixel index 0..5 in file order.
std::vector<uint8_t> grayAlphaTga(uint8_t type, uint8_t descriptor, bool withId = false)
{
    std::vector<uint8_t> bytes = { static_cast<uint8_t>(withId ? 3 : 0), 0, type, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 3, 0, 2, 0, 16, descriptor };
    if (withId)
        bytes.insert(bytes.end(), { 'i', 'd', '!' });
    if (type == 3) {
        for (uint8_t i = 0; i < 6; ++i)
            bytes.insert(bytes.end(), { static_cast<uint8_t>(10 * (i + 1)), uint8_t(200 + i) });
    } else {
        // A raw packet of two pixels, then a run across the row end of pixels 2 and 3 (which
        // therefore hold the same values), then a raw packet of two.
        bytes.insert(
            bytes.end(), { 0x01, 10, 200, 20, 201, 0x81, 30, 202, 0x01, 50, 204, 60, 205 });
    }
    return bytes;
}

// The pixel that file-order index `i` lands on.
struct Expected {
    int x, y;
};

TEST(TgaGrayAlpha, PixelsLandWhereTheOriginSays)
{
    struct Case {
        const char* name;
        uint8_t type;
        uint8_t descriptor;
        bool withId;
        Expected first; // file-order pixel 0
        Expected last; // file-order pixel 5
    };
    const Case cases[] = {
        { "raw, bottom-left", 3, 0x08, false, { 0, 1 }, { 2, 0 } },
        { "raw, top-left, with id", 3, 0x28, true, { 0, 0 }, { 2, 1 } },
        { "raw, bottom-right", 3, 0x18, false, { 2, 1 }, { 0, 0 } },
        { "rle, top-right", 11, 0x38, false, { 2, 0 }, { 0, 1 } },
        { "rle, bottom-left", 11, 0x08, false, { 0, 1 }, { 2, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = grayAlphaTga(c.type, c.descriptor, c.withId);
        ASSERT_TRUE(IsGrayAlphaTga(file.data(), file.size()));
        vips::VImage image;
        std::string reason;
        ASSERT_TRUE(DecodeGrayAlphaTga(file.data(), file.size(), 1000, image, &reason)) << reason;
        ASSERT_EQ(image.width(), 3);
        ASSERT_EQ(image.height(), 2);
        ASSERT_EQ(image.bands(), 2);
        EXPECT_EQ(image.interpretation(), VIPS_INTERPRETATION_B_W);
        EXPECT_EQ(image.getpoint(c.first.x, c.first.y), (std::vector<double> { 10, 200 }));
        EXPECT_EQ(image.getpoint(c.last.x, c.last.y), (std::vector<double> { 60, 205 }));
    }
}

TEST(TgaGrayAlpha, OtherKindsAreLeftAloneAndBadDataFails)
{
    // Not this decoder's: 8-bit gray, RGB, colour-mapped, a short header.
    for (uint8_t type : { 2, 1, 10 }) {
        std::vector<uint8_t> other = grayAlphaTga(3, 0x08);
        other[2] = type;
        EXPECT_FALSE(IsGrayAlphaTga(other.data(), other.size()));
    }
    std::vector<uint8_t> eightBit = grayAlphaTga(3, 0x00);
    eightBit[16] = 8;
    EXPECT_FALSE(IsGrayAlphaTga(eightBit.data(), eightBit.size()));
    EXPECT_FALSE(IsGrayAlphaTga(eightBit.data(), 17));

    // No alpha bits: the second byte is not alpha.
    const std::vector<uint8_t> noAlpha = grayAlphaTga(3, 0x20);
    vips::VImage image;
    std::string reason;
    ASSERT_TRUE(DecodeGrayAlphaTga(noAlpha.data(), noAlpha.size(), 1000, image, &reason));
    EXPECT_EQ(image.bands(), 1);

    struct Bad {
        const char* name;
        std::vector<uint8_t> bytes;
        uint64_t maxPixels;
    };
    std::vector<uint8_t> truncatedRaw = grayAlphaTga(3, 0x08);
    truncatedRaw.pop_back();
    std::vector<uint8_t> truncatedRle = grayAlphaTga(11, 0x08);
    truncatedRle.resize(truncatedRle.size() - 3);
    std::vector<uint8_t> overlongRun = grayAlphaTga(11, 0x08);
    overlongRun[18 + 5] = 0x85; // a run of six from pixel 2 goes past the sixth pixel
    std::vector<uint8_t> empty = grayAlphaTga(3, 0x08);
    empty[12] = 0;
    std::vector<uint8_t> hugeMap = grayAlphaTga(3, 0x08);
    hugeMap[1] = 1; // a colour map of 65535 entries of 32 bits, which the file does not hold
    hugeMap[5] = hugeMap[6] = 0xff;
    hugeMap[7] = 32;
    const Bad cases[] = {
        { "truncated raw", truncatedRaw, 1000 },
        { "truncated run-length", truncatedRle, 1000 },
        { "run past the image", overlongRun, 1000 },
        { "no pixels", empty, 1000 },
        { "colour map past the end", hugeMap, 1000 },
        { "above the pixel limit", grayAlphaTga(3, 0x08), 5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(DecodeGrayAlphaTga(c.bytes.data(), c.bytes.size(), c.maxPixels, image, &why));
        EXPECT_FALSE(why.empty());
    }
}

} // namespace
