// SPDX-License-Identifier: GPL-3.0-or-later
// The chosen output formats, read back: each format from a source with transparency, a 16-bit
// one, a CMYK JPEG and one with EXIF, GPS, XMP and a colour profile.
#include "FitRequest.h"
#include "ImageConversion.h"
#include "ImageTypes.h"
#include "JpegXLContainer.h"
#include "TestSupport.h"
#include "WebPDecode.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <vips/vips8>

namespace {

struct Format {
    int32_t type;
    const char* extension;
    const char* loader; // libvips' loader of the written file
    bool alpha; // keeps transparency
    bool deep; // keeps 16 bits
    bool cmyk; // keeps CMYK
};

constexpr Format kFormats[] = {
    { kImageTypeJPEG, "jpg", "jpegload", false, false, true },
    { kImageTypePNG, "png", "pngload", true, true, false },
    { kImageTypeWebP, "webp", "webpload", true, false, false },
    { kImageTypeAVIF, "avif", "heifload", true, false, false },
    { kImageTypeJPEGXL, "jxl", "jxlload", true, false, false },
    { kImageTypeTIFF, "tif", "tiffload", true, true, true },
};

std::vector<uint8_t> readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// exiftool's reading of a few tags, as "Group:Tag" → value (numbers as numbers).
std::map<std::string, std::string> exifTool(const std::filesystem::path& file)
{
    const std::string command = "exiftool -q -q -args -G1 -n -IFD0:Orientation -GPS:GPSLatitude "
                                "-XMP-photoshop:City -XMP-tiff:Orientation '"
        + file.string() + "'";
    std::map<std::string, std::string> tags;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return tags;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const size_t equals = text.find('=');
        if (text.size() > 1 && text[0] == '-' && equals != std::string::npos)
            tags[text.substr(1, equals - 1)] = text.substr(equals + 1);
    }
    pclose(pipe);
    return tags;
}

// 64 × 64 RGBA: the left half transparent black, the right half opaque red.
std::filesystem::path halfTransparentPng(const ScratchFolder& folder)
{
    const vips::VImage left = vips::VImage::black(32, 64, vips::VImage::option()->set("bands", 4));
    const vips::VImage right
        = (vips::VImage::black(32, 64) + std::vector<double> { 200, 30, 30, 255 })
              .cast(VIPS_FORMAT_UCHAR);
    const vips::VImage image
        = left.cast(VIPS_FORMAT_UCHAR)
              .join(right, VIPS_DIRECTION_HORIZONTAL)
              .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    const std::filesystem::path file = folder / "half-transparent.png";
    image.pngsave(file.c_str());
    return file;
}

std::filesystem::path convert(const std::filesystem::path& source, const ScratchFolder& folder,
    const Format& format, const std::string& name, double quality = 0.8, bool keep = true)
{
    ImageConversion request = fitRequest(200, 200);
    request.sourceURL = source;
    request.destinationURL = folder / (name + "." + format.extension);
    request.options.outputType = format.type;
    request.options.quality = quality;
    request.options.preserveMetadata = keep;
    std::string reason;
    EXPECT_TRUE(PerformImageConversion(&request, &reason)) << reason;
    return request.destinationURL;
}

TEST(OutputFormat, EachFormatFromEachKindOfSource)
{
    ScratchFolder folder;
    const std::filesystem::path transparent = halfTransparentPng(folder);
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.extension);
        EXPECT_EQ(ExtensionForImageType(format.type), format.extension);

        // Transparency: kept, or flattened on white.
        {
            const auto output = convert(transparent, folder, format, "alpha");
            const vips::VImage image = vips::VImage::new_from_file(output.c_str());
            EXPECT_EQ(image.get_string("vips-loader"), std::string(format.loader));
            EXPECT_EQ(image.width(), 64);
            EXPECT_EQ(image.has_alpha(), format.alpha);
            const std::vector<double> clear = image(4, 32);
            const std::vector<double> red = image(60, 32);
            if (format.alpha) {
                EXPECT_LE(clear.back(), 2.0);
                EXPECT_GE(red.back(), 253.0);
            } else {
                ASSERT_EQ(clear.size(), 3u);
                for (const double value : clear)
                    EXPECT_GE(value, 250.0);
            }
            EXPECT_NEAR(red[0], 200.0, 12.0);
            EXPECT_NEAR(red[1], 30.0, 12.0);
        }
        // 16 bits: kept where the format holds them.
        {
            const auto output
                = convert(testData("color/16bit/png-rgba16.png"), folder, format, "deep");
            const vips::VImage image = vips::VImage::new_from_file(output.c_str());
            EXPECT_EQ(image.format(), format.deep ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
            EXPECT_EQ(image.bands(), format.alpha ? 4 : 3);
        }
        // CMYK: kept in JPEG and TIFF, sRGB elsewhere.
        {
            const auto output
                = convert(testData("color/cmyk/jpeg-cmyk-icc.jpg"), folder, format, "cmyk");
            const vips::VImage image = vips::VImage::new_from_file(output.c_str());
            EXPECT_EQ(image.interpretation() == VIPS_INTERPRETATION_CMYK, format.cmyk);
            EXPECT_EQ(image.bands(), format.cmyk ? 4 : 3);
        }
        // Metadata: EXIF with GPS, XMP and the colour profile travel; the orientation is upright.
        {
            const auto output = convert(
                testData("metadata/jpeg-exif-gps-iptc-xmp.jpg"), folder, format, "metadata");
            const vips::VImage image = vips::VImage::new_from_file(output.c_str());
            EXPECT_NE(image.get_typeof(VIPS_META_ICC_NAME), 0u);
            auto tags = exifTool(output);
            EXPECT_NEAR(std::stod(tags["GPS:GPSLatitude"].empty() ? "0" : tags["GPS:GPSLatitude"]),
                38.8902, 0.001);
            EXPECT_EQ(tags["XMP-photoshop:City"], "Washington");

            const auto stripped = convert(testData("metadata/jpeg-exif-gps-iptc-xmp.jpg"), folder,
                format, "stripped", 0.8, false);
            tags = exifTool(stripped);
            EXPECT_EQ(tags.count("GPS:GPSLatitude"), 0u);
            EXPECT_EQ(tags.count("XMP-photoshop:City"), 0u);
            EXPECT_NE(
                vips::VImage::new_from_file(stripped.c_str()).get_typeof(VIPS_META_ICC_NAME), 0u);
        }
        {
            const auto output
                = convert(testData("orientation/jpeg/landscape-6.jpg"), folder, format, "turned");
            const vips::VImage image = vips::VImage::new_from_file(output.c_str());
            EXPECT_GT(image.width(), image.height());
            const auto tags = exifTool(output);
            EXPECT_EQ(tags.count("IFD0:Orientation") ? tags.at("IFD0:Orientation") : "1", "1");
        }
    }
}

// A gray image with a gray profile stays gray where the format has gray; where it has only colour
// it becomes sRGB through its profile, never RGB pixels under a gray profile.
TEST(OutputFormat, GrayProfilesDescribeThePixelsWritten)
{
    ScratchFolder folder;
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.extension);
        const auto output
            = convert(testData("color/icc/jpeg-gray-gamma22.jpg"), folder, format, "gray");
        const vips::VImage image = vips::VImage::new_from_file(output.c_str());
        const bool gray = format.type != kImageTypeWebP && format.type != kImageTypeAVIF;
        EXPECT_EQ(image.bands(), gray ? 1 : 3);
        ASSERT_NE(image.get_typeof(VIPS_META_ICC_NAME), 0u);
        size_t size = 0;
        const auto* profile = static_cast<const char*>(image.get_blob(VIPS_META_ICC_NAME, &size));
        ASSERT_GE(size, 20u);
        EXPECT_EQ(std::string(profile + 16, 4), gray ? "GRAY" : "RGB ");
    }
}

// An AVIF file says so in its file type box; libheif would otherwise write an HEIF one.
TEST(OutputFormat, AvifIsAnAvifFile)
{
    ScratchFolder folder;
    const auto output = convert(testData("formats/png/rgb.png"), folder, kFormats[3], "brand");
    const std::vector<uint8_t> bytes = readBytes(output);
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 12), "ftypavif");
}

// A lossless source at the best quality stays exact in WebP and JPEG XL; below it, and from a
// lossy source, the output is lossy.
TEST(OutputFormat, LosslessFromLosslessSourcesAtBestQuality)
{
    struct Case {
        const char* source;
        int32_t type;
        const char* extension;
        double quality;
        bool exact;
    };
    const Case cases[] = {
        { "formats/png/rgb.png", kImageTypeWebP, "webp", 1.0, true },
        { "formats/png/rgb.png", kImageTypeJPEGXL, "jxl", 1.0, true },
        { "formats/tiff/rgb-lzw.tif", kImageTypeJPEGXL, "jxl", 1.0, true },
        { "formats/png/rgb.png", kImageTypeWebP, "webp", 0.9, false },
        { "formats/png/rgb.png", kImageTypeJPEGXL, "jxl", 0.9, false },
        { "formats/jpeg/rgb-baseline.jpg", kImageTypeWebP, "webp", 1.0, false },
    };
    ScratchFolder folder;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::string(c.source) + " → " + c.extension + " at " + std::to_string(c.quality));
        const Format format { c.type, c.extension, "", true, false, false };
        // The 128 × 128 sources fit inside 200 × 200 without enlarging: the pixels stay.
        const auto output
            = convert(testData(c.source), folder, format, "q" + std::to_string(index++), c.quality);
        const vips::VImage source = vips::VImage::new_from_file(testData(c.source).c_str());
        const vips::VImage written = vips::VImage::new_from_file(output.c_str());
        ASSERT_EQ(written.width(), source.width());
        const double difference
            = (written.extract_band(0, vips::VImage::option()->set("n", 3)).cast(VIPS_FORMAT_INT)
                - source.cast(VIPS_FORMAT_INT))
                  .abs()
                  .max();
        EXPECT_EQ(difference == 0.0, c.exact) << difference;
        if (c.type == kImageTypeWebP) {
            EXPECT_EQ(WebPIsLossless(output), c.exact);
        }
    }
}

// From the worst quality to the best, a lower quality never gives a larger file, in every format
// that has a quality, and no encoder complains on stderr. A target file size below the smallest
// of them shrinks the picture by about as much as the bytes are over, no more: the lowest
// quality it tries is the encoder's smallest file.
TEST(OutputFormat, LowerQualityNeverGivesALargerFile)
{
    struct Case {
        const char* source;
        Format format;
        bool bytesFollowArea; // the file is mostly pixel data: fewer pixels, fewer bytes
    };
    const char* const photo = "orientation/jpeg/landscape-1.jpg";
    const Case cases[] = {
        { photo, kFormats[0], true },
        { photo, kFormats[2], true },
        { "formats/png/rgb.png", kFormats[2], false }, // lossless at the best quality
        { photo, kFormats[3], false }, // its container is a good part of a small file
        { photo, kFormats[4], true },
        { "formats/png/rgb.png", kFormats[4], false },
        // JPEG 2000 is written when kept from a JPEG 2000 source; at its lowest qualities the
        // file is little more than its header.
        { "formats/jpeg2000/rgb-lossy-tiled.jp2",
            { kImageTypeSameAsSource, "jp2", "jp2kload", true, true, false }, false },
    };
    const double qualities[]
        = { 0.0, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.1, 0.3, 0.5, 0.75, 0.9, 0.99, 1.0 };
    ScratchFolder folder;
    int index = 0;
    for (const Case& c : cases) {
        const std::string name = std::string(c.source) + " → " + c.format.extension;
        std::vector<uintmax_t> sizes;
        std::filesystem::path unshrunk;
        for (const double quality : qualities) {
            SCOPED_TRACE(name + " at " + std::to_string(quality));
            testing::internal::CaptureStderr();
            unshrunk = convert(testData(c.source), folder, c.format, "q" + std::to_string(index++),
                quality, false);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            sizes.push_back(std::filesystem::file_size(unshrunk));
            if (sizes.size() > 1) {
                // A small tolerance for encoders whose size steps are not strictly ordered.
                const uintmax_t lower = sizes[sizes.size() - 2];
                EXPECT_LE(lower, sizes.back() + sizes.back() / 50 + 32)
                    << "at the quality below: " << lower;
            }
        }
        if (!c.bytesFollowArea)
            continue;

        SCOPED_TRACE(name + " at 70 % of its smallest size");
        ImageConversion request = fitRequest(200, 200);
        request.sourceURL = testData(c.source);
        request.destinationURL
            = folder / ("fit" + std::to_string(index++) + "." + c.format.extension);
        request.options.outputType = c.format.type;
        request.options.preserveMetadata = false;
        request.options.maxFileBytes = *std::min_element(sizes.begin(), sizes.end()) * 7 / 10;
        request.options.shrinkToFitFileBytes = true;
        std::string reason;
        ASSERT_TRUE(PerformImageConversion(&request, &reason)) << reason;
        const int fullWidth = vips::VImage::new_from_file(unshrunk.c_str()).width();
        const int width = vips::VImage::new_from_file(request.destinationURL.c_str()).width();
        EXPECT_LT(width, fullWidth);
        EXPECT_GE(width, fullWidth / 2);
    }
}

TEST(OutputFormat, JpegXLContainerWantsACodestream)
{
    std::vector<uint8_t> out { 1, 2, 3 };
    EXPECT_FALSE(WrapJpegXLCodestream({ 0x00, 0x0a }, { 'I', 'I' }, "x", out));
    EXPECT_FALSE(WrapJpegXLCodestream({}, {}, "", out));
    EXPECT_EQ(out, (std::vector<uint8_t> { 1, 2, 3 }));
    ASSERT_TRUE(WrapJpegXLCodestream({ 0xff, 0x0a, 0x42 }, {}, "<x/>", out));
    // Signature box, file type box, "xml " box, then the codestream box.
    EXPECT_EQ(out.size(), 12u + 20u + 12u + 11u);
    EXPECT_EQ(std::string(out.begin() + 36, out.begin() + 40), "xml ");
    EXPECT_EQ(std::string(out.end() - 7, out.end() - 3), "jxlc");
}

} // namespace
