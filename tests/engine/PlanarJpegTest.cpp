// SPDX-License-Identifier: GPL-3.0-or-later
// The planar JPEG route against the normal route: the same picture and the same metadata
// markers where it applies, the normal route's result wherever it does not, and damaged files
// failing as before.

#include "PlanarJpeg.h"

#include "FitRequest.h"
#include "ImageConversion.h"
#include "TestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <jpeglib.h>
#include <string>
#include <vector>
#include <vips/vips8>

namespace {

// Leaves the route switch on, as the engine starts, whatever a test did with it.
class PlanarJpeg : public testing::Test {
protected:
    void TearDown() override { SetPlanarJpegEnabled(true); }
};

struct Outcome {
    bool written = false;
    std::string reason;
    bool planar = false; // the planar route wrote the file
};

Outcome convert(ImageConversion request, const std::filesystem::path& source,
    const std::filesystem::path& destination, bool planarAllowed)
{
    SetPlanarJpegEnabled(planarAllowed);
    request.sourceURL = source;
    request.destinationURL = destination;
    const uint64_t before = PlanarJpegWriteCount();
    Outcome outcome;
    outcome.written = PerformImageConversion(&request, &outcome.reason);
    outcome.planar = PlanarJpegWriteCount() != before;
    return outcome;
}

std::vector<char> readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(
        (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The APPn segments of a JPEG file before its first scan, each as its marker byte followed by
// its payload.
std::vector<std::string> appSegments(const std::filesystem::path& file)
{
    const std::vector<char> bytes = readFile(file);
    std::vector<std::string> segments;
    size_t at = 2;
    while (at + 4 <= bytes.size() && static_cast<uint8_t>(bytes[at]) == 0xFF) {
        const auto marker = static_cast<uint8_t>(bytes[at + 1]);
        const size_t length
            = static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]);
        if (marker == 0xDA || length < 2 || at + 2 + length > bytes.size())
            break;
        if (marker >= 0xE0 && marker <= 0xEF)
            segments.emplace_back(bytes.data() + at + 1, length - 1);
        at += 2 + length;
    }
    return segments;
}

// Peak signal-to-noise ratio of two 8-bit images of the same size, over all bands.
double psnr(const vips::VImage& a, const vips::VImage& b)
{
    const double mse = (a.cast(VIPS_FORMAT_FLOAT) - b.cast(VIPS_FORMAT_FLOAT)).pow(2).avg();
    return mse > 0.0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

// The source decoded in full, turned upright and resized to width × height in floating point
// with Lanczos 3 (no shrinking while decoding), rounded to 8 bits: what a resize should be.
vips::VImage reference(const std::filesystem::path& source, int width, int height)
{
    const vips::VImage upright
        = vips::VImage::new_from_file(source.c_str()).autorot().cast(VIPS_FORMAT_FLOAT);
    const vips::VImage resized = upright.resize(static_cast<double>(width) / upright.width(),
        vips::VImage::option()
            ->set("vscale", static_cast<double>(height) / upright.height())
            ->set("kernel", VIPS_KERNEL_LANCZOS3)
            ->set("gap", 0.0));
    return resized
        .embed(0, 0, width, height, vips::VImage::option()->set("extend", VIPS_EXTEND_COPY))
        .round(VIPS_OPERATION_ROUND_RINT)
        .cast(VIPS_FORMAT_UCHAR);
}

std::vector<uint8_t> blobOf(const vips::VImage& image, const char* name)
{
    if (image.get_typeof(name) == 0)
        return {};
    size_t size = 0;
    const auto* data = static_cast<const uint8_t*>(image.get_blob(name, &size));
    return std::vector<uint8_t>(data, data + size);
}

int exifInt(const vips::VImage& image, const char* field)
{
    return image.get_typeof(field) ? std::atoi(image.get_string(field)) : -1;
}

// Writes an RGB image as a JPEG at quality 95, stored in `space` (YCbCr or RGB) with the first
// component sampled `lumaH` × `lumaV` times as densely as the others: layouts libvips does not
// write.
void writeJpeg(const vips::VImage& rgb, const std::filesystem::path& file, J_COLOR_SPACE space,
    int lumaH, int lumaV)
{
    size_t size = 0;
    void* pixels = rgb.write_to_memory(&size);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
    cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, space);
    jpeg_set_quality(&cinfo, 95, TRUE);
    cinfo.comp_info[0].h_samp_factor = lumaH;
    cinfo.comp_info[0].v_samp_factor = lumaV;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row
            = static_cast<uint8_t*>(pixels) + size_t(cinfo.next_scanline) * rgb.width() * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
    g_free(pixels);
}

struct RouteCase {
    std::filesystem::path source;
    int box; // fit box edge (or stretch size)
    int width, height; // expected output
    bool stretch = false;
    bool keepMetadata = true;
};

// Converts on both routes and checks that the planar route wrote the normal route's picture
// (to the JPEG encoder's noise and the resamplers' difference), no more than 0.1 dB further from
// an exact resize, with byte-identical metadata markers.
void expectSameAsNormalRoute(const RouteCase& c, const std::filesystem::path& folder, int index)
{
    ImageConversion request = fitRequest(c.box, c.box);
    request.options.preserveMetadata = c.keepMetadata;
    if (c.stretch) {
        request.resize.scaleOption = kScaleStretch;
        request.resize.keepProportions = false;
    }
    const auto planarFile = folder / ("planar-" + std::to_string(index) + ".jpg");
    const auto normalFile = folder / ("normal-" + std::to_string(index) + ".jpg");
    const Outcome planar = convert(request, c.source, planarFile, true);
    ASSERT_TRUE(planar.written) << planar.reason;
    EXPECT_TRUE(planar.planar);
    const Outcome normal = convert(request, c.source, normalFile, false);
    ASSERT_TRUE(normal.written) << normal.reason;
    EXPECT_FALSE(normal.planar);

    const vips::VImage a = vips::VImage::new_from_file(planarFile.c_str());
    const vips::VImage b = vips::VImage::new_from_file(normalFile.c_str());
    ASSERT_EQ(a.width(), c.width);
    ASSERT_EQ(a.height(), c.height);
    ASSERT_EQ(b.width(), c.width);
    ASSERT_EQ(b.height(), c.height);
    EXPECT_EQ(a.bands(), 3);
    EXPECT_STREQ(a.get_string("jpeg-chroma-subsample"), "4:2:0");
    // The same picture: a shift by one pixel or a colour plane out of place scores below 30.
    EXPECT_GE(psnr(a, b), 35.0);
    const vips::VImage exact = reference(c.source, c.width, c.height);
    EXPECT_GE(psnr(a, exact), psnr(b, exact) - 0.1);

    // EXIF, XMP, IPTC and ICC markers as the normal route writes them, so the same
    // resolution, upright orientation and new size.
    EXPECT_EQ(appSegments(planarFile), appSegments(normalFile));
    EXPECT_DOUBLE_EQ(a.xres(), b.xres());
    EXPECT_DOUBLE_EQ(a.yres(), b.yres());
    EXPECT_EQ(a.get_int(VIPS_META_ORIENTATION), 1);
    EXPECT_EQ(exifInt(a, "exif-ifd2-PixelXDimension"), c.width);
    EXPECT_EQ(exifInt(a, "exif-ifd2-PixelYDimension"), c.height);
    const vips::VImage source = vips::VImage::new_from_file(c.source.c_str());
    EXPECT_EQ(blobOf(a, VIPS_META_ICC_NAME), blobOf(source, VIPS_META_ICC_NAME));
    for (const char* block : { VIPS_META_XMP_NAME, VIPS_META_IPTC_NAME }) {
        EXPECT_EQ(a.get_typeof(block) != 0, c.keepMetadata && source.get_typeof(block) != 0)
            << block;
    }
}

// Where the route applies, it makes the normal route's picture and markers: real files with
// their own metadata, orientations and sizes.
TEST_F(PlanarJpeg, MatchesTheNormalRoute)
{
    ScratchFolder folder;
    const vips::VImage landscape
        = vips::VImage::new_from_file(testData("orientation/jpeg/landscape-1.jpg").c_str());
    writeJpeg(landscape, folder / "sampled-422.jpg", JCS_YCbCr, 2, 1);

    const RouteCase cases[] = {
        // Camera-like 4:2:0 with EXIF, turned by orientations 6 and 8.
        { testData("orientation/jpeg/landscape-6.jpg"), 600, 600, 400 },
        { testData("orientation/jpeg/landscape-8.jpg"), 600, 600, 400 },
        // Shrunk by 4 while decoding; stretched.
        { testData("orientation/jpeg/landscape-1.jpg"), 150, 150, 100 },
        { testData("orientation/jpeg/landscape-1.jpg"), 500, 500, 500, true },
        // Odd output, with an ICC profile; odd and turned by orientation 8.
        { testData("formats/jpeg/rgb-sample-a98-icc.jpg"), 201, 132, 201 },
        { testData("orientation/jpeg/landscape-8.jpg"), 301, 301, 201 },
        // 4:4:4 with EXIF (GPS), XMP, IPTC and ICC; kept and stripped; and shrunk by 2.
        { testData("metadata/jpeg-exif-gps-iptc-xmp.jpg"), 400, 400, 266 },
        { testData("metadata/jpeg-exif-gps-iptc-xmp.jpg"), 400, 400, 266, false, false },
        { testData("metadata/jpeg-exif-gps-iptc-xmp.jpg"), 100, 100, 66 },
        // 4:4:4 Adobe RGB with 600 dpi; progressive 4:2:0; maker notes; 4:2:2.
        { testData("color/icc/jpeg-adobe-rgb.jpg"), 250, 198, 250 },
        { testData("formats/jpeg/rgb-progressive.jpg"), 200, 200, 150 },
        { testData("metadata/jpeg-camera-makernote.jpg"), 400, 400, 300 },
        { folder / "sampled-422.jpg", 600, 600, 400 },
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.filename().string() + " box " + std::to_string(c.box)
            + (c.keepMetadata ? "" : " stripped"));
        expectSameAsNormalRoute(c, folder.path(), index++);
    }
}

// Every stored sampling at every scale the route decodes at (full, 1/2, 1/4 and 1/8), into
// even sizes (chroma resampled to half) and odd ones (chroma subsampled after resampling). The
// source's sides are multiples of 64, so that every scale decodes whole chroma samples.
TEST_F(PlanarJpeg, EverySamplingAtEveryDecodeScale)
{
    ScratchFolder folder;
    const vips::VImage landscape
        = vips::VImage::new_from_file(testData("orientation/jpeg/landscape-1.jpg").c_str())
              .extract_area(0, 0, 1792, 1152);
    const struct {
        const char* name;
        int lumaH, lumaV;
    } samplings[] = { { "420", 2, 2 }, { "422", 2, 1 }, { "444", 1, 1 } };
    const struct {
        int box, width, height;
    } sizes[] = {
        { 896, 896, 576 }, // decoded in full, reduced by 2
        { 448, 448, 288 }, // at 1/2, by 4
        { 224, 224, 144 }, // at 1/4, by 8
        { 112, 112, 72 }, // at 1/8, by 16
        { 597, 597, 384 }, // in full, by 3, odd width
        { 179, 179, 115 }, // at 1/4, by 10, odd
    };
    int index = 0;
    for (const auto& sampling : samplings) {
        const auto source = folder / (std::string("sampled-") + sampling.name + ".jpg");
        writeJpeg(landscape, source, JCS_YCbCr, sampling.lumaH, sampling.lumaV);
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(sampling.name) + " into " + std::to_string(size.box));
            expectSameAsNormalRoute(
                { source, size.box, size.width, size.height }, folder.path(), index++);
        }
    }
}

// Everything the route does not take converts as before, on the normal route.
TEST_F(PlanarJpeg, OtherConversionsTakeTheNormalRoute)
{
    struct Case {
        const char* name;
        const char* source;
        ImageConversion request;
        const char* output;
        int width, height;
    };
    auto with = [](ImageConversion request, auto change) {
        change(request);
        return request;
    };
    const Case cases[] = {
        { "crop", "orientation/jpeg/landscape-1.jpg",
            with(fitRequest(300, 300),
                [](ImageConversion& r) {
                    r.resize.scaleOption = kScaleCrop;
                    r.resize.keepProportions = false;
                }),
            "a.jpg", 300, 300 },
        { "cover-crop", "orientation/jpeg/landscape-1.jpg",
            with(fitRequest(300, 300),
                [](ImageConversion& r) { r.resize.scaleOption = kScaleCoverCrop; }),
            "b.jpg", 300, 300 },
        { "upscale", "orientation/jpeg/landscape-1.jpg",
            with(fitRequest(2400, 2400), [](ImageConversion& r) { r.resize.upsample = true; }),
            "c.jpg", 2400, 1600 },
        { "quality 90", "orientation/jpeg/landscape-1.jpg",
            with(fitRequest(300, 300), [](ImageConversion& r) { r.options.quality = 0.9; }),
            "d.jpg", 300, 200 },
        { "sharpen", "orientation/jpeg/landscape-1.jpg",
            with(fitRequest(300, 300), [](ImageConversion& r) { r.resize.sharpen = true; }),
            "e.jpg", 300, 200 },
        { "PNG output", "orientation/jpeg/landscape-1.jpg",
            with(fitRequest(300, 300),
                [](ImageConversion& r) { r.options.outputType = kImageTypePNG; }),
            "f.png", 300, 200 },
        // 4:2:0 with an odd width: its last chroma samples cover half a pixel beyond the edge.
        { "odd 4:2:0 source", "odd-420.jpg", fitRequest(600, 600), "g.jpg", 600, 400 },
        // Decoded at 1/8, still 37.5 times the output: more than the resampler takes alone.
        { "far reduction", "orientation/jpeg/landscape-1.jpg", fitRequest(6, 6), "m.jpg", 6, 4 },
        { "gray", "color/gray/jpeg-gray.jpg", fitRequest(64, 64), "h.jpg", 64, 64 },
        { "CMYK", "color/cmyk/jpeg-cmyk-icc.jpg", fitRequest(64, 64), "i.jpg", 45, 64 },
        { "RGB-coded JPEG", "rgb-coded.jpg", fitRequest(300, 300), "j.jpg", 300, 200 },
        { "PNG source", "formats/png/rgb.png",
            with(fitRequest(64, 64),
                [](ImageConversion& r) { r.options.outputType = kImageTypeJPEG; }),
            "k.jpg", 64, 64 },
    };
    ScratchFolder folder;
    const vips::VImage landscape
        = vips::VImage::new_from_file(testData("orientation/jpeg/landscape-1.jpg").c_str());
    writeJpeg(landscape, folder / "rgb-coded.jpg", JCS_RGB, 1, 1);
    writeJpeg(landscape.extract_area(0, 0, 1799, 1200), folder / "odd-420.jpg", JCS_YCbCr, 2, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source
            = std::filesystem::exists(folder / c.source) ? folder / c.source : testData(c.source);
        const Outcome outcome = convert(c.request, source, folder / c.output, true);
        ASSERT_TRUE(outcome.written) << outcome.reason;
        EXPECT_FALSE(outcome.planar);
        const vips::VImage out = vips::VImage::new_from_file((folder / c.output).c_str());
        EXPECT_EQ(out.width(), c.width);
        EXPECT_EQ(out.height(), c.height);
    }
}

// Damage that the normal route reports still fails the file, with a reason and no output; what
// libjpeg only warns about is decided by the normal route, with or without the planar route.
TEST_F(PlanarJpeg, DamagedFilesFailAsBefore)
{
    ScratchFolder folder;
    const std::vector<char> whole = readFile(testData("orientation/jpeg/landscape-1.jpg"));
    ASSERT_GT(whole.size(), 1000u);
    {
        std::ofstream(folder / "cut.jpg", std::ios::binary)
            .write(whole.data(), static_cast<std::streamsize>(whole.size() * 3 / 5));
        // Stray bytes before the quantisation tables: libjpeg warns and reads on.
        const std::string bytes(whole.begin(), whole.end());
        const size_t tables = bytes.find("\xFF\xDB");
        ASSERT_NE(tables, std::string::npos);
        std::ofstream(folder / "stray.jpg", std::ios::binary)
            << bytes.substr(0, tables) << "\x01\x02\x03" << bytes.substr(tables);
    }
    const std::filesystem::path failing[] = {
        testData("corrupt/jpeg-truncated.jpg"),
        testData("corrupt/jpeg-truncated-small.jpg"),
        testData("corrupt/jpeg-corrupt-header.jpg"),
        folder / "cut.jpg",
    };
    for (const auto& source : failing) {
        SCOPED_TRACE(source.filename().string());
        const auto destination = folder / ("out-" + source.filename().string());
        const Outcome outcome = convert(fitRequest(64, 64), source, destination, true);
        EXPECT_FALSE(outcome.written);
        EXPECT_FALSE(outcome.reason.empty());
        EXPECT_FALSE(outcome.planar);
        EXPECT_FALSE(std::filesystem::exists(destination));
    }

    const Outcome planar
        = convert(fitRequest(64, 64), folder / "stray.jpg", folder / "a.jpg", true);
    const Outcome normal
        = convert(fitRequest(64, 64), folder / "stray.jpg", folder / "b.jpg", false);
    EXPECT_EQ(planar.written, normal.written) << planar.reason << " / " << normal.reason;
    EXPECT_FALSE(planar.planar);
    EXPECT_EQ(std::filesystem::exists(folder / "a.jpg"), planar.written);
}

} // namespace
