// SPDX-License-Identifier: GPL-3.0-or-later
// Failure reasons: the words of the engine, its libraries and the worker pool sorted into a few
// plain reasons, the original kept as details.

#include "FailureReason.h"

#include "FitRequest.h"
#include "ImageConversion.h"
#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <vips/vips8>

namespace {

// One line of text, the plain reason ExplainFailure should give for it, and whether the original
// text should come back as details.
struct TextCase {
    const char* text;
    const char* reason;
    bool details; // the text is kept as details
};

TEST(FailureReason, LibraryWordsBecomePlainReasons)
{
    const TextCase cases[] = {
        { "VipsJpeg: Premature end of input file", kReasonDamaged, true },
        { "vipspng: libpng read error", kReasonDamaged, true },
        { "gifload: Unexpected end of GIF source data", kReasonDamaged, true },
        { "/photos/too large.tif: bad seek to 36882", kReasonDamaged, true },
        { "magick2vips: libMagick error: insufficient image data in file `/p/notes.webp' @ "
          "error/webp.c/ReadWEBPImage/551",
            kReasonDamaged, true },
        { "OpenEXR encoding failed: exr2vips: EXR error: Error reading pixel data from image file "
          "\"/p/a.exr\". Scan line 125 is missing.",
            kReasonDamaged, true },
        { "jp2kload: Cannot handle box of less than 8 bytes", kReasonDamaged, true },
        { "ICNS file is truncated: it declares 1224971 bytes but has 240915", kReasonDamaged,
            true },
        { "heifload: some new complaint", kReasonDamaged, true },
        { "/p/a.tif: Not a TIFF or MDI file, bad magic number 0 (0x0)", kReasonDamaged, true },
        { "Cannot unpack camera raw file a.cr2: Corrupted data or unexpected EOF", kReasonDamaged,
            true },
        { "Cannot open camera raw file a.nef: Unsupported file format or not RAW file",
            kReasonUnsupported, true },
        { "Cannot unpack camera raw file a.cr2: Unsufficient memory", kReasonTooLarge, true },
        { "magick2vips: libMagick error: width or height exceeds limit `/p/a.psd' @ "
          "error/cache.c/OpenPixelCache/4039",
            kReasonTooLarge, true },
        { "out of memory", kReasonTooLarge, true },
        { "VipsForeignLoad: \"/p/damaged photo.xyz\" is not a known file format",
            kReasonUnsupported, true },
        { "magick2vips: libMagick error: no decode delegate for this image format `XYZ'",
            kReasonUnsupported, true },
        { "not an image file, or a format that cannot be read", kReasonUnsupported, true },
        // Writing: the system's message, whatever the folder is called.
        { "cannot create a file in /out/corrupt: Permission denied",
            "could not be written: Permission denied", true },
        { "cannot write /out/a.jpg: No space left on device",
            "could not be written: No space left on device", true },
        { "the destination folder does not exist: /out",
            "could not be written: the destination folder does not exist", true },
        // Reading.
        { "unable to open \"/p/a.jpg\": Input/output error",
            "could not be read: Input/output error", true },
        // Already plain, or our own sentences: kept whole, without details.
        { "could not be read: Permission denied", "could not be read: Permission denied", false },
        { "the image is too large (65500 × 65500 pixels; the limit is 1000 megapixels)",
            "the image is too large (65500 × 65500 pixels; the limit is 1000 megapixels)", false },
        { "the decoder crashed (signal 11)", "the decoder crashed (signal 11)", false },
        { "the decoder took too long (over 300 s)", "the decoder took too long (over 300 s)",
            false },
        { "the file does not exist", "the file does not exist", false },
        { kReasonSizeTooSmall, kReasonSizeTooSmall, false },
        // A library's "no pixels" is still a damaged file.
        { "ICNS element 'ic07' has no pixels", kReasonDamaged, true },
        { "", "the conversion failed", false },
    };
    // Each case checks the reason and the details, then feeds the reason back in.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const FailureReason explained = ExplainFailure(c.text);
        EXPECT_EQ(explained.reason, c.reason);
        // details is the whole input text when it is kept, and empty otherwise.
        EXPECT_EQ(explained.details, c.details ? std::string(c.text) : std::string());
        // Explaining again changes nothing.
        EXPECT_EQ(ExplainFailure(explained.reason).reason, explained.reason);
        EXPECT_TRUE(ExplainFailure(explained.reason).details.empty());
    }
}

// A file to convert and the plain reason its failure should start with.
struct FileCase {
    const char* name;
    std::filesystem::path source;
    const char* reason; // the start of the plain reason
};

TEST(FailureReason, BadFilesFailWithAPlainReason)
{
    // Two misleading files are made here: a copy of a fixture under a .webp name, and plain text
    // under a .jpg name.
    ScratchFolder folder;
    std::filesystem::copy_file(
        testData("corrupt/not-really-webp.webp"), folder / "notes-named.webp");
    std::ofstream(folder / "text-named.jpg") << "just some text, not a picture";
    const FileCase cases[] = {
        { "truncated JPEG", testData("corrupt/jpeg-truncated.jpg"), kReasonDamaged },
        { "corrupt PNG", testData("corrupt/png-broken.png"), kReasonDamaged },
        { "truncated PNG", testData("corrupt/png-truncated.png"), kReasonDamaged },
        { "incomplete EXR", testData("corrupt/exr-incomplete.exr"), kReasonDamaged },
        { "JSON named .webp", folder / "notes-named.webp", kReasonDamaged },
        { "text named .jpg", folder / "text-named.jpg", kReasonUnsupported },
        { "too many pixels", testData("corrupt/jpeg-huge-dimensions.jpg"), kReasonTooLarge },
        { "path past the length limit", folder / std::string(300, 'n').append(".jpg"),
            "could not be read: File name too long" },
        { "missing", folder / "missing.jpg", "the file does not exist" },
    };
    // Only the start of the reason is compared, since some reasons carry the system's own text
    // after a colon.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageConversion request = fitRequest(40, 40);
        request.sourceURL = c.source;
        request.destinationURL = folder / "out.jpg";
        std::string text;
        ASSERT_FALSE(PerformImageConversion(&request, &text));
        const FailureReason explained = ExplainFailure(text);
        // rfind with position 0 can only match at the start, so this is a starts-with test.
        EXPECT_EQ(explained.reason.rfind(c.reason, 0), 0u)
            << explained.reason << " (from: " << text << ")";
    }
    // A destination that cannot be written names the system's reason.
    ImageConversion request = fitRequest(40, 40);
    request.sourceURL = testData("formats/png/rgb.png");
    // The parent folder does not exist, so the output file cannot be created.
    request.destinationURL = folder / "no such folder" / "out.png";
    std::string text;
    ASSERT_FALSE(PerformImageConversion(&request, &text));
    EXPECT_EQ(ExplainFailure(text).reason.rfind("could not be written: ", 0), 0u) << text;
}

// Every way a requested size can come out under one pixel says that the size is too small,
// never that the file is damaged: by percent, in a physical unit at a low resolution, by a crop
// or a stretch, in either direction. A fit keeps at least one pixel a side instead.
TEST(FailureReason, SizesUnderOnePixelAreTooSmall)
{
    // The resolution is given to vips in pixels per millimetre, hence 72 / 25.4.
    ScratchFolder folder;
    // 20 × 20 pixels at 72 dpi.
    const auto source = folder / "small.png";
    (vips::VImage::black(20, 20, vips::VImage::option()->set("bands", 3)) + 128)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("xres", 72 / 25.4)->set("yres", 72 / 25.4))
        .pngsave(source.c_str());
    // A resize mode, a size unit, a requested width and height, and whether the conversion should
    // fail.
    struct Case {
        const char* name;
        int32_t option;
        int32_t unit;
        double width, height;
        int64_t resolution; // 0: the source's
        bool fails;
    };
    // Worked sizes for the failing cases on the 20-pixel source: 1 % is 0.2 px, 0.001 inch at 72
    // dpi is 0.072 px, 1 mm at 1 dpi is about 0.04 px, 0.5 cm at 2 dpi is about 0.39 px, and half
    // a point at 72 dpi is 0.5 px. The fit cases would also round down to nothing but are expected
    // to succeed.
    const Case cases[] = {
        { "1 % stretched", kScaleStretch, kUnitPercent, 1, 1, 0, true },
        { "1 % of the width only, stretched", kScaleStretch, kUnitPercent, 1, 100, 0, true },
        { "1 % of the height only, stretched", kScaleStretch, kUnitPercent, 100, 1, 0, true },
        { "0.001 inch at 72 dpi", kScaleStretch, kUnitInches, 0.001, 0.001, 0, true },
        { "1 mm at 1 dpi", kScaleStretch, kUnitMillimetres, 1, 1, 1, true },
        { "0.5 cm at 2 dpi", kScaleStretch, kUnitCentimetres, 0.5, 10, 2, true },
        { "half a point at 72 dpi", kScaleStretch, kUnitPoints, 0.5, 0.5, 0, true },
        { "a crop under a pixel wide", kScaleCrop, kUnitPixels, 0.5, 10, 0, true },
        { "a crop of 1 % high", kScaleCrop, kUnitPercent, 50, 1, 0, true },
        { "cover and crop to a sliver", kScaleCoverCrop, kUnitPixels, 10, 0.4, 0, true },
        { "fit 1 %", kScaleFitRectangle, kUnitPercent, 1, 1, 0, false },
        { "fit with one side tiny", kScaleFitRectangle, kUnitPixels, 1000, 0.3, 0, false },
        { "fit width in a hundredth of an inch", kScaleFitWidth, kUnitInches, 0.01, 0, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageConversion request = fitRequest(c.width, c.height);
        request.resize.scaleOption = c.option;
        // Proportions are kept for every mode except crop and stretch, so each side of those is
        // taken as requested.
        request.resize.keepProportions = c.option != kScaleCrop && c.option != kScaleStretch;
        request.resize.sizeFormatType = c.unit;
        request.resize.resolution = c.resolution;
        request.sourceURL = source;
        request.destinationURL = folder / "out.png";
        std::string text;
        // The fit cases must succeed; a failure prints its text.
        if (!c.fails) {
            EXPECT_TRUE(PerformImageConversion(&request, &text)) << text;
            continue;
        }
        ASSERT_FALSE(PerformImageConversion(&request, &text));
        EXPECT_EQ(ExplainFailure(text).reason, kReasonSizeTooSmall) << "from: " << text;
        // A conversion refused for its size must not leave an output file behind.
        EXPECT_FALSE(std::filesystem::exists(request.destinationURL));
    }
}

} // namespace
