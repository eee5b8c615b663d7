// SPDX-License-Identifier: GPL-3.0-or-later
#include "PsdWriter.h"

#include "EncoderBoundary.h"
#include "PhotoshopResources.h"

#include <cmath>
#include <cstring>
#include <glib.h>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

// Version 1 documents cannot be wider or taller than this.
constexpr int kMaxSide = 30000;

constexpr uint16_t kModeGray = 1;
constexpr uint16_t kModeRgb = 3;
constexpr uint16_t kModeCmyk = 4;

constexpr uint16_t kCompressionRaw = 0;
constexpr uint16_t kCompressionPackBits = 1;

constexpr uint16_t kResourceResolution = 0x03ED;
constexpr uint16_t kResourceIptc = 0x0404;
constexpr uint16_t kResourceIcc = 0x040F;
constexpr uint16_t kResourceExif = 0x0422;
constexpr uint16_t kResourceXmp = 0x0424;

// A reason for refusing the image; caught at the entry point.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};

void putU8(std::vector<uint8_t>& out, uint8_t value)
{
    out.push_back(value);
}

void putU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    putU16(out, static_cast<uint16_t>(value >> 16));
    putU16(out, static_cast<uint16_t>(value));
}

void putBytes(std::vector<uint8_t>& out, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

void patchU16(std::vector<uint8_t>& out, size_t at, uint16_t value)
{
    out[at] = static_cast<uint8_t>(value >> 8);
    out[at + 1] = static_cast<uint8_t>(value);
}

void patchU32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    patchU16(out, at, static_cast<uint16_t>(value >> 16));
    patchU16(out, at + 2, static_cast<uint16_t>(value));
}

// Writes a 32-bit section length counted from `start` to the current end, refusing sections
// that the format cannot describe.
void patchLength(std::vector<uint8_t>& out, size_t at, size_t start, const char* what)
{
    const size_t length = out.size() - start;
    if (length > std::numeric_limits<uint32_t>::max())
        throw Refusal(std::string("the ") + what + " exceeds the 4 GB a PSD file can hold");
    patchU32(out, at, static_cast<uint32_t>(length));
}

// Appends one row with PackBits: a header byte n of 0..127 copies the next n + 1 bytes, 129..255
// repeats the next byte 257 - n times.
void appendPackBits(std::vector<uint8_t>& out, const uint8_t* row, size_t size)
{
    size_t i = 0;
    while (i < size) {
        size_t run = 1;
        while (i + run < size && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 3) {
            putU8(out, static_cast<uint8_t>(257 - run));
            putU8(out, row[i]);
            i += run;
            continue;
        }
        // A literal stretch ends where a run of three starts, which pays for its own header.
        const size_t start = i;
        while (i < size && i - start < 128) {
            if (i + 2 < size && row[i] == row[i + 1] && row[i] == row[i + 2])
                break;
            ++i;
        }
        putU8(out, static_cast<uint8_t>(i - start - 1));
        putBytes(out, row + start, i - start);
    }
}

struct Layout {
    int width = 0;
    int height = 0;
    int bands = 0;
    int colourChannels = 0;
    bool alpha = false;
    bool sixteenBit = false;
    bool cmyk = false;
    uint16_t mode = 0;
};

Layout layoutOf(const vips::VImage& image)
{
    Layout layout;
    layout.width = image.width();
    layout.height = image.height();
    layout.bands = image.bands();
    if (layout.width > kMaxSide || layout.height > kMaxSide)
        throw Refusal(std::to_string(layout.width) + "x" + std::to_string(layout.height)
            + " pixels is larger than the " + std::to_string(kMaxSide)
            + " pixels a PSD allows on each side");
    switch (image.format()) {
    case VIPS_FORMAT_UCHAR:
        break;
    case VIPS_FORMAT_USHORT:
        layout.sixteenBit = true;
        break;
    default:
        throw Refusal(std::string("samples of type ")
            + vips_enum_nick(VIPS_TYPE_BAND_FORMAT, image.format())
            + " cannot be stored; convert to 8 or 16 bits");
    }
    const int bands = layout.bands;
    if (image.interpretation() == VIPS_INTERPRETATION_CMYK && (bands == 4 || bands == 5)) {
        layout.cmyk = true;
        layout.mode = kModeCmyk;
        layout.colourChannels = 4;
    } else if (bands == 1 || bands == 2) {
        layout.mode = kModeGray;
        layout.colourChannels = 1;
    } else if (bands == 3 || bands == 4) {
        layout.mode = kModeRgb;
        layout.colourChannels = 3;
    } else {
        throw Refusal(std::to_string(bands)
            + " bands cannot be stored; expected gray, RGB or CMYK, with optional alpha");
    }
    // The band after the colour bands can only be alpha, whatever the interpretation says.
    layout.alpha = bands > layout.colourChannels;
    return layout;
}

// Interleaved pixels as libvips lays them out, 8 or 16 bits a sample in machine order.
class Pixels {
public:
    Pixels(const vips::VImage& image, const Layout& layout)
        : m_layout(layout)
    {
        size_t size = 0;
        m_data.reset(static_cast<uint8_t*>(image.write_to_memory(&size)));
        const size_t expected = static_cast<size_t>(layout.width) * layout.height * layout.bands
            * (layout.sixteenBit ? 2 : 1);
        if (!m_data || size != expected)
            throw std::runtime_error("the pixels could not be computed");
    }

    // Sample `channel` of pixel `pixel` (row-major index) as written to the file: CMYK colour
    // is stored as 0 = full ink, and `matted` blends colour with white by the pixel's alpha.
    uint32_t sample(size_t pixel, int channel, bool matted) const
    {
        const uint32_t maximum = m_layout.sixteenBit ? 65535 : 255;
        uint32_t value = raw(pixel * m_layout.bands + channel);
        if (channel >= m_layout.colourChannels)
            return value;
        if (m_layout.cmyk)
            value = maximum - value;
        if (matted && m_layout.alpha) {
            const uint64_t alpha = raw(pixel * m_layout.bands + m_layout.colourChannels);
            value = static_cast<uint32_t>(
                (value * alpha + uint64_t(maximum) * (maximum - alpha) + maximum / 2) / maximum);
        }
        return value;
    }

private:
    uint32_t raw(size_t index) const
    {
        if (!m_layout.sixteenBit)
            return m_data.get()[index];
        uint16_t value = 0;
        std::memcpy(&value, m_data.get() + 2 * index, sizeof value);
        return value;
    }

    const Layout& m_layout;
    std::unique_ptr<uint8_t, GFreeDeleter> m_data;
};

// Appends one channel plane, row by row. With PackBits the row byte counts go to the table at
// `countsAt` (two bytes a row, already reserved); 16-bit planes are stored raw, big-endian.
void appendPlane(std::vector<uint8_t>& out, const Pixels& pixels, const Layout& layout, int channel,
    bool matted, size_t countsAt)
{
    const size_t width = static_cast<size_t>(layout.width);
    std::vector<uint8_t> row(width * (layout.sixteenBit ? 2 : 1));
    for (int y = 0; y < layout.height; ++y) {
        const size_t first = static_cast<size_t>(y) * width;
        if (layout.sixteenBit) {
            for (size_t x = 0; x < width; ++x) {
                const uint32_t value = pixels.sample(first + x, channel, matted);
                row[2 * x] = static_cast<uint8_t>(value >> 8);
                row[2 * x + 1] = static_cast<uint8_t>(value);
            }
            putBytes(out, row.data(), row.size());
            continue;
        }
        for (size_t x = 0; x < width; ++x)
            row[x] = static_cast<uint8_t>(pixels.sample(first + x, channel, matted));
        const size_t start = out.size();
        appendPackBits(out, row.data(), row.size());
        // At most 30000 + 30000 / 128 + 1 bytes, so the count always fits in two bytes.
        patchU16(
            out, countsAt + 2 * static_cast<size_t>(y), static_cast<uint16_t>(out.size() - start));
    }
}

uint16_t compressionOf(const Layout& layout)
{
    return layout.sixteenBit ? kCompressionRaw : kCompressionPackBits;
}

// Reserves the row byte-count table of `rows` rows when the plane data is PackBits.
size_t reserveCounts(std::vector<uint8_t>& out, const Layout& layout, size_t rows)
{
    const size_t at = out.size();
    if (!layout.sixteenBit)
        out.resize(out.size() + 2 * rows);
    return at;
}

void appendResource(std::vector<uint8_t>& out, uint16_t id, const void* data, size_t size)
{
    if (size > std::numeric_limits<uint32_t>::max() - 1)
        throw Refusal("a metadata block is too large for a PSD file");
    putBytes(out, "8BIM", 4);
    putU16(out, id);
    putU16(out, 0); // empty name: length byte and the pad to an even size
    putU32(out, static_cast<uint32_t>(size));
    putBytes(out, data, size);
    if (size % 2)
        putU8(out, 0);
}

bool blobOf(const vips::VImage& image, const char* name, const uint8_t*& data, size_t& size)
{
    if (image.get_typeof(name) != VIPS_TYPE_BLOB)
        return false;
    const void* blob = nullptr;
    size = 0;
    if (vips_image_get_blob(image.get_image(), name, &blob, &size) != 0 || !blob || size == 0) {
        vips_error_clear();
        return false;
    }
    data = static_cast<const uint8_t*>(blob);
    return true;
}

// Stored resolution in 16.16 fixed point pixels per inch; 72 when unset or out of range.
uint32_t fixedDpi(double pixelsPerMm)
{
    const double dpi = pixelsPerMm * 25.4;
    const double value = std::isfinite(dpi) && dpi >= 1.0 && dpi < 32768.0 ? dpi : 72.0;
    return static_cast<uint32_t>(std::lround(value * 65536.0));
}

void appendResources(std::vector<uint8_t>& out, const vips::VImage& image)
{
    const size_t lengthAt = out.size();
    putU32(out, 0);
    const size_t start = out.size();

    // ResolutionInfo: hRes, hResUnit (1 = pixels per inch), widthUnit (1 = inches), then the
    // same for the vertical direction.
    std::vector<uint8_t> resolution;
    putU32(resolution, fixedDpi(image.xres()));
    putU16(resolution, 1);
    putU16(resolution, 1);
    putU32(resolution, fixedDpi(image.yres()));
    putU16(resolution, 1);
    putU16(resolution, 1);
    appendResource(out, kResourceResolution, resolution.data(), resolution.size());

    const uint8_t* data = nullptr;
    size_t size = 0;
    if (blobOf(image, VIPS_META_ICC_NAME, data, size))
        appendResource(out, kResourceIcc, data, size);
    if (blobOf(image, VIPS_META_EXIF_NAME, data, size)) {
        // The document keeps the TIFF-structured block without the JPEG segment's prefix.
        static const uint8_t kExifPrefix[] = { 'E', 'x', 'i', 'f', 0, 0 };
        if (size >= sizeof kExifPrefix && std::memcmp(data, kExifPrefix, sizeof kExifPrefix) == 0) {
            data += sizeof kExifPrefix;
            size -= sizeof kExifPrefix;
        }
        if (size > 0)
            appendResource(out, kResourceExif, data, size);
    }
    if (blobOf(image, VIPS_META_XMP_NAME, data, size))
        appendResource(out, kResourceXmp, data, size);
    if (blobOf(image, VIPS_META_IPTC_NAME, data, size)) {
        const std::vector<uint8_t> records = IptcRecordsOf(std::vector<uint8_t>(data, data + size));
        if (!records.empty())
            appendResource(out, kResourceIptc, records.data(), records.size());
    }

    patchLength(out, lengthAt, start, "metadata");
}

// Readers take the composite's transparency from its first extra channel only when the layer
// count is negative, which needs a layer: the document gets one full-size layer holding the
// straight (unmatted) pixels, as image editors expect of a transparent document.
void appendLayerSection(std::vector<uint8_t>& out, const Pixels& pixels, const Layout& layout)
{
    const size_t sectionLengthAt = out.size();
    putU32(out, 0);
    const size_t sectionStart = out.size();
    if (!layout.alpha)
        return; // an empty section: no layers, no global mask

    const size_t infoLengthAt = out.size();
    putU32(out, 0);
    const size_t infoStart = out.size();
    putU16(out, static_cast<uint16_t>(-1)); // one layer; negative: the composite has alpha

    putU32(out, 0); // top
    putU32(out, 0); // left
    putU32(out, static_cast<uint32_t>(layout.height));
    putU32(out, static_cast<uint32_t>(layout.width));
    std::vector<int> channels { -1 };
    for (int c = 0; c < layout.colourChannels; ++c)
        channels.push_back(c);
    putU16(out, static_cast<uint16_t>(channels.size()));
    std::vector<size_t> channelLengthAt;
    for (int id : channels) {
        putU16(out, static_cast<uint16_t>(id));
        channelLengthAt.push_back(out.size());
        putU32(out, 0);
    }
    putBytes(out, "8BIMnorm", 8); // blend mode signature and key
    putU8(out, 255); // opacity
    putU8(out, 0); // clipping: base
    putU8(out, 0); // flags: visible
    putU8(out, 0); // filler
    static const char kName[] = "Image";
    const size_t nameField = (1 + std::strlen(kName) + 3) & ~size_t(3);
    putU32(out, static_cast<uint32_t>(4 + 4 + nameField));
    putU32(out, 0); // no layer mask
    putU32(out, 0); // no blending ranges
    putU8(out, static_cast<uint8_t>(std::strlen(kName)));
    putBytes(out, kName, std::strlen(kName));
    out.resize(out.size() + nameField - 1 - std::strlen(kName));

    for (size_t i = 0; i < channels.size(); ++i) {
        const size_t start = out.size();
        putU16(out, compressionOf(layout));
        const size_t countsAt = reserveCounts(out, layout, static_cast<size_t>(layout.height));
        const int channel = channels[i] < 0 ? layout.colourChannels : channels[i];
        appendPlane(out, pixels, layout, channel, false, countsAt);
        patchLength(out, channelLengthAt[i], start, "layer");
    }
    if ((out.size() - infoStart) % 2)
        putU8(out, 0);
    patchLength(out, infoLengthAt, infoStart, "layer");
    putU32(out, 0); // global layer mask info
    patchLength(out, sectionLengthAt, sectionStart, "layer");
}

void encode(const vips::VImage& image, std::vector<uint8_t>& out)
{
    const Layout layout = layoutOf(image);
    const Pixels pixels(image, layout);

    putBytes(out, "8BPS", 4);
    putU16(out, 1); // version
    out.resize(out.size() + 6); // reserved
    putU16(out, static_cast<uint16_t>(layout.bands));
    putU32(out, static_cast<uint32_t>(layout.height));
    putU32(out, static_cast<uint32_t>(layout.width));
    putU16(out, layout.sixteenBit ? 16 : 8);
    putU16(out, layout.mode);
    putU32(out, 0); // colour mode data: none outside indexed and duotone

    appendResources(out, image);
    appendLayerSection(out, pixels, layout);

    // The composite's colour is blended with white by its alpha, as Photoshop stores it; readers
    // undo the blend where they honour the transparency.
    putU16(out, compressionOf(layout));
    const size_t countsAt = reserveCounts(
        out, layout, static_cast<size_t>(layout.height) * static_cast<size_t>(layout.bands));
    for (int c = 0; c < layout.bands; ++c)
        appendPlane(out, pixels, layout, c, true,
            countsAt + 2 * static_cast<size_t>(c) * static_cast<size_t>(layout.height));
}

} // namespace

bool EncodePhotoshop(const vips::VImage& image, std::vector<uint8_t>& out, std::string* reason)
{
    return RunEncoder("PSD", image, out, reason, encode);
}
