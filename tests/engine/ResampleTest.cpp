// SPDX-License-Identifier: GPL-3.0-or-later
// Resampling against an exact Lanczos 3 written here in double precision: enlargements,
// reductions and stretches of every band layout and depth, pictures of one to three pixels, and
// JPEG sources shrunk while decoding, whose right side must be as good as their left.

#include "FitRequest.h"
#include "ImageConversion.h"
#include "PlanarJpeg.h"
#include "RenderImage.h"
#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <vips/vips8>

namespace {

// An image as doubles, band-interleaved rows.
struct Picture {
    int width = 0;
    int height = 0;
    int bands = 0;
    std::vector<double> values;

    double& at(int x, int y, int b)
    {
        return values[(static_cast<size_t>(y) * width + x) * bands + b];
    }
    double at(int x, int y, int b) const
    {
        return values[(static_cast<size_t>(y) * width + x) * bands + b];
    }
};

double lanczos3(double x)
{
    if (x == 0.0)
        return 1.0;
    if (std::abs(x) >= 3.0)
        return 0.0;
    return 3.0 * std::sin(M_PI * x) * std::sin(M_PI * x / 3.0) / (M_PI * M_PI * x * x);
}

// One axis of the exact resampler: output sample i is centred on input position
// (i + 0.5) × extent / size − 0.5; reducing widens the kernel by the reduction; pixels past the
// edges repeat the edge pixel; the weights are normalised to sum to 1.
Picture exactAxis(const Picture& in, bool vertical, int size, double extent)
{
    const int inputSize = vertical ? in.height : in.width;
    Picture out { vertical ? in.width : size, vertical ? size : in.height, in.bands, {} };
    out.values.assign(static_cast<size_t>(out.width) * out.height * out.bands, 0.0);
    const double step = extent / size;
    const double stretch = std::max(1.0, step);
    for (int i = 0; i < size; ++i) {
        const double centre = (i + 0.5) * step - 0.5;
        std::vector<std::pair<int, double>> taps;
        double total = 0.0;
        for (int j = static_cast<int>(std::floor(centre - 3.0 * stretch));
             j <= static_cast<int>(std::ceil(centre + 3.0 * stretch)); ++j) {
            const double weight = lanczos3((j - centre) / stretch);
            taps.emplace_back(std::clamp(j, 0, inputSize - 1), weight);
            total += weight;
        }
        // Output column i from every row, or output row i from whole input rows.
        const int across = vertical ? in.width : in.height;
        for (int k = 0; k < across; ++k) {
            for (int b = 0; b < in.bands; ++b) {
                double sum = 0.0;
                for (const auto& [j, weight] : taps)
                    sum += weight * (vertical ? in.at(k, j, b) : in.at(j, k, b));
                (vertical ? out.at(k, i, b) : out.at(i, k, b)) = sum / total;
            }
        }
    }
    return out;
}

Picture exactResample(const Picture& in, int width, int height, double extentWidth,
    double extentHeight, double maxAlpha)
{
    const bool alpha = in.bands == 2 || in.bands == 4;
    if (!alpha)
        return exactAxis(exactAxis(in, false, width, extentWidth), true, height, extentHeight);
    Picture working = in;
    const int colours = in.bands - 1;
    auto forEachPixel = [](Picture& p, auto&& f) {
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                f(x, y);
    };
    forEachPixel(working, [&](int x, int y) {
        for (int b = 0; b < colours; ++b)
            working.at(x, y, b) *= working.at(x, y, colours) / maxAlpha;
    });
    Picture out
        = exactAxis(exactAxis(working, false, width, extentWidth), true, height, extentHeight);
    forEachPixel(out, [&](int x, int y) {
        const double a = out.at(x, y, colours);
        for (int b = 0; b < colours; ++b)
            out.at(x, y, b) = a > 0.0 ? out.at(x, y, b) * maxAlpha / a : 0.0;
    });
    return out;
}

Picture pictureOf(const vips::VImage& image)
{
    const vips::VImage doubles = image.cast(VIPS_FORMAT_DOUBLE);
    size_t size = 0;
    void* data = doubles.write_to_memory(&size);
    Picture p { image.width(), image.height(), image.bands(), {} };
    const auto* values = static_cast<const double*>(data);
    p.values.assign(values, values + size / sizeof(double));
    g_free(data);
    return p;
}

// A copy of `p` in `format`, rounded to integers for integer formats.
vips::VImage imageOf(const Picture& p, VipsBandFormat format)
{
    vips::VImage image = vips::VImage::new_from_memory(const_cast<double*>(p.values.data()),
        p.values.size() * sizeof(double), p.width, p.height, p.bands, VIPS_FORMAT_DOUBLE);
    if (vips_band_format_isint(format))
        image = image.round(VIPS_OPERATION_ROUND_RINT);
    // Computed now, while `p` lives (a cast of the memory image itself would only be a view).
    return image.cast(format).copy_memory();
}

double peakOf(VipsBandFormat format)
{
    return format == VIPS_FORMAT_USHORT ? 65535.0 : format == VIPS_FORMAT_FLOAT ? 1.0 : 255.0;
}

// PSNR over the columns from `left` to `right` (exclusive) of all bands, with the reference
// rounded and clamped to the format as the image is.
double psnr(const vips::VImage& image, const Picture& exact, int left = 0, int right = -1)
{
    const Picture got = pictureOf(image);
    const double peak = peakOf(image.format());
    const bool integral = vips_band_format_isint(image.format());
    right = right < 0 ? got.width : right;
    double sum = 0.0;
    size_t count = 0;
    for (int y = 0; y < got.height; ++y) {
        for (int x = left; x < right; ++x) {
            for (int b = 0; b < got.bands; ++b) {
                double want = exact.at(x, y, b);
                if (integral)
                    want = std::clamp(std::rint(want), 0.0, peak);
                const double d = got.at(x, y, b) - want;
                sum += d * d;
                ++count;
            }
        }
    }
    const double mse = sum / static_cast<double>(count);
    return mse > 0.0 ? 10.0 * std::log10(peak * peak / mse) : 99.0;
}

// A smooth picture (waves of a few periods per side, within the format's range so that no
// overshoot clips) or a hard-edged one (bars and dots of one to three pixels, black on white,
// as in screenshots and line art). A last band, where the layout has alpha, is a smooth ramp
// that never reaches 0.
vips::VImage testPicture(int width, int height, int bands, VipsBandFormat format, bool hardEdges)
{
    const double peak = peakOf(format);
    const bool alpha = bands == 2 || bands == 4;
    Picture p { width, height, bands, {} };
    p.values.resize(static_cast<size_t>(width) * height * bands);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int b = 0; b < bands; ++b) {
                double v;
                if (alpha && b == bands - 1) {
                    v = 0.3 + 0.7 * (x + 1.0) / width;
                } else if (hardEdges) {
                    const bool ink = (x % 11 < 1 + b % 3) || (y % 7 == 2 && x % 5 < 3)
                        || ((x / 3 + y / 2) % 9 == 0);
                    v = ink ? 0.0 : 1.0;
                } else {
                    v = 0.5 + 0.2 * std::sin(x * 0.37 + b) + 0.15 * std::cos(y * 0.29 - b)
                        + 0.05 * std::sin((x + 2 * y) * 0.9);
                }
                p.at(x, y, b) = v * peak;
            }
        }
    }
    vips::VImage image = imageOf(p, format);
    const bool gray = bands <= 2;
    VipsInterpretation interpretation = VIPS_INTERPRETATION_MULTIBAND;
    if (format == VIPS_FORMAT_USHORT)
        interpretation = gray ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_RGB16;
    else if (format == VIPS_FORMAT_FLOAT)
        interpretation = gray ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_scRGB;
    else
        interpretation = gray ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
    return image.copy(vips::VImage::option()->set("interpretation", interpretation));
}

struct ResampleCase {
    const char* name;
    int width, height, bands;
    VipsBandFormat format;
    int toWidth, toHeight;
    bool hardEdges = false;
    double minPsnr = 55.0; // 8-bit rounding alone allows 59
};

std::ostream& operator<<(std::ostream& out, const ResampleCase& c)
{
    return out << c.name;
}

class Resample : public testing::TestWithParam<ResampleCase> { };

// Every case against the exact resampler: an enlargement half a pixel off or made with another
// kernel scores below 40 dB.
TEST_P(Resample, MatchesExactLanczos3)
{
    const ResampleCase& c = GetParam();
    const vips::VImage source = testPicture(c.width, c.height, c.bands, c.format, c.hardEdges);
    const vips::VImage resampled = ResampleTo(source, c.toWidth, c.toHeight).copy_memory();
    ASSERT_EQ(resampled.width(), c.toWidth);
    ASSERT_EQ(resampled.height(), c.toHeight);
    ASSERT_EQ(resampled.bands(), c.bands);
    ASSERT_EQ(resampled.format(), c.format);
    const Picture exact = exactResample(
        pictureOf(source), c.toWidth, c.toHeight, c.width, c.height, peakOf(c.format));
    const double measured = psnr(resampled, exact);
    std::printf("%s: %.1f dB\n", c.name, measured);
    EXPECT_GE(measured, c.minPsnr);
}

INSTANTIATE_TEST_SUITE_P(Cases, Resample,
    testing::Values(
        // Enlargements: RGB, gray, alpha, 16-bit, float, odd and unequal factors.
        ResampleCase { "Rgb1_25x", 160, 120, 3, VIPS_FORMAT_UCHAR, 200, 150 },
        ResampleCase { "RgbOdd2x", 75, 49, 3, VIPS_FORMAT_UCHAR, 150, 98 },
        ResampleCase { "Gray3_7x", 41, 27, 1, VIPS_FORMAT_UCHAR, 152, 100 },
        ResampleCase { "Rgb4x", 33, 21, 3, VIPS_FORMAT_UCHAR, 132, 84 },
        ResampleCase { "RgbUnequal", 50, 40, 3, VIPS_FORMAT_UCHAR, 137, 61 },
        ResampleCase { "RgbaPremultiplied", 60, 45, 4, VIPS_FORMAT_UCHAR, 151, 113 },
        ResampleCase { "GrayAlpha", 31, 30, 2, VIPS_FORMAT_UCHAR, 97, 75 },
        ResampleCase { "Rgb16", 40, 30, 3, VIPS_FORMAT_USHORT, 100, 75, false, 90.0 },
        ResampleCase { "Rgba16", 37, 23, 4, VIPS_FORMAT_USHORT, 74, 81, false, 90.0 },
        ResampleCase { "Float", 30, 20, 3, VIPS_FORMAT_FLOAT, 77, 53, false, 100.0 },
        ResampleCase { "HardEdges3x", 40, 30, 3, VIPS_FORMAT_UCHAR, 120, 90, true },
        // One to three pixels wide.
        ResampleCase { "OneWide", 1, 7, 3, VIPS_FORMAT_UCHAR, 4, 20 },
        ResampleCase { "TwoWide", 2, 3, 1, VIPS_FORMAT_UCHAR, 7, 9 },
        ResampleCase { "ThreeWide", 3, 3, 4, VIPS_FORMAT_UCHAR, 10, 11 },
        ResampleCase { "OnePixel", 1, 1, 3, VIPS_FORMAT_UCHAR, 5, 3 },
        // One axis enlarged, the other reduced (stretching).
        ResampleCase { "WiderLower", 100, 90, 3, VIPS_FORMAT_UCHAR, 230, 40 },
        ResampleCase { "NarrowerTaller", 120, 40, 4, VIPS_FORMAT_UCHAR, 50, 95 },
        // Reductions, which libvips makes: as good as they were.
        ResampleCase { "ReduceRgb", 400, 300, 3, VIPS_FORMAT_UCHAR, 150, 113, false, 50.0 },
        ResampleCase { "ReduceRgba", 301, 200, 4, VIPS_FORMAT_UCHAR, 97, 65, false, 50.0 },
        ResampleCase { "ReduceHardEdges", 400, 300, 3, VIPS_FORMAT_UCHAR, 97, 73, true, 37.0 },
        ResampleCase { "Reduce16", 300, 200, 1, VIPS_FORMAT_USHORT, 131, 87, false, 62.0 }),
    [](const testing::TestParamInfo<ResampleCase>& info) { return std::string(info.param.name); });

// A step from 64 to 192 in the middle of ten pixels, enlarged four times: the edge falls between
// output pixels 19 and 20, symmetric about the middle, with Lanczos' overshoot on both sides.
TEST(ResampleEdges, StepEnlargedStaysCentredWithItsOvershoot)
{
    std::vector<uint8_t> row(10 * 2);
    for (int x = 0; x < 20; ++x)
        row[static_cast<size_t>(x)] = (x % 10) < 5 ? 64 : 192;
    const vips::VImage step
        = vips::VImage::new_from_memory(row.data(), row.size(), 10, 2, 1, VIPS_FORMAT_UCHAR)
              .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
    const vips::VImage big = ResampleTo(step, 40, 8).copy_memory();
    std::vector<double> out(40);
    for (int x = 0; x < 40; ++x)
        out[static_cast<size_t>(x)] = big.getpoint(x, 3)[0];
    for (int x = 0; x < 20; ++x) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(out[static_cast<size_t>(x)] + out[static_cast<size_t>(39 - x)], 256.0, 1.0);
    }
    EXPECT_LT(out[19], 128.0);
    EXPECT_GT(out[20], 128.0);
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 200.0);
    EXPECT_LT(*std::min_element(out.begin(), out.end()), 56.0);
}

// The conversion's own route enlarges through the same resampler: a PNG enlarged 2.5 times.
TEST(ResampleEdges, ConversionEnlargesCentred)
{
    ScratchFolder folder;
    const vips::VImage source = testPicture(64, 48, 3, VIPS_FORMAT_UCHAR, false);
    source.write_to_file((folder / "small.png").c_str());
    ImageConversion request = fitRequest(160, 120);
    request.resize.upsample = true;
    request.options.outputType = kImageTypePNG;
    request.sourceURL = folder / "small.png";
    request.destinationURL = folder / "big.png";
    std::string reason;
    ASSERT_TRUE(PerformImageConversion(&request, &reason)) << reason;
    const vips::VImage big = vips::VImage::new_from_file((folder / "big.png").c_str());
    ASSERT_EQ(big.width(), 160);
    ASSERT_EQ(big.height(), 120);
    EXPECT_GE(psnr(big, exactResample(pictureOf(source), 160, 120, 64, 48, 255.0)), 55.0);
}

// A photo-like picture for JPEG: waves of about `period` pixels with little colour detail, so
// that 4:2:0 outputs keep them.
vips::VImage photoPicture(int width, int height, double period)
{
    Picture p { width, height, 3, {} };
    p.values.resize(static_cast<size_t>(width) * height * 3);
    const double k = 2.0 * M_PI / period;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int b = 0; b < 3; ++b) {
                p.at(x, y, b) = 255.0
                    * (0.5 + 0.22 * std::sin(k * x + 0.2 * b) * std::cos(k * y / 1.3)
                        + 0.1 * std::sin(k * (x + y) / 3.1 + b));
            }
        }
    }
    return imageOf(p, VIPS_FORMAT_UCHAR);
}

struct JpegReduction {
    int width, height;
    double factor;
    bool hardEdges = false;
};

// JPEG sources reduced 4 times and more, which are shrunk while decoding: against the exact
// resampler applied to the full-size decode, the right third scores as well as the left. A
// decoded image mapped onto the output by its own width instead of the source's drifts by up to
// a quarter of an output pixel towards the right on odd sizes. Into PNG (the normal route) and
// into JPEG (the planar route where it applies, whose 4:2:0 encoding costs some dB).
TEST(ResampleShrunkJpeg, RightThirdAsGoodAsLeft)
{
    ScratchFolder folder;
    // 4.3 rather than 4: 2559 / 4 is 640 pixels, 3.998 times smaller, not shrunk while decoding.
    // A side of 3 is never reduced 4 times; 4001 × 9 is, with 1/4 of a pixel left over.
    const JpegReduction sizes[] = {
        { 2559, 1599, 4.3 },
        { 2558, 1598, 4.3 },
        { 2559, 1599, 8.0 },
        { 1001, 667, 5.3 },
        { 4001, 3, 4.0 },
        { 4001, 9, 8.0 },
        { 2561, 1601, 5.3 },
        { 2559, 1599, 4.3, true },
        { 1001, 667, 8.0, true },
    };
    for (const JpegReduction& size : sizes) {
        const bool hardEdges = size.hardEdges;
        const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height)
            + "-" + std::to_string(size.factor) + (hardEdges ? "-edges" : "");
        const auto source = folder / (name + ".jpg");
        (hardEdges ? testPicture(size.width, size.height, 3, VIPS_FORMAT_UCHAR, true)
                   : photoPicture(size.width, size.height, 7.0 * size.factor))
            .jpegsave(source.c_str(), vips::VImage::option()->set("Q", 95));
        const Picture full = pictureOf(vips::VImage::new_from_file(source.c_str()));
        Picture exact;
        for (const int outputType : { kImageTypePNG, kImageTypeJPEG }) {
            const bool png = outputType == kImageTypePNG;
            const int box = static_cast<int>(std::lround(size.width / size.factor));
            ImageConversion request = fitRequest(box, box);
            request.options.outputType = outputType;
            request.sourceURL = source;
            request.destinationURL = folder / (name + (png ? ".png" : "-out.jpg"));
            const uint64_t planarBefore = PlanarJpegWriteCount();
            std::string reason;
            ASSERT_TRUE(PerformImageConversion(&request, &reason)) << reason;
            const bool planar = PlanarJpegWriteCount() != planarBefore;
            const vips::VImage out = vips::VImage::new_from_file(request.destinationURL.c_str());
            if (exact.width != out.width() || exact.height != out.height())
                exact = exactResample(
                    full, out.width(), out.height(), size.width, size.height, 255.0);
            const int third = std::max(1, out.width() / 3);
            const double left = psnr(out, exact, 0, third);
            const double right = psnr(out, exact, out.width() - third, out.width());
            std::printf("%s into %s%s: left %.1f dB, right %.1f dB\n", name.c_str(),
                png ? "PNG" : "JPEG", planar ? " (planar)" : "", left, right);
            SCOPED_TRACE(name + (png ? " into PNG" : " into JPEG"));
            // A drift of a quarter of an output pixel costs the right third 10 dB; the last
            // columns, made from the decode's repeated edge, cost it up to 1.
            EXPECT_GE(right, left - 1.5);
            // JPEG's 4:2:0 at quality 80 keeps little of 1-pixel lines: no floor there.
            if (png) {
                EXPECT_GE(right, hardEdges ? 29.0 : 48.0);
            } else if (!hardEdges) {
                EXPECT_GE(right, 31.0);
            }
        }
    }
}

} // namespace
