// SPDX-License-Identifier: GPL-3.0-or-later
#include "IcnsCodec.h"

#include "TestSupport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Big-endian: 0x01020304 is appended as 01 02 03 04.
void appendU32(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// An ICNS file of the given elements, every length correct.
Bytes icnsFile(const std::vector<std::pair<std::string, Bytes>>& elements)
{
    // Each element is a four-character type, a big-endian length that counts its own 8-byte
    // header, then its data. For example, 16 data bytes give an element length of 24, and a file
    // holding only that element has a total length of 8 + 24 = 32.
    Bytes body;
    for (const auto& [type, data] : elements) {
        body.insert(body.end(), type.begin(), type.end());
        appendU32(body, uint32_t(data.size() + 8));
        body.insert(body.end(), data.begin(), data.end());
    }
    Bytes file = { 'i', 'c', 'n', 's' };
    appendU32(file, uint32_t(body.size() + 8));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// A file that is missing or cannot be read gives an empty vector. The callers assert that it is
// not empty.
Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// libvips allocates the PNG buffer with glib, so it is copied into the vector and then released
// with g_free.
Bytes toPng(const vips::VImage& image)
{
    void* buffer = nullptr;
    size_t size = 0;
    image.write_to_buffer(".png", &buffer, &size);
    Bytes bytes(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
    g_free(buffer);
    return bytes;
}

// A uniform 8-bit sRGB image of the given colour; alpha when `rgba` has four values.
vips::VImage uniformImage(int width, int height, std::vector<double> rgba)
{
    // Adds the per-band constants to a black image of as many bands as values. For example, { 0,
    // 0, 255, 255 } gives opaque blue, and three values give an image with no alpha.
    vips::VImage image = vips::VImage::black(
        width, height, vips::VImage::option()->set("bands", int(rgba.size())));
    return (image + rgba)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// One double per band, so an RGBA result has four values.
std::vector<double> pixel(const vips::VImage& image, int x, int y)
{
    return image.getpoint(x, y);
}

// The element types of a well-formed file, in file order.
std::vector<std::string> elementTypes(const Bytes& file)
{
    // Starts past the 8-byte file header and walks the element lengths, stopping when fewer than 8
    // bytes remain.
    std::vector<std::string> types;
    size_t offset = 8;
    while (offset + 8 <= file.size()) {
        types.emplace_back(file.begin() + long(offset), file.begin() + long(offset) + 4);
        const uint32_t length = (uint32_t(file[offset + 4]) << 24)
            | (uint32_t(file[offset + 5]) << 16) | (uint32_t(file[offset + 6]) << 8)
            | file[offset + 7];
        // A length below 8 would not move past the element's own header, so the walk stops there
        // instead of looping.
        if (length < 8)
            break;
        offset += length;
    }
    return types;
}

// 2^32 pixels, far above the largest image here (1024 × 1024 = 2^20), so no test trips the cap by
// accident.
constexpr uint64_t kNoCap = uint64_t(1) << 32;

} // namespace

TEST(IcnsCodec, RecognisesTheMagic)
{
    const Bytes good = icnsFile({});
    EXPECT_TRUE(IsIcnsData(good.data(), good.size()));
    // The header declares a length of 4, which is smaller than the 8-byte header itself.
    const Bytes shortLength = { 'i', 'c', 'n', 's', 0, 0, 0, 4 };
    EXPECT_FALSE(IsIcnsData(shortLength.data(), shortLength.size()));
    // The magic is matched case for case, so upper-case "ICNS" is not accepted.
    const Bytes other = { 'I', 'C', 'N', 'S', 0, 0, 0, 8 };
    EXPECT_FALSE(IsIcnsData(other.data(), other.size()));
    // Four bytes hold the magic but not the length that follows it.
    EXPECT_FALSE(IsIcnsData(good.data(), 4));
    EXPECT_FALSE(IsIcnsData(nullptr, 0));
}

TEST(IcnsCodec, DecodesTheLargestIconOfRealFiles)
{
    struct Case {
        const char* file;
        int side;
        std::vector<double> centre; // pixel at (side / 2, side / 2)
    };
    const Case cases[] = {
        // Largest is the 512-pixel PNG ('ic09').
        { "formats/icns/multi-size.icns", 512, { 182, 165, 180, 255 } },
        // Largest is the 48-pixel 8-bit 'ich8' with the mask of 'ich#'.
        { "formats/icns/legacy-rle.icns", 48, { 51, 102, 51, 255 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes bytes = readFile(testData(c.file));
        ASSERT_FALSE(bytes.empty());
        vips::VImage image;
        std::string reason;
        ASSERT_TRUE(DecodeIcns(bytes.data(), bytes.size(), kNoCap, image, &reason)) << reason;
        EXPECT_EQ(image.width(), c.side);
        EXPECT_EQ(image.height(), c.side);
        EXPECT_EQ(image.bands(), 4);
        EXPECT_EQ(image.format(), VIPS_FORMAT_UCHAR);
        EXPECT_EQ(image.interpretation(), VIPS_INTERPRETATION_sRGB);
        EXPECT_EQ(pixel(image, c.side / 2, c.side / 2), c.centre);
        // Transparent corners, opaque inside.
        EXPECT_EQ(pixel(image, 0, 0)[3], 0);
        // At least one fully opaque pixel; together with the corner, this shows the mask was
        // applied and not dropped.
        EXPECT_EQ(image.extract_band(3).max(), 255);

        // The same file under a pixel cap below its largest icon is refused, not downgraded.
        const uint64_t cap = uint64_t(c.side) * uint64_t(c.side) - 1;
        EXPECT_FALSE(DecodeIcns(bytes.data(), bytes.size(), cap, image, &reason));
        EXPECT_NE(reason.find("limit"), std::string::npos) << reason;
    }
}

TEST(IcnsCodec, DecodesRlePlanesWithTheirMask)
{
    // Three planes of 256 bytes, runs limited to 130 bytes: red is two literals then 130 + 124
    // repeats of 50, green 130 + 126 repeats of 7, blue one literal 1, 130 + 124 repeats of 9
    // and one literal 9.
    const Bytes rle = {
        0x01, 10, 20, 0xFF, 50, 0xF9, 50, // red
        0xFF, 7, 0xFB, 7, // green
        0x00, 1, 0xFF, 9, 0xF9, 9, 0x00, 9, // blue
    };
    // The mask counts up from 0, so pixel i gets alpha i: (1, 0) has alpha 1 and (15, 15), index
    // 255, has alpha 255.
    Bytes mask(256);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = uint8_t(i);

    vips::VImage image;
    std::string reason;
    const Bytes withMask = icnsFile({ { "is32", rle }, { "s8mk", mask } });
    ASSERT_TRUE(DecodeIcns(withMask.data(), withMask.size(), kNoCap, image, &reason)) << reason;
    ASSERT_EQ(image.width(), 16);
    ASSERT_EQ(image.height(), 16);
    EXPECT_EQ(pixel(image, 0, 0), (std::vector<double> { 10, 7, 1, 0 }));
    EXPECT_EQ(pixel(image, 1, 0), (std::vector<double> { 20, 7, 9, 1 }));
    EXPECT_EQ(pixel(image, 2, 0), (std::vector<double> { 50, 7, 9, 2 }));
    EXPECT_EQ(pixel(image, 15, 15), (std::vector<double> { 50, 7, 9, 255 }));

    // Without its mask the icon is opaque.
    const Bytes noMask = icnsFile({ { "is32", rle } });
    ASSERT_TRUE(DecodeIcns(noMask.data(), noMask.size(), kNoCap, image, &reason)) << reason;
    EXPECT_EQ(image.extract_band(3).min(), 255);

    // The same pixels stored without compression, as 32-bit pixels.
    Bytes raw;
    for (int i = 0; i < 256; ++i) {
        const uint8_t red = i == 0 ? 10 : i == 1 ? 20 : 50;
        const uint8_t blue = i == 0 ? 1 : 9;
        raw.insert(raw.end(), { 0, red, 7, blue });
    }
    const Bytes uncompressed = icnsFile({ { "is32", raw }, { "s8mk", mask } });
    ASSERT_TRUE(DecodeIcns(uncompressed.data(), uncompressed.size(), kNoCap, image, &reason))
        << reason;
    EXPECT_EQ(pixel(image, 1, 0), (std::vector<double> { 20, 7, 9, 1 }));
    EXPECT_EQ(pixel(image, 15, 15), (std::vector<double> { 50, 7, 9, 255 }));

    // 'it32' starts with four zero bytes; 'ic04' with "ARGB" and an alpha plane first.
    Bytes it32 = { 0, 0, 0, 0 };
    for (int plane = 0; plane < 3; ++plane) {
        const uint8_t value = uint8_t(40 * (plane + 1));
        for (int run = 0; run < 126; ++run)
            it32.insert(it32.end(), { 0xFF, value });
        it32.insert(it32.end(), { 0x81, value }); // 126 * 130 + 4 = 16384
    }
    const Bytes large = icnsFile({ { "it32", it32 } });
    ASSERT_TRUE(DecodeIcns(large.data(), large.size(), kNoCap, image, &reason)) << reason;
    EXPECT_EQ(image.width(), 128);
    EXPECT_EQ(pixel(image, 127, 127), (std::vector<double> { 40, 80, 120, 255 }));

    // The planes are alpha, red, green and blue in that order. Each plane is 130 + 126 = 256
    // pixels, so alpha is 128 and the colour is 1, 2, 3.
    Bytes argb = { 'A', 'R', 'G', 'B' };
    for (uint8_t value : { 128, 1, 2, 3 })
        argb.insert(argb.end(), { 0xFF, value, 0xFB, value }); // 130 + 126
    const Bytes argbFile = icnsFile({ { "ic04", argb } });
    ASSERT_TRUE(DecodeIcns(argbFile.data(), argbFile.size(), kNoCap, image, &reason)) << reason;
    EXPECT_EQ(pixel(image, 5, 5), (std::vector<double> { 1, 2, 3, 128 }));
}

TEST(IcnsCodec, DecodesLegacyIndexedIconsWithTheirMasks)
{
    // 16x16: 8-bit indices 0 (white), 5 (FF FF 00), 215 (first red ramp step EE 00 00) and
    // 255 (black); the 4-bit icon uses 3 (red DD 08 06) and 8 (green 1F B7 14).
    Bytes icon8(256, 255);
    icon8[0] = 0;
    icon8[1] = 5;
    icon8[2] = 215;
    // Each byte holds two pixels, high nibble first, so 0x38 makes even pixels index 3 and odd
    // pixels index 8. 128 bytes give 256 pixels.
    Bytes icon4(128, 0x38);
    // ics#: icon bits (all set) then mask bits: the first row opaque, the rest transparent.
    Bytes mono(64, 0);
    std::fill(mono.begin(), mono.begin() + 32, 0xFF);
    // Bytes 32 and 33 are the mask's first row, so only row 0 is opaque.
    mono[32] = 0xFF;
    mono[33] = 0xFF;

    struct Case {
        const char* name;
        std::vector<std::pair<std::string, Bytes>> elements;
        std::vector<std::pair<std::array<int, 2>, std::vector<double>>> pixels;
    };
    const Case cases[] = {
        { "8-bit beats 1-bit of the same size", { { "ics#", mono }, { "ics8", icon8 } },
            {
                { { 0, 0 }, { 255, 255, 255, 255 } },
                { { 1, 0 }, { 255, 255, 0, 255 } },
                { { 2, 0 }, { 238, 0, 0, 255 } },
                { { 15, 0 }, { 0, 0, 0, 255 } },
                { { 0, 1 }, { 0, 0, 0, 0 } },
            } },
        { "4-bit", { { "ics4", icon4 }, { "ics#", mono } },
            {
                { { 0, 0 }, { 0xDD, 0x08, 0x06, 255 } },
                { { 1, 0 }, { 0x1F, 0xB7, 0x14, 255 } },
                { { 1, 1 }, { 0x1F, 0xB7, 0x14, 0 } },
            } },
        { "1-bit alone", { { "ics#", mono } },
            {
                { { 3, 0 }, { 0, 0, 0, 255 } },
                { { 3, 3 }, { 0, 0, 0, 0 } },
            } },
        { "8-bit without a mask is opaque", { { "ics8", icon8 } },
            { { { 5, 5 }, { 0, 0, 0, 255 } } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = icnsFile(c.elements);
        vips::VImage image;
        std::string reason;
        ASSERT_TRUE(DecodeIcns(file.data(), file.size(), kNoCap, image, &reason)) << reason;
        EXPECT_EQ(image.width(), 16);
        // On failure, prints the coordinates along with the pixel.
        for (const auto& [at, expected] : c.pixels)
            EXPECT_EQ(pixel(image, at[0], at[1]), expected) << at[0] << "," << at[1];
    }
}

TEST(IcnsCodec, DecodesEmbeddedImagesAndChoosesTheLargestIcon)
{
    Bytes red;
    // Each plane is 130 + 126 = 256 repeats, so the icon is 16 × 16 and pure red.
    for (int plane = 0; plane < 3; ++plane) {
        const uint8_t value = plane == 0 ? 255 : 0;
        red.insert(red.end(), { 0xFF, value, 0xFB, value });
    }
    const Bytes bluePng = toPng(uniformImage(16, 16, { 0, 0, 255, 255 }));
    const Bytes greenPng = toPng(uniformImage(16, 16, { 0, 255, 0 }));
    // The 16-bit values divided by 257 give 200, 100, 50 and about 127.5, which the decoder must
    // turn into 200, 100, 50, 128.
    const Bytes deepPng = toPng(
        (vips::VImage::black(16, 16, vips::VImage::option()->set("bands", 4))
            + std::vector<double> { 51400, 25700, 12850, 32768 })
            .cast(VIPS_FORMAT_USHORT)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16)));
    // Saved losslessly, so the decoded centre can be compared exactly with 0, 0, 200.
    vips::VImage jp2Source = uniformImage(32, 32, { 0, 0, 200 });
    void* jp2Buffer = nullptr;
    size_t jp2Size = 0;
    jp2Source.write_to_buffer(
        ".jp2", &jp2Buffer, &jp2Size, vips::VImage::option()->set("lossless", true));
    const Bytes jp2(static_cast<uint8_t*>(jp2Buffer), static_cast<uint8_t*>(jp2Buffer) + jp2Size);
    g_free(jp2Buffer);

    struct Case {
        const char* name;
        std::vector<std::pair<std::string, Bytes>> elements;
        int side;
        std::vector<double> centre;
    };
    // Equal sides go to the embedded PNG. The 32-pixel JPEG 2000 icon beats the 16-pixel RLE icon,
    // and the "TOC " and unknown elements do not stop the red RLE icon from being found.
    const Case cases[] = {
        { "PNG wins a tie with RLE", { { "is32", red }, { "icp4", bluePng } }, 16,
            { 0, 0, 255, 255 } },
        { "PNG without alpha gains an opaque one", { { "ic11", greenPng } }, 16,
            { 0, 255, 0, 255 } },
        { "16-bit PNG is scaled to 8 bits", { { "icp4", deepPng } }, 16, { 200, 100, 50, 128 } },
        { "PNG found by its magic in 'it32'", { { "it32", bluePng } }, 16, { 0, 0, 255, 255 } },
        { "JPEG 2000, larger than the RLE icon", { { "is32", red }, { "ic05", jp2 } }, 32,
            { 0, 0, 200, 255 } },
        { "the table of contents and unknown types are skipped",
            { { "TOC ", { 'i', 's', '3', '2', 0, 0, 0, 8 } }, { "zzzz", Bytes(5000, 0x42) },
                { "is32", red } },
            16, { 255, 0, 0, 255 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = icnsFile(c.elements);
        vips::VImage image;
        std::string reason;
        ASSERT_TRUE(DecodeIcns(file.data(), file.size(), kNoCap, image, &reason)) << reason;
        EXPECT_EQ(image.width(), c.side);
        EXPECT_EQ(image.bands(), 4);
        EXPECT_EQ(pixel(image, c.side / 2, c.side / 2), c.centre);
    }
}

TEST(IcnsCodec, RefusesHostileInput)
{
    // A literal of 2 followed by three runs of 130 is 392 bytes, past the 256 of one plane.
    Bytes badRun = { 0x01, 1, 2, 0xFF, 3 }; // 2 + 3 * 130 bytes overrun the 256 of a plane
    for (int i = 0; i < 2; ++i)
        badRun.insert(badRun.end(), { 0xFF, 3 });
    // 0xFE asks for 254 − 125 = 129 repeats, but no value byte follows it.
    Bytes shortRle = { 0xFF, 1, 0xFE }; // ends inside the first plane

    // One pixel wider than the 4096-pixel width the decoder accepts.
    const Bytes oversizedPng = toPng(uniformImage(4097, 1, { 1, 2, 3 }));
    Bytes oomFile = readFile(testData("corrupt/icns-oom.icns"));
    ASSERT_FALSE(oomFile.empty());

    Bytes lengthZero = icnsFile({ { "is32", {} } });
    // Byte 15 is the low byte of the first element's length (bytes 8–11 are its type and 12–15 its
    // length). An empty element has length 8, so this makes it 0.
    lengthZero[15] = 0; // element length 0 would never advance
    Bytes lengthFour = icnsFile({ { "is32", Bytes(4, 0) } });
    lengthFour[15] = 4;
    Bytes lengthPastEnd = icnsFile({ { "is32", Bytes(16, 0) } });
    lengthPastEnd[15] = 200;
    Bytes lengthHuge = icnsFile({ { "is32", Bytes(16, 0) } });
    // All four length bytes become 0xFF, so adding the length to an offset overflows 32 bits.
    std::fill(lengthHuge.begin() + 12, lengthHuge.begin() + 16, 0xFF);
    Bytes totalPastEnd = icnsFile({ { "is32", Bytes(16, 0) } });
    // The file header claims one byte more than the data holds.
    totalPastEnd[7] += 1;
    Bytes partialHeader = icnsFile({});
    partialHeader.insert(partialHeader.end(), { 'i', 's', '3', '2' });
    // The total length of 12 covers the four type bytes, but the element's length field is
    // missing.
    partialHeader[7] = 12;

    // Each case must be refused with a reason that is not empty. "Only empty elements" is refused
    // because those elements hold nothing to decode.
    const std::pair<const char*, Bytes> cases[] = {
        { "empty", {} },
        { "magic only", { 'i', 'c', 'n', 's' } },
        { "not ICNS", { 'I', 'C', 'N', 'S', 0, 0, 0, 8 } },
        { "no elements", icnsFile({}) },
        { "only empty elements", icnsFile({ { "is32", {} }, { "ic08", {} } }) },
        { "element length 0", lengthZero },
        { "element length below its header", lengthFour },
        { "element length past the end", lengthPastEnd },
        { "element length 0xFFFFFFFF", lengthHuge },
        { "file length past the end", totalPastEnd },
        { "element header cut short", partialHeader },
        { "RLE run past its plane", icnsFile({ { "is32", badRun } }) },
        { "RLE data ends early", icnsFile({ { "is32", shortRle } }) },
        { "indexed icon of the wrong size", icnsFile({ { "icl8", Bytes(1000, 1) } }) },
        { "1-bit icon of the wrong size", icnsFile({ { "ICN#", Bytes(128, 1) } }) },
        { "garbage after the PNG magic",
            icnsFile({ { "ic08", { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3 } } }) },
        { "garbage after the JPEG 2000 magic",
            icnsFile(
                { { "ic09", { 0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n', 9 } } }) },
        { "PNG wider than 4096 pixels", icnsFile({ { "ic10", oversizedPng } }) },
        { "fuzzer file corrupt/icns-oom.icns", oomFile },
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        vips::VImage image;
        std::string reason;
        EXPECT_FALSE(DecodeIcns(bytes.data(), bytes.size(), kNoCap, image, &reason));
        EXPECT_FALSE(reason.empty());
    }

    // Every cut of a real file is refused: the container length no longer fits.
    const Bytes real = readFile(testData("formats/icns/multi-size.icns"));
    // A cut at 8 leaves only the file header, and the cut at size − 1 is one byte short; each time
    // the declared total no longer fits the data.
    for (size_t cut : { size_t(8), size_t(100), size_t(3000), size_t(50000), real.size() - 1 }) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        vips::VImage image;
        std::string reason;
        EXPECT_FALSE(DecodeIcns(real.data(), cut, kNoCap, image, &reason));
    }
}

TEST(IcnsCodec, RoundTripsSquareAndOblongImages)
{
    struct Case {
        const char* name;
        vips::VImage image;
        int top;
        std::vector<std::string> types;
    };
    // The elements written for a largest icon of 256, in the order the encoder writes them: each
    // 32-bit icon is followed by its 8-bit mask.
    const std::vector<std::string> upTo256
        = { "is32", "s8mk", "il32", "l8mk", "it32", "t8mk", "ic08" };
    const Case cases[] = {
        { "square without alpha", uniformImage(300, 300, { 200, 100, 50 }), 256, upTo256 },
        { "300x200 gets transparent bands", uniformImage(300, 200, { 200, 100, 50, 255 }), 256,
            upTo256 },
        { "exact 1024 with alpha", uniformImage(1024, 1024, { 200, 100, 50, 255 }), 1024,
            { "is32", "s8mk", "il32", "l8mk", "it32", "t8mk", "ic08", "ic09", "ic10" } },
        // 64 has no element that every reader understands, so 32 is the largest written.
        { "100 pixels", uniformImage(100, 100, { 200, 100, 50 }), 32,
            { "is32", "s8mk", "il32", "l8mk" } },
        { "smaller than 16 is scaled up", uniformImage(10, 10, { 200, 100, 50 }), 16,
            { "is32", "s8mk" } },
        { "16-bit is scaled, not clipped",
            (vips::VImage::black(40, 40, vips::VImage::option()->set("bands", 3))
                + std::vector<double> { 51400, 25700, 12850 })
                .cast(VIPS_FORMAT_USHORT)
                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16)),
            32, { "is32", "s8mk", "il32", "l8mk" } },
        { "one grey band", (vips::VImage::black(20, 20) + 128).cast(VIPS_FORMAT_UCHAR), 16,
            { "is32", "s8mk" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes encoded;
        std::string reason;
        ASSERT_TRUE(EncodeIcns(c.image, encoded, &reason)) << reason;
        EXPECT_EQ(elementTypes(encoded), c.types);

        vips::VImage decoded;
        ASSERT_TRUE(DecodeIcns(encoded.data(), encoded.size(), kNoCap, decoded, &reason)) << reason;
        ASSERT_EQ(decoded.width(), c.top);
        ASSERT_EQ(decoded.height(), c.top);
        const std::vector<double> centre = pixel(decoded, c.top / 2, c.top / 2);
        // One grey band of 128 is expected to come back as opaque 128 grey.
        const std::vector<double> expected = c.image.bands() == 1
            ? std::vector<double> { 128, 128, 128, 255 }
            : std::vector<double> { 200, 100, 50, 255 };
        ASSERT_EQ(centre.size(), 4u);
        for (size_t band = 0; band < 4; ++band)
            EXPECT_NEAR(centre[band], expected[band], 1.0) << "band " << band;
        // Only square inputs fill the icon square. Oblong inputs get transparent bands, which are
        // checked below.
        if (c.image.width() == c.image.height()) {
            EXPECT_EQ(decoded.extract_band(3).min(), 255);
        }
    }

    // 300x200 in a 256 square: 200 * 256 / 300 = 170.7 opaque rows between two bands of
    // about 42.7 transparent ones, and no transparent columns. The filter rings for a few rows
    // at each edge.
    Bytes encoded;
    std::string reason;
    ASSERT_TRUE(EncodeIcns(uniformImage(300, 200, { 200, 100, 50 }), encoded, &reason));
    vips::VImage decoded;
    ASSERT_TRUE(DecodeIcns(encoded.data(), encoded.size(), kNoCap, decoded, &reason));
    const vips::VImage alpha = decoded.extract_band(3);
    // Rows 0–39 and 216–255 lie inside the transparent bands of about 42.7 rows (256 − 170.7 =
    // 85.3, halved). Rows 40–45 and 210–215 are left out because of the filter ringing.
    EXPECT_EQ(alpha.crop(0, 0, 256, 40).max(), 0);
    EXPECT_EQ(alpha.crop(0, 216, 256, 40).max(), 0);
    EXPECT_EQ(alpha.crop(0, 46, 256, 164).min(), 255);
}

TEST(IcnsCodec, EncodedFileIsListedByIcns2png)
{
    // The listing can only be checked where the tool is installed, so otherwise the test is
    // skipped instead of failing.
    if (!std::filesystem::exists("/usr/bin/icns2png"))
        GTEST_SKIP() << "icns2png is not installed";
    Bytes encoded;
    std::string reason;
    ASSERT_TRUE(EncodeIcns(uniformImage(600, 500, { 10, 20, 30, 128 }), encoded, &reason))
        << reason;
    ScratchFolder folder;
    const std::filesystem::path file = folder / "icon.icns";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(encoded.data()), std::streamsize(encoded.size()));

    // 2>&1 brings the tool's error output into the listing as well, so any complaint it prints
    // shows in the failure message.
    const std::string command = "/usr/bin/icns2png -l '" + file.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char chunk[512];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe))
        listing.append(chunk, n);
    pclose(pipe);

    // A 600 × 500 input has a largest icon of 512, so these eight elements are expected; there is
    // no 'ic10'.
    for (const char* line :
        { "'is32' 16x16 32-bit icon", "'s8mk' 16x16 8-bit mask", "'il32' 32x32 32-bit icon",
            "'l8mk' 32x32 8-bit mask", "'it32' 128x128 32-bit icon", "'t8mk' 128x128 8-bit mask",
            "'ic08' 256x256 32-bit icon", "'ic09' 512x512 32-bit icon" }) {
        EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
    }
    // Types it does not understand are listed with no size.
    EXPECT_EQ(listing.find(" 0x0 "), std::string::npos) << listing;
    // The eight lines above, with nothing extra that the tool would count.
    EXPECT_NE(listing.find("8 elements total"), std::string::npos) << listing;
}
