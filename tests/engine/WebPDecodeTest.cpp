// SPDX-License-Identifier: GPL-3.0-or-later
#include "WebPDecode.h"

#include "TestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <vector>
#include <vips/vips8>
#include <webp/decode.h>

namespace {

// Reads the whole file. A file that cannot be opened leaves the stream failed, so the iterator
// pair is empty and so is the result.
std::vector<uint8_t> readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The temporary stream is flushed and closed at the end of the statement.
void writeBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

struct DecodeRun {
    // Starts at -1 so that a run which never sets the status cannot pass for 0.
    int status = -1;
    std::string messages; // what went to stderr
};

// Captures stderr only around DecodeWebPToTIFF, so messages holds exactly what the decoder
// printed. A failed config init is recorded, but the decode still runs.
DecodeRun decode(const std::vector<uint8_t>& bytes, const std::filesystem::path& output)
{
    WebPDecoderConfig config;
    EXPECT_TRUE(WebPInitDecoderConfig(&config));
    DecodeRun run;
    testing::internal::CaptureStderr();
    run.status = DecodeWebPToTIFF(bytes.data(), bytes.size(), &config, output);
    run.messages = testing::internal::GetCapturedStderr();
    return run;
}

// A minimal reader of the first directory of a little-endian TIFF with SHORT and LONG tags, to
// see the tags and the stored pixel bytes as written (libvips would unpremultiply them).
class TiffDirectory {
public:
    // Bytes 4 to 7 hold the offset of the first directory. That directory starts with a 2-byte
    // entry count followed by 12-byte entries, and each tag is mapped to its entry's offset: with
    // the directory at 8, entry 1 sits at 8 + 2 + 12 = 22. The byte-order mark is not checked, and
    // every read goes through at(), which throws on a short file.
    explicit TiffDirectory(std::vector<uint8_t> bytes)
        : m_bytes(std::move(bytes))
    {
        const uint32_t ifd = u32(4);
        for (uint16_t i = 0; i < u16(ifd); ++i) {
            const size_t entry = ifd + 2 + 12u * i;
            m_entries[u16(entry)] = entry;
        }
    }

    bool has(uint16_t tag) const { return m_entries.count(tag) != 0; }

    // Type 3 (SHORT) is read as 2 bytes, and any other type as 4. When count × size fits in 4
    // bytes, the values sit in the entry's own value field at entry + 8; otherwise that field
    // holds their offset. Three BitsPerSample SHORTs take 6 bytes, so they are reached through the
    // offset.
    std::vector<uint32_t> values(uint16_t tag) const
    {
        const size_t entry = m_entries.at(tag);
        const bool isShort = u16(entry + 2) == 3;
        const uint32_t count = u32(entry + 4);
        const size_t at = count * (isShort ? 2u : 4u) <= 4 ? entry + 8 : u32(entry + 8);
        std::vector<uint32_t> result;
        for (uint32_t k = 0; k < count; ++k)
            result.push_back(isShort ? u16(at + 2 * k) : u32(at + 4 * k));
        return result;
    }

    // at(0) throws when the tag has no values.
    uint32_t value(uint16_t tag) const { return values(tag).at(0); }

    // Joins the strips named by StripOffsets (273) and StripByteCounts (279) in order. A strip
    // reaching past the end of the file is reported as a failure and skipped rather than read.
    std::vector<uint8_t> pixels() const
    {
        const auto offsets = values(273);
        const auto counts = values(279);
        std::vector<uint8_t> result;
        for (size_t s = 0; s < offsets.size() && s < counts.size(); ++s) {
            if (size_t(offsets[s]) + counts[s] > m_bytes.size())
                ADD_FAILURE() << "strip " << s << " beyond the end of the file";
            else
                result.insert(result.end(), m_bytes.begin() + offsets[s],
                    m_bytes.begin() + offsets[s] + counts[s]);
        }
        return result;
    }

private:
    // Little-endian: the low byte comes first, and u32 puts the second 16-bit half on top.
    uint16_t u16(size_t at) const { return uint16_t(m_bytes.at(at) | m_bytes.at(at + 1) << 8); }
    uint32_t u32(size_t at) const { return u16(at) | uint32_t(u16(at + 2)) << 16; }

    std::vector<uint8_t> m_bytes;
    std::map<uint16_t, size_t> m_entries;
};

// libvips gives resolution in pixels per millimetre, so 72 dpi is 72 / 25.4, about 2.835.
constexpr double k72DpiInPixelsPerMm = 72.0 / 25.4;

} // namespace

TEST(WebPDecode, OpaqueBitstreamGivesRgbTiffAt72Dpi)
{
    ScratchFolder scratch;
    const auto output = scratch / "out.tif";
    const auto webp = readBytes(testData("formats/webp/lossy.webp"));
    ASSERT_FALSE(webp.empty());

    const DecodeRun run = decode(webp, output);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.messages, "Saved file " + output.string() + "\n");

    const auto bytes = readBytes(output);
    ASSERT_GE(bytes.size(), 8u);
    // "II" marks little-endian byte order, which TiffDirectory assumes, and '*' is the TIFF magic
    // number 42.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), std::string("II*\0", 4));
    const TiffDirectory tiff(bytes);
    // BitsPerSample (258) is three 8-bit samples, and SamplesPerPixel (277) is 3.
    EXPECT_EQ(tiff.values(258), std::vector<uint32_t>({ 8, 8, 8 }));
    EXPECT_EQ(tiff.value(259), 1u); // no compression
    EXPECT_EQ(tiff.value(262), 2u); // RGB
    EXPECT_EQ(tiff.value(277), 3u);
    EXPECT_EQ(tiff.value(284), 1u); // chunky
    EXPECT_EQ(tiff.value(296), 2u); // inch
    EXPECT_FALSE(tiff.has(338)); // no extra samples

    vips::VImage image = vips::VImage::new_from_file(output.c_str());
    EXPECT_EQ(image.width(), 100);
    EXPECT_EQ(image.height(), 100);
    EXPECT_EQ(image.bands(), 3);
    EXPECT_EQ(image.format(), VIPS_FORMAT_UCHAR);
    EXPECT_NEAR(image.xres(), k72DpiInPixelsPerMm, 1e-6);
    EXPECT_NEAR(image.yres(), k72DpiInPixelsPerMm, 1e-6);

    // The pixels are libwebp's own RGB decoding, unchanged.
    int width = 0;
    int height = 0;
    // The reference is libwebp's own RGB decode, so the stored pixels must match it byte for byte.
    uint8_t* expected = WebPDecodeRGB(webp.data(), webp.size(), &width, &height);
    ASSERT_NE(expected, nullptr);
    size_t size = 0;
    void* stored = image.write_to_memory(&size);
    ASSERT_EQ(size, size_t(width) * height * 3);
    EXPECT_EQ(0, std::memcmp(stored, expected, size));
    // write_to_memory's buffer is freed with g_free, and libwebp's buffer with WebPFree.
    g_free(stored);
    WebPFree(expected);
}

TEST(WebPDecode, AlphaBitstreamGivesPremultipliedRgbaTiff)
{
    ScratchFolder scratch;
    const auto output = scratch / "out.tif";
    const auto bytes = readBytes(testData("formats/webp/lossless-alpha.webp"));

    const DecodeRun run = decode(bytes, output);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.messages, "Saved file " + output.string() + "\n");

    // The pixels are read from the raw strips, not through libvips, so the premultiplied values
    // are seen as written.
    const TiffDirectory tiff(readBytes(output));
    EXPECT_EQ(tiff.values(258), std::vector<uint32_t>({ 8, 8, 8, 8 }));
    EXPECT_EQ(tiff.value(277), 4u);
    EXPECT_EQ(tiff.value(338), 1u); // associated alpha
    // 386 × 395 × 4 bytes is far more than one strip.
    EXPECT_GT(tiff.values(273).size(), 1u);

    vips::VImage image = vips::VImage::new_from_file(output.c_str());
    EXPECT_EQ(image.width(), 386);
    EXPECT_EQ(image.height(), 395);
    EXPECT_EQ(image.bands(), 4);
    EXPECT_NEAR(image.xres(), k72DpiInPixelsPerMm, 1e-6);

    int width = 0;
    int height = 0;
    uint8_t* straight = WebPDecodeRGBA(bytes.data(), bytes.size(), &width, &height);
    ASSERT_NE(straight, nullptr);
    const std::vector<uint8_t> stored = tiff.pixels();
    ASSERT_EQ(stored.size(), size_t(width) * height * 4);
    int semiTransparent = 0;
    // Each colour must be within 1 of straight × alpha / 255. For example, 200 at alpha 128 is
    // 100.39, so 100 or 101 passes. The alpha itself must be unchanged.
    for (size_t p = 0; p < stored.size(); p += 4) {
        const int alpha = straight[p + 3];
        ASSERT_EQ(stored[p + 3], alpha) << "pixel " << p / 4;
        if (alpha > 0 && alpha < 255)
            ++semiTransparent;
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(stored[p + c], straight[p + c] * alpha / 255.0, 1.0) << "pixel " << p / 4;
    }
    // Requires at least one pixel with alpha strictly between 0 and 255. At alpha 255 the straight
    // and premultiplied values are equal, so such pixels alone would not exercise the scaling.
    EXPECT_GT(semiTransparent, 0) << "the sample no longer shows premultiplication";
    WebPFree(straight);
}

TEST(WebPDecode, AnimatedBitstreamPrintsTheMessageAndWritesNothing)
{
    ScratchFolder scratch;
    const auto output = scratch / "out.tif";
    const DecodeRun run = decode(readBytes(testData("animated/webp-lossless.webp")), output);
    // The notice is printed, yet the status is still 0 and no file is made.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.messages,
        "Error! Decoding of an animated WebP file is not supported.\n"
        "       Use webpmux to extract the individual frames or\n"
        "       vwebp to view this image.\n");
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST(WebPDecode, UnreadableHeaderGivesNonzeroStatus)
{
    ScratchFolder scratch;
    const auto output = scratch / "out.tif";
    const auto lossy = readBytes(testData("formats/webp/lossy.webp"));
    // The inputs are an empty buffer, a file that is not WebP, and a lossy file cut to 20 bytes.
    // Each must give a nonzero status and print nothing.
    const std::vector<std::vector<uint8_t>> inputs = {
        {}, readBytes(testData("corrupt/not-really-webp.webp")),
        std::vector<uint8_t>(lossy.begin(), lossy.begin() + 20), // cut inside the header
    };
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        const DecodeRun run = decode(inputs[i], output);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.messages, "");
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

TEST(WebPDecode, TruncatedPixelDataGivesStatusZeroAndNoFile)
{
    ScratchFolder scratch;
    const auto output = scratch / "out.tif";
    auto bytes = readBytes(testData("formats/webp/lossless-alpha.webp"));
    // Half the file keeps the header readable, so unlike the cases above the status is 0, but no
    // file is written and nothing is printed.
    bytes.resize(bytes.size() / 2);
    const DecodeRun run = decode(bytes, output);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.messages, "");
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST(WebPDecode, OutputThatCannotBeOpenedIsReported)
{
    ScratchFolder scratch;
    // The parent folder does not exist, so opening fails. The failure is only printed, and the
    // status stays 0.
    const auto output = scratch / "missing-folder" / "out.tif";
    const DecodeRun run = decode(readBytes(testData("formats/webp/lossy.webp")), output);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.messages, "Error opening output file " + output.string() + "\n");
}

TEST(WebPDecode, FailedWriteIsReportedAndLeavesTheSpecialFileAlone)
{
    const std::filesystem::path full = "/dev/full";
    // /dev/full opens but fails every write. Hosts without it skip the test.
    if (!std::filesystem::is_character_file(full))
        GTEST_SKIP() << "no /dev/full";
    const DecodeRun run = decode(readBytes(testData("formats/webp/lossy.webp")), full);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.messages, "Error writing file /dev/full !!\n");
    // The path must still be a character device afterwards, so the failed write did not remove or
    // replace it with a regular file.
    EXPECT_TRUE(std::filesystem::is_character_file(full));
}

TEST(WebPDecode, ProbeWebPSize)
{
    ScratchFolder scratch;
    writeBytes(scratch / "empty.webp", "");
    struct Case {
        std::filesystem::path file;
        bool read;
        int width;
        int height;
    };
    // An empty file, a missing file and a folder give false. A readable file that is not WebP
    // gives true with the sizes left at 0. The animated file reports 400 × 400.
    const Case cases[] = {
        { scratch / "empty.webp", false, 0, 0 },
        { scratch / "missing.webp", false, 0, 0 },
        { scratch.path(), false, 0, 0 },
        { testData("corrupt/not-really-webp.webp"), true, 0, 0 },
        { testData("formats/webp/lossy.webp"), true, 100, 100 },
        { testData("formats/webp/lossless-alpha.webp"), true, 386, 395 },
        { testData("animated/webp-lossless.webp"), true, 400, 400 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        int width = 0;
        int height = 0;
        EXPECT_EQ(ProbeWebPSize(c.file, &width, &height), c.read);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST(WebPDecode, WebPIsLossless)
{
    // Only the two files marked true are lossless, one of them under corrupt/. Lossy files with or
    // without alpha, the animated file, a file that is not WebP and a missing file all give false.
    const std::pair<const char*, bool> cases[] = {
        { "formats/webp/lossless-alpha.webp", true },
        { "corrupt/webp-bad.webp", true },
        { "formats/webp/lossy.webp", false },
        { "formats/webp/lossy-alpha.webp", false },
        { "animated/webp-lossless.webp", false },
        { "corrupt/not-really-webp.webp", false },
        { "formats/png/missing-file.png", false },
    };
    for (const auto& [file, lossless] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(WebPIsLossless(testData(file)), lossless);
    }
}
