// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExrWriter.h"

#include "TestSupport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>
#include <vips/vips8>

namespace {

using vips::VImage;

// Half floats keep 11 significant bits: a relative error of 2^-11, checked with some margin.
constexpr double kHalfTolerance = 1e-3;

// What the file says about itself, read from the header bytes so that the test does not depend
// on the library that wrote them.
struct ExrHeader {
    std::vector<std::string> channels; // in file order (sorted by name)
    std::vector<int> pixelTypes; // 0 uint, 1 half, 2 float
    // Stays -1 when the header has no compression attribute, so a missing attribute fails the PIZ
    // check instead of passing it.
    int compression = -1; // 4 is PIZ
    // Filled in the order xMin, yMin, xMax, yMax; the maxima are inclusive, so a 7 × 5 image gives
    // { 0, 0, 6, 4 }.
    std::array<int, 4> dataWindow {};
    std::array<int, 4> displayWindow {};
};

// The bounds check comes before the copy, so a header cut short throws out_of_range instead of
// reading past the vector; memcpy also avoids an unaligned 32-bit load. The value is taken in host
// byte order, and the position is not advanced.
int32_t readInt(const std::vector<uint8_t>& bytes, size_t at)
{
    if (at + 4 > bytes.size())
        throw std::out_of_range("EXR header ends early");
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Reads a null-terminated string and leaves at just past the terminator; bytes.at throws if the
// vector ends before a terminator.
std::string readString(const std::vector<uint8_t>& bytes, size_t& at)
{
    std::string text;
    while (bytes.at(at) != 0)
        text.push_back(static_cast<char>(bytes.at(at++)));
    ++at;
    return text;
}

// Walks the attribute list that starts at byte 8: each attribute is a name, a type name, a 4-byte
// size and then that many value bytes, and an empty name ends the header. The magic and version
// checks are EXPECTs, so parsing still goes on after a mismatch and the later checks still report.
ExrHeader parseHeader(const std::vector<uint8_t>& bytes)
{
    ExrHeader header;
    EXPECT_EQ(readInt(bytes, 0), 20000630); // magic number
    EXPECT_EQ(bytes.at(4), 2); // version 2, single-part scan-line file
    EXPECT_EQ(bytes.at(5) & 0x1e, 0); // no tile, long-name, deep or multi-part flags
    size_t at = 8;
    for (;;) {
        const std::string name = readString(bytes, at);
        if (name.empty())
            break;
        const std::string type = readString(bytes, at);
        // readInt does not move at, hence the explicit step past the size field on the next line.
        const int32_t size = readInt(bytes, at);
        at += 4;
        // end comes from the declared size alone, so attributes of any other type are skipped
        // without being understood.
        const size_t end = at + static_cast<size_t>(size);
        if (type == "chlist") {
            size_t p = at;
            // Channel entries repeat until an empty name; each one is a name followed by 16 fixed
            // bytes.
            for (std::string channel = readString(bytes, p); !channel.empty();
                 channel = readString(bytes, p)) {
                header.channels.push_back(channel);
                // readInt leaves p where it was, which is why the skip below counts the four
                // pixel-type bytes as well.
                header.pixelTypes.push_back(readInt(bytes, p));
                p += 16; // type, pLinear + reserved, x and y sampling
            }
        } else if (type == "compression") {
            // The compression value is a single byte.
            header.compression = bytes.at(at);
        } else if (type == "box2i") {
            // Any box2i attribute not named dataWindow is taken as the display window.
            auto& box = name == "dataWindow" ? header.dataWindow : header.displayWindow;
            for (size_t i = 0; i < 4; ++i)
                box[i] = readInt(bytes, at + 4 * i);
        }
        // Jumping to the declared end keeps the walk aligned with the next attribute whatever the
        // branch above consumed.
        at = end;
    }
    return header;
}

// Decodes the bytes with vips, as the rest of the program would read the file.
VImage decodeWithVips(const std::vector<uint8_t>& bytes)
{
    // The bytes go through a file because new_from_file loads by path.
    ScratchFolder folder;
    const auto file = folder / "image.exr";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    // vips decodes lazily; copy_memory forces the whole decode now, while the scratch file still
    // exists.
    return VImage::new_from_file(file.c_str()).copy_memory();
}

// The encode checks are non-fatal, so a failed encode still reaches the decode and the test
// reports both problems; the header is parsed only when a pointer is given.
VImage encodeAndDecode(const VImage& image, ExrHeader* header = nullptr)
{
    std::vector<uint8_t> bytes;
    std::string reason;
    EXPECT_TRUE(EncodeOpenEXR(image, bytes, &reason)) << reason;
    EXPECT_FALSE(bytes.empty());
    if (header)
        *header = parseHeader(bytes);
    return decodeWithVips(bytes);
}

// Largest |a - b| / (|a| + 1): relative for large values, absolute below 1.
double largestError(const VImage& expected, const VImage& actual)
{
    // Sizes are compared first; the maximum below runs over every pixel and band. For example,
    // 1000 against 1000.5 gives 0.5 / 1001 ≈ 5e-4, and 0 against 0.0005 gives 0.0005.
    EXPECT_EQ(expected.width(), actual.width());
    EXPECT_EQ(expected.height(), actual.height());
    EXPECT_EQ(expected.bands(), actual.bands());
    const VImage a = expected.cast(VIPS_FORMAT_DOUBLE);
    return ((a - actual.cast(VIPS_FORMAT_DOUBLE)).abs() / (a.abs() + 1)).max();
}

// A w×h image whose bands run through distinct ramps, of the given format and interpretation.
VImage ramps(int width, int height, int bands, double maximum, VipsBandFormat format,
    VipsInterpretation interpretation)
{
    // Band 0 of xyz is the x coordinate and band 1 the y coordinate; dividing by size - 1 maps
    // each onto 0..1, and max(1, …) avoids a division by zero for an image one pixel wide or high.
    const VImage xy = VImage::xyz(width, height);
    const VImage x = xy[0] / std::max(1, width - 1);
    const VImage y = xy[1] / std::max(1, height - 1);
    std::vector<VImage> planes;
    // Band b mixes the two ramps with weight 0.1 × b: band 0 is pure y, band 1 is 0.9x + 0.1y,
    // band 2 is 0.8y + 0.2x. Every band is therefore 0 at the top-left pixel and 1 at the
    // bottom-right one, but the bands differ in between.
    for (int b = 0; b < bands; ++b)
        planes.push_back(
            b % 2 ? x * (1.0 - 0.1 * b) + y * 0.1 * b : y * (1.0 - 0.1 * b) + x * 0.1 * b);
    // Scaling before the cast makes the bottom-right pixel reach exactly maximum, e.g. 255 in a
    // uchar image.
    return (VImage::bandjoin(planes) * maximum)
        .cast(format)
        .copy(VImage::option()->set("interpretation", interpretation));
}

// Only relabels the interpretation; the pixel values are not converted.
VImage withInterpretation(const VImage& image, VipsInterpretation interpretation)
{
    return image.copy(VImage::option()->set("interpretation", interpretation));
}

TEST(ExrWriter, RoundTripsOpenExrFilesThroughVips)
{
    // Both files are expected to come back as the four channels A, B, G, R, sorted by name.
    for (const char* name : { "formats/openexr/half-rgba-small.exr", "alpha/exr-rgba.exr" }) {
        SCOPED_TRACE(name);
        const VImage original = VImage::new_from_file(testData(name).c_str());
        ExrHeader header;
        const VImage decoded = encodeAndDecode(original, &header);
        EXPECT_EQ(header.channels, (std::vector<std::string> { "A", "B", "G", "R" }));
        EXPECT_LE(largestError(original, decoded), kHalfTolerance);
    }
    // Scene-referred values above 1 and slightly below 0 are kept, not clipped.
    const VImage bright
        = VImage::new_from_file(testData("formats/openexr/half-rgba-small.exr").c_str());
    // The same half-float file as the first case; its colour goes above 3 and its minimum below 0.
    const VImage decoded = encodeAndDecode(bright);
    EXPECT_GT(decoded.extract_band(0, VImage::option()->set("n", 3)).max(), 3.0);
    EXPECT_LT(decoded.min(), 0.0);
}

TEST(ExrWriter, GrayImageStaysOneLuminanceChannel)
{
    // vips's EXR loader hands a Y file back as RGBA; its first band is the luminance.
    const VImage gray = VImage::new_from_file(testData("formats/openexr/gray-y.exr").c_str())[0];
    // Fails at once if the band is flat, since comparing a constant image would prove little.
    ASSERT_GT(gray.max() - gray.min(), 0.1);
    ExrHeader header;
    const VImage decoded = encodeAndDecode(gray, &header);
    EXPECT_EQ(header.channels, std::vector<std::string> { "Y" });
    // Each of the three colour bands that vips returns must equal the single luminance band.
    for (int band = 0; band < 3; ++band)
        EXPECT_LE(largestError(gray, decoded[band]), kHalfTolerance) << "band " << band;
    // No alpha was written, so vips fills the fourth band with opaque 255.
    EXPECT_EQ(decoded[3].min(), 255.0);
}

TEST(ExrWriter, EightBitAlphaIsScaledAndPremultiplied)
{
    // Band 3 is the alpha; it runs from 0 at the top-left to 255 at the bottom-right.
    VImage rgba = ramps(23, 17, 4, 255, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_sRGB);
    ExrHeader header;
    const VImage decoded = encodeAndDecode(rgba, &header);
    EXPECT_EQ(header.channels, (std::vector<std::string> { "A", "B", "G", "R" }));

    // The ASSERTs make sure the ramp covers both fully transparent and fully opaque pixels.
    const VImage alpha = rgba[3].cast(VIPS_FORMAT_DOUBLE) / 255.0;
    ASSERT_EQ(alpha.min(), 0.0);
    ASSERT_EQ(alpha.max(), 1.0);
    // Colour is expected premultiplied on a 0..1 scale: a value of 200 under alpha 51 becomes 200
    // / 255 × 0.2 ≈ 0.157.
    const VImage expectedColour
        = rgba.extract_band(0, VImage::option()->set("n", 3)).cast(VIPS_FORMAT_DOUBLE) / 255.0
        * alpha;
    EXPECT_LE(largestError(expectedColour, decoded.extract_band(0, VImage::option()->set("n", 3))),
        kHalfTolerance);
    // vips reads EXR alpha back on its 0..255 scale.
    EXPECT_LE(largestError(rgba[3], decoded[3]), kHalfTolerance);
}

TEST(ExrWriter, SixteenBitImageIsScaledToOne)
{
    // The ASSERT makes sure the ramp reaches full scale, so the division by 65535 is checked at
    // its top as well.
    const VImage rgb = ramps(31, 9, 3, 65535, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_RGB16);
    ASSERT_EQ(rgb.max(), 65535.0);
    ExrHeader header;
    const VImage decoded = encodeAndDecode(rgb, &header);
    EXPECT_EQ(header.channels, (std::vector<std::string> { "B", "G", "R" }));
    EXPECT_LE(largestError(rgb / 65535.0, decoded.extract_band(0, VImage::option()->set("n", 3))),
        kHalfTolerance);
    EXPECT_EQ(decoded[3].min(), 255.0); // no alpha in the file: vips reads it as opaque
}

TEST(ExrWriter, CmykIsConvertedToRgb)
{
    // Four uchar bands labelled CMYK, not an RGB image with alpha.
    const VImage cmyk = ramps(20, 10, 4, 255, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_CMYK);
    ExrHeader header;
    const VImage decoded = encodeAndDecode(cmyk, &header);
    // Four CMYK bands are colour, not RGB plus alpha.
    EXPECT_EQ(header.channels, (std::vector<std::string> { "B", "G", "R" }));
    // The expected colour is vips's own CMYK-to-sRGB conversion, put on a 0..1 scale.
    const VImage expected = cmyk.colourspace(VIPS_INTERPRETATION_sRGB) / 255.0;
    EXPECT_LE(largestError(expected, decoded.extract_band(0, VImage::option()->set("n", 3))),
        kHalfTolerance);
}

TEST(ExrWriter, ChannelLayoutFollowsBandsAndAlpha)
{
    struct Case {
        const char* name;
        int bands;
        VipsBandFormat format;
        VipsInterpretation interpretation;
        std::vector<std::string> channels;
        int pixelType; // of every channel: 1 half for 8-bit images, 2 float for deeper ones
    };
    const Case cases[] = {
        { "gray 8-bit", 1, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W, { "Y" }, 1 },
        { "gray 16-bit", 1, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_GREY16, { "Y" }, 2 },
        { "gray + alpha", 2, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_B_W, { "A", "Y" }, 1 },
        { "RGB float", 3, VIPS_FORMAT_FLOAT, VIPS_INTERPRETATION_scRGB, { "B", "G", "R" }, 2 },
        { "RGBA double", 4, VIPS_FORMAT_DOUBLE, VIPS_INTERPRETATION_scRGB, { "A", "B", "G", "R" },
            2 },
        { "CMYK + alpha", 5, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_CMYK, { "A", "B", "G", "R" },
            1 },
        { "five bands, no alpha", 5, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_MULTIBAND,
            { "B", "G", "R" }, 1 },
        { "sRGB + two extra", 5, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_sRGB,
            { "A", "B", "G", "R" }, 1 },
        { "signed short RGB", 3, VIPS_FORMAT_SHORT, VIPS_INTERPRETATION_sRGB, { "B", "G", "R" },
            2 },
    };
    // Each case is a 7 × 5 ramp whose values reach 100; only the header is checked, not the
    // pixels.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VImage image = ramps(7, 5, c.bands, 100, c.format, c.interpretation);
        std::vector<uint8_t> bytes;
        std::string reason;
        ASSERT_TRUE(EncodeOpenEXR(image, bytes, &reason)) << reason;
        const ExrHeader header = parseHeader(bytes);
        EXPECT_EQ(header.channels, c.channels);
        // One pixel type per channel, the same for all of them.
        EXPECT_EQ(header.pixelTypes, std::vector<int>(c.channels.size(), c.pixelType));
        EXPECT_EQ(header.compression, 4); // PIZ
        EXPECT_EQ(header.dataWindow, (std::array<int, 4> { 0, 0, 6, 4 }));
        EXPECT_EQ(header.displayWindow, header.dataWindow);
    }
}

TEST(ExrWriter, LastBandIsTheAlphaOfWideImages)
{
    // RGB, one extra band that must be dropped, then alpha.
    const VImage colour = ramps(8, 8, 3, 200, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_sRGB);
    // bandjoin_const appends a constant 255 band and then a constant 51 band; the 51 band is the
    // alpha (0.2) and the 255 band is the extra one that must not appear in the file.
    const VImage image = withInterpretation(
        colour.bandjoin_const({ 255, 51 }).cast(VIPS_FORMAT_UCHAR), VIPS_INTERPRETATION_sRGB);
    const VImage decoded = encodeAndDecode(image);
    // vips reads the alpha back on its 0..255 scale.
    EXPECT_NEAR(decoded[3].avg(), 51.0, 0.05);
    // The colour comes back on a 0..1 scale premultiplied by 51 / 255 = 0.2.
    EXPECT_LE(
        largestError(colour / 255.0 * 0.2, decoded.extract_band(0, VImage::option()->set("n", 3))),
        kHalfTolerance);
}

TEST(ExrWriter, ValuesBeyondHalfRangeAreClamped)
{
    // ±1e6 lie far outside the half-float range; 0.5 is exactly representable and must pass
    // unchanged.
    double values[] = { 1e6, -1e6, 0.5 };
    const VImage image = withInterpretation(
        VImage::new_matrix(3, 1, values, 3).cast(VIPS_FORMAT_FLOAT), VIPS_INTERPRETATION_B_W);
    // Half channels, as from a half-float source.
    const ExrLayout layout { { "Y" }, { 1 } };
    std::vector<uint8_t> bytes;
    // A null reason pointer is passed here.
    ASSERT_TRUE(EncodeOpenEXR(image, bytes, nullptr, &layout));
    const VImage decoded = decodeWithVips(bytes);
    // 65504 is the largest finite half-float value, so out-of-range values become it instead of
    // infinity.
    EXPECT_EQ(decoded.getpoint(0, 0)[0], 65504.0);
    EXPECT_EQ(decoded.getpoint(1, 0)[0], -65504.0);
    EXPECT_EQ(decoded.getpoint(2, 0)[0], 0.5);
}

TEST(ExrWriter, TallImageIsWrittenInStripsWithoutSeams)
{
    // More than the four million samples of one strip; every row differs, so a misplaced strip
    // shows.
    const VImage image = ramps(1024, 1100, 4, 1, VIPS_FORMAT_FLOAT, VIPS_INTERPRETATION_scRGB);
    // The alpha is put on the 0..255 scale on which vips reads EXR alpha back, so the decoded
    // image can be compared with it directly.
    const VImage scaledAlpha
        = image.extract_band(0, VImage::option()->set("n", 3)).bandjoin(image[3] * 255);
    const VImage decoded = encodeAndDecode(scaledAlpha);
    EXPECT_LE(largestError(scaledAlpha, decoded), kHalfTolerance);
}

TEST(ExrWriter, RefusesImagesItCannotWrite)
{
    struct Case {
        const char* name;
        VImage image;
    };
    // An empty VImage and a complex-valued one.
    const Case cases[] = {
        { "no image", VImage() },
        { "complex", VImage::black(4, 4).cast(VIPS_FORMAT_COMPLEX) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The vector starts non-empty, so the test shows that a failure clears any earlier output.
        std::vector<uint8_t> bytes { 1, 2, 3 };
        std::string reason;
        EXPECT_FALSE(EncodeOpenEXR(c.image, bytes, &reason));
        EXPECT_TRUE(bytes.empty());
        // The reason must mention OpenEXR.
        EXPECT_NE(reason.find("OpenEXR"), std::string::npos) << reason;
        EXPECT_FALSE(EncodeOpenEXR(c.image, bytes, nullptr)); // a null reason is allowed
    }
}

} // namespace
