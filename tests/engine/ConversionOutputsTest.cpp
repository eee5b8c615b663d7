// SPDX-License-Identifier: GPL-3.0-or-later
// Several outputs of one source in one call: each output as the separate conversion writes it
// (size, format, metadata; pixels within resampling differences), each failing on its own, and
// the source rendered once for all the outputs that can be resampled from a larger one.

#include "ConversionOutputs.h"

#include "FitRequest.h"
#include "ImageConversion.h"
#include "ImageSource.h"
#include "PlanarJpeg.h"
#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <vips/vips8>

namespace {

// Resampling the kept picture again instead of the source: the separate conversion's pixels are
// matched within this (measured: see bench/README.md, "Several sizes from one decode").
constexpr double kMinPsnr = 36.0;

// Peak signal-to-noise ratio over all bands, on the scale of the images' format, of what shows:
// colours under transparent pixels do not count (premultiplied by alpha).
double psnr(const vips::VImage& a, const vips::VImage& b)
{
    const double peak = a.format() == VIPS_FORMAT_USHORT ? 65535.0 : 255.0;
    auto shown = [peak](const vips::VImage& image) {
        return image.has_alpha() ? image.premultiply(vips::VImage::option()->set("max_alpha", peak))
                                 : image.cast(VIPS_FORMAT_DOUBLE);
    };
    const double mse = (shown(a) - shown(b)).pow(2).avg();
    return mse > 0.0 ? 10.0 * std::log10(peak * peak / mse) : 99.0;
}

// The header fields of a written file, by name (EXIF tags, ICC, XMP, resolution, loader).
std::vector<std::string> fieldNames(const vips::VImage& image)
{
    std::vector<std::string> names;
    char** fields = vips_image_get_fields(image.get_image());
    for (char** field = fields; *field; ++field)
        names.emplace_back(*field);
    g_strfreev(fields);
    std::sort(names.begin(), names.end());
    return names;
}

ConversionOutput output(const ImageResizeOptions& resize, const std::filesystem::path& destination)
{
    ConversionOutput out;
    out.options = fitRequest(1, 1).options;
    out.resize = resize;
    out.destinationURL = destination;
    return out;
}

// Three sizes for a source of width × height (upright): one larger than the source (written at
// its own size, never enlarged), a fit into 40 %, and a centred square crop of 15 % of the
// shorter side, sharpened.
std::vector<ImageResizeOptions> threeSizes(int width, int height)
{
    const ImageResizeOptions larger = fitRequest(2.0 * width, 2.0 * height).resize;
    const ImageResizeOptions fit
        = fitRequest(std::round(0.4 * width), std::round(0.4 * height)).resize;
    const double side = std::round(0.15 * std::min(width, height));
    ImageResizeOptions crop = fitRequest(side, side).resize;
    crop.scaleOption = kScaleCoverCrop;
    crop.sharpen = true;
    return { larger, fit, crop };
}

struct Source {
    const char* name;
    const char* file; // in the test-image corpus
    bool planar = true; // JPEG outputs may take the planar route
};

class SeveralOutputs : public testing::TestWithParam<Source> {
protected:
    void SetUp() override { SetPlanarJpegEnabled(GetParam().planar); }
    void TearDown() override { SetPlanarJpegEnabled(true); }
};

TEST_P(SeveralOutputs, EachOutputIsTheSeparateConversionsAndTheSourceRendersOnce)
{
    const std::filesystem::path source = testData(GetParam().file);
    ImageSourceInfo info;
    ASSERT_TRUE(OpenImageSourceInfo(info, source)) << info.error;
    const std::vector<ImageResizeOptions> sizes = threeSizes(
        static_cast<int>(DisplayedWidth(info)), static_cast<int>(DisplayedHeight(info)));
    ReleaseImageSourceInfo(info);

    ScratchFolder folder;
    const std::string extension = source.extension().string();
    ImageConversion shared;
    shared.sourceURL = source;
    std::vector<ConversionOutput> outputs;
    for (size_t i = 0; i < sizes.size(); ++i)
        outputs.push_back(output(sizes[i], folder / ("multi-" + std::to_string(i) + extension)));
    const uint64_t rendersBefore = SourceRenderCount();
    const uint64_t planarBefore = PlanarJpegWriteCount();
    EXPECT_TRUE(PerformImageConversions(shared, outputs));
    // Every output the planar route did not write came from one render of the source.
    const uint64_t planar = PlanarJpegWriteCount() - planarBefore;
    EXPECT_EQ(SourceRenderCount() - rendersBefore, planar + (planar < sizes.size() ? 1 : 0));

    for (size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE("size " + std::to_string(i));
        ASSERT_TRUE(outputs[i].written) << outputs[i].reason;
        ImageConversion separate = fitRequest(1, 1);
        separate.resize = sizes[i];
        separate.sourceURL = source;
        separate.destinationURL = folder / ("single-" + std::to_string(i) + extension);
        ConversionOutcome outcome;
        separate.outcome = &outcome;
        std::string reason;
        ASSERT_TRUE(PerformImageConversion(&separate, &reason)) << reason;
        EXPECT_EQ(outputs[i].outcome.bytes, std::filesystem::file_size(outputs[i].destinationURL));
        EXPECT_EQ(outputs[i].outcome.origin, outcome.origin);

        const vips::VImage multi = vips::VImage::new_from_file(outputs[i].destinationURL.c_str());
        const vips::VImage single = vips::VImage::new_from_file(separate.destinationURL.c_str());
        ASSERT_EQ(multi.width(), single.width());
        ASSERT_EQ(multi.height(), single.height());
        ASSERT_EQ(multi.bands(), single.bands());
        EXPECT_EQ(multi.format(), single.format());
        EXPECT_EQ(fieldNames(multi), fieldNames(single));
        EXPECT_EQ(std::string(multi.get_string("vips-loader")), single.get_string("vips-loader"));
        EXPECT_EQ(multi.xres(), single.xres());
        const double measured = psnr(multi, single);
        RecordProperty("psnr" + std::to_string(i), std::to_string(measured));
        std::printf("%s size %zu (%dx%d): PSNR %.1f dB\n", GetParam().name, i, multi.width(),
            multi.height(), measured);
        EXPECT_GE(measured, kMinPsnr);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, SeveralOutputs,
    testing::Values(Source { "JpegPhoto420", "orientation/jpeg/landscape-1.jpg" },
        Source { "JpegExifRotated", "orientation/jpeg/landscape-6.jpg" },
        Source { "JpegExifRotatedNormalRoute", "orientation/jpeg/landscape-8.jpg", false },
        Source { "PngAlpha", "alpha/png-rgba8.png" },
        Source { "Tiff16Bit", "color/16bit/tiff-rgb16.tif" },
        Source { "CameraRawDng", "raw/bayer-14bit.dng" },
        Source { "WebPAlpha", "formats/webp/lossless-alpha.webp" }),
    [](const testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

// A PNG photo of 1200 × 800: a source without shrink-on-load, where rendering from the source
// costs the most.
std::filesystem::path pngPhoto(const ScratchFolder& folder)
{
    const std::filesystem::path file = folder / "photo.png";
    vips::VImage::new_from_file(testData("orientation/jpeg/landscape-1.jpg").c_str())
        .resize(2.0 / 3.0)
        .pngsave(file.c_str());
    return file;
}

TEST(SeveralOutputsRenders, OnlyOutputsTooCloseToALargerOneRenderFromTheSourceAgain)
{
    ScratchFolder folder;
    const std::filesystem::path source = pngPhoto(folder);
    struct Case {
        const char* name;
        std::vector<double> widths; // fits into width × width
        bool resample;
        uint64_t renders;
    } cases[] = {
        { "halves and less: one render", { 1000, 500, 160 }, true, 1 },
        { "order of the list does not matter", { 160, 1000, 500 }, true, 1 },
        { "half of a rounded size (1100 × 733, 550 × 367)", { 1100, 550 }, true, 1 },
        { "too close to the largest: rendered again", { 1000, 700, 160 }, true, 2 },
        { "no resampling: rendered as it is", { 1200, 1200 }, false, 2 },
        { "one output", { 320 }, true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageConversion shared;
        shared.sourceURL = source;
        std::vector<ConversionOutput> outputs;
        for (double width : c.widths) {
            outputs.push_back(output(fitRequest(width, width).resize,
                folder / ("out-" + std::to_string(outputs.size()) + ".png")));
            outputs.back().resize.resample = c.resample;
        }
        const uint64_t before = SourceRenderCount();
        EXPECT_TRUE(PerformImageConversions(shared, outputs));
        EXPECT_EQ(SourceRenderCount() - before, c.renders);
        for (const ConversionOutput& out : outputs) {
            ASSERT_TRUE(out.written) << out.reason;
            const vips::VImage image = vips::VImage::new_from_file(out.destinationURL.c_str());
            EXPECT_EQ(std::max(image.width(), image.height()),
                out.resize.resample ? std::min(static_cast<int>(out.resize.width), 1200) : 1200);
        }
    }
}

TEST(SeveralOutputsFailures, AnOutputFailsAloneAndAnUnreadableSourceFailsThemAll)
{
    ScratchFolder folder;
    const std::filesystem::path source = pngPhoto(folder);
    ImageConversion shared;
    shared.sourceURL = source;
    ImageResizeOptions zero = fitRequest(0, 0).resize;
    std::vector<ConversionOutput> outputs {
        output(fitRequest(1000, 1000).resize, folder / "missing-folder" / "large.png"),
        output(fitRequest(500, 500).resize, folder / "medium.png"),
        output(zero, folder / "zero.png"),
        output(fitRequest(160, 160).resize, folder / "small.png"),
        output(fitRequest(320, 320).resize, ""),
    };
    EXPECT_FALSE(PerformImageConversions(shared, outputs));
    EXPECT_FALSE(outputs[0].written);
    EXPECT_FALSE(outputs[0].reason.empty());
    EXPECT_FALSE(outputs[2].written);
    EXPECT_FALSE(outputs[2].reason.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "zero.png"));
    EXPECT_EQ(outputs[4].reason, "no destination file");
    for (size_t i : { 1, 3 }) {
        EXPECT_TRUE(outputs[i].written) << outputs[i].reason;
        EXPECT_TRUE(outputs[i].reason.empty());
        EXPECT_TRUE(std::filesystem::exists(outputs[i].destinationURL));
    }

    shared.sourceURL = folder / "no-such-file.png";
    outputs.erase(outputs.begin());
    EXPECT_FALSE(PerformImageConversions(shared, outputs));
    for (const ConversionOutput& out : outputs) {
        EXPECT_FALSE(out.written);
        EXPECT_FALSE(out.reason.empty());
        EXPECT_EQ(out.reason, outputs[0].reason);
    }
}

} // namespace
