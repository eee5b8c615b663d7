// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExrWriter.h"

#include "EncoderBoundary.h"

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfOutputFile.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <glib.h>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

// An OpenEXR output stream into a byte vector. The library seeks back to fill in the line offset
// table after the pixels, so writes may overwrite earlier bytes.
class VectorOStream final : public Imf::OStream {
public:
    explicit VectorOStream(std::vector<uint8_t>& bytes)
        : Imf::OStream("memory")
        , m_bytes(bytes)
    {
    }

    void write(const char c[], int n) override
    {
        if (n <= 0)
            return;
        const uint64_t end = m_position + static_cast<uint64_t>(n);
        if (end > m_bytes.size())
            m_bytes.resize(end);
        std::memcpy(m_bytes.data() + m_position, c, static_cast<size_t>(n));
        m_position = end;
    }

    uint64_t tellp() override { return m_position; }
    void seekp(uint64_t position) override { m_position = position; }

private:
    std::vector<uint8_t>& m_bytes;
    uint64_t m_position = 0;
};

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};

double formatMaximum(VipsBandFormat format)
{
    switch (format) {
    case VIPS_FORMAT_UCHAR:
        return std::numeric_limits<uint8_t>::max();
    case VIPS_FORMAT_CHAR:
        return std::numeric_limits<int8_t>::max();
    case VIPS_FORMAT_USHORT:
        return std::numeric_limits<uint16_t>::max();
    case VIPS_FORMAT_SHORT:
        return std::numeric_limits<int16_t>::max();
    case VIPS_FORMAT_UINT:
        return std::numeric_limits<uint32_t>::max();
    case VIPS_FORMAT_INT:
        return std::numeric_limits<int32_t>::max();
    default:
        return 1.0;
    }
}

bool needsRgbConversion(VipsInterpretation interpretation)
{
    switch (interpretation) {
    case VIPS_INTERPRETATION_CMYK:
    case VIPS_INTERPRETATION_LAB:
    case VIPS_INTERPRETATION_LABQ:
    case VIPS_INTERPRETATION_LABS:
    case VIPS_INTERPRETATION_LCH:
    case VIPS_INTERPRETATION_CMC:
    case VIPS_INTERPRETATION_XYZ:
    case VIPS_INTERPRETATION_YXY:
    case VIPS_INTERPRETATION_HSV:
        return true;
    default:
        return false;
    }
}

Imath::half toHalf(float value)
{
    constexpr float kHalfMax = 65504.0f;
    if (std::isfinite(value))
        value = std::clamp(value, -kHalfMax, kHalfMax);
    return Imath::half(value);
}

// The colour bands and the optional alpha band, as float values ready to be written.
struct PreparedImage {
    vips::VImage pixels;
    std::vector<const char*> channelNames;
    VipsBandFormat sourceFormat = VIPS_FORMAT_FLOAT;
};

PreparedImage prepare(vips::VImage image)
{
    if (image.coding() != VIPS_CODING_NONE) {
        VipsImage* decoded = nullptr;
        if (vips_image_decode(image.get_image(), &decoded) != 0) {
            vips::VError error;
            vips_error_clear();
            throw error;
        }
        image = vips::VImage(decoded);
    }
    if (needsRgbConversion(image.interpretation()))
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);

    const VipsBandFormat format = image.format();
    if (vips_band_format_iscomplex(format))
        throw std::runtime_error("complex-valued images cannot be written as OpenEXR");

    const int bands = image.bands();
    vips::VImage colour;
    vips::VImage alpha;
    PreparedImage prepared;
    prepared.sourceFormat = format;
    if (bands <= 2) {
        colour = image[0];
        prepared.channelNames = { "Y" };
        if (bands == 2)
            alpha = image[1];
    } else {
        colour = image.extract_band(0, vips::VImage::option()->set("n", 3));
        prepared.channelNames = { "R", "G", "B" };
        if (bands == 4 || (bands > 4 && image.has_alpha()))
            alpha = image[bands - 1];
    }
    colour = colour.cast(VIPS_FORMAT_FLOAT);

    if (vips_band_format_isfloat(format)) {
        // Float images are scene-referred and, when they come from vips's EXR loader, already
        // hold the file's premultiplied colour (that loader only scales alpha to 0..255). Writing
        // them unchanged keeps an EXR → vips → EXR round trip exact to half precision.
        if (alpha.get_image())
            alpha = alpha.cast(VIPS_FORMAT_FLOAT) * (1.0 / 255.0);
    } else {
        const double maximum = formatMaximum(format);
        if (alpha.get_image()) {
            // vips images carry straight alpha; OpenEXR colour is premultiplied by alpha.
            alpha = alpha.cast(VIPS_FORMAT_FLOAT) * (1.0 / maximum);
            colour = colour * alpha;
        }
        colour = colour * (1.0 / maximum);
    }

    if (alpha.get_image()) {
        colour = colour.bandjoin(alpha);
        prepared.channelNames.push_back("A");
    }
    prepared.pixels = colour.cast(VIPS_FORMAT_FLOAT);
    return prepared;
}

// The pixel type of each channel: the source file's where it had these channels, else half
// floats for 8-bit images and floats for every deeper one.
std::vector<Imf::PixelType> pixelTypes(const PreparedImage& prepared, const ExrLayout* layout)
{
    const size_t channels = prepared.channelNames.size();
    if (layout && layout->channels.size() == channels && layout->pixelTypes.size() == channels
        && std::equal(
            layout->channels.begin(), layout->channels.end(), prepared.channelNames.begin())) {
        std::vector<Imf::PixelType> types;
        for (const int type : layout->pixelTypes)
            types.push_back(type == Imf::UINT ? Imf::UINT
                    : type == Imf::FLOAT      ? Imf::FLOAT
                                              : Imf::HALF);
        return types;
    }
    const bool eightBit
        = prepared.sourceFormat == VIPS_FORMAT_UCHAR || prepared.sourceFormat == VIPS_FORMAT_CHAR;
    return std::vector<Imf::PixelType>(channels, eightBit ? Imf::HALF : Imf::FLOAT);
}

uint32_t toUint(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 4294967295.0f)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(std::lround(static_cast<double>(value)));
}

// One channel of a strip, planar, in the channel's own pixel type.
struct ChannelStrip {
    Imf::PixelType type = Imf::HALF;
    std::vector<Imath::half> halves;
    std::vector<float> floats;
    std::vector<uint32_t> uints;

    // Takes channel `c` of `channels` interleaved samples.
    Imf::Slice fill(const float* source, size_t c, size_t channels, size_t samples, int width,
        int top, int rows)
    {
        const size_t count = samples / channels;
        char* base = nullptr;
        size_t size = 0;
        switch (type) {
        case Imf::HALF:
            halves.resize(count);
            for (size_t i = 0; i < count; ++i)
                halves[i] = toHalf(source[i * channels + c]);
            base = reinterpret_cast<char*>(halves.data());
            size = sizeof(Imath::half);
            break;
        case Imf::FLOAT:
            floats.resize(count);
            for (size_t i = 0; i < count; ++i)
                floats[i] = source[i * channels + c];
            base = reinterpret_cast<char*>(floats.data());
            size = sizeof(float);
            break;
        default:
            uints.resize(count);
            for (size_t i = 0; i < count; ++i)
                uints[i] = toUint(source[i * channels + c]);
            base = reinterpret_cast<char*>(uints.data());
            size = sizeof(uint32_t);
            break;
        }
        return Imf::Slice::Make(
            type, base, Imath::V2i(0, top), width, rows, size, size * static_cast<size_t>(width));
    }
};

void encode(const vips::VImage& image, std::vector<uint8_t>& bytes, const ExrLayout* layout)
{
    const PreparedImage prepared = prepare(image);
    const std::vector<Imf::PixelType> types = pixelTypes(prepared, layout);
    const vips::VImage& pixels = prepared.pixels;
    const int width = pixels.width();
    const int height = pixels.height();
    const size_t channels = prepared.channelNames.size();
    if (static_cast<size_t>(pixels.bands()) != channels)
        throw std::runtime_error("unexpected band count while preparing OpenEXR channels");

    Imf::Header header(width, height);
    header.compression() = Imf::PIZ_COMPRESSION;
    for (size_t c = 0; c < channels; ++c)
        header.channels().insert(prepared.channelNames[c], Imf::Channel(types[c]));

    VectorOStream stream(bytes);
    Imf::OutputFile file(stream, header);

    // Strips of about four million samples bound the memory used, yet are tall enough for vips
    // to spread the work over its threads and for PIZ to fill whole 32-line blocks.
    const size_t rowSamples = static_cast<size_t>(width) * channels;
    const int stripRows = static_cast<int>(std::min(
        std::max<size_t>((size_t { 4 } << 20) / rowSamples, 32), static_cast<size_t>(height)));
    std::vector<ChannelStrip> strips(channels);
    for (size_t c = 0; c < channels; ++c)
        strips[c].type = types[c];

    for (int top = 0; top < height; top += stripRows) {
        const int rows = std::min(stripRows, height - top);
        size_t size = 0;
        std::unique_ptr<void, GFreeDeleter> memory(
            pixels.extract_area(0, top, width, rows).write_to_memory(&size));
        const size_t samples = rowSamples * static_cast<size_t>(rows);
        if (!memory || size != samples * sizeof(float))
            throw std::runtime_error("unexpected pixel buffer size while encoding OpenEXR");
        const auto* source = static_cast<const float*>(memory.get());

        Imf::FrameBuffer frameBuffer;
        for (size_t c = 0; c < channels; ++c)
            frameBuffer.insert(prepared.channelNames[c],
                strips[c].fill(source, c, channels, samples, width, top, rows));
        file.setFrameBuffer(frameBuffer);
        file.writePixels(rows);
    }
    // The file's destructor writes the line offset table, completing `bytes`.
}

} // namespace

bool EncodeOpenEXR(const vips::VImage& image, std::vector<uint8_t>& out, std::string* reason,
    const ExrLayout* layout)
{
    // OpenEXR's exceptions derive from std::exception.
    return RunEncoder("OpenEXR", image, out, reason,
        [layout](
            const vips::VImage& in, std::vector<uint8_t>& bytes) { encode(in, bytes, layout); });
}
