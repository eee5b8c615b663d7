// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end conversions of real files: what comes out is read back and checked.

#include "ExifBlock.h"
#include "ExrWriter.h"
#include "FitRequest.h"
#include "IcnsCodec.h"
#include "ImageConversion.h"
#include "ImageSource.h"
#include "ImageTypes.h"
#include "Jpeg2000Boxes.h"
#include "SourceLoader.h"
#include "TestSupport.h"
#include "WebPDecode.h"

#include <Imath/ImathBox.h>
#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfOutputFile.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vips/vips8>

namespace {

bool convert(ImageConversion request, const std::filesystem::path& source,
    const std::filesystem::path& destination, std::string* reason = nullptr)
{
    request.sourceURL = source;
    request.destinationURL = destination;
    std::string why;
    const bool ok = PerformImageConversion(&request, &why);
    if (reason)
        *reason = why;
    return ok;
}

vips::VImage readBack(const std::filesystem::path& file)
{
    if (file.extension() == ".icns") {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes(
            (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        vips::VImage image;
        std::string reason;
        EXPECT_TRUE(DecodeIcns(bytes.data(), bytes.size(), 1u << 24, image, &reason)) << reason;
        return image;
    }
    return vips::VImage::new_from_file(file.c_str());
}

std::string loaderOf(const vips::VImage& image)
{
    return image.get_typeof("vips-loader") ? image.get_string("vips-loader") : "icns";
}

bool hasField(const vips::VImage& image, const char* name)
{
    return image.get_typeof(name) != 0;
}

// Every kept format comes out in its own format, at the right size, with its colour model,
// depth and alpha.
TEST(Conversion, EachFormatKeepsItsFormatModelDepthAndAlpha)
{
    struct Case {
        const char* source;
        const char* output;
        int width, height;
        const char* loader;
        int bands;
        VipsBandFormat format;
        VipsInterpretation interpretation;
    };
    const Case cases[] = {
        { "formats/jpeg/rgb-progressive.jpg", "a.jpg", 64, 48, "jpegload", 3, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB },
        { "formats/tiff/rgb-tiled.tif", "a.tif", 48, 64, "tiffload", 3, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB },
        { "formats/png/rgb.png", "a.png", 64, 64, "pngload", 3, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB },
        { "formats/gif/static.gif", "a.gif", 64, 64, "gifload", 3, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB },
        { "formats/jpeg2000/rgb-lossless.jp2", "a.jp2", 64, 48, "jp2kload", 3, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB },
        { "formats/bmp/rgb24.bmp", "a.bmp", 64, 32, "magickload", 3, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB },
        { "formats/psd/rgb-merged-only.psd", "a.psd", 64, 64, "magickload", 3, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB },
        { "formats/openexr/sample.exr", "a.exr", 64, 43, "openexrload", 4, VIPS_FORMAT_FLOAT,
            VIPS_INTERPRETATION_scRGB },
        { "formats/tga/rgb24-rle.tga", "a.tga", 64, 64, "magickload", 3, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB },
        { "formats/icns/multi-size.icns", "a.icns", 128, 128, "icns", 4, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB },
        { "formats/webp/lossless-alpha.webp", "a.webp", 63, 64, "webpload", 4, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB },
        { "color/16bit/png-rgba16.png", "b.png", 32, 32, "pngload", 4, VIPS_FORMAT_USHORT,
            VIPS_INTERPRETATION_RGB16 },
        { "color/16bit/tiff-rgb16.tif", "b.tif", 64, 62, "tiffload", 3, VIPS_FORMAT_USHORT,
            VIPS_INTERPRETATION_RGB16 },
        { "color/16bit/tiff-gray16.tif", "c.tif", 64, 62, "tiffload", 1, VIPS_FORMAT_USHORT,
            VIPS_INTERPRETATION_GREY16 },
        { "color/float/tiff-rgb-float32.tif", "d.tif", 64, 1, "tiffload", 3, VIPS_FORMAT_FLOAT,
            VIPS_INTERPRETATION_scRGB },
        { "color/cmyk/tiff-cmyk.tif", "e.tif", 64, 62, "tiffload", 4, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_CMYK },
        { "color/cmyk/tiff-cmyk-alpha.tif", "f.tif", 64, 62, "tiffload", 5, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_CMYK },
        { "color/cmyk/jpeg-cmyk-icc.jpg", "b.jpg", 45, 64, "jpegload", 4, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_CMYK },
        { "color/gray/png-gray-alpha8.png", "c.png", 64, 48, "pngload", 2, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_B_W },
        { "color/gray/jpeg-gray.jpg", "c.jpg", 64, 64, "jpegload", 1, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_B_W },
        { "alpha/png-palette-trns.png", "d.png", 32, 32, "pngload", 4, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB },
        { "alpha/tiff-rgba.tif", "g.tif", 64, 64, "tiffload", 4, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB },
        { "formats/heic/rgb.heic", "h.jpg", 64, 64, "jpegload", 3, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB },
        { "raw/bayer-14bit.dng", "i.jpg", 64, 43, "jpegload", 3, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB },
    };
    ScratchFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        std::string reason;
        // Icons come in standard sizes; 128 is one.
        const double side = std::string(c.output).ends_with(".icns") ? 128 : 64;
        ASSERT_TRUE(convert(fitRequest(side, side), testData(c.source), folder / c.output, &reason))
            << reason;
        const vips::VImage out = readBack(folder / c.output);
        EXPECT_EQ(loaderOf(out), c.loader);
        EXPECT_EQ(out.width(), c.width);
        EXPECT_EQ(out.height(), c.height);
        EXPECT_EQ(out.bands(), c.bands);
        EXPECT_EQ(out.format(), c.format);
        EXPECT_EQ(out.interpretation(), c.interpretation);
    }
}

// Runs ImageMagick's command line; it makes fixtures and decodes references independently of
// the engine's reading code.
bool runConvert(const std::string& arguments)
{
    return std::system(("convert " + arguments + " 2>/dev/null").c_str()) == 0;
}

std::string shellQuoted(const std::filesystem::path& file)
{
    return "'" + file.string() + "'";
}

// The file as the engine reads it, decoded.
vips::VImage readThroughEngine(const std::filesystem::path& file)
{
    OpenedSource opened;
    std::string reason;
    EXPECT_TRUE(OpenSource(file, 1u << 30, opened, &reason)) << file << ": " << reason;
    return opened.image;
}

bool isCMYKImage(const vips::VImage& image)
{
    return image.interpretation() == VIPS_INTERPRETATION_CMYK;
}

// The mean of each band on the 0 to 1 scale, colour weighted by alpha (the last band when
// `alpha`), so that what transparent pixels hold does not count.
std::vector<double> weightedMeans(const vips::VImage& image, bool alpha)
{
    const double scale = image.format() == VIPS_FORMAT_UCHAR ? 255.0
        : image.format() == VIPS_FORMAT_USHORT               ? 65535.0
                                                             : 1.0;
    const vips::VImage n = image.cast(VIPS_FORMAT_DOUBLE) / scale;
    std::vector<double> means;
    const int colour = alpha ? n.bands() - 1 : n.bands();
    for (int b = 0; b < colour; ++b)
        means.push_back(alpha ? (n[b] * n[colour]).avg() : n[b].avg());
    if (alpha)
        means.push_back(n[colour].avg());
    return means;
}

// Files that libvips 8.14 reads wrongly or not at all: Photoshop documents of every depth and
// colour model, a gray Targa image with alpha, a half-float TIFF. Each converts, keeps its
// depth, model and alpha as far as the output format has them, and its pixels match
// ImageMagick's own decoding of the source.
TEST(Conversion, SourcesThatLibvipsReadsWrongKeepDepthModelAndAlpha)
{
    ScratchFolder folder;
    // An 8-bit RGBA document, which libvips takes for 16-bit.
    ASSERT_TRUE(runConvert("-size 40x30 gradient:red-blue \\( -size 40x30 gradient:white-black \\) "
                           "-alpha off -compose CopyOpacity -composite -depth 8 "
        + shellQuoted(folder / "rgba8.psd")));
    // 16-bit gray with alpha (written straight, as ImageMagick does: its transparent pixels
    // are black), and 16-bit CMYK.
    ASSERT_TRUE(runConvert("-size 40x30 gradient:black-white \\( -size 40x30 gradient:black-white "
                           "\\) -alpha off -compose CopyOpacity -composite -colorspace Gray "
                           "-depth 16 "
        + shellQuoted(folder / "gray16a.psd")));
    ASSERT_TRUE(runConvert("-size 40x30 gradient:cyan-yellow -colorspace CMYK -depth 16 "
        + shellQuoted(folder / "cmyk16.psd")));

    struct Case {
        std::filesystem::path source;
        const char* output;
        int width, height, bands;
        VipsBandFormat format;
        VipsInterpretation interpretation;
        bool alpha;
        // How the pixels are checked: against ImageMagick's decoding of the source, or (when
        // the model changes on the way, or ImageMagick cannot read the source) elsewhere.
        enum { Magick, None } reference;
    };
    const auto data = [](const char* name) { return testData(name); };
    const Case cases[] = {
        { data("alpha/psd-transparent.psd"), "a.psd", 32, 32, 4, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB, true, Case::Magick },
        { folder / "rgba8.psd", "b.psd", 32, 24, 4, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_sRGB,
            true, Case::Magick },
        { data("color/16bit/psd-rgb16.psd"), "c.psd", 5, 5, 3, VIPS_FORMAT_USHORT,
            VIPS_INTERPRETATION_RGB16, false, Case::Magick },
        // CMYK with alpha stays CMYK in TIFF and becomes RGB elsewhere.
        { data("color/cmyk/psd-cmyk-alpha.psd"), "d.psd", 32, 32, 4, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB, true, Case::None },
        { data("color/cmyk/psd-cmyk-alpha.psd"), "d.tif", 32, 32, 5, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_CMYK, true, Case::Magick },
        { data("color/cmyk/psd-cmyk.psd"), "e.psd", 4, 4, 4, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_CMYK, false, Case::Magick },
        { data("formats/psd/indexed.psd"), "f.psd", 4, 4, 3, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB, false, Case::None },
        { folder / "gray16a.psd", "l.tif", 32, 24, 2, VIPS_FORMAT_USHORT,
            VIPS_INTERPRETATION_GREY16, true, Case::Magick },
        { folder / "gray16a.psd", "l.psd", 32, 24, 2, VIPS_FORMAT_USHORT,
            VIPS_INTERPRETATION_GREY16, true, Case::Magick },
        { folder / "cmyk16.psd", "m.psd", 32, 24, 4, VIPS_FORMAT_USHORT, VIPS_INTERPRETATION_CMYK,
            false, Case::Magick },
        { data("color/gray/psd-gray-alpha.psd"), "h.psd", 32, 32, 2, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_B_W, true, Case::Magick },
        // 32-bit documents are linear light: float TIFF keeps them, PSD (at most 16 bits)
        // takes them to sRGB.
        { data("color/float/psd-rgb32.psd"), "i.tif", 5, 5, 3, VIPS_FORMAT_FLOAT,
            VIPS_INTERPRETATION_scRGB, false, Case::Magick },
        { data("color/float/psd-rgb32.psd"), "i.psd", 5, 5, 3, VIPS_FORMAT_USHORT,
            VIPS_INTERPRETATION_RGB16, false, Case::None },
        // ImageMagick decodes this one wrongly (5-bit RGB, no alpha), so no reference; our
        // Targa writer's ImageMagick writes gray with alpha as RGBA.
        { data("color/gray/tga-gray-alpha-rle.tga"), "j.png", 32, 5, 2, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_B_W, true, Case::None },
        { data("color/gray/tga-gray-alpha-rle.tga"), "j.tga", 32, 5, 4, VIPS_FORMAT_UCHAR,
            VIPS_INTERPRETATION_sRGB, true, Case::None },
        { data("color/float/tiff-rgb-float16.tif"), "k.tif", 32, 32, 3, VIPS_FORMAT_FLOAT,
            VIPS_INTERPRETATION_scRGB, false, Case::Magick },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.filename().string() + " to " + c.output);
        std::string reason;
        // The output's format is the one its name says.
        ImageConversion request = fitRequest(32, 32);
        request.options.outputType = ImageTypeForSourceURL(c.output);
        ASSERT_TRUE(convert(request, c.source, folder / c.output, &reason)) << reason;
        const vips::VImage out = readThroughEngine(folder / c.output);
        ASSERT_EQ(out.width(), c.width);
        ASSERT_EQ(out.height(), c.height);
        ASSERT_EQ(out.bands(), c.bands);
        EXPECT_EQ(out.format(), c.format);
        EXPECT_EQ(out.interpretation(), c.interpretation);
        if (c.alpha) {
            // Transparency survives: some pixels are not opaque.
            const double opaque = out.format() == VIPS_FORMAT_UCHAR ? 255.0 : 65535.0;
            EXPECT_LT(out[out.bands() - 1].min(), opaque);
        }
        if (c.reference == Case::None)
            continue;
        const auto file = folder / (std::string("reference-") + c.output + ".tif");
        ASSERT_TRUE(
            runConvert(shellQuoted(c.source.string() + "[0]") + " -depth 16 " + shellQuoted(file)));
        vips::VImage reference = vips::VImage::new_from_file(file.c_str());
        // ImageMagick writes RGB that is all gray as gray.
        if (reference.bands() + 2 == out.bands() && !isCMYKImage(out)) {
            const vips::VImage rest = reference.extract_band(
                1, vips::VImage::option()->set("n", reference.bands() - 1));
            reference = reference[0].bandjoin(reference[0]).bandjoin(reference[0]);
            if (rest.bands() > 0)
                reference = reference.bandjoin(rest);
        }
        ASSERT_EQ(reference.bands(), out.bands());
        const std::vector<double> expected = weightedMeans(reference, c.alpha);
        const std::vector<double> actual = weightedMeans(out, c.alpha);
        for (size_t b = 0; b < expected.size(); ++b) {
            SCOPED_TRACE(b);
            EXPECT_NEAR(actual[b], expected[b], 0.02);
        }
    }
}

// ImageMagick refuses indexed documents; the engine reads them with their palette applied.
TEST(Conversion, IndexedPhotoshopDocumentBecomesRGB)
{
    ScratchFolder folder;
    ASSERT_TRUE(convert(fitRequest(32, 32), testData("formats/psd/indexed.psd"), folder / "a.png"));
    const vips::VImage out = vips::VImage::new_from_file((folder / "a.png").c_str());
    ASSERT_EQ(out.width(), 4);
    ASSERT_EQ(out.bands(), 3);
    // The palette's entries of the stored indices, worked out by hand from the file.
    struct Pixel {
        int x, y;
        std::vector<double> rgb;
    };
    const Pixel pixels[] = {
        { 0, 0, { 10, 0, 178 } },
        { 3, 0, { 255, 126, 0 } },
        { 2, 1, { 132, 0, 89 } },
        { 2, 2, { 9, 0, 178 } },
        { 1, 3, { 255, 0, 0 } },
    };
    for (const auto& p : pixels) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(out.getpoint(p.x, p.y), p.rgb);
    }
}

// The image list's probe reads these files' sizes without decoding them, and a document that
// declares a size beyond the limits fails with that reason instead of being allocated.
TEST(Conversion, ProbeOfSourcesReadThroughImageMagick)
{
    struct Case {
        const char* file;
        int width, height;
    };
    const Case cases[] = {
        { "alpha/psd-transparent.psd", 40, 40 },
        { "color/cmyk/psd-cmyk-alpha.psd", 300, 300 },
        { "formats/psd/indexed.psd", 4, 4 },
        { "color/float/psd-rgb32.psd", 5, 5 },
        { "color/float/tiff-rgb-float16.tif", 151, 151 },
        { "color/gray/tga-gray-alpha-rle.tga", 200, 32 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ImageSourceInfo info;
        ASSERT_TRUE(OpenImageSourceInfo(info, testData(c.file))) << info.error;
        EXPECT_EQ(info.pixelsWide, c.width);
        EXPECT_EQ(info.pixelsHigh, c.height);
    }
    ImageSourceInfo dense;
    ASSERT_TRUE(OpenImageSourceInfo(dense, testData("color/cmyk/psd-cmyk-alpha.psd")));
    EXPECT_NEAR(ResolutionX(dense), 119.0, 0.5);

    // Headers of an RGB document (version 1, PSD) and a large-document one (version 2, PSB)
    // claiming 30000 × 30000 and 250000 × 250000 pixels, with nothing after them.
    ScratchFolder folder;
    const auto header = [](uint8_t version, uint32_t side) {
        std::string bytes = "8BPS";
        bytes += std::string { 0, static_cast<char>(version), 0, 0, 0, 0, 0, 0, 0, 3 };
        for (int i = 0; i < 2; ++i) {
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes += static_cast<char>(side >> shift & 0xff);
        }
        bytes += std::string { 0, 8, 0, 3 };
        bytes += std::string(16, '\0');
        return bytes;
    };
    std::ofstream(folder / "bomb.psd", std::ios::binary) << header(1, 30000);
    std::ofstream(folder / "bomb.psb", std::ios::binary) << header(2, 250000);
    for (const char* name : { "bomb.psd", "bomb.psb" }) {
        SCOPED_TRACE(name);
        std::string reason;
        EXPECT_FALSE(convert(fitRequest(64, 64), folder / name, folder / "out.jpg", &reason));
        EXPECT_NE(reason.find("too large"), std::string::npos) << reason;
        ImageSourceInfo info;
        EXPECT_FALSE(OpenImageSourceInfo(info, folder / name) && info.pixelsWide > 20000);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "out.jpg"));

    // Documents cut short anywhere in their composite (raw or run-length coded) are refused:
    // ImageMagick would fill in the missing rows.
    for (const char* source : { "color/gray/psd-gray-alpha.psd", "color/16bit/psd-rgb16.psd",
             "color/cmyk/psd-cmyk-alpha.psd" }) {
        SCOPED_TRACE(source);
        std::ifstream in(testData(source), std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(folder / "cut.psd", std::ios::binary) << whole.substr(0, whole.size() - 7);
        std::string reason;
        EXPECT_FALSE(convert(fitRequest(64, 64), folder / "cut.psd", folder / "cut.jpg", &reason));
        EXPECT_NE(reason.find("truncated"), std::string::npos) << reason;
    }
}

TEST(Conversion, LosslessWebPStaysLosslessAndLossyTakesTheQuality)
{
    ScratchFolder folder;
    ASSERT_TRUE(convert(
        fitRequest(64, 64), testData("formats/webp/lossless-alpha.webp"), folder / "a.webp"));
    EXPECT_TRUE(WebPIsLossless(folder / "a.webp"));
    ASSERT_TRUE(
        convert(fitRequest(64, 64), testData("formats/webp/lossy.webp"), folder / "b.webp"));
    EXPECT_FALSE(WebPIsLossless(folder / "b.webp"));
}

// Every EXIF orientation comes out as the same upright picture.
TEST(Conversion, OrientationIsAppliedAndWrittenAsUpright)
{
    ScratchFolder folder;
    ASSERT_TRUE(convert(
        fitRequest(90, 90), testData("orientation/jpeg/landscape-1.jpg"), folder / "1.png"));
    const vips::VImage reference = vips::VImage::new_from_file((folder / "1.png").c_str());
    ASSERT_EQ(reference.width(), 90);
    ASSERT_EQ(reference.height(), 60);
    for (int orientation = 2; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::string name = "landscape-" + std::to_string(orientation);
        ASSERT_TRUE(convert(fitRequest(90, 90), testData("orientation/jpeg/" + name + ".jpg"),
            folder / (name + ".jpg")));
        const vips::VImage out = vips::VImage::new_from_file((folder / (name + ".jpg")).c_str());
        ASSERT_EQ(out.width(), 90);
        ASSERT_EQ(out.height(), 60);
        EXPECT_LT((out.cast(VIPS_FORMAT_FLOAT) - reference).abs().avg(), 6.0);
        EXPECT_EQ(out.get_int(VIPS_META_ORIENTATION), 1);
    }
    // Orientation stored outside EXIF JPEGs: TIFF tag and HEIC rotation.
    ASSERT_TRUE(convert(fitRequest(480, 480), testData("orientation/other/heic-orientation-6.heic"),
        folder / "h.jpg"));
    const vips::VImage heic = vips::VImage::new_from_file((folder / "h.jpg").c_str());
    EXPECT_EQ(heic.width(), 480);
    EXPECT_EQ(heic.height(), 160);
}

// The EXIF block of an output, wherever its format keeps it.
std::vector<uint8_t> exifOf(const std::filesystem::path& file)
{
    if (file.extension() == ".png")
        return ReadExifFromPngFile(file);
    if (file.extension() == ".tif")
        return ReadExifFromTiffFile(file);
    const vips::VImage image = vips::VImage::new_from_file(file.c_str());
    if (!hasField(image, VIPS_META_EXIF_NAME))
        return {};
    size_t size = 0;
    const auto* data = static_cast<const uint8_t*>(image.get_blob(VIPS_META_EXIF_NAME, &size));
    return std::vector<uint8_t>(data, data + size);
}

TEST(Conversion, MetadataKeptOrDropped)
{
    struct Case {
        const char* source;
        const char* output;
        bool exif, xmp, iptc, icc; // expected in the output when kept
    };
    const Case cases[] = {
        { "metadata/jpeg-exif-gps-iptc-xmp.jpg", "a.jpg", true, true, true, true },
        { "metadata/tiff-iptc-icc-xmp.tif", "b.tif", true, true, true, true },
        { "metadata/tiff-gps.tif", "c.tif", true, false, false, false },
        { "metadata/png-exif-gps.png", "c.png", true, true, false, false },
        { "metadata/webp-exif-icc-xmp.webp", "d.webp", true, true, false, true },
        { "metadata/heic-exif-xmp.heic", "e.jpg", true, true, false, true },
        { "orientation/jpeg/landscape-6.jpg", "f.jpg", true, false, false, false },
        { "metadata/dpi/psd-300dpi.psd", "g.psd", true, true, true, true },
        { "color/float/tiff-rgb-float16.tif", "h.tif", true, true, true, true },
    };
    ScratchFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        ImageConversion request = fitRequest(100, 100);
        request.resize.resolution = 300;
        ASSERT_TRUE(convert(request, testData(c.source), folder / c.output));
        const vips::VImage kept = vips::VImage::new_from_file((folder / c.output).c_str());
        const std::vector<uint8_t> exif = exifOf(folder / c.output);
        EXPECT_EQ(!exif.empty(), c.exif);
        EXPECT_EQ(hasField(kept, VIPS_META_XMP_NAME), c.xmp);
        EXPECT_EQ(hasField(kept, VIPS_META_IPTC_NAME), c.iptc);
        EXPECT_EQ(hasField(kept, VIPS_META_ICC_NAME), c.icc);
        // WebP has no density of its own.
        const bool hasDensity = std::filesystem::path(c.output).extension() != ".webp";
        if (hasDensity) {
            EXPECT_NEAR(kept.xres() * 25.4, 300.0, 0.5);
        }
        if (!exif.empty()) {
            EXPECT_EQ(ExifOrientation(exif), 1);
        }

        request.options.preserveMetadata = false;
        const std::string stripped = std::string("stripped-") + c.output;
        ASSERT_TRUE(convert(request, testData(c.source), folder / stripped));
        const vips::VImage bare = vips::VImage::new_from_file((folder / stripped).c_str());
        EXPECT_FALSE(hasField(bare, "exif-ifd3-GPSLatitude"));
        EXPECT_FALSE(hasField(bare, "exif-ifd0-Make"));
        EXPECT_FALSE(hasField(bare, VIPS_META_XMP_NAME));
        EXPECT_FALSE(hasField(bare, VIPS_META_IPTC_NAME));
        EXPECT_EQ(hasField(bare, VIPS_META_ICC_NAME), c.icc); // colour, not metadata
        if (hasDensity) {
            EXPECT_NEAR(bare.xres() * 25.4, 300.0, 0.5);
        }
    }
}

TEST(Conversion, GpsSurvivesInJpegOutput)
{
    ScratchFolder folder;
    ASSERT_TRUE(convert(
        fitRequest(100, 100), testData("metadata/jpeg-exif-gps-iptc-xmp.jpg"), folder / "a.jpg"));
    const vips::VImage out = vips::VImage::new_from_file((folder / "a.jpg").c_str());
    const vips::VImage source
        = vips::VImage::new_from_file(testData("metadata/jpeg-exif-gps-iptc-xmp.jpg").c_str());
    ASSERT_TRUE(hasField(source, "exif-ifd3-GPSLatitude"));
    EXPECT_STREQ(
        out.get_string("exif-ifd3-GPSLatitude"), source.get_string("exif-ifd3-GPSLatitude"));
    EXPECT_STREQ(out.get_string("exif-ifd0-Make"), source.get_string("exif-ifd0-Make"));
}

// The Compression tag (259) of a classic little-endian TIFF's first IFD; 0 when absent.
int tiffCompression(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> b(
        (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto u16 = [&](size_t at) { return at + 2 <= b.size() ? b[at] | b[at + 1] << 8 : 0; };
    const auto u32 = [&](size_t at) {
        return at + 4 <= b.size() ? uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16 : 0u;
    };
    if (b.size() < 8 || b[0] != 'I' || b[1] != 'I')
        return 0;
    const size_t ifd = u32(4);
    for (int i = 0; i < u16(ifd); ++i) {
        const size_t entry = ifd + 2 + 12 * size_t(i);
        if (u16(entry) == 259)
            return u16(entry + 8);
    }
    return 0;
}

TEST(Conversion, TiffOutputIsLzwCompressedWithOrWithoutMetadata)
{
    ScratchFolder folder;
    ImageConversion request = fitRequest(64, 64);
    ASSERT_TRUE(convert(request, testData("metadata/tiff-iptc-icc-xmp.tif"), folder / "kept.tif"));
    request.options.preserveMetadata = false;
    ASSERT_TRUE(
        convert(request, testData("formats/tiff/rgb-uncompressed.tif"), folder / "bare.tif"));
    EXPECT_EQ(tiffCompression(folder / "kept.tif"), 5);
    EXPECT_EQ(tiffCompression(folder / "bare.tif"), 5);
}

TEST(Conversion, ResolutionOfTheSourceOrTheRequest)
{
    ScratchFolder folder;
    // The source's own density, and 72 for a file that records none.
    ASSERT_TRUE(
        convert(fitRequest(200, 200), testData("metadata/dpi/jpeg-300dpi.jpg"), folder / "a.jpg"));
    EXPECT_NEAR(vips::VImage::new_from_file((folder / "a.jpg").c_str()).xres() * 25.4, 300.0, 0.5);
    ASSERT_TRUE(
        convert(fitRequest(200, 200), testData("metadata/dpi/jpeg-no-dpi.jpg"), folder / "b.jpg"));
    EXPECT_NEAR(vips::VImage::new_from_file((folder / "b.jpg").c_str()).xres() * 25.4, 72.0, 0.5);

    // Inches at the source's 300 dpi: 2 inches wide = 600 pixels.
    ImageConversion inches = fitRequest(2, 2);
    inches.resize.sizeFormatType = kUnitInches;
    ASSERT_TRUE(convert(inches, testData("metadata/dpi/jpeg-300dpi.jpg"), folder / "c.jpg"));
    EXPECT_EQ(vips::VImage::new_from_file((folder / "c.jpg").c_str()).width(), 600);

    // Without resampling the pixels stay; 800 pixels shown 2 inches wide are 400 dpi.
    ImageConversion keep = fitRequest(2, 0);
    keep.resize.scaleOption = kScaleFitWidth;
    keep.resize.sizeFormatType = kUnitInches;
    keep.resize.resample = false;
    ASSERT_TRUE(convert(keep, testData("metadata/dpi/jpeg-300dpi.jpg"), folder / "d.jpg"));
    const vips::VImage same = vips::VImage::new_from_file((folder / "d.jpg").c_str());
    EXPECT_EQ(same.width(), 800);
    EXPECT_EQ(same.height(), 533);
    EXPECT_NEAR(same.xres() * 25.4, 400.0, 0.5);
}

std::vector<uint8_t> fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

void writeBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Where the four-character type `name` first occurs in the bytes, or npos.
size_t findTag(const std::vector<uint8_t>& bytes, const char* name, size_t from = 0)
{
    const auto at = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
        name, name + std::strlen(name));
    return at == bytes.end() ? std::string::npos : static_cast<size_t>(at - bytes.begin());
}

// The horizontal and vertical dots per inch of a JP2 resolution box ("resc" or "resd"), read
// from its ten bytes: VR_N VR_D HR_N HR_D (16 bits each), VR_E HR_E (signed 8 bits), pixels per
// metre = N / D × 10^E. {0, 0} when the box is absent.
std::pair<double, double> jp2BoxDpi(const std::vector<uint8_t>& bytes, const char* type)
{
    const size_t at = findTag(bytes, type);
    if (at == std::string::npos || at + 14 > bytes.size())
        return { 0.0, 0.0 };
    const uint8_t* p = bytes.data() + at + 4;
    const auto u16 = [p](int i) { return double(p[i] << 8 | p[i + 1]); };
    const auto axis
        = [](double n, double d, int8_t e) { return n / d * std::pow(10.0, e) * 0.0254; };
    return { axis(u16(4), u16(6), int8_t(p[9])), axis(u16(0), u16(2), int8_t(p[8])) };
}

// A copy of a BMP file with its pixels per metre set, as another program would have written it.
void writeBmpWithDensity(
    const std::filesystem::path& from, const std::filesystem::path& to, uint32_t perMetre)
{
    std::vector<uint8_t> bytes = fileBytes(from);
    for (size_t i = 0; i < 4; ++i)
        bytes.at(38 + i) = bytes.at(42 + i) = static_cast<uint8_t>(perMetre >> (8 * i));
    writeBytes(to, bytes);
}

// BMP and JPEG 2000 carry the resolution asked for, or the source's, as every other format does.
TEST(Conversion, BmpAndJp2CarryTheResolution)
{
    ScratchFolder folder;
    writeBmpWithDensity(testData("formats/bmp/rgb24.bmp"), folder / "150dpi.bmp", 5906);
    // A JP2 with a resolution box, as written by others: the capture box only.
    {
        std::vector<uint8_t> jp2 = fileBytes(testData("formats/jpeg2000/rgb-lossless.jp2"));
        ASSERT_TRUE(SetJp2Resolution(jp2, 200.0, 200.0));
        const size_t display = findTag(jp2, "resd");
        ASSERT_NE(display, std::string::npos);
        jp2.erase(jp2.begin() + static_cast<std::ptrdiff_t>(display - 4),
            jp2.begin() + static_cast<std::ptrdiff_t>(display + 14));
        // The enclosing "res " and "jp2h" boxes are 18 bytes shorter.
        for (const char* box : { "res ", "jp2h" }) {
            const size_t at = findTag(jp2, box) - 4;
            const uint32_t length = uint32_t(jp2[at]) << 24 | uint32_t(jp2[at + 1]) << 16
                | uint32_t(jp2[at + 2]) << 8 | jp2[at + 3];
            for (size_t i = 0; i < 4; ++i)
                jp2[at + i] = static_cast<uint8_t>((length - 18) >> (24 - 8 * i));
        }
        writeBytes(folder / "200dpi.jp2", jp2);
        ASSERT_EQ(vips::VImage::new_from_file((folder / "200dpi.jp2").c_str()).width(), 640);
    }

    struct Case {
        const char* name;
        std::filesystem::path source;
        const char* output;
        int64_t dpi; // requested; 0 = the source's
        bool resample;
        double expected;
    };
    const Case cases[] = {
        { "bmp requested", testData("formats/bmp/rgb24.bmp"), "a.bmp", 300, true, 300.0 },
        { "bmp from source", folder / "150dpi.bmp", "b.bmp", 0, true, 150.0 },
        { "bmp at 72 from source", testData("formats/bmp/rgb24.bmp"), "c.bmp", 0, true, 72.0 },
        // 127 pixels shown 2 inches wide.
        { "bmp without resampling", testData("formats/bmp/rgb24.bmp"), "d.bmp", 0, false, 63.5 },
        { "jp2 requested", testData("formats/jpeg2000/rgb-lossless.jp2"), "a.jp2", 300, true,
            300.0 },
        { "jp2 from source", folder / "200dpi.jp2", "b.jp2", 0, true, 200.0 },
        // This file's capture box says 2834 pixels per metre.
        { "jp2 from a real source", testData("formats/jpeg2000/rgb-lossless.jp2"), "c.jp2", 0, true,
            2834 * 0.0254 },
        { "jp2 none in source", testData("alpha/jp2-rgba.jp2"), "f.jp2", 0, true, 72.0 },
        // 640 pixels shown 2 inches wide.
        { "jp2 without resampling", testData("formats/jpeg2000/rgb-lossless.jp2"), "d.jp2", 0,
            false, 320.0 },
        { "jp2 odd resolution", testData("formats/jpeg2000/rgb-lossless.jp2"), "e.jp2", 2999, true,
            2999.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageConversion request = fitRequest(64, 64);
        request.resize.resolution = c.dpi;
        if (!c.resample) {
            request = fitRequest(2, 0);
            request.resize.scaleOption = kScaleFitWidth;
            request.resize.sizeFormatType = kUnitInches;
            request.resize.resample = false;
        }
        std::string reason;
        ASSERT_TRUE(convert(request, c.source, folder / c.output, &reason)) << reason;
        const std::vector<uint8_t> bytes = fileBytes(folder / c.output);
        if (std::filesystem::path(c.output).extension() == ".bmp") {
            // Pixels per metre in the header, and what ImageMagick reads from it.
            uint32_t x = 0, y = 0;
            for (size_t i = 0; i < 4; ++i) {
                x |= uint32_t(bytes.at(38 + i)) << (8 * i);
                y |= uint32_t(bytes.at(42 + i)) << (8 * i);
            }
            EXPECT_NEAR(x * 0.0254, c.expected, 0.02);
            EXPECT_NEAR(y * 0.0254, c.expected, 0.02);
            const vips::VImage out = vips::VImage::new_from_file((folder / c.output).c_str());
            EXPECT_NEAR(out.xres() * 25.4, c.expected, 0.05);
            EXPECT_NEAR(out.yres() * 25.4, c.expected, 0.05);
        } else {
            for (const char* box : { "resc", "resd" }) {
                SCOPED_TRACE(box);
                const auto [x, y] = jp2BoxDpi(bytes, box);
                EXPECT_NEAR(x, c.expected, 1e-4 * c.expected);
                EXPECT_NEAR(y, c.expected, 1e-4 * c.expected);
            }
            // Still a JP2 file that decodes.
            EXPECT_GE(vips::VImage::new_from_file((folder / c.output).c_str()).bands(), 3);
        }
    }
}

// The number of repeats in a GIF's NETSCAPE2.0 loop block, or −1 when it has none.
int gifRepeats(const std::vector<uint8_t>& bytes)
{
    const size_t at = findTag(bytes, "NETSCAPE2.0");
    if (at == std::string::npos || at + 16 > bytes.size())
        return -1;
    EXPECT_EQ(bytes[at + 11], 3);
    EXPECT_EQ(bytes[at + 12], 1);
    return bytes[at + 13] | bytes[at + 14] << 8;
}

// A GIF plays as many times as its source says: a count stays that count, for ever stays for
// ever, and a still picture gets no loop block.
TEST(Conversion, GifKeepsItsLoopCount)
{
    ScratchFolder folder;
    // Loop blocks of every kind, written by libvips' own writer onto a real GIF's first frame;
    // libvips counts plays (0 = for ever), the block counts repeats.
    const vips::VImage frame
        = vips::VImage::new_from_file(testData("animated/gif-loop3.gif").c_str());
    for (const int loop : { 2, 0, 65536 }) {
        vips::VImage copy = frame.copy();
        copy.set("loop", loop);
        copy.gifsave((folder / ("plays-" + std::to_string(loop) + ".gif")).c_str());
    }
    struct Case {
        std::filesystem::path source;
        int repeats; // −1: no loop block
    };
    const Case cases[] = {
        { testData("animated/gif-loop3.gif"), 2 },
        { testData("animated/gif-dispose-background.gif"), 10 },
        { testData("animated/gif-many-frames.gif"), 0 },
        { testData("formats/gif/static.gif"), -1 },
        { testData("alpha/gif-transparent.gif"), -1 },
        { folder / "plays-2.gif", 1 },
        { folder / "plays-0.gif", 0 },
        { folder / "plays-65536.gif", 65535 },
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.string());
        ASSERT_EQ(gifRepeats(fileBytes(c.source)), c.repeats);
        const std::filesystem::path out = folder / ("out-" + std::to_string(index++) + ".gif");
        std::string reason;
        ASSERT_TRUE(convert(fitRequest(50, 50), c.source, out, &reason)) << reason;
        EXPECT_EQ(gifRepeats(fileBytes(out)), c.repeats);
    }

    // Another format written as GIF plays once.
    ImageConversion request = fitRequest(50, 50);
    request.options.outputType = kImageTypeGIF;
    ASSERT_TRUE(convert(request, testData("formats/png/rgb.png"), folder / "png.gif"));
    EXPECT_EQ(gifRepeats(fileBytes(folder / "png.gif")), -1);
}

// A codestream extension gets a bare codestream and a JP2 extension a JP2 file, whatever the
// source was; both decode to the picture.
TEST(Conversion, Jpeg2000OutputMatchesItsExtension)
{
    ScratchFolder folder;
    // A JP2 file named as a codestream, and its codestream named as such and as a JP2 file.
    // (The codestream of the test data crashes libvips' decoder now and then: a worker process
    // survives that, a test does not.)
    std::filesystem::copy_file(
        testData("formats/jpeg2000/rgb-lossless.jp2"), folder / "container.j2k");
    {
        std::vector<uint8_t> codestream;
        ASSERT_TRUE(ExtractJpeg2000Codestream(fileBytes(folder / "container.j2k"), codestream));
        writeBytes(folder / "bare.jp2", codestream);
        writeBytes(folder / "bare.j2k", codestream);
    }
    struct Case {
        std::filesystem::path source;
        const char* output;
        bool codestream;
    };
    const Case cases[] = {
        { folder / "bare.j2k", "a.j2k", true },
        { testData("formats/jpeg2000/rgb-lossless.jp2"), "b.jp2", false },
        { testData("formats/jpeg2000/rgb-lossless.jp2"), "c.j2c", true },
        { testData("formats/jpeg2000/rgb-lossless.jp2"), "d.JPC", true },
        { testData("alpha/jp2-rgba.jp2"), "e.jpx", false },
        { folder / "bare.j2k", "f.jpf", false },
        { folder / "container.j2k", "g.j2k", true },
        { folder / "bare.jp2", "h.jp2", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        ImageConversion request = fitRequest(64, 64);
        request.options.outputType = kImageTypeJPEG2000;
        request.resize.resolution = 300;
        std::string reason;
        ASSERT_TRUE(convert(request, c.source, folder / c.output, &reason)) << reason;
        const std::vector<uint8_t> bytes = fileBytes(folder / c.output);
        ASSERT_GE(bytes.size(), 12u);
        static constexpr uint8_t kCodestream[] = { 0xff, 0x4f, 0xff, 0x51 };
        static constexpr uint8_t kSignature[]
            = { 0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0d, 0x0a, 0x87, 0x0a };
        if (c.codestream) {
            EXPECT_TRUE(std::equal(std::begin(kCodestream), std::end(kCodestream), bytes.begin()));
            // The codestream ends with its EOC marker.
            EXPECT_EQ(bytes[bytes.size() - 2], 0xff);
            EXPECT_EQ(bytes[bytes.size() - 1], 0xd9);
        } else {
            EXPECT_TRUE(std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()));
            EXPECT_NEAR(jp2BoxDpi(bytes, "resd").first, 300.0, 0.01);
        }
        const vips::VImage out = vips::VImage::new_from_file((folder / c.output).c_str());
        EXPECT_EQ(std::max(out.width(), out.height()), 64);
    }

    // Another extension follows the source's kind.
    EXPECT_EQ(Jpeg2000KindForOutput("x.jpeg2000", testData("formats/jpeg2000/codestream.j2k")),
        Jpeg2000Kind::Codestream);
    EXPECT_EQ(Jpeg2000KindForOutput("x", testData("formats/jpeg2000/rgb-lossless.jp2")),
        Jpeg2000Kind::Jp2);
}

// An OpenEXR file as the OpenEXR library reads it: channels in the file's (alphabetical) order,
// their pixel types, and every channel's samples over the data window as floats.
struct ExrContents {
    std::vector<std::string> channels;
    std::vector<Imf::PixelType> types;
    std::vector<std::vector<float>> samples;
    int width = 0, height = 0;
};

ExrContents readExr(const std::filesystem::path& path)
{
    Imf::InputFile file(path.c_str());
    const Imath::Box2i window = file.header().dataWindow();
    ExrContents contents;
    contents.width = window.max.x - window.min.x + 1;
    contents.height = window.max.y - window.min.y + 1;
    const size_t count = size_t(contents.width) * size_t(contents.height);
    for (auto c = file.header().channels().begin(); c != file.header().channels().end(); ++c) {
        contents.channels.push_back(c.name());
        contents.types.push_back(c.channel().type);
    }
    contents.samples.assign(contents.channels.size(), std::vector<float>(count));
    Imf::FrameBuffer frameBuffer;
    for (size_t c = 0; c < contents.channels.size(); ++c)
        frameBuffer.insert(contents.channels[c],
            Imf::Slice::Make(Imf::FLOAT, contents.samples[c].data(), window.min, contents.width,
                contents.height, sizeof(float), sizeof(float) * contents.width));
    file.setFrameBuffer(frameBuffer);
    file.readPixels(window.min.y, window.max.y);
    return contents;
}

// Writes an OpenEXR file with the OpenEXR library: the channels with their types, sample values
// that half floats cannot hold exactly (whole numbers for UINT), alpha in (0, 1].
void writeExr(const std::filesystem::path& path, const std::vector<std::string>& channels,
    const std::vector<Imf::PixelType>& types, int width, int height)
{
    Imf::Header header(width, height);
    for (size_t c = 0; c < channels.size(); ++c)
        header.channels().insert(channels[c], Imf::Channel(types[c]));
    std::vector<std::vector<float>> floats(channels.size());
    std::vector<std::vector<uint32_t>> uints(channels.size());
    std::vector<std::vector<Imath::half>> halves(channels.size());
    Imf::FrameBuffer frameBuffer;
    for (size_t c = 0; c < channels.size(); ++c) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double v = channels[c] == "A" ? ((x + y) % 10 + 1) / 10.0 - 1.0 / 3000.0
                                                    : (x + 7 * y + 13 * double(c)) / 37.0 + 1 / 3.0;
                floats[c].push_back(static_cast<float>(v));
                uints[c].push_back(static_cast<uint32_t>(v * 100000.0));
                halves[c].push_back(Imath::half(static_cast<float>(v)));
            }
        }
        // The library writes each channel from a buffer of its own type.
        char* base = types[c] == Imf::UINT ? reinterpret_cast<char*>(uints[c].data())
            : types[c] == Imf::HALF        ? reinterpret_cast<char*>(halves[c].data())
                                           : reinterpret_cast<char*>(floats[c].data());
        const size_t size = types[c] == Imf::HALF ? 2 : 4;
        frameBuffer.insert(channels[c], Imf::Slice(types[c], base, size, size * size_t(width)));
    }
    Imf::OutputFile file(path.c_str(), header);
    file.setFrameBuffer(frameBuffer);
    file.writePixels(height);
}

// OpenEXR keeps the source's channels and pixel type: a float file stays float to the last bit,
// a gray one gains no colour channels, an RGB one no alpha.
TEST(Conversion, OpenExrKeepsChannelsAndPixelType)
{
    using Channels = std::vector<std::string>;
    using Types = std::vector<Imf::PixelType>;
    const Imf::PixelType H = Imf::HALF, F = Imf::FLOAT, U = Imf::UINT;
    struct Case {
        const char* name;
        Channels channels; // as written to the source; the output must have the same
        Types types;
    };
    const Case generated[] = {
        { "Y half", { "Y" }, { H } },
        { "Y float", { "Y" }, { F } },
        { "YA half", { "A", "Y" }, { H, H } },
        { "YA float", { "A", "Y" }, { F, F } },
        { "RGB half", { "B", "G", "R" }, { H, H, H } },
        { "RGB float", { "B", "G", "R" }, { F, F, F } },
        { "RGBA half", { "A", "B", "G", "R" }, { H, H, H, H } },
        { "RGBA float", { "A", "B", "G", "R" }, { F, F, F, F } },
        { "RGB uint", { "B", "G", "R" }, { U, U, U } },
        { "RGBA half with float alpha", { "A", "B", "G", "R" }, { F, H, H, H } },
    };
    ScratchFolder folder;
    int index = 0;
    for (const auto& c : generated) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path source = folder / ("source-" + std::to_string(index) + ".exr");
        const std::filesystem::path output = folder / ("out-" + std::to_string(index++) + ".exr");
        writeExr(source, c.channels, c.types, 11, 6);
        // The same size: the samples pass untouched.
        std::string reason;
        ASSERT_TRUE(convert(fitRequest(11, 6), source, output, &reason)) << reason;
        const ExrContents in = readExr(source);
        const ExrContents out = readExr(output);
        ASSERT_EQ(out.channels, c.channels);
        EXPECT_EQ(out.types, c.types);
        ASSERT_EQ(out.width, 11);
        ASSERT_EQ(out.height, 6);
        for (size_t ch = 0; ch < out.channels.size(); ++ch) {
            SCOPED_TRACE(out.channels[ch]);
            for (size_t i = 0; i < in.samples[ch].size(); ++i)
                ASSERT_NEAR(out.samples[ch][i], in.samples[ch][i], 1e-6 * (in.samples[ch][i] + 1));
        }
    }

    // Real files, resized.
    struct Real {
        const char* source;
        Channels channels;
        Types types;
    };
    const Real real[] = {
        { "formats/openexr/gray-y.exr", { "Y" }, { H } },
        { "formats/openexr/half-rgba-small.exr", { "A", "B", "G", "R" }, { F, F, F, F } },
        { "formats/openexr/datawindow-cropped.exr", { "A", "B", "G", "R" }, { F, F, F, F } },
        { "alpha/exr-rgba.exr", { "A", "B", "G", "R" }, { H, H, H, H } },
        // Luminance with subsampled chroma is written as RGB.
        { "formats/openexr/sample.exr", { "B", "G", "R" }, { H, H, H } },
    };
    for (const auto& c : real) {
        SCOPED_TRACE(c.source);
        const std::filesystem::path output = folder / ("real-" + std::to_string(index++) + ".exr");
        std::string reason;
        ASSERT_TRUE(convert(fitRequest(16, 16), testData(c.source), output, &reason)) << reason;
        const ExrContents out = readExr(output);
        EXPECT_EQ(out.channels, c.channels);
        EXPECT_EQ(out.types, c.types);
        EXPECT_EQ(std::max(out.width, out.height), 16);
    }
}

// A synthetic source whose band 0 holds the row and band 1 the column (modulo 256), so that the
// placement of each crop can be read off the output's first pixel.
vips::VImage coordinateImage(int width, int height)
{
    const vips::VImage xy = vips::VImage::xyz(width, height);
    const vips::VImage rows = (xy[1] % 256).cast(VIPS_FORMAT_UCHAR);
    const vips::VImage columns = (xy[0] % 256).cast(VIPS_FORMAT_UCHAR);
    return rows.bandjoin(columns)
        .bandjoin(vips::VImage::black(width, height))
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

TEST(Conversion, CropsKeepTheCentreWithTiesToEven)
{
    ScratchFolder folder;
    coordinateImage(1001, 1003).write_to_file((folder / "grid.png").c_str());
    ImageConversion crop = fitRequest(1000, 1000);
    crop.resize.scaleOption = kScaleCrop;
    crop.resize.keepProportions = false;
    ASSERT_TRUE(convert(crop, folder / "grid.png", folder / "crop.png"));
    const vips::VImage out = vips::VImage::new_from_file((folder / "crop.png").c_str());
    ASSERT_EQ(out.width(), 1000);
    ASSERT_EQ(out.height(), 1000);
    // y = −R(1.5) = −2: the first visible row is (1003 − 1000) − 2 = 1; x = −R(0.5) = 0.
    const std::vector<double> first = out.getpoint(0, 0);
    EXPECT_EQ(first[0], 1.0);
    EXPECT_EQ(first[1], 0.0);
}

TEST(Conversion, TransparentEdgesHaveNoDarkFringe)
{
    // White opaque on the left, transparent black on the right: a resampler that ignores
    // alpha pulls the edge towards black.
    ScratchFolder folder;
    const vips::VImage left = vips::VImage::black(50, 40, vips::VImage::option()->set("bands", 4))
        + std::vector<double> { 255, 255, 255, 255 };
    const vips::VImage right = vips::VImage::black(50, 40, vips::VImage::option()->set("bands", 4));
    left.join(right, VIPS_DIRECTION_HORIZONTAL)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .write_to_file((folder / "edge.png").c_str());
    ASSERT_TRUE(convert(fitRequest(37, 37), folder / "edge.png", folder / "out.png"));
    const vips::VImage out = vips::VImage::new_from_file((folder / "out.png").c_str());
    ASSERT_EQ(out.bands(), 4);
    for (int x = 0; x < out.width(); ++x) {
        const std::vector<double> p = out.getpoint(x, 10);
        if (p[3] > 8.0) {
            SCOPED_TRACE(x);
            EXPECT_GE(p[0], 250.0);
        }
    }
}

TEST(Conversion, SharpeningRaisesEdgeContrastInEveryColourModel)
{
    ScratchFolder folder;
    // Linear float gray, as an OpenEXR luminance file holds it: a dark and a bright half.
    {
        const vips::VImage xy = vips::VImage::xyz(64, 64);
        const vips::VImage step
            = ((xy[0] > 31).cast(VIPS_FORMAT_FLOAT) / 255.0 * 0.8 + 0.1)
                  .cast(VIPS_FORMAT_FLOAT)
                  .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(EncodeOpenEXR(step, bytes, nullptr));
        writeBytes(folder / "step.exr", bytes);
    }
    for (const std::filesystem::path& source :
        { testData("formats/png/rgb.png"), testData("color/gray/jpeg-gray.jpg"),
            testData("color/cmyk/tiff-cmyk.tif"), folder / "step.exr" }) {
        SCOPED_TRACE(source.string());
        const std::string extension = source.extension().string();
        ImageConversion request = fitRequest(48, 48);
        ASSERT_TRUE(convert(request, source, folder / ("plain" + extension)));
        request.resize.sharpen = true;
        ASSERT_TRUE(convert(request, source, folder / ("sharp" + extension)));
        const vips::VImage plain
            = vips::VImage::new_from_file((folder / ("plain" + extension)).c_str());
        const vips::VImage sharp
            = vips::VImage::new_from_file((folder / ("sharp" + extension)).c_str());
        EXPECT_EQ(sharp.interpretation(), plain.interpretation());
        const vips::VImage laplacian
            = vips::VImage::new_matrixv(3, 3, 0.0, -1.0, 0.0, -1.0, 4.0, -1.0, 0.0, -1.0, 0.0);
        const double edgesPlain = plain.cast(VIPS_FORMAT_FLOAT).conv(laplacian).abs().avg();
        const double edgesSharp = sharp.cast(VIPS_FORMAT_FLOAT).conv(laplacian).abs().avg();
        EXPECT_GT(edgesSharp, edgesPlain * 1.05);
        EXPECT_LT((sharp.cast(VIPS_FORMAT_FLOAT) - plain).abs().avg(), 8.0); // mild
        // Linear float light keeps its level: it is not taken for gamma-encoded 0..255 values.
        if (plain.format() == VIPS_FORMAT_FLOAT) {
            EXPECT_LT((sharp - plain).abs().avg(), 0.05 * plain.avg());
        }
    }
}

TEST(Conversion, FailuresLeaveNoFileAndNeverReplaceOne)
{
    ScratchFolder folder;
    std::string reason;
    EXPECT_FALSE(convert(fitRequest(64, 64), testData("formats/png/rgb.png"),
        folder / "missing" / "a.png", &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));

    EXPECT_FALSE(
        convert(fitRequest(64, 64), folder / "nothing-here.png", folder / "b.png", &reason));
    EXPECT_FALSE(std::filesystem::exists(folder / "b.png"));

    // A failed conversion leaves an existing destination as it was, and no temporary file.
    {
        std::ofstream(folder / "keep.jpg") << "precious";
    }
    EXPECT_FALSE(convert(
        fitRequest(64, 64), testData("corrupt/jpeg-truncated.jpg"), folder / "keep.jpg", &reason));
    std::ifstream in(folder / "keep.jpg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    ImageConversion noDestination = fitRequest(64, 64);
    noDestination.sourceURL = testData("formats/png/rgb.png");
    EXPECT_FALSE(PerformImageConversion(&noDestination, &reason));
    EXPECT_FALSE(PerformImageConversion(nullptr, &reason));
}

TEST(Conversion, ReturnImageModeWritesNoFile)
{
    ScratchFolder folder;
    ImageConversion request = fitRequest(50, 50);
    request.returnImage = true;
    request.sourceURL = testData("formats/png/rgb.png");
    ASSERT_TRUE(PerformImageConversion(&request));
    ASSERT_TRUE(request.outputImage);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 0);
}

TEST(Conversion, ZeroSizeAndOversizedOutputsFail)
{
    ScratchFolder folder;
    std::string reason;
    EXPECT_FALSE(
        convert(fitRequest(0, 0), testData("formats/png/rgb.png"), folder / "a.png", &reason));
    EXPECT_FALSE(reason.empty());

    ImageConversion huge = fitRequest(200000, 200000);
    huge.resize.upsample = true;
    EXPECT_FALSE(convert(huge, testData("formats/png/rgb.png"), folder / "b.png", &reason));
    EXPECT_NE(reason.find("too large"), std::string::npos);

    ImageConversion limited = fitRequest(64, 64);
    limited.maxSourcePixels = 1000;
    EXPECT_FALSE(convert(limited, testData("formats/png/rgb.png"), folder / "c.png", &reason));
    EXPECT_NE(reason.find("too large"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

} // namespace
