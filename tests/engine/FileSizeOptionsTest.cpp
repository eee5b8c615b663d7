// SPDX-License-Identifier: GPL-3.0-or-later
// The options that decide an output by its bytes: the copy of a source that already is the
// output, the source's bytes in place of a larger output, and the target file size.

#include "FileSizeTarget.h"
#include "FitRequest.h"
#include "ImageConversion.h"
#include "TestSupport.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <vips/vips8>

namespace {

// Reads the whole file as raw bytes; the tests compare two such vectors to tell whether the output
// is the source copied byte for byte.
std::vector<char> bytesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Collects what one PerformImageConversion call reports: its return value, the reason it fills on
// failure, and the outcome it writes through request.outcome.
struct Converted {
    bool ok = false;
    std::string reason;
    ConversionOutcome outcome;
};

// The request is taken by value, so each call can set its own paths and outcome pointer without
// touching the caller's request. request.outcome points into the local result only while
// PerformImageConversion runs, and that request copy ends with this function.
Converted convert(ImageConversion request, const std::filesystem::path& source,
    const std::filesystem::path& destination)
{
    Converted result;
    request.sourceURL = source;
    request.destinationURL = destination;
    request.outcome = &result.outcome;
    result.ok = PerformImageConversion(&request, &result.reason);
    return result;
}

// A camera photo with EXIF, upright: 1800 × 1200.
const char* const kPhoto = "orientation/jpeg/landscape-1.jpg";

// The photo saved again at a quality so low that any ordinary re-encoding is larger. Its EXIF
// stays.
std::filesystem::path overCompressedPhoto(const ScratchFolder& folder)
{
    // The fixed name means a second call in the same folder overwrites the earlier file.
    const std::filesystem::path file = folder / "squeezed.jpg";
    // The libvips "Q" option is a 1–100 quality, so 5 is near the bottom of the scale. This is
    // what makes a later encode at 0.95 larger than this source.
    vips::VImage::new_from_file(testData(kPhoto).c_str())
        .jpegsave(file.c_str(), vips::VImage::option()->set("Q", 5));
    return file;
}

// Skip-unchanged copies the source byte for byte exactly when every condition holds; breaking
// any one of them gives an encoded output.
TEST(SkipUnchanged, CopiesOnlyASourceThatAlreadyIsTheOutput)
{
    ScratchFolder folder;
    // A PNG stored under a .jpg name, so the "l" case can check that the source's real contents,
    // not its extension, decide whether it already is a JPEG output.
    std::filesystem::copy_file(testData("formats/png/rgb.png"), folder / "png-named.jpg");
    // Each case starts from the same base request. `change` alters it, and `copied` says whether
    // the output should equal the source byte for byte.
    struct Case {
        const char* name;
        std::filesystem::path source;
        const char* output; // the destination's name
        std::function<void(ImageConversion&)> change;
        bool copied;
    };
    // The base fits inside 5000 × 5000, so the 1800 × 1200 photo needs no resizing. The true cases
    // keep every copy condition, and each false case breaks one: for example, 1000 × 1000 forces a
    // reduction to 1000 × 667.
    const Case cases[] = {
        { "photo that fits, metadata kept", testData(kPhoto), "a.jpg", [](ImageConversion&) {},
            true },
        { "PNG without metadata, stripped", testData("formats/png/rgb.png"), "b.png",
            [](ImageConversion& r) { r.options.preserveMetadata = false; }, true },
        { "filling the caller's file", testData(kPhoto), "c.jpg",
            [](ImageConversion& r) { r.fillDestination = true; }, true },
        { "resolution the source's own", testData("metadata/dpi/jpeg-300dpi.jpg"), "d.jpg",
            [](ImageConversion& r) { r.resize.resolution = 300; }, true },
        { "bigger than the target", testData(kPhoto), "e.jpg",
            [](ImageConversion& r) { r.resize.width = r.resize.height = 1000; }, false },
        { "another format", testData(kPhoto), "f.png",
            [](ImageConversion& r) { r.options.outputType = kImageTypePNG; }, false },
        { "orientation 6", testData("orientation/jpeg/landscape-6.jpg"), "g.jpg",
            [](ImageConversion&) {}, false },
        { "metadata stripped", testData(kPhoto), "h.jpg",
            [](ImageConversion& r) { r.options.preserveMetadata = false; }, false },
        { "personal data removed", testData(kPhoto), "i.jpg",
            [](ImageConversion& r) { r.options.removePersonalData = true; }, false },
        { "another resolution", testData(kPhoto), "j.jpg",
            [](ImageConversion& r) { r.resize.resolution = 300; }, false },
        { "resolution only, pixels kept", testData(kPhoto), "k.jpg",
            [](ImageConversion& r) {
                // Resampling is off, so the 1800 × 1200 pixels stay. Asking them to fill 900
                // pixels of size only changes the resolution the output states, and a copy of the
                // source cannot state that.
                r.resize.resample = false;
                r.resize.width = r.resize.height = 900;
            },
            false },
        { "PNG contents under a JPEG name", folder / "png-named.jpg", "l.jpg",
            [](ImageConversion&) {}, false },
        { "several pages", testData("formats/tiff/multipage.tif"), "m.tif", [](ImageConversion&) {},
            false },
        { "over the target file size", testData(kPhoto), "n.jpg",
            [](ImageConversion& r) { r.options.maxFileBytes = 200'000; }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh request for each case, so one case's change cannot leak into the next.
        ImageConversion request = fitRequest(5000, 5000);
        // Every case turns the option on. The false cases therefore show that the option alone
        // never forces a copy.
        request.options.copyUnchanged = true;
        c.change(request);
        const std::filesystem::path output = folder / c.output;
        // Creates an empty destination first, so the conversion writes into a file that already
        // exists rather than creating one.
        if (request.fillDestination)
            std::ofstream(output).close();
        const Converted result = convert(request, c.source, output);
        ASSERT_TRUE(result.ok) << result.reason;
        // Only a true byte-for-byte match counts as copied; an encoded output must differ from the
        // source.
        EXPECT_EQ(bytesOf(output) == bytesOf(c.source), c.copied);
        EXPECT_EQ(result.outcome.origin, c.copied ? kOutputSourceUnchanged : kOutputEncoded);
        // The reported size must match the file on disk, whichever way the file was produced.
        EXPECT_EQ(result.outcome.bytes, std::filesystem::file_size(output));
    }
}

// The copy is written like an encoded output: with the dates asked for.
TEST(SkipUnchanged, CopyTakesTheRequestedDate)
{
    ScratchFolder folder;
    FileAttributes attributes;
    attributes.hasModificationTime = true;
    // A time 100 hours in the past, so it cannot be mistaken for the moment the file is written.
    attributes.modificationTime
        = std::filesystem::file_time_type::clock::now() - std::chrono::hours(100);
    ImageConversion request = fitRequest(5000, 5000);
    request.options.copyUnchanged = true;
    // A pointer: `attributes` must outlive the convert call below.
    request.fileAttributes = &attributes;
    const Converted result = convert(request, testData(kPhoto), folder / "out.jpg");
    ASSERT_TRUE(result.ok) << result.reason;
    // Checked first, so the date check that follows tests the copy route and not the encoder.
    ASSERT_EQ(result.outcome.origin, kOutputSourceUnchanged);
    EXPECT_EQ(std::filesystem::last_write_time(folder / "out.jpg"), attributes.modificationTime);
}

// Never-larger gives the source's bytes when the encoded output of the same format is larger,
// and keeps the encoded output otherwise: also when the source's resolution is not the one the
// output gets (asked for, or changed to show the pixels at another size), which a copy cannot
// state.
TEST(NeverLarger, WritesTheSourceOnlyWhenItIsSmallerTheSameFormatAndResolution)
{
    ScratchFolder folder;
    // A quality-5 source, so at quality 0.95 the encoded output of the same format comes out
    // larger than the source.
    const std::filesystem::path squeezed = overCompressedPhoto(folder);
    // Builds a change that asks for the given resolution, so two cases can share it with different
    // values.
    const auto resolution
        = [](int64_t dpi) { return [dpi](ImageConversion& r) { r.resize.resolution = dpi; }; };
    // `fit` is the side of the fit rectangle, `sourceBytes` says whether the source's bytes are
    // expected, and `dpi` is the resolution the written file must state.
    struct Case {
        const char* name;
        std::filesystem::path source;
        double fit;
        std::function<void(ImageConversion&)> change;
        const char* output;
        bool sourceBytes;
        double dpi; // of the file written
    };
    const Case cases[] = {
        { "over-compressed JPEG at quality 95", squeezed, 5000, [](ImageConversion&) {}, "a.jpg",
            true, 72 },
        { "over-compressed JPEG reduced at quality 95", squeezed, 1200, [](ImageConversion&) {},
            "b.jpg", true, 72 },
        { "a normal photo at quality 80", testData(kPhoto), 1000,
            [](ImageConversion& r) { r.options.quality = 0.8; }, "c.jpg", false, 72 },
        { "another format", squeezed, 5000,
            [](ImageConversion& r) { r.options.outputType = kImageTypePNG; }, "d.png", false, 72 },
        { "metadata to strip", squeezed, 5000,
            [](ImageConversion& r) { r.options.preserveMetadata = false; }, "e.jpg", false, 72 },
        { "the source's resolution asked", squeezed, 5000, resolution(72), "f.jpg", true, 72 },
        { "another resolution asked", squeezed, 5000, resolution(300), "g.jpg", false, 300 },
        { "another resolution asked, reduced", squeezed, 1200, resolution(300), "h.jpg", false,
            300 },
        { "pixels kept, shown 2 inches wide", squeezed, 0,
            [](ImageConversion& r) {
                // Keeps every pixel and only sets the shown width. The source's 1800 pixels across
                // 2 inches give 1800 / 2 = 900 dpi, the value this case expects.
                r.resize.resample = false;
                r.resize.scaleOption = kScaleFitWidth;
                r.resize.sizeFormatType = kUnitInches;
                r.resize.width = 2;
            },
            "i.jpg", false, 900 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case passes 0 because its width-only fit uses just the 2 inches set in its
        // change.
        ImageConversion request = fitRequest(c.fit, c.fit);
        // The shared quality is high enough to make the encoded squeezed photo larger. The "normal
        // photo" case lowers it to 0.8 in its change.
        request.options.quality = 0.95;
        request.options.neverLarger = true;
        c.change(request);
        const std::filesystem::path output = folder / c.output;
        const Converted result = convert(request, c.source, output);
        ASSERT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(bytesOf(output) == bytesOf(c.source), c.sourceBytes);
        EXPECT_EQ(result.outcome.origin, c.sourceBytes ? kOutputSourceSmaller : kOutputEncoded);
        // libvips gives xres in pixels per millimetre, so × 25.4 gives dots per inch. The
        // tolerance of 0.05 allows for that rounding.
        EXPECT_NEAR(vips::VImage::new_from_file(output.c_str()).xres() * 25.4, c.dpi, 0.05);
    }
}

// The target file size: the output fits, and its quality is the highest that does (the next
// one up, encoded by the same route, does not fit), in a bounded number of encodes.
TEST(MaxFileSize, ChoosesTheHighestQualityThatFits)
{
    ScratchFolder folder;
    struct Case {
        const char* name;
        const char* source;
        int32_t type;
        const char* output;
        uint64_t maxBytes;
    };
    const Case cases[] = {
        { "JPEG photo", kPhoto, kImageTypeJPEG, "a.jpg", 60'000 },
        { "JPEG photo, 2 MiB: the user's quality fits", kPhoto, kImageTypeJPEG, "b.jpg", 2u << 20 },
        { "WebP photo", "color/icc/webp-adobe-rgb.webp", kImageTypeWebP, "c.webp", 40'000 },
        { "JPEG photo into WebP", kPhoto, kImageTypeWebP, "d.webp", 30'000 },
        { "JPEG photo into AVIF", kPhoto, kImageTypeAVIF, "e.avif", 20'000 },
        { "JPEG photo into JPEG XL", kPhoto, kImageTypeJPEGXL, "f.jxl", 30'000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fit reduces the 1800 × 1200 photo to 1000 × 667 before the size target applies.
        ImageConversion request = fitRequest(1000, 1000);
        request.options.outputType = c.type;
        // 0.85 is the user's quality and the ceiling of the search: the result must fall between 1
        // and 85.
        request.options.quality = 0.85;
        request.options.maxFileBytes = c.maxBytes;
        // Reads the global encode counter before the call, so the difference counts only the trial
        // encodes of this conversion.
        const uint64_t encodesBefore = FileSizeTargetEncodeCount();
        const Converted result = convert(request, testData(c.source), folder / c.output);
        ASSERT_TRUE(result.ok) << result.reason;
        EXPECT_LE(FileSizeTargetEncodeCount() - encodesBefore, 8u);
        EXPECT_LE(std::filesystem::file_size(folder / c.output), c.maxBytes);
        EXPECT_EQ(result.outcome.bytes, std::filesystem::file_size(folder / c.output));
        const int quality = result.outcome.quality;
        ASSERT_GE(quality, 1);
        ASSERT_LE(quality, 85);
        // At 85 the user's own quality fits (the 2 MiB case), so there is no higher quality to
        // try.
        if (quality == 85)
            continue;
        // One step up, through the same encoder and route: too large.
        ImageConversion higher = request;
        // The next percent up, for example 62 → 0.63.
        higher.options.quality = (quality + 1) / 100.0;
        // A limit of 2^40 bytes is far above these outputs, so this conversion just encodes at the
        // quality it was given.
        higher.options.maxFileBytes = uint64_t(1) << 40;
        const Converted up
            = convert(higher, testData(c.source), folder / ("up-" + std::string(c.output)));
        ASSERT_TRUE(up.ok) << up.reason;
        // Confirms the engine used exactly that quality, so the size compared below belongs to
        // quality + 1.
        EXPECT_EQ(up.outcome.quality, quality + 1);
        // Being over the limit one step up is what shows the chosen quality is the highest that
        // fits.
        EXPECT_GT(up.outcome.bytes, c.maxBytes);
    }
}

// What does not fit fails with the sizes in its reason and leaves no file; shrink-to-fit
// reduces it until it fits, in lossy and lossless formats alike.
TEST(MaxFileSize, FailsOrShrinksWhatCannotFit)
{
    ScratchFolder folder;
    struct Case {
        const char* name;
        const char* source;
        int32_t type;
        const char* output;
        uint64_t maxBytes;
        bool shrink;
        // A failure case names the start of its expected reason. A written case leaves this null.
        const char* reasonStart; // null: written
    };
    // The PNG reason has no "even at the lowest quality" part. The 10-byte limit fails even with
    // shrinking, since no image of one pixel fits.
    const Case cases[] = {
        { "JPEG, failing", kPhoto, kImageTypeJPEG, "a.jpg", 5'000, false,
            "even at the lowest quality the output is " },
        { "PNG, failing", "formats/png/rgb.png", kImageTypePNG, "b.png", 10'000, false,
            "the output is " },
        { "JPEG, shrunk", kPhoto, kImageTypeJPEG, "c.jpg", 5'000, true, nullptr },
        { "WebP, shrunk", kPhoto, kImageTypeWebP, "d.webp", 3'000, true, nullptr },
        { "PNG, shrunk", "formats/png/rgb.png", kImageTypePNG, "e.png", 10'000, true, nullptr },
        { "nothing fits", kPhoto, kImageTypeJPEG, "f.jpg", 10, true,
            "even reduced to one pixel the output is " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageConversion request = fitRequest(1000, 1000);
        request.options.outputType = c.type;
        request.options.maxFileBytes = c.maxBytes;
        request.options.shrinkToFitFileBytes = c.shrink;
        const std::filesystem::path output = folder / c.output;
        const Converted result = convert(request, testData(c.source), output);
        if (c.reasonStart) {
            ASSERT_FALSE(result.ok);
            // rfind with position 0 returns 0 only when the reason starts with the given text.
            EXPECT_EQ(result.reason.rfind(c.reasonStart, 0), 0u) << result.reason;
            EXPECT_NE(result.reason.find(" limit"), std::string::npos) << result.reason;
            EXPECT_FALSE(std::filesystem::exists(output));
            continue;
        }
        ASSERT_TRUE(result.ok) << result.reason;
        EXPECT_LE(std::filesystem::file_size(output), c.maxBytes);
        const vips::VImage written = vips::VImage::new_from_file(output.c_str());
        // Narrower than the 1000-pixel fit, which shows the image was reduced and not only
        // re-encoded at a lower quality.
        EXPECT_LT(written.width(), 1000);
    }
}

} // namespace
