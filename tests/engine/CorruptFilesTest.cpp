// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged, hostile and mislabelled files: a clear failure (or a complete image), never a crash,
// a hang, a partial output or a leftover temporary file.

#include "FitRequest.h"
#include "ImageConversion.h"
#include "ImageSource.h"
#include "TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <set>
#include <vips/vips8>

namespace {

// Points the temporary folder at a fresh one for the life of the object, so that a test can see
// every intermediate file the engine leaves behind, whatever else runs at the same time.
class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder()
    {
        const char* old = std::getenv("TMPDIR");
        m_old = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("TMPDIR", m_folder.path().c_str(), 1);
    }
    ~PrivateTemporaryFolder()
    {
        if (m_old)
            setenv("TMPDIR", m_old->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    bool empty() const { return std::filesystem::is_empty(m_folder.path()); }

private:
    ScratchFolder m_folder;
    std::optional<std::string> m_old;
};

TEST(CorruptFiles, EveryDamagedFileFailsCleanlyOrConvertsWhole)
{
    // Files whose damage must be reported rather than papered over with grey.
    const std::set<std::string> mustFail = {
        "jpeg-truncated.jpg",
        "jpeg-truncated-small.jpg",
        "jpeg-corrupt-header.jpg",
        "jpeg-huge-dimensions.jpg",
        "png-truncated.png",
        "png-broken.png",
        "gif-bomb.gif",
        "psd-bomb.psd",
        "jp2-truncated.jp2",
        "exr-incomplete.exr",
        "icns-oom.icns",
        "dng-no-pixel-data.dng",
        "not-really-webp.webp",
        "tiff-corrupt-data.tif",
    };
    ScratchFolder folder;
    PrivateTemporaryFolder temporary;
    for (const auto& entry : std::filesystem::directory_iterator(testData("corrupt"))) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ImageConversion request = fitRequest(64, 64);
        request.sourceURL = entry.path();
        request.destinationURL = folder / name;
        std::string reason;
        const bool written = PerformImageConversion(&request, &reason);
        if (mustFail.count(name)) {
            EXPECT_FALSE(written);
        }
        if (written) {
            EXPECT_TRUE(std::filesystem::file_size(folder / name) > 0);
        } else {
            EXPECT_FALSE(reason.empty());
            EXPECT_FALSE(std::filesystem::exists(folder / name));
        }
    }
    // Nothing but finished outputs in the folder, and no intermediate left in the temp folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.');
    EXPECT_TRUE(temporary.empty());
}

TEST(CorruptFiles, CrashingDecoderInputsAreRefusedBeforeDecoding)
{
    // libvips' ImageMagick bridge aborts the process on five-channel images. Photoshop
    // documents are read another way; other formats it reads are refused before decoding.
    ScratchFolder folder;
    ASSERT_EQ(std::system(("convert -size 4x4 xc:cyan -colorspace CMYK -alpha on '"
                  + (folder / "cmyka.miff").string() + "'")
                              .c_str()),
        0);
    ImageConversion request = fitRequest(64, 64);
    request.sourceURL = folder / "cmyka.miff";
    request.destinationURL = folder / "x.jpg";
    std::string reason;
    EXPECT_FALSE(PerformImageConversion(&request, &reason));
    EXPECT_NE(reason.find("channels"), std::string::npos);
}

TEST(CorruptFiles, WebPNamesThatHoldNoWebP)
{
    ScratchFolder folder;
    PrivateTemporaryFolder temporary;
    {
        std::ofstream(folder / "empty.webp");
        std::ofstream(folder / "upper.WEBP") << "RIFF\x10\0\0\0WEBPVP8 garbage";
    }
    for (const char* name : { "empty.webp", "upper.WEBP" }) {
        SCOPED_TRACE(name);
        ImageConversion request = fitRequest(64, 64);
        request.sourceURL = folder / name;
        request.destinationURL = folder / (std::string("out-") + name);
        std::string reason;
        EXPECT_FALSE(PerformImageConversion(&request, &reason));
        EXPECT_FALSE(reason.empty());
    }
    EXPECT_TRUE(temporary.empty());
}

TEST(ImageSourceProbe, DisplayedSizeFollowsTheOrientation)
{
    struct Case {
        const char* file;
        int32_t orientation;
        double width, height;
    };
    const Case cases[] = {
        { "orientation/jpeg/landscape-1.jpg", 1, 1800, 1200 },
        { "orientation/jpeg/landscape-3.jpg", 3, 1800, 1200 },
        { "orientation/jpeg/landscape-5.jpg", 5, 1800, 1200 },
        { "orientation/jpeg/landscape-6.jpg", 6, 1800, 1200 },
        { "orientation/jpeg/landscape-7.jpg", 7, 1800, 1200 },
        { "orientation/jpeg/landscape-8.jpg", 8, 1800, 1200 },
        { "orientation/jpeg/landscape-0-untagged.jpg", 1, 1800, 1200 },
        { "formats/png/rgb.png", 0, 128, 128 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ImageSourceInfo info;
        ASSERT_TRUE(OpenImageSourceInfo(info, testData(c.file))) << info.error;
        EXPECT_EQ(info.orientation, c.orientation);
        EXPECT_EQ(DisplayedWidth(info), c.width);
        EXPECT_EQ(DisplayedHeight(info), c.height);
        ReleaseImageSourceInfo(info);
        EXPECT_EQ(DisplayedWidth(info), 0.0);
    }
    ImageSourceInfo info;
    ASSERT_TRUE(OpenImageSourceInfo(info, testData("metadata/dpi/jpeg-300dpi.jpg")));
    EXPECT_NEAR(ResolutionX(info), 300.0, 0.01);
    // The JP2 resolution box, which libvips does not read: 2834 pixels per metre here.
    ASSERT_TRUE(OpenImageSourceInfo(info, testData("formats/jpeg2000/rgb-lossless.jp2")));
    EXPECT_NEAR(ResolutionX(info), 2834 * 0.0254, 1e-6);
    ASSERT_TRUE(OpenImageSourceInfo(info, testData("alpha/jp2-rgba.jp2")));
    EXPECT_EQ(ResolutionX(info), 72.0);
    EXPECT_FALSE(OpenImageSourceInfo(info, testData("corrupt/not-really-webp.webp")));
    EXPECT_FALSE(info.error.empty());
}

} // namespace

namespace {

// A WebP bitstream without its RIFF container is not recognised by the main decoder; libwebp
// reads it, through the temporary TIFF, and the output is still WebP.
TEST(WebPRoute, BareBitstreamIsReadThroughTheIntermediate)
{
    std::ifstream in(testData("formats/webp/lossless-alpha.webp"), std::ios::binary);
    const std::vector<char> file(
        (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(file.size(), 20u);
    ASSERT_EQ(std::string(file.data() + 12, 4), "VP8L");
    const uint32_t length = static_cast<uint8_t>(file[16]) | static_cast<uint8_t>(file[17]) << 8
        | static_cast<uint8_t>(file[18]) << 16
        | static_cast<uint32_t>(static_cast<uint8_t>(file[19])) << 24;
    ASSERT_LE(20u + length, file.size());

    ScratchFolder folder;
    PrivateTemporaryFolder temporary;
    {
        std::ofstream out(folder / "bare.webp", std::ios::binary);
        out.write(file.data() + 20, length);
    }
    ImageConversion request = fitRequest(64, 64);
    request.sourceURL = folder / "bare.webp";
    request.destinationURL = folder / "out.webp";
    std::string reason;
    testing::internal::CaptureStderr();
    const bool written = PerformImageConversion(&request, &reason);
    const std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(written) << reason;
    EXPECT_NE(messages.find("Saved file "), std::string::npos);
    const vips::VImage out = vips::VImage::new_from_file((folder / "out.webp").c_str());
    EXPECT_EQ(out.get_string("vips-loader"), std::string("webpload"));
    EXPECT_EQ(out.width(), 63);
    EXPECT_EQ(out.height(), 64);
    EXPECT_EQ(out.bands(), 4);
    EXPECT_TRUE(temporary.empty());
}

} // namespace
