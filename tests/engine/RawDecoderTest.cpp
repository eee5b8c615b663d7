// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawDecoder.h"

#include "FailureReason.h"
#include "FitRequest.h"
#include "ImageConversion.h"
#include "SourceLoader.h"
#include "TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vips/vips8>

namespace {

// Passed as the pixel limit, this is the largest uint64_t, so no developed size can exceed it and
// the limit never refuses a decode.
constexpr uint64_t kNoLimit = UINT64_MAX;

// Each sample file paired with the size it should develop to, both at full size and with halfSize
// set; the tests below compare against these numbers.
struct RawFile {
    const char* path;
    int width; // developed, upright
    int height;
    int halfWidth; // with halfSize
    int halfHeight;
};

// The Kodak file holds full RGB per pixel rather than a colour mosaic, so LibRaw has nothing to
// halve and develops it at full size either way.
const RawFile kRawFiles[] = {
    { "raw/bayer-14bit.dng", 1734, 1156, 867, 578 },
    { "raw/kodak-headerless.raw", 1216, 912, 1216, 912 },
};

// The size the header probe reports must equal the size of the decoded image, and the decode must
// be 8-bit, 3-band sRGB at 72 dpi.
TEST(RawDecoder, DevelopsRealFilesToTheProbedSize)
{
    for (const RawFile& file : kRawFiles) {
        SCOPED_TRACE(file.path);
        int width = 0;
        int height = 0;
        std::string reason;
        // On failure the probe fills `reason`; streaming it after the assertion shows why in the
        // test output.
        ASSERT_TRUE(ProbeCameraRaw(testData(file.path), width, height, &reason)) << reason;
        EXPECT_EQ(width, file.width);
        EXPECT_EQ(height, file.height);

        vips::VImage image;
        ASSERT_TRUE(DecodeCameraRaw(testData(file.path), false, kNoLimit, image, &reason))
            << reason;
        EXPECT_EQ(image.width(), width);
        EXPECT_EQ(image.height(), height);
        EXPECT_EQ(image.bands(), 3);
        EXPECT_EQ(image.format(), VIPS_FORMAT_UCHAR);
        EXPECT_EQ(image.interpretation(), VIPS_INTERPRETATION_sRGB);
        // libvips keeps resolution in pixels per millimetre, so 72 dpi is 72 / 25.4, about 2.835.
        EXPECT_NEAR(image.xres(), 72 / 25.4, 1e-9);
        EXPECT_NEAR(image.yres(), 72 / 25.4, 1e-9);
        // A real picture, not a blank buffer.
        EXPECT_GT(image.avg(), 10.0);
        EXPECT_LT(image.avg(), 245.0);
        // A standard deviation above 10 means the pixels vary, so the image is not one flat
        // colour.
        EXPECT_GT(image.deviate(), 10.0);
    }
}

// With halfSize the mosaic file halves on both axes (1734 × 1156 becomes 867 × 578), while the
// Kodak file keeps 1216 × 912.
TEST(RawDecoder, HalfSizeDevelopsHalfTheMosaic)
{
    for (const RawFile& file : kRawFiles) {
        SCOPED_TRACE(file.path);
        vips::VImage image;
        std::string reason;
        ASSERT_TRUE(DecodeCameraRaw(testData(file.path), true, kNoLimit, image, &reason)) << reason;
        EXPECT_EQ(image.width(), file.halfWidth);
        EXPECT_EQ(image.height(), file.halfHeight);
        EXPECT_GT(image.deviate(), 10.0);
    }
}

// The limit is compared with the size after developing. The full DNG is 2,004,504 pixels and the
// half-size one 501,126. A limit equal to the size is accepted and one pixel less is refused, so
// the bound is inclusive; a limit of 0 refuses every decode.
TEST(RawDecoder, PixelLimitAppliesToTheDevelopedSize)
{
    const auto dng = testData("raw/bayer-14bit.dng");
    // Both products are computed in int before widening, which is fine because they stay far below
    // INT_MAX.
    const uint64_t full = 1734 * 1156;
    const uint64_t half = 867 * 578;
    struct Case {
        bool halfSize;
        uint64_t maxPixels;
        bool accepted;
    };
    const Case cases[] = {
        { false, full, true },
        { false, full - 1, false },
        { true, half, true },
        { true, half - 1, false },
        { false, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "halfSize " << c.halfSize << ", max " << c.maxPixels);
        vips::VImage image;
        std::string reason;
        EXPECT_EQ(DecodeCameraRaw(dng, c.halfSize, c.maxPixels, image, &reason), c.accepted)
            << reason;
        if (!c.accepted) {
            // A refusal must say that a limit was the cause, not fail silently.
            EXPECT_NE(reason.find("limit"), std::string::npos) << reason;
            EXPECT_EQ(image.get_image(), nullptr); // `out` is untouched
        }
    }
}

// Every unreadable input must make the decode return false with a reason, leave `image` empty, and
// also fail with halfSize and a null reason pointer.
TEST(RawDecoder, BrokenAndForeignFilesFailWithAReason)
{
    ScratchFolder folder;
    // JPEG bytes under a raw name, so the extension alone would send the file to the raw decoder.
    std::filesystem::copy_file(testData("formats/jpeg/rgb-baseline.jpg"), folder / "photo.dng");
    // Opening and closing the stream creates a file of zero bytes.
    std::ofstream(folder / "empty.nef").close();
    {
        // The inner scope closes the stream, so the text is flushed to disk before any decode
        // reads it.
        std::ofstream text(folder / "text.cr2");
        text << "{\"this\": \"is not a raw file\"}\n";
    }

    struct Case {
        std::filesystem::path file;
        const char* reasonPart;
    };
    const Case cases[] = {
        // Header and metadata read fine, but the tiles lie past the end of the file.
        { testData("corrupt/dng-no-pixel-data.dng"), "pixel data is missing" },
        { testData("corrupt/tiff-corrupt-data.tif"), "camera raw" },
        { folder / "photo.dng", "Unsupported file format" },
        { folder / "empty.nef", "camera raw" },
        { folder / "text.cr2", "camera raw" },
        { folder / "does-not-exist.dng", "Cannot open" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        vips::VImage image;
        std::string reason;
        EXPECT_FALSE(DecodeCameraRaw(c.file, false, kNoLimit, image, &reason));
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
        EXPECT_EQ(image.get_image(), nullptr);
        // Passing nullptr checks that the decoder does not need somewhere to write its reason.
        EXPECT_FALSE(DecodeCameraRaw(c.file, true, kNoLimit, image, nullptr));
    }

    // Probing reads only the header, so it fails for the files whose header is bad.
    for (const auto& file : { folder / "photo.dng", folder / "text.cr2", folder / "empty.nef" }) {
        SCOPED_TRACE(file.string());
        // Starting at -1 lets the checks below see that a failed probe leaves width and height
        // untouched.
        int width = -1;
        int height = -1;
        std::string reason;
        EXPECT_FALSE(ProbeCameraRaw(file, width, height, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
    }
}

// The content chooses the decoder, whatever the file is called; the name decides only where the
// content cannot tell (a headerless sensor dump). A TIFF that LibRaw does not take is read as
// a TIFF. The probe of the image list and the conversion open files alike.
TEST(RawDecoder, TheContentChoosesTheDecoderAndTheNameOnlyWhereItCannotTell)
{
    // One copied source file: the name it is given, the decoder that must open it, and how a
    // conversion of it must end.
    struct Case {
        const char* source;
        const char* name; // the copy's
        SourceDecoder decoder; // None: it fails
        int width; // stored, as opened
        const char* reason; // when it fails: the plain reason
    };
    const Case cases[] = {
        { "formats/jpeg/rgb-baseline.jpg", "photo.cr2", SourceDecoder::Vips, 128, nullptr },
        { "formats/jpeg/rgb-baseline.jpg", "photo.DNG", SourceDecoder::Vips, 128, nullptr },
        { "formats/png/rgb.png", "photo.nef", SourceDecoder::Vips, 128, nullptr },
        { "formats/webp/lossy.webp", "photo.dng", SourceDecoder::Vips, 100, nullptr },
        { "formats/heic/rgb.heic", "photo.cr3", SourceDecoder::Vips, 128, nullptr },
        { "formats/tiff/rgb-lzw.tif", "photo.arw", SourceDecoder::Vips, 128, nullptr },
        { "formats/tiff/rgb-lzw.tif", "photo.jpg", SourceDecoder::Vips, 128, nullptr },
        { "raw/bayer-14bit.dng", "raw.dng", SourceDecoder::CameraRaw, 1734, nullptr },
        { "raw/bayer-14bit.dng", "raw.tif", SourceDecoder::CameraRaw, 1734, nullptr },
        { "raw/bayer-14bit.dng", "raw.jpg", SourceDecoder::CameraRaw, 1734, nullptr },
        { "raw/bayer-14bit.dng", "raw", SourceDecoder::CameraRaw, 1734, nullptr },
        { "raw/kodak-headerless.raw", "dump.raw", SourceDecoder::CameraRaw, 1216, nullptr },
        { "raw/kodak-headerless.raw", "dump.jpg", SourceDecoder::None, 0, kReasonUnsupported },
        // LibRaw takes it for a DNG (4032 × 3024, turned upright): its missing pixels are a
        // damaged raw, not a TIFF's preview.
        { "corrupt/dng-no-pixel-data.dng", "broken.tif", SourceDecoder::CameraRaw, 3024,
            kReasonDamaged },
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " named " + c.name);
        const std::filesystem::path file = folder / c.name;
        // overwrite_existing is needed because on a case-insensitive file system photo.DNG and
        // photo.dng are the same file.
        std::filesystem::copy_file(
            testData(c.source), file, std::filesystem::copy_options::overwrite_existing);
        // The decoder choice and stored width must be the same whether OpenSource reads only the
        // header or the whole file.
        for (const bool headerOnly : { true, false }) {
            OpenedSource opened;
            std::string reason;
            const bool ok = OpenSource(file, kNoLimit, opened, &reason, headerOnly);
            // Opening succeeds exactly when a decoder is expected, so a dump.jpg holding
            // headerless sensor data fails to open.
            EXPECT_EQ(ok, c.decoder != SourceDecoder::None) << reason;
            if (ok) {
                EXPECT_EQ(opened.decoder, c.decoder);
                EXPECT_EQ(opened.storedWidth, c.width);
            }
        }
        // A full conversion to a 64 × 64 PNG exercises the same routing through
        // PerformImageConversion. The damaged DNG opens but fails here, with its own reason.
        ImageConversion request = fitRequest(64, 64);
        request.sourceURL = file;
        request.destinationURL = folder / "out.png";
        request.options.outputType = kImageTypePNG;
        std::string text;
        const bool converted = PerformImageConversion(&request, &text);
        EXPECT_EQ(converted, c.reason == nullptr) << text;
        if (c.reason) {
            // ExplainFailure turns the conversion's text into a plain reason, which must match the
            // case's constant.
            EXPECT_EQ(ExplainFailure(text).reason, c.reason) << "from: " << text;
        }
        // Removing the output means the next case's conversion writes a fresh out.png.
        std::filesystem::remove(request.destinationURL);
    }
}

// The signatures, by their first bytes alone, and headers cut short or pointing nowhere.
TEST(RawDecoder, RouteBySignature)
{
    using namespace std::string_literals;
    // A little-endian TIFF header whose first directory is at 8 and holds one entry of `tag`.
    const auto tiffWithTag = [](uint16_t tag) {
        // Bytes: "II*\0" is a little-endian TIFF header, then the directory offset 8, an entry
        // count of 1, the tag low byte first, then type 1, count 1, a zero value, and a zero
        // offset for the next directory. That makes 26 bytes in all.
        return "II*\0\x08\0\0\0\x01\0"s + char(tag & 0xFF) + char(tag >> 8)
            + "\x01\0\x01\0\0\0\0\0\0\0\0\0\0\0"s;
    };
    struct Case {
        const char* name;
        std::string bytes;
        CameraRawRoute route;
    };
    // Only, First and None are the three routes. Raw names over JPEG, PNG, WebP or HEIF bytes give
    // None. A plain TIFF gives None under .tif or .TIFF but First under .nef or .jpg, while the
    // same header with tag 0xC612 gives First under any name.
    const Case cases[] = {
        { "a.jpg", "FUJIFILMCCD-RAW 0201"s, CameraRawRoute::Only },
        { "a.jpg",
            "\0\0\0\x18"
            "ftypcrx \0\0\0\x01"s,
            CameraRawRoute::Only },
        { "a.png", "IIRO\x08\0\0\0\0\0\0\0"s, CameraRawRoute::Only },
        { "a.png", "IIU\0\x08\0\0\0\0\0\0\0"s, CameraRawRoute::Only },
        { "a.cr3",
            "\0\0\0\x18"
            "ftypheic\0\0\0\0"s,
            CameraRawRoute::None },
        { "a.nef", "\xFF\xD8\xFF\xE0\0\x10JFIF\0"s, CameraRawRoute::None },
        { "a.dng", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"s, CameraRawRoute::None },
        { "a.arw", "RIFF\0\0\0\0WEBPVP8 "s, CameraRawRoute::None },
        { "a.jpg", "II*\0\x10\0\0\0CR\x02\0\0\0\0\0"s, CameraRawRoute::First },
        { "a.jpg", tiffWithTag(0xC612), CameraRawRoute::First },
        { "a.tif", tiffWithTag(0xC612), CameraRawRoute::First },
        { "a.tif", tiffWithTag(0x0100), CameraRawRoute::None },
        { "a.TIFF", tiffWithTag(0x0100), CameraRawRoute::None },
        { "a.nef", tiffWithTag(0x0100), CameraRawRoute::First },
        { "a.jpg", tiffWithTag(0x0100), CameraRawRoute::First },
        // The first directory past the end, or claiming more entries than there are.
        { "a.tif", "MM\0*\x7F\xFF\xFF\xFF\0\0\0\0"s, CameraRawRoute::None },
        { "a.tif", "II*\0\x08\0\0\0\xFF\xFF\0\0"s, CameraRawRoute::None },
        // Too short to say: the name decides.
        { "a.nef", "II*"s, CameraRawRoute::First },
        { "a.jpg", "II*"s, CameraRawRoute::None },
        { "a.raw", ""s, CameraRawRoute::First },
        { "a.raw",
            "nii\x86ghf\x84"
            "eqe\x88ilk\x86"s,
            CameraRawRoute::First },
        { "a.bin",
            "nii\x86ghf\x84"
            "eqe\x88ilk\x86"s,
            CameraRawRoute::None },
    };
    ScratchFolder folder;
    int index = 0;
    for (const Case& c : cases) {
        // Each case gets its own numbered folder, because several cases share a name such as
        // a.jpg.
        const std::filesystem::path file = folder / std::to_string(index++) / c.name;
        SCOPED_TRACE(file.string());
        std::filesystem::create_directories(file.parent_path());
        // Binary mode, together with the `s` literals that keep embedded NULs, writes the bytes
        // exactly as given.
        std::ofstream(file, std::ios::binary) << c.bytes;
        EXPECT_EQ(CameraRawRouteFor(file), c.route);
    }
    // A file that cannot be read leaves only its name to decide, and a raw extension gives First.
    EXPECT_EQ(CameraRawRouteFor(folder / "missing.nef"), CameraRawRoute::First);
}

// Only the last extension counts, in any letter case. A dot at the start of the name (".dng") or a
// dot in a folder name ("photos.cr2/readme") does not make a raw path, and neither does an empty
// extension.
TEST(RawDecoder, RecognisesRawExtensions)
{
    struct Case {
        const char* path;
        bool raw;
    };
    const Case cases[] = {
        { "a.dng", true },
        { "A.DNG", true },
        { "dir/b.Cr3", true },
        { "c.nef", true },
        { "d.arw", true },
        { "e.raf", true },
        { "f.rw2", true },
        { "g.x3f", true },
        { "h.3fr", true },
        { "i.raw", true },
        { "j.data", true },
        { "photo.jpg", false },
        { "photo.tif", false },
        { "photo.dng.jpg", false },
        { "archive.nef.gz", false },
        { "dng", false },
        { ".dng", false }, // a hidden file without extension
        { "photos.cr2/readme", false },
        { "photo.", false },
        { "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsCameraRawPath(c.path), c.raw);
    }
}

} // namespace
