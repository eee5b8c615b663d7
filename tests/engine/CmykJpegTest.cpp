// SPDX-License-Identifier: GPL-3.0-or-later
#include "CmykJpeg.h"

#include "ImageConversionContext.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <jpeglib.h>
#include <vector>

namespace {

// Smooth CMYK gradients, so that JPEG's loss stays small and a pixel comparison means something.
std::vector<uint8_t> makeCanvas(unsigned width, unsigned height)
{
    // The canvas is row-major, with four bytes per pixel in C, M, Y, K order, which is the layout
    // CompressCMYKJPEGToMemory takes and decodeJpeg returns.
    std::vector<uint8_t> canvas(size_t(width) * height * 4);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            uint8_t* p = &canvas[(size_t(y) * width + x) * 4];
            // Integer division makes C run from 0 at the left edge to 255 at the right. With width
            // 32, x = 16 gives 16*255/31 = 131.
            p[0] = static_cast<uint8_t>(x * 255 / (width - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (height - 1));
            // Y follows x+y over its largest value, so only the far corner reaches 255. Because
            // each channel varies differently, a swapped channel or a flipped row changes the
            // pixels far beyond JPEG's loss.
            p[2] = static_cast<uint8_t>((x + y) * 255 / (width + height - 2));
            p[3] = 64;
        }
    }
    return canvas;
}

// Header fields are read before decompression and pixels after. The -1 defaults stay only if
// nothing is read.
struct DecodedJpeg {
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
    int components = 0;
    bool jfif = false;
    int densityUnit = -1;
    int densityX = -1;
    int densityY = -1;
    std::vector<UINT16> lumaTable; // quantisation table 0, in natural order
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> pixels;
};

// Header fields are copied right after jpeg_read_header, before jpeg_start_decompress, while they
// describe the stream as stored.
DecodedJpeg decodeJpeg(const std::vector<uint8_t>& bytes)
{
    DecodedJpeg result;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    result.colorSpace = cinfo.jpeg_color_space;
    result.components = cinfo.num_components;
    result.jfif = cinfo.saw_JFIF_marker;
    result.densityUnit = cinfo.density_unit;
    result.densityX = cinfo.X_density;
    result.densityY = cinfo.Y_density;
    if (cinfo.quant_tbl_ptrs[0])
        result.lumaTable.assign(
            cinfo.quant_tbl_ptrs[0]->quantval, cinfo.quant_tbl_ptrs[0]->quantval + DCTSIZE2);
    // Asking for CMYK output gives four bytes per pixel, so the pixels line up byte for byte with
    // the canvas.
    cinfo.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&cinfo);
    result.width = cinfo.output_width;
    result.height = cinfo.output_height;
    result.pixels.resize(size_t(result.width) * result.height * 4);
    // jpeg_read_scanlines advances output_scanline, so each pass writes the next row at offset
    // scanline*width*4.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &result.pixels[size_t(cinfo.output_scanline) * result.width * 4];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return result;
}

// The luminance table libjpeg builds for `quality` with baseline tables.
std::vector<UINT16> referenceLumaTable(int quality)
{
    // No destination is set because nothing is compressed. jpeg_set_quality alone builds the table
    // that an encoder at that quality would write.
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    cinfo.in_color_space = JCS_CMYK;
    cinfo.input_components = 4;
    jpeg_set_defaults(&cinfo);
    // TRUE forces baseline tables, clamping each entry to 255, to match what the encoder under
    // test is expected to write.
    jpeg_set_quality(&cinfo, quality, TRUE);
    std::vector<UINT16> table(
        cinfo.quant_tbl_ptrs[0]->quantval, cinfo.quant_tbl_ptrs[0]->quantval + DCTSIZE2);
    jpeg_destroy_compress(&cinfo);
    return table;
}

std::vector<uint8_t> readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace

TEST(CmykJpeg, QualityAndDensityAreTruncated)
{
    struct Case {
        double quality;
        double resolutionX;
        double resolutionY;
        int libjpegQuality;
        int densityX;
        int densityY;
    };
    const Case cases[] = {
        { 0.755, 299.9, 299.9, 75, 299, 299 }, { 0.5, 72.0, 150.99, 50, 72, 150 },
        { 1.0, 0.4, 70000.0, 100, 1, 65535 }, // densities clamped to the 16-bit field
        { 0.0, 300.0, 300.0, 1, 300, 300 }, // libjpeg's lowest quality
    };
    // If neighbouring qualities shared a table, truncation and rounding would be indistinguishable
    // and the table checks below would prove nothing.
    ASSERT_NE(referenceLumaTable(75), referenceLumaTable(74)) << "tables must tell qualities apart";
    const auto canvas = makeCanvas(32, 24);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quality " << c.quality);
        std::vector<uint8_t> jpeg;
        std::string reason;
        ASSERT_TRUE(CompressCMYKJPEGToMemory(
            canvas.data(), 32, 24, c.quality, c.resolutionX, c.resolutionY, jpeg, &reason))
            << reason;
        const DecodedJpeg decoded = decodeJpeg(jpeg);
        EXPECT_TRUE(decoded.jfif);
        // JFIF density unit 1 means dots per inch.
        EXPECT_EQ(decoded.densityUnit, 1);
        EXPECT_EQ(decoded.densityX, c.densityX);
        EXPECT_EQ(decoded.densityY, c.densityY);
        EXPECT_EQ(decoded.lumaTable, referenceLumaTable(c.libjpegQuality));
    }
}

TEST(CmykJpeg, DecodesBackToTheCanvas)
{
    // Odd sizes, so that partial MCUs at the right and bottom edges are covered.
    const unsigned width = 67;
    const unsigned height = 45;
    const auto canvas = makeCanvas(width, height);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(CompressCMYKJPEGToMemory(canvas.data(), width, height, 0.9, 72, 72, jpeg, nullptr));
    ASSERT_GE(jpeg.size(), 2u);
    // 0xFF 0xD8 is the JPEG start-of-image marker, so the buffer starts with the stream itself.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);

    const DecodedJpeg decoded = decodeJpeg(jpeg);
    EXPECT_EQ(decoded.colorSpace, JCS_CMYK);
    EXPECT_EQ(decoded.components, 4);
    ASSERT_EQ(decoded.width, width);
    ASSERT_EQ(decoded.height, height);
    // Row order and channel order both show in the gradients; the bound is JPEG's loss at 90.
    int worst = 0;
    // Every channel byte of every pixel is compared, and only the largest absolute difference is
    // kept.
    for (size_t i = 0; i < canvas.size(); ++i)
        worst = std::max(worst, std::abs(int(decoded.pixels[i]) - int(canvas[i])));
    EXPECT_LE(worst, 8);
}

TEST(CmykJpeg, LibjpegErrorsReturnFalseWithTheReason)
{
    // Wider than libjpeg's 65500-pixel limit: its error must not end the process.
    const unsigned width = 70000;
    // The canvas has two rows, each 70000 pixels wide, filled with mid-grey.
    const std::vector<uint8_t> canvas(size_t(width) * 4 * 2, 128);
    // The buffer starts non-empty to show that a failure clears the output rather than leaving
    // stale bytes.
    std::vector<uint8_t> jpeg = { 1, 2, 3 };
    std::string reason;
    EXPECT_FALSE(CompressCMYKJPEGToMemory(canvas.data(), width, 2, 0.8, 72, 72, jpeg, &reason));
    EXPECT_TRUE(jpeg.empty());
    // The reason carries libjpeg's own message, which names the limit.
    EXPECT_NE(reason.find("65500"), std::string::npos) << reason;

    // Empty canvases are refused before libjpeg sees them.
    reason.clear();
    EXPECT_FALSE(CompressCMYKJPEGToMemory(canvas.data(), 0, 2, 0.8, 72, 72, jpeg, &reason));
    EXPECT_FALSE(reason.empty());
    // A null canvas is also refused, and a null reason pointer is accepted.
    EXPECT_FALSE(CompressCMYKJPEGToMemory(nullptr, 4, 4, 0.8, 72, 72, jpeg, nullptr));
}

TEST(CmykJpeg, CompressCMYKJPEGWritesTheDestination)
{
    ScratchFolder scratch;
    ImageConversionContext context;
    context.quality = 0.755;
    context.resolutionX = 299.9;
    context.resolutionY = 300.0;
    context.destinationURL = scratch / "out.jpg";
    const auto canvas = makeCanvas(40, 30);

    // CompressCMYKJPEG takes quality and resolution from the context. It writes the destination
    // and also keeps the same bytes in encodedData.
    ASSERT_TRUE(CompressCMYKJPEG(context, 40, 30, canvas.data())) << context.error;
    const auto written = readBytes(context.destinationURL);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written, context.encodedData);
    const DecodedJpeg decoded = decodeJpeg(written);
    // 299.9 is truncated to 299, while 300.0 stays 300.
    EXPECT_EQ(decoded.densityX, 299);
    EXPECT_EQ(decoded.densityY, 300);
    EXPECT_EQ(decoded.lumaTable, referenceLumaTable(75));
}

TEST(CmykJpeg, CompressCMYKJPEGFailsCleanly)
{
    ScratchFolder scratch;
    const auto canvas = makeCanvas(40, 30);

    ImageConversionContext missingFolder;
    missingFolder.quality = 0.8;
    missingFolder.destinationURL = scratch / "no-such-folder" / "out.jpg";
    EXPECT_FALSE(CompressCMYKJPEG(missingFolder, 40, 30, canvas.data()));
    EXPECT_FALSE(missingFolder.error.empty());
    // The missing parent folder must not be created by the failed write.
    EXPECT_FALSE(std::filesystem::exists(missingFolder.destinationURL.parent_path()));

    ImageConversionContext tooWide;
    tooWide.quality = 0.8;
    tooWide.destinationURL = scratch / "wide.jpg";
    // A single row 70000 wide fails inside libjpeg, after the destination folder has been checked.
    const std::vector<uint8_t> wideCanvas(70000u * 4, 0);
    EXPECT_FALSE(CompressCMYKJPEG(tooWide, 70000, 1, wideCanvas.data()));
    EXPECT_FALSE(tooWide.error.empty());
    // Neither failure leaves anything in the scratch folder, not even a partial file.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}
