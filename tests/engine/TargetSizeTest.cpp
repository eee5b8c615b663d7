// SPDX-License-Identifier: GPL-3.0-or-later
#include "TargetSize.h"

#include "FailureReason.h"
#include "ImageConversionContext.h"

#include <gtest/gtest.h>

namespace {

// Builds the options the geometry cases need. Resampling is always on. Crop and stretch are the
// only options run with keepProportions false, matching how stageRequest sets it below.
ImageResizeOptions resizeFor(int32_t option, bool upsample = false)
{
    ImageResizeOptions resize;
    resize.resample = true;
    resize.scaleOption = option;
    resize.keepProportions = option != kScaleCrop && option != kScaleStretch;
    resize.upsample = upsample;
    return resize;
}

// One geometry case. sw × sh is the source size and tw × th the requested size, both in pixels.
// expected holds the canvas size and then the drawing rectangle's x, y, width and height.
struct GeometryCase {
    const char* name;
    double sw, sh, tw, th;
    int32_t option;
    bool upsample;
    CanvasGeometry expected;
};

TEST(TargetSize, CanvasAndDrawingRectangleOfEachScaleOption)
{
    // Worked cases. For cover-crop, 4000 × 3000 into 600 × 600 scales by 600 / 3000 = 0.2 to 800 ×
    // 600, which is centred on the 600 × 600 canvas at x = -(800 - 600) / 2 = -100. For crop,
    // nothing is scaled, so the offsets are -(4000 - 1000) / 2 = -1500 and -(3000 - 1000) / 2 =
    // -1000. With odd excesses, a half of 0.5 rounds to 0 and a half of 1.5 rounds to 2. The
    // 649.606 width is 5.5 cm at 300 dpi, as in the unit test below.
    const GeometryCase cases[] = {
        { "fit rectangle, exact", 4000, 3000, 800, 600, kScaleFitRectangle, false,
            { 800, 600, 0, 0, 800, 600 } },
        { "fit rectangle, portrait", 3000, 4000, 800, 600, kScaleFitRectangle, false,
            { 450, 600, 0, 0, 450, 600 } },
        { "cover-crop", 4000, 3000, 600, 600, kScaleCoverCrop, false,
            { 600, 600, -100, 0, 800, 600 } },
        { "cover keeps the scaled size", 4000, 3000, 600, 600, kScaleCover, false,
            { 800, 600, 0, 0, 800, 600 } },
        { "crop, centred", 4000, 3000, 1000, 1000, kScaleCrop, false,
            { 1000, 1000, -1500, -1000, 4000, 3000 } },
        { "crop, odd excess rounds to even", 1001, 1003, 1000, 1000, kScaleCrop, false,
            { 1000, 1000, 0, -2, 1001, 1003 } },
        { "crop larger than the source", 300, 200, 1000, 1000, kScaleCrop, false,
            { 300, 200, 0, 0, 300, 200 } },
        { "stretch wider than the source keeps it", 4000, 3000, 5000, 100, kScaleStretch, false,
            { 4000, 3000, 0, 0, 4000, 3000 } },
        { "stretch with upsample", 400, 300, 500, 100, kScaleStretch, true,
            { 500, 100, 0, 0, 500, 100 } },
        { "fit width beyond the source keeps it", 1000, 800, 1200, 0, kScaleFitWidth, false,
            { 1000, 800, 0, 0, 1000, 800 } },
        { "fit width with upsample", 1000, 800, 1200, 0, kScaleFitWidth, true,
            { 1200, 960, 0, 0, 1200, 960 } },
        { "fit height", 4000, 3000, 0, 300, kScaleFitHeight, false, { 400, 300, 0, 0, 400, 300 } },
        { "stretch truncates fractional pixels", 1000, 1000, 649.606, 100, kScaleStretch, false,
            { 649, 100, 0, 0, 649, 100 } },
        { "fit width rounds fractional pixels", 1000, 1000, 649.606, 0, kScaleFitWidth, false,
            { 650, 650, 0, 0, 650, 650 } },
        { "a thin source keeps one row", 256, 1, 64, 64, kScaleFitRectangle, false,
            { 64, 1, 0, 0, 64, 1 } },
        { "both sizes zero gives no canvas", 400, 300, 0, 0, kScaleFitWidth, false,
            { 0, 0, 0, 0, 0, 0 } },
    };
    // Every case runs inside one test, so SCOPED_TRACE tags each failure with its case name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CanvasGeometry g
            = ComputeResampleGeometry(c.sw, c.sh, c.tw, c.th, resizeFor(c.option, c.upsample));
        // Canvas sizes are whole pixels and are compared exactly. The drawing rectangle is a
        // double and is compared within a few units in the last place.
        EXPECT_EQ(g.canvasWidth, c.expected.canvasWidth);
        EXPECT_EQ(g.canvasHeight, c.expected.canvasHeight);
        EXPECT_DOUBLE_EQ(g.x, c.expected.x);
        EXPECT_DOUBLE_EQ(g.y, c.expected.y);
        EXPECT_DOUBLE_EQ(g.width, c.expected.width);
        EXPECT_DOUBLE_EQ(g.height, c.expected.height);
    }
}

TEST(TargetSize, UnitConversionToPixels)
{
    struct Case {
        const char* name;
        int32_t unit;
        double value, sourcePixels, resolution, expected;
    };
    // Traces: 50 % of 4000 is 2000, and the resolution plays no part there. 25.4 mm is one inch,
    // so at 200 dpi it gives 200. 72 points is one inch, so at 144 dpi it gives 144. The unknown
    // unit 42 is read as 2 inches at 100 dpi, which gives 200.
    const Case cases[] = {
        { "percent of the source", kUnitPercent, 50, 4000, 72, 2000 },
        { "pixels as they are", kUnitPixels, 1234.5, 4000, 300, 1234.5 },
        { "inches", kUnitInches, 5, 3000, 300, 1500 },
        { "centimetres at 300 dpi", kUnitCentimetres, 5.5, 3000, 300, 5.5 / 2.54 * 300 },
        { "millimetres", kUnitMillimetres, 25.4, 3000, 200, 200 },
        { "points", kUnitPoints, 72, 3000, 144, 144 },
        { "an unknown unit counts as inches", 42, 2, 3000, 100, 200 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A tolerance is used because dividing by 2.54 is not exact in binary floating point.
        EXPECT_NEAR(
            UnitValueToPixels(c.unit, c.value, c.sourcePixels, c.resolution), c.expected, 1e-9);
    }
    // Point conversion takes no resolution: each unit maps to 72 points per inch.
    EXPECT_DOUBLE_EQ(UnitValueToPoints(kUnitMillimetres, 25.4), 72.0);
    EXPECT_DOUBLE_EQ(UnitValueToPoints(kUnitCentimetres, 2.54), 72.0);
    EXPECT_DOUBLE_EQ(UnitValueToPoints(kUnitInches, 1), 72.0);
}

// Halfway values go to the even neighbour (0.5 to 0, 2.5 to 2, -1.5 to -2), and other values round
// normally. Truncation drops the fraction, clamps negatives to 0 and clamps values above the
// unsigned range to its maximum.
TEST(TargetSize, RoundingIsTiesToEvenAndTruncationSaturates)
{
    EXPECT_EQ(RoundTiesToEven(0.5), 0.0);
    EXPECT_EQ(RoundTiesToEven(1.5), 2.0);
    EXPECT_EQ(RoundTiesToEven(2.5), 2.0);
    EXPECT_EQ(RoundTiesToEven(-1.5), -2.0);
    EXPECT_EQ(RoundTiesToEven(1066.6667), 1067.0);
    EXPECT_EQ(TruncateToUnsigned(649.99), 649u);
    EXPECT_EQ(TruncateToUnsigned(-3.0), 0u);
    EXPECT_EQ(TruncateToUnsigned(1e30), std::numeric_limits<unsigned>::max());
}

// The factor is the source pixels over the requested pixels on the driving axis: 3000 / 1500 = 2
// by width, and 2000 / 1000 = 2 by height when the width is 0.
TEST(TargetSize, ResolutionWithoutResampling)
{
    // 3000 pixels at 300 dpi shown 5 inches wide: the resolution doubles.
    EXPECT_DOUBLE_EQ(NoResampleFactor(3000, 2000, 1500, 0), 2.0);
    // Only the height given: the height drives.
    EXPECT_DOUBLE_EQ(NoResampleFactor(3000, 2000, 0, 1000), 2.0);

    // Without a source representation, the resolution falls back to 72.
    ImageConversionContext context;
    EXPECT_DOUBLE_EQ(SourceResolutionX(context), 72.0);
    // The last two fields are the source size in points. 3000 pixels over 720 points gives 3000 ×
    // 72 / 720 = 300 dpi, and 2000 over 960 gives 150.
    context.sourceRepresentation = std::make_unique<SourceRepresentation>(
        SourceRepresentation { 3000, 2000, 3000 * 72.0 / 300.0, 2000 * 72.0 / 150.0 });
    EXPECT_DOUBLE_EQ(SourceResolutionX(context), 300.0);
    EXPECT_DOUBLE_EQ(SourceResolutionY(context), 150.0);
}

// One size-stage case. The expected canvas is checked only when resample is true. The expected
// resolutions are the values the stage leaves in the context.
struct StageCase {
    const char* name;
    ImageResizeOptions resize;
    SourceDecoder decoder; // CameraRaw: drawable without an opened image
    uint64_t maxSourcePixels;
    bool ok;
    const char* error; // when not ok
    bool resample;
    unsigned canvasWidth, canvasHeight; // when resampling
    double resolutionX, resolutionY;
};

// Designated initializers must follow the declaration order of ImageResizeOptions' members. Any
// option not named here keeps its default.
ImageResizeOptions stageRequest(int32_t option, bool resample, int32_t unit, double width,
    double height, int64_t resolution = 0)
{
    return ImageResizeOptions { .keepProportions = option != kScaleCrop && option != kScaleStretch,
        .resample = resample,
        .resolution = resolution,
        .width = width,
        .height = height,
        .sizeFormatType = unit,
        .scaleOption = option };
}

// The size stage of a 3000 × 2000 source at 300 × 150 dpi: what it hands to the render stage,
// the resolution it leaves for the encoder, and the requests it turns down before any decoding.
TEST(TargetSize, SizeStageDecidesCanvasResolutionAndRefusals)
{
    // Traces against the 3000 × 2000 source. A 1500 square fit scales by 0.5 to 1500 × 1000. Ten
    // inches at 72 dpi is 720 pixels wide, and 720 / 3000 × 2000 = 480 tall. Five inches without
    // resampling gives the factor 3000 / (5 × 300) = 2, so 300 × 150 becomes 600 × 300. A stretch
    // to 0.5 truncates to 0 pixels. 1500 × 1000 = 1 500 000 is above the bound of 1 000 000. The
    // last case makes the same zero request as the fourth but gets the decoder's refusal instead.
    const StageCase cases[] = {
        { "fit rectangle keeps the source's resolution",
            stageRequest(kScaleFitRectangle, true, kUnitPixels, 1500, 1500),
            SourceDecoder::CameraRaw, kDefaultMaxSourcePixels, true, "", true, 1500, 1000, 300,
            150 },
        { "inches at a requested resolution",
            stageRequest(kScaleFitWidth, true, kUnitInches, 10, 0, 72), SourceDecoder::CameraRaw,
            kDefaultMaxSourcePixels, true, "", true, 720, 480, 72, 72 },
        { "without resampling the resolution spans the size",
            stageRequest(kScaleFitWidth, false, kUnitInches, 5, 0), SourceDecoder::CameraRaw,
            kDefaultMaxSourcePixels, true, "", false, 0, 0, 600, 300 },
        { "without resampling a zero size is refused",
            stageRequest(kScaleFitWidth, false, kUnitPixels, 0, 0), SourceDecoder::CameraRaw,
            kDefaultMaxSourcePixels, false, "the requested size is zero", false, 0, 0, 0, 0 },
        { "a canvas under one pixel is refused",
            stageRequest(kScaleStretch, true, kUnitPixels, 0.5, 100), SourceDecoder::CameraRaw,
            kDefaultMaxSourcePixels, false, kReasonSizeTooSmall, true, 0, 0, 0, 0 },
        { "a canvas beyond the pixel bound is refused",
            stageRequest(kScaleFitRectangle, true, kUnitPixels, 1500, 1500),
            SourceDecoder::CameraRaw, 1'000'000, false, "the output would be too large", true, 0, 0,
            0, 0 },
        { "a source with nothing to draw is refused first",
            stageRequest(kScaleFitWidth, false, kUnitPixels, 0, 0), SourceDecoder::None,
            kDefaultMaxSourcePixels, false, "the source has no drawable image", false, 0, 0, 0, 0 },
    };
    for (const StageCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageConversionContext context;
        context.decoder = c.decoder;
        context.maxSourcePixels = c.maxSourcePixels;
        context.sourceRepresentation = std::make_unique<SourceRepresentation>(
            SourceRepresentation { 3000, 2000, 3000 * 72.0 / 300.0, 2000 * 72.0 / 150.0 });
        TargetSize target;
        // ASSERT ends the current case when acceptance differs, printing the context's error. For
        // a refused case, only the message is compared before continue skips the other checks.
        ASSERT_EQ(ComputeTargetSize(context, c.resize, target), c.ok) << context.error;
        if (!c.ok) {
            EXPECT_EQ(context.error, c.error);
            continue;
        }
        EXPECT_EQ(target.resample, c.resample);
        // Without resampling, the expected canvas fields are left at 0, so they are not compared.
        if (c.resample) {
            EXPECT_EQ(target.geometry.canvasWidth, c.canvasWidth);
            EXPECT_EQ(target.geometry.canvasHeight, c.canvasHeight);
        }
        // The resolution is left in the context for the encoder and is checked for every accepted
        // case.
        EXPECT_DOUBLE_EQ(context.resolutionX, c.resolutionX);
        EXPECT_DOUBLE_EQ(context.resolutionY, c.resolutionY);
    }
}

} // namespace
