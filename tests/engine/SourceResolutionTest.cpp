// SPDX-License-Identifier: GPL-3.0-or-later
// The resolution read from sources of every format Kestrane reads: a file that records none, or
// only an aspect ratio (unit "none"), is 72 dpi, as the program's default says; a recorded one is
// read in its unit. It shows in the probe (the window's preview), in a size given in inches, and
// in the output. The sources are written by libvips and edited by exiftool.

#include "SourceResolution.h"

#include "FitRequest.h"
#include "ImageConversion.h"
#include "ImageSource.h"
#include "ShellCommand.h"
#include "TestSupport.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <vips/vips8>

namespace {

struct Case {
    const char* name;
    const char* suffix; // libvips' writer, or a file of tests/data
    const char* edit; // exiftool's arguments, or empty
    double dpi; // what the file records; 72 when it records none
};

// Pixels per metre as dots per inch.
constexpr double perMetre(double pixels)
{
    return pixels * 0.0254;
}

const Case kCases[] = {
    // Formats without a place for a resolution, or files that leave it out.
    { "png_without_pHYs", ".png", "-PNG-pHYs:all=", 72.0 },
    { "gif", ".gif", "", 72.0 },
    { "webp", ".webp", "", 72.0 },
    { "heic", ".heic", "", 72.0 },
    { "ppm", ".ppm", "", 72.0 },
    { "bmp_without_resolution", ".bmp", "", 72.0 },
    { "targa", "formats/tga/rgb24-uncompressed.tga", "", 72.0 },
    { "jp2_without_resolution_box", ".jp2", "", 72.0 },
    { "tiff_without_resolution_tags", ".tif",
        "-IFD0:ResolutionUnit= -IFD0:XResolution= -IFD0:YResolution=", 72.0 },
    // Unit "none": an aspect ratio only.
    { "png_pHYs_unit_none", ".png", "-PixelUnits=Unknown -PixelsPerUnitX=5000 -PixelsPerUnitY=5000",
        72.0 },
    { "tiff_unit_none", ".tif",
        "-IFD0:ResolutionUnit=none -IFD0:XResolution=300 -IFD0:YResolution=300", 72.0 },
    { "float_tiff_unit_none", "color/float/tiff-rgb-float16.tif",
        "-IFD0:ResolutionUnit=none -Photoshop:all=", 72.0 },
    { "jpeg_jfif_unit_none", ".jpg",
        "-IFD0:ResolutionUnit= -IFD0:XResolution= -IFD0:YResolution= "
        "-JFIF:ResolutionUnit=none -JFIF:XResolution=3 -JFIF:YResolution=2",
        72.0 },
    { "jpeg_exif_unit_none", ".jpg",
        "-JFIF:ResolutionUnit=none -JFIF:XResolution=1 -JFIF:YResolution=1 "
        "-IFD0:ResolutionUnit=none -IFD0:XResolution=240 -IFD0:YResolution=240",
        72.0 },
    { "jpeg_exif_unit_none_over_jfif_300dpi", ".jpg",
        "-JFIF:ResolutionUnit=inches -JFIF:XResolution=300 -JFIF:YResolution=300 "
        "-IFD0:ResolutionUnit=none -IFD0:XResolution=240 -IFD0:YResolution=240",
        300.0 },
    { "jpeg_exif_unit_none_over_jfif_dpcm", ".jpg",
        "-JFIF:ResolutionUnit=cm -JFIF:XResolution=40 -JFIF:YResolution=40 "
        "-IFD0:ResolutionUnit=none -IFD0:XResolution=240 -IFD0:YResolution=240",
        101.6 },
    { "png_exif_unit_none_without_pHYs", ".png",
        "-PNG-pHYs:all= -IFD0:ResolutionUnit=none -IFD0:XResolution=240 -IFD0:YResolution=240",
        72.0 },
    { "png_exif_unit_none_over_pHYs_300dpi", ".png",
        "-PixelUnits=meters -PixelsPerUnitX=11811 -PixelsPerUnitY=11811 "
        "-IFD0:ResolutionUnit=none -IFD0:XResolution=240 -IFD0:YResolution=240",
        perMetre(11811) },
    // Recorded resolutions, also those near libvips' defaults; EXIF's over PNG's and JFIF's.
    { "png_exif_180dpi_over_pHYs_300dpi", ".png",
        "-PixelUnits=meters -PixelsPerUnitX=11811 -PixelsPerUnitY=11811 "
        "-IFD0:ResolutionUnit=inches -IFD0:XResolution=180 -IFD0:YResolution=180",
        180.0 },
    { "png_pHYs_2834_per_metre", ".png",
        "-PixelUnits=meters -PixelsPerUnitX=2834 -PixelsPerUnitY=2834", perMetre(2834) },
    { "png_pHYs_1000_per_metre", ".png",
        "-PixelUnits=meters -PixelsPerUnitX=1000 -PixelsPerUnitY=1000", 25.4 },
    { "png_pHYs_300dpi", ".png", "-PixelUnits=meters -PixelsPerUnitX=11811 -PixelsPerUnitY=11811",
        perMetre(11811) },
    { "tiff_25_4dpi", ".tif",
        "-IFD0:ResolutionUnit=inches -IFD0:XResolution=25.4 -IFD0:YResolution=25.4", 25.4 },
    { "tiff_300dpi_default_unit", ".tif",
        "-IFD0:ResolutionUnit= -IFD0:XResolution=300 -IFD0:YResolution=300", 300.0 },
    { "tiff_cm", ".tif", "-IFD0:ResolutionUnit=cm -IFD0:XResolution=40 -IFD0:YResolution=40",
        101.6 },
    { "float_tiff_300dpi", "color/float/tiff-rgb-float16.tif", "", 300.0 },
    { "jpeg_jfif_300dpi", ".jpg",
        "-IFD0:ResolutionUnit= -IFD0:XResolution= -IFD0:YResolution= "
        "-JFIF:ResolutionUnit=inches -JFIF:XResolution=300 -JFIF:YResolution=300",
        300.0 },
    { "jpeg_exif_cm", ".jpg", "-IFD0:ResolutionUnit=cm -IFD0:XResolution=40 -IFD0:YResolution=40",
        101.6 },
};

class SourceResolution : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        if (RunShell("exiftool -ver").status != 0)
            GTEST_FAIL() << "exiftool is needed (scripts/install-deps.sh installs it)";
    }

    // A 400 × 300 picture in the case's format, stored at 50.8 dpi where the writer stores one,
    // or a copy of the test file, then edited.
    std::filesystem::path source()
    {
        const Case& c = GetParam();
        const std::filesystem::path suffix(c.suffix);
        const bool testFile = suffix.has_parent_path();
        const std::filesystem::path file
            = m_folder / ("source" + (testFile ? suffix.extension() : suffix).string());
        if (testFile) {
            std::filesystem::copy_file(testData(c.suffix), file);
        } else {
            (vips::VImage::black(400, 300, vips::VImage::option()->set("bands", 3)) + 128)
                .cast(VIPS_FORMAT_UCHAR)
                .copy(vips::VImage::option()
                          ->set("interpretation", VIPS_INTERPRETATION_sRGB)
                          ->set("xres", 2.0)
                          ->set("yres", 2.0))
                .write_to_file(file.c_str());
        }
        if (*c.edit) {
            const ShellRun edit = RunShell(std::string("exiftool -q -overwrite_original ") + c.edit
                + " '" + file.string() + "'");
            EXPECT_EQ(edit.status, 0) << edit.errors;
        }
        return file;
    }

    ScratchFolder m_folder;
};

TEST_P(SourceResolution, ReadWhereShownSizedAndWritten)
{
    const Case& c = GetParam();
    const std::filesystem::path file = source();

    ImageSourceInfo info;
    ASSERT_TRUE(OpenImageSourceInfo(info, file)) << info.error;
    EXPECT_NEAR(ResolutionX(info), c.dpi, 0.001);

    // 3 inches wide at the source's resolution, written as JPEG, which states it.
    ImageConversion request = fitRequest(3, 0);
    request.resize.scaleOption = kScaleFitWidth;
    request.resize.sizeFormatType = kUnitInches;
    request.resize.upsample = true;
    request.options.outputType = kImageTypeJPEG;
    request.sourceURL = file;
    request.destinationURL = m_folder / "out.jpg";
    std::string reason;
    ASSERT_TRUE(PerformImageConversion(&request, &reason)) << reason;
    const vips::VImage out = vips::VImage::new_from_file(request.destinationURL.c_str());
    EXPECT_EQ(out.width(), std::lround(3 * c.dpi));
    EXPECT_NEAR(out.xres() * 25.4, c.dpi, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Formats, SourceResolution, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The readers of the densities libvips reads wrongly, on damaged and foreign bytes.
TEST(SourceResolutionReaders, RefuseWhatIsNoResolution)
{
    ScratchFolder folder;
    const auto write = [&folder](const char* name, const std::string& bytes) {
        const std::filesystem::path file = folder / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    };
    using namespace std::string_literals;
    const std::string png = "\x89PNG\r\n\x1a\n"s;
    const std::string ihdr = "\0\0\0\x0dIHDR"s + std::string(13, '\x01') + "crc!"s;
    const std::string phys = "\0\0\0\x09pHYs\0\0\x2e\x23\0\0\x2e\x23\x01"s + "crc!"s;
    struct Bad {
        const char* name;
        std::string bytes;
        bool png;
    };
    const Bad cases[] = {
        { "empty", "", true },
        { "signature only", png, true },
        { "pHYs after the image data", png + ihdr + "\0\0\0\0IDATcrc!"s + phys, true },
        { "pHYs cut short", png + ihdr + phys.substr(0, 12), true },
        { "pHYs of the wrong length", png + ihdr + "\0\0\0\x08pHYs"s + std::string(12, '\x01'),
            true },
        { "chunk length beyond the file", png + "\xff\xff\xff\xf0IHDR"s, true },
        { "JPEG without JFIF", "\xff\xd8\xff\xe1\0\x04xx\xff\xda"s, false },
        { "JFIF cut short", "\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x02\x01"s, false },
        { "JFIF density zero", "\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x02\x01\0\0\0\0\0\0"s, false },
        { "segment length below two", "\xff\xd8\xff\xe0\0\x01"s, false },
        { "no JPEG", png + ihdr + phys, false },
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = write("bad", c.bytes);
        double x = -1.0;
        double y = -1.0;
        EXPECT_FALSE(c.png ? ReadPngResolution(file, x, y) : ReadJfifResolution(file, x, y));
        EXPECT_EQ(x, -1.0);
        EXPECT_EQ(y, -1.0);
    }
    // The same chunk, whole and before the image data, is read: 11811 per metre.
    double x = 0.0;
    double y = 0.0;
    ASSERT_TRUE(ReadPngResolution(write("good.png", png + ihdr + phys), x, y));
    EXPECT_NEAR(x, perMetre(11811), 1e-9);
    EXPECT_NEAR(y, perMetre(11811), 1e-9);
}

} // namespace
