// SPDX-License-Identifier: GPL-3.0-or-later
#include "WebPDecode.h"

#include "FileHelpers.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <webp/decode.h>

namespace {

// Larger bitstreams are refused before decoding; libwebp's own side limit (16383) keeps real
// files below this, the check guards the arithmetic of the writer.
constexpr uint64_t kMaxDecodedPixels = 1'000'000'000;

// Files larger than this are treated as unreadable instead of being read into memory.
constexpr uint64_t kMaxWebPFileBytes = 256ull * 1024 * 1024;

// About 64 KiB of pixels per strip: small enough for readers that load a strip at a time,
// large enough to keep the strip tables short.
constexpr uint64_t kTargetStripBytes = 64 * 1024;

constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
constexpr uint16_t kTypeRational = 5;

// Little-endian TIFF assembly. The header and directory are built in memory; the pixel rows
// are then written straight from the decoded buffer.
class TiffHeaderBuilder {
public:
    void put16(uint16_t v)
    {
        m_bytes.push_back(static_cast<uint8_t>(v));
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void put32(uint32_t v)
    {
        put16(static_cast<uint16_t>(v));
        put16(static_cast<uint16_t>(v >> 16));
    }
    void entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t valueOrOffset)
    {
        put16(tag);
        put16(type);
        put32(count);
        if (type == kTypeShort && count == 1) {
            // A single SHORT sits in the first two bytes of the value field.
            put16(static_cast<uint16_t>(valueOrOffset));
            put16(0);
        } else {
            put32(valueOrOffset);
        }
    }
    std::vector<uint8_t>& bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

enum class TiffWrite {
    Unusable, // the decoded buffer cannot be described; nothing was opened
    OpenFailed,
    WriteFailed, // the file was opened, and a write, the flush or the close failed
    Saved,
};

// Writes the decoded RGB or premultiplied RGBA buffer as an uncompressed baseline TIFF at 72 dpi.
TiffWrite writeTiff(const WebPRGBABuffer& buffer, uint32_t width, uint32_t height, uint32_t samples,
    const std::filesystem::path& outputPath)
{
    const uint64_t rowBytes = uint64_t(width) * samples;
    if (width == 0 || height == 0 || buffer.rgba == nullptr || buffer.stride < 0
        || static_cast<uint64_t>(buffer.stride) < rowBytes
        || buffer.size < uint64_t(buffer.stride) * (height - 1) + rowBytes)
        return TiffWrite::Unusable;

    const uint64_t rowsPerStrip64 = std::max<uint64_t>(1, kTargetStripBytes / rowBytes);
    const uint32_t rowsPerStrip = static_cast<uint32_t>(std::min<uint64_t>(rowsPerStrip64, height));
    const uint32_t stripCount = (height + rowsPerStrip - 1) / rowsPerStrip;

    const uint32_t entryCount = samples == 4 ? 14 : 13;
    const uint32_t ifdOffset = 8;
    const uint32_t ifdSize = 2 + 12 * entryCount + 4;
    // Out-of-line values follow the directory: BitsPerSample, the two rationals, then the strip
    // tables when there is more than one strip.
    const uint32_t bitsOffset = ifdOffset + ifdSize;
    const uint32_t xResOffset = bitsOffset + 2 * samples;
    const uint32_t yResOffset = xResOffset + 8;
    const uint32_t tablesOffset = yResOffset + 8;
    const uint32_t tableBytes = stripCount > 1 ? 4 * stripCount : 0;
    const uint32_t offsetsTable = tablesOffset;
    const uint32_t countsTable = tablesOffset + tableBytes;
    const uint64_t pixelOffset = uint64_t(countsTable) + tableBytes;
    if (pixelOffset + rowBytes * height > std::numeric_limits<uint32_t>::max())
        return TiffWrite::Unusable;

    TiffHeaderBuilder tiff;
    try {
        auto& out = tiff.bytes();
        out.reserve(static_cast<size_t>(pixelOffset));
        out.push_back('I');
        out.push_back('I');
        tiff.put16(42);
        tiff.put32(ifdOffset);

        const uint32_t firstStripBytes = static_cast<uint32_t>(rowBytes * rowsPerStrip);
        tiff.put16(static_cast<uint16_t>(entryCount));
        tiff.entry(256, kTypeLong, 1, width); // ImageWidth
        tiff.entry(257, kTypeLong, 1, height); // ImageLength
        tiff.entry(258, kTypeShort, samples, bitsOffset); // BitsPerSample
        tiff.entry(259, kTypeShort, 1, 1); // Compression: none
        tiff.entry(262, kTypeShort, 1, 2); // PhotometricInterpretation: RGB
        tiff.entry(273, kTypeLong, stripCount,
            stripCount > 1 ? offsetsTable : static_cast<uint32_t>(pixelOffset)); // StripOffsets
        tiff.entry(277, kTypeShort, 1, samples); // SamplesPerPixel
        tiff.entry(278, kTypeLong, 1, rowsPerStrip); // RowsPerStrip
        tiff.entry(279, kTypeLong, stripCount,
            stripCount > 1 ? countsTable : firstStripBytes); // StripByteCounts
        tiff.entry(282, kTypeRational, 1, xResOffset); // XResolution
        tiff.entry(283, kTypeRational, 1, yResOffset); // YResolution
        tiff.entry(284, kTypeShort, 1, 1); // PlanarConfiguration: chunky
        tiff.entry(296, kTypeShort, 1, 2); // ResolutionUnit: inch
        if (samples == 4)
            tiff.entry(338, kTypeShort, 1, 1); // ExtraSamples: associated alpha
        tiff.put32(0); // no further directory

        for (uint32_t i = 0; i < samples; ++i)
            tiff.put16(8);
        for (int i = 0; i < 2; ++i) {
            tiff.put32(72);
            tiff.put32(1);
        }
        if (stripCount > 1) {
            for (uint32_t s = 0; s < stripCount; ++s)
                tiff.put32(static_cast<uint32_t>(pixelOffset + uint64_t(s) * firstStripBytes));
            for (uint32_t s = 0; s < stripCount; ++s) {
                const uint32_t rows = std::min(rowsPerStrip, height - s * rowsPerStrip);
                tiff.put32(static_cast<uint32_t>(rowBytes * rows));
            }
        }
    } catch (const std::exception&) {
        return TiffWrite::Unusable;
    }

    std::FILE* file = std::fopen(outputPath.c_str(), "wb");
    if (!file)
        return TiffWrite::OpenFailed;
    bool ok = std::fwrite(tiff.bytes().data(), 1, tiff.bytes().size(), file) == tiff.bytes().size();
    for (uint32_t y = 0; ok && y < height; ++y) {
        const uint8_t* row = buffer.rgba + uint64_t(buffer.stride) * y;
        ok = std::fwrite(row, 1, static_cast<size_t>(rowBytes), file) == rowBytes;
    }
    if (std::fclose(file) != 0)
        ok = false;
    return ok ? TiffWrite::Saved : TiffWrite::WriteFailed;
}

} // namespace

int DecodeWebPToTIFF(const uint8_t* data, size_t length, WebPDecoderConfig* config,
    const std::filesystem::path& outputPath)
{
    WebPDecoderConfig localConfig;
    if (!config) {
        if (!WebPInitDecoderConfig(&localConfig))
            return VP8_STATUS_INVALID_PARAM;
        config = &localConfig;
    }
    if (!data)
        return VP8_STATUS_NOT_ENOUGH_DATA;

    const VP8StatusCode status = WebPGetFeatures(data, length, &config->input);
    if (status != VP8_STATUS_OK)
        return status;

    if (config->input.has_animation) {
        std::fprintf(stderr,
            "Error! Decoding of an animated WebP file is not supported.\n"
            "       Use webpmux to extract the individual frames or\n"
            "       vwebp to view this image.\n");
    }

    const uint64_t pixels = uint64_t(config->input.width) * uint64_t(config->input.height);
    if (pixels > kMaxDecodedPixels) {
        WebPFreeDecBuffer(&config->output);
        return 0;
    }

    const bool hasAlpha = config->input.has_alpha != 0;
    config->output.colorspace = hasAlpha ? MODE_rgbA : MODE_RGB;

    if (WebPDecode(data, length, config) == VP8_STATUS_OK) {
        const TiffWrite result = config->output.width > 0 && config->output.height > 0
            ? writeTiff(config->output.u.RGBA, static_cast<uint32_t>(config->output.width),
                static_cast<uint32_t>(config->output.height), hasAlpha ? 4 : 3, outputPath)
            : TiffWrite::Unusable;
        switch (result) {
        case TiffWrite::Saved:
            std::fprintf(stderr, "Saved file %s\n", outputPath.c_str());
            break;
        case TiffWrite::OpenFailed:
            std::fprintf(stderr, "Error opening output file %s\n", outputPath.c_str());
            break;
        case TiffWrite::WriteFailed: {
            std::fprintf(stderr, "Error writing file %s !!\n", outputPath.c_str());
            // Only a regular file is ours to remove: a device or other special path given as
            // the output stays where it is.
            std::error_code ec;
            if (std::filesystem::is_regular_file(std::filesystem::symlink_status(outputPath, ec)))
                std::filesystem::remove(outputPath, ec);
            break;
        }
        case TiffWrite::Unusable:
            std::fprintf(stderr, "Error writing file %s !!\n", outputPath.c_str());
            break;
        }
    }
    WebPFreeDecBuffer(&config->output);
    return 0;
}

bool ProbeWebPSize(const std::filesystem::path& file, int* width, int* height)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, kMaxWebPFileBytes, bytes) || bytes.empty())
        return false;
    WebPDecoderConfig config;
    if (WebPInitDecoderConfig(&config)
        && WebPGetFeatures(bytes.data(), bytes.size(), &config.input) == VP8_STATUS_OK) {
        if (width)
            *width = config.input.width;
        if (height)
            *height = config.input.height;
    }
    return true;
}

bool WebPIsLossless(const std::filesystem::path& file)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, kMaxWebPFileBytes, bytes) || bytes.empty())
        return false;
    WebPBitstreamFeatures features;
    return WebPGetFeatures(bytes.data(), bytes.size(), &features) == VP8_STATUS_OK
        && features.has_animation == 0 && features.format == 2;
}
