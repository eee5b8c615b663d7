// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawDecoder.h"

#include "TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vips/vips8>

namespace {

constexpr uint64_t kNoLimit = UINT64_MAX;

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

TEST(RawDecoder, DevelopsRealFilesToTheProbedSize)
{
    for (const RawFile& file : kRawFiles) {
        SCOPED_TRACE(file.path);
        int width = 0;
        int height = 0;
        std::string reason;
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
        EXPECT_NEAR(image.xres(), 72 / 25.4, 1e-9);
        EXPECT_NEAR(image.yres(), 72 / 25.4, 1e-9);
        // A real picture, not a blank buffer.
        EXPECT_GT(image.avg(), 10.0);
        EXPECT_LT(image.avg(), 245.0);
        EXPECT_GT(image.deviate(), 10.0);
    }
}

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

TEST(RawDecoder, PixelLimitAppliesToTheDevelopedSize)
{
    const auto dng = testData("raw/bayer-14bit.dng");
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
            EXPECT_NE(reason.find("limit"), std::string::npos) << reason;
            EXPECT_EQ(image.get_image(), nullptr); // `out` is untouched
        }
    }
}

TEST(RawDecoder, BrokenAndForeignFilesFailWithAReason)
{
    ScratchFolder folder;
    std::filesystem::copy_file(testData("formats/jpeg/rgb-baseline.jpg"), folder / "photo.dng");
    std::ofstream(folder / "empty.nef").close();
    {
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
        EXPECT_FALSE(DecodeCameraRaw(c.file, true, kNoLimit, image, nullptr));
    }

    // Probing reads only the header, so it fails for the files whose header is bad.
    for (const auto& file : { folder / "photo.dng", folder / "text.cr2", folder / "empty.nef" }) {
        SCOPED_TRACE(file.string());
        int width = -1;
        int height = -1;
        std::string reason;
        EXPECT_FALSE(ProbeCameraRaw(file, width, height, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
    }
}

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
