// SPDX-License-Identifier: GPL-3.0-or-later
#include "PsdWriter.h"

#include "TestSupport.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include <vips/vips8>

namespace {

using vips::VImage;

// Lets std::unique_ptr release buffers that libvips allocates with GLib, such as the one
// `write_to_memory` returns in samplesOf.
struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};

// The structure of a written document, read from its bytes so that the checks do not depend on
// a reader that may skip or repair parts of the file.
struct PsdFile {
    int channels = 0;
    int height = 0;
    int width = 0;
    int depth = 0;
    int mode = 0;
    // Keyed by resource ID; each payload is stored without the pad byte that evens out odd sizes.
    std::map<int, std::vector<uint8_t>> resources;
    bool hasLayerInfo = false;
    // Read as a signed 16-bit value, so the -1 the writer stores for transparent documents shows
    // as -1 and not 65535.
    int layerCount = 0;
    // One entry per channel of the first layer only, signed so that the transparency channel's -1
    // shows.
    std::vector<int> layerChannelIds;
    // Stays -1 if the image data section is never reached; afterwards 0 (raw) or 1 (PackBits) in
    // the files these tests expect.
    int compression = -1;
    // Samples widened to 32 bits so that 8-bit and 16-bit planes compare the same way; in 8-bit
    // CMYK, for example, the ink is stored inverted.
    std::vector<std::vector<uint32_t>> planes; // the composite, as stored, channel by channel
};

// A big-endian cursor over bytes it does not own. Reading past the end throws std::out_of_range,
// which ends the test with a failure instead of reading beyond the buffer.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes)
        : m_bytes(bytes)
    {
    }
    // Reads `size` bytes (1 to 4) most significant first; for example 0x01 0x2C read with size 2
    // gives 300.
    uint32_t u(int size)
    {
        // Checked before anything is consumed, so a failed read leaves the position unchanged.
        if (m_at + size > m_bytes.size())
            throw std::out_of_range("the PSD ends early");
        uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | m_bytes[m_at++];
        return value;
    }
    // Returns a copy of the next `size` bytes and advances past them; the bound is compared
    // against the bytes still left.
    std::vector<uint8_t> take(size_t size)
    {
        if (size > m_bytes.size() - m_at)
            throw std::out_of_range("the PSD ends early");
        std::vector<uint8_t> part(
            m_bytes.begin() + long(m_at), m_bytes.begin() + long(m_at + size));
        m_at += size;
        return part;
    }
    size_t at() const { return m_at; }
    // Used to jump over the parts of the layer section that are not parsed.
    void seek(size_t at) { m_at = at; }

private:
    // A reference, so the vector passed to the constructor must outlive the Reader.
    const std::vector<uint8_t>& m_bytes;
    size_t m_at = 0;
};

// Walks the header, the image resources, the layer section and the image data in file order.
// Mismatches are recorded with EXPECT and parsing carries on, so one test run can report several
// faults.
PsdFile parsePsd(const std::vector<uint8_t>& bytes)
{
    PsdFile file;
    Reader in(bytes);
    EXPECT_EQ(in.u(4), 0x38425053u); // "8BPS"
    EXPECT_EQ(in.u(2), 1u);
    // Skips the six reserved bytes after the version.
    in.take(6);
    file.channels = int(in.u(2));
    file.height = int(in.u(4));
    file.width = int(in.u(4));
    file.depth = int(in.u(2));
    file.mode = int(in.u(2));
    EXPECT_EQ(in.u(4), 0u); // colour mode data

    // The resources run until this offset; each one is a signature, ID, name, 4-byte size, payload
    // and, for odd sizes, a pad byte.
    const size_t resourcesEnd = in.u(4) + in.at();
    while (in.at() < resourcesEnd) {
        EXPECT_EQ(in.u(4), 0x3842494Du); // "8BIM"
        const int id = int(in.u(2));
        EXPECT_EQ(in.u(2), 0u); // empty name
        const uint32_t size = in.u(4);
        file.resources[id] = in.take(size);
        // Odd payloads are padded to an even length: a 13-byte resource is followed by 1 pad byte,
        // a 14-byte one by none.
        in.take(size % 2);
    }
    EXPECT_EQ(in.at(), resourcesEnd);

    // A zero length means no layer information; the writer adds a layer only when the image has
    // alpha, which the test checks as `hasLayerInfo == c.alpha`.
    const size_t layerSectionEnd = in.u(4) + in.at();
    if (layerSectionEnd != in.at()) {
        file.hasLayerInfo = true;
        const size_t infoEnd = in.u(4) + in.at();
        EXPECT_EQ(infoEnd % 2, layerSectionEnd % 2); // the layer info length is even
        file.layerCount = int(int16_t(in.u(2)));
        // The layer's four 32-bit bounds, not checked.
        in.take(16); // bounds
        const int count = int(in.u(2));
        // Each channel entry is a 2-byte signed ID and a 4-byte data length. The rest of the layer
        // record and the layer pixels are skipped by seeking to infoEnd.
        for (int i = 0; i < count; ++i) {
            file.layerChannelIds.push_back(int(int16_t(in.u(2))));
            in.u(4);
        }
        in.seek(infoEnd);
        EXPECT_EQ(in.u(4), 0u); // global layer mask
        EXPECT_EQ(in.at(), layerSectionEnd);
    }
    // When there are no layers this does not move, since the section end is the current position.
    in.seek(layerSectionEnd);
    file.compression = int(in.u(2));
    const size_t rows = size_t(file.height);
    const size_t samplesPerRow = size_t(file.width);
    std::vector<uint32_t> counts;
    // With PackBits, a table of 2-byte byte counts comes first, one per row of each channel,
    // channel by channel; 3 channels of 5 rows give 15 counts.
    if (file.compression == 1) {
        for (size_t i = 0; i < rows * size_t(file.channels); ++i)
            counts.push_back(in.u(2));
    }
    for (int c = 0; c < file.channels; ++c) {
        std::vector<uint32_t>& plane = file.planes.emplace_back();
        for (size_t y = 0; y < rows; ++y) {
            // Raw data holds depth/8 bytes per sample, so 16-bit samples are read as big-endian
            // pairs.
            if (file.compression != 1) {
                for (size_t x = 0; x < samplesPerRow; ++x)
                    plane.push_back(in.u(file.depth / 8));
                continue;
            }
            // The counts table is channel-major, so row y of channel c is entry c × rows + y.
            const size_t rowEnd = in.at() + counts[size_t(c) * rows + y];
            const size_t rowStart = plane.size();
            // PackBits decoding reads 1-byte samples, so it only handles 8-bit data, which is what
            // the round-trip test expects the writer to compress.
            while (in.at() < rowEnd) {
                const uint32_t header = in.u(1);
                // A header below 128 copies header + 1 literal bytes; above 128 the next byte
                // repeats 257 − header times (0xFE gives 3 copies); 128 reads nothing more.
                if (header < 128) {
                    for (uint32_t i = 0; i <= header; ++i)
                        plane.push_back(in.u(1));
                } else if (header > 128) {
                    const uint32_t value = in.u(1);
                    plane.insert(plane.end(), 257 - header, value);
                }
            }
            // Each row must use exactly its counted bytes and decode to exactly one row of
            // samples.
            EXPECT_EQ(in.at(), rowEnd);
            EXPECT_EQ(plane.size() - rowStart, samplesPerRow);
        }
    }
    // Nothing may follow the last plane.
    EXPECT_EQ(in.at(), bytes.size());
    return file;
}

// Builds an image from interleaved samples. 16-bit samples are copied in host byte order, which is
// how libvips lays out memory images. 8-bit samples are truncated to their low byte.
VImage imageFromSamples(const std::vector<uint16_t>& samples, int width, int height, int bands,
    bool sixteenBit, VipsInterpretation interpretation)
{
    std::vector<uint8_t> bytes;
    for (uint16_t s : samples) {
        if (sixteenBit) {
            uint8_t pair[2];
            std::memcpy(pair, &s, 2);
            bytes.insert(bytes.end(), pair, pair + 2);
        } else {
            bytes.push_back(static_cast<uint8_t>(s));
        }
    }
    // libvips copies the buffer, so the local `bytes` may go out of scope when this returns.
    VipsImage* image = vips_image_new_from_memory_copy(bytes.data(), bytes.size(), width, height,
        bands, sixteenBit ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
    // A null image is turned into a vips::VError exception.
    if (!image)
        throw vips::VError();
    return VImage(image).copy(VImage::option()->set("interpretation", interpretation));
}

// Flattens the image into interleaved samples, pixel by pixel. Any format other than 16-bit
// unsigned is taken one byte per sample.
std::vector<uint32_t> samplesOf(const VImage& image)
{
    size_t size = 0;
    std::unique_ptr<uint8_t, GFreeDeleter> data(
        static_cast<uint8_t*>(image.write_to_memory(&size)));
    std::vector<uint32_t> samples;
    if (image.format() == VIPS_FORMAT_USHORT) {
        for (size_t i = 0; i + 1 < size; i += 2) {
            uint16_t value = 0;
            std::memcpy(&value, data.get() + i, 2);
            samples.push_back(value);
        }
    } else {
        samples.assign(data.get(), data.get() + size);
    }
    return samples;
}

// A failed encode is recorded but the test goes on with whatever `bytes` holds, which callers then
// check for emptiness.
std::vector<uint8_t> encodeOrFail(const VImage& image)
{
    std::vector<uint8_t> bytes;
    std::string reason;
    EXPECT_TRUE(EncodePhotoshop(image, bytes, &reason)) << reason;
    return bytes;
}

struct RoundTripCase {
    const char* name;
    int bands;
    bool sixteenBit;
    VipsInterpretation interpretation;
    int mode; // PSD colour mode expected in the header
    // When set, the last band is alpha.
    bool alpha;
    // ImageMagick undoes the composite's blend with white for RGB only; for gray and CMYK it
    // hands back the stored, blended colour. Undoing the blend leaves values between 8-bit
    // steps, so ImageMagick reports such an 8-bit document as 16-bit.
    bool readerUnblends;
};

// Each layout is written, read back through libvips (ImageMagick), and compared sample by
// sample: the composite (page 0) that viewers show, and for transparent documents the layer
// (page 1) that editors open.
TEST(PsdWriter, RoundTripsThroughImageMagick)
{
    const RoundTripCase cases[] = {
        { "RGB 8-bit", 3, false, VIPS_INTERPRETATION_sRGB, 3, false, true },
        { "RGBA 8-bit", 4, false, VIPS_INTERPRETATION_sRGB, 3, true, true },
        { "gray 8-bit", 1, false, VIPS_INTERPRETATION_B_W, 1, false, false },
        { "gray+alpha 8-bit", 2, false, VIPS_INTERPRETATION_B_W, 1, true, false },
        { "RGB 16-bit", 3, true, VIPS_INTERPRETATION_RGB16, 3, false, true },
        { "RGBA 16-bit", 4, true, VIPS_INTERPRETATION_RGB16, 3, true, true },
        { "gray 16-bit", 1, true, VIPS_INTERPRETATION_GREY16, 1, false, false },
        { "CMYK 8-bit", 4, false, VIPS_INTERPRETATION_CMYK, 4, false, false },
    };
    // Rows longer than PackBits packets, a constant first row (a run) and scattered values
    // elsewhere; alpha cycles through transparent, opaque and partial values.
    const int width = 300;
    // The first row is constant per band (60, 120, 180, 240); the other rows follow (x·97 + y·31 +
    // b·53) mod 256; for example x=1, y=1, b=0 gives 128.
    const int height = 5;
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t maximum = c.sixteenBit ? 65535 : 255;
        // Cycled by (x + y) mod 6; in 8-bit these are 0, 255, 1, 127, 204, 15 and in 16-bit 0,
        // 65535, 1, 32767, 52428, 3855.
        const uint32_t alphas[] = { 0, maximum, 1, maximum / 2, maximum / 5 * 4, maximum / 17 };
        std::vector<uint16_t> samples;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int b = 0; b < c.bands; ++b) {
                    uint32_t value = y == 0 ? 60 * (b + 1) : (x * 97 + y * 31 + b * 53) % 256;
                    // 16-bit samples off the multiples of 257, which would read back as 8-bit.
                    if (c.sixteenBit)
                        value = value * 256 + uint32_t(x * 7 + b * 3) % 256;
                    // The alpha band takes its value from the cycle instead of the pattern.
                    if (c.alpha && b == c.bands - 1)
                        value = alphas[(x + y) % 6];
                    samples.push_back(static_cast<uint16_t>(value));
                }
            }
        }
        const VImage image
            = imageFromSamples(samples, width, height, c.bands, c.sixteenBit, c.interpretation);
        const std::vector<uint8_t> bytes = encodeOrFail(image);
        ASSERT_FALSE(bytes.empty());

        // The structure is checked from the bytes before any reader gets to normalise it.
        const PsdFile file = parsePsd(bytes);
        EXPECT_EQ(file.channels, c.bands);
        EXPECT_EQ(file.width, width);
        EXPECT_EQ(file.height, height);
        EXPECT_EQ(file.depth, c.sixteenBit ? 16 : 8);
        EXPECT_EQ(file.mode, c.mode);
        // 8-bit documents are expected PackBits-compressed and 16-bit ones raw.
        EXPECT_EQ(file.compression, c.sixteenBit ? 0 : 1);
        EXPECT_EQ(file.hasLayerInfo, c.alpha);
        if (c.alpha) {
            EXPECT_EQ(file.layerCount, -1);
            // The layer lists transparency (-1) first, then the colour channels 0 to bands − 2;
            // for RGBA that is {-1, 0, 1, 2}.
            std::vector<int> ids { -1 };
            for (int b = 0; b + 1 < c.bands; ++b)
                ids.push_back(b);
            EXPECT_EQ(file.layerChannelIds, ids);
        }

        const VImage composite = VImage::new_from_buffer(bytes.data(), bytes.size(), "");
        ASSERT_EQ(composite.width(), width);
        ASSERT_EQ(composite.height(), height);
        ASSERT_EQ(composite.bands(), c.bands);
        // From the readerUnblends note: 8-bit RGB with alpha is read back as 16-bit.
        const bool promoted = c.alpha && c.readerUnblends && !c.sixteenBit;
        ASSERT_EQ(
            composite.format(), c.sixteenBit || promoted ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
        EXPECT_EQ(composite.has_alpha(), c.alpha);
        if (c.mode == 4) {
            EXPECT_EQ(composite.interpretation(), VIPS_INTERPRETATION_CMYK);
        }
        std::vector<uint32_t> read = samplesOf(composite);
        // Scales back to 8-bit with rounding: 32896 gives (32896 + 128) / 257 = 128.
        if (promoted) {
            for (uint32_t& value : read)
                value = (value + 128) / 257;
        }
        ASSERT_EQ(read.size(), samples.size());
        // Comparison stops after five failures so that the output stays readable.
        int mismatches = 0;
        for (size_t i = 0; i < samples.size() && mismatches < 5; ++i) {
            // Samples are interleaved, so the band is the index modulo the band count.
            const size_t band = i % size_t(c.bands);
            if (c.mode == 4) {
                // CMYK is stored as 0 = full ink. The check is on the file itself as well, since
                // libvips 8.14 reads black back from ImageMagick as 255 everywhere.
                EXPECT_EQ(file.planes.at(band).at(i / size_t(c.bands)), maximum - samples[i]);
                if (band == 3)
                    continue;
            }
            const bool colour = !c.alpha || band + 1 < size_t(c.bands);
            // i − band is the pixel's first sample and bands − 1 further on is its alpha; for RGBA
            // with i = 9 (band 1) this is sample 11.
            const uint32_t alpha = c.alpha ? samples[i - band + size_t(c.bands) - 1] : maximum;
            uint32_t expected = samples[i];
            double tolerance = c.sixteenBit ? 1 : 0;
            if (colour && alpha < maximum) {
                // Stored blended with white: transparent pixels come back white, and where the
                // reader undoes the blend the rounding of the stored value grows by 1 / alpha.
                const uint32_t white = c.mode == 4 ? 0 : maximum;
                // Blending is worked out in stored form, where CMYK is inverted, always towards
                // the stored white of `maximum`.
                const uint32_t v = c.mode == 4 ? maximum - samples[i] : samples[i];
                // Rounded blend of v over white: in 8-bit, v = 128 at alpha 127 gives (16256 +
                // 32640 + 127) / 255 = 192.
                const uint32_t blended = uint32_t(
                    (uint64_t(v) * alpha + uint64_t(maximum) * (maximum - alpha) + maximum / 2)
                    / maximum);
                // Alpha 0 gives pure white. If the reader unblends, the original value is expected
                // within a wider margin, about 2.0 for 8-bit alpha 127. Otherwise the blended
                // value is expected, converted back from stored form for CMYK.
                if (alpha == 0)
                    expected = white;
                else if (c.readerUnblends)
                    tolerance += 0.5 * maximum / alpha + 1;
                else
                    expected = c.mode == 4 ? maximum - blended : blended;
            }
            if (std::abs(double(read[i]) - double(expected)) > tolerance) {
                ++mismatches;
                ADD_FAILURE() << "sample " << i << " (band " << band << ", alpha " << alpha
                              << ") read " << read[i] << ", expected " << expected << " ± "
                              << tolerance;
            }
        }

        if (c.alpha) {
            // Page 1 is the layer, stored unblended, so every band, alpha included, must match the
            // source.
            const VImage layer = VImage::new_from_buffer(
                bytes.data(), bytes.size(), "", VImage::option()->set("page", 1));
            EXPECT_EQ(layer.format(), c.sixteenBit ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
            const std::vector<uint32_t> layerSamples = samplesOf(layer);
            ASSERT_EQ(layerSamples.size(), samples.size());
            for (size_t i = 0; i < samples.size(); ++i)
                ASSERT_NEAR(layerSamples[i], samples[i], c.sixteenBit ? 1 : 0)
                    << "layer sample " << i;
        }
    }
}

// Real documents decoded by ImageMagick and written again come back with the same samples; for
// CMYK this shows that the stored ink is inverted the way readers expect.
TEST(PsdWriter, ReencodedDocumentsKeepTheirSamples)
{
    const char* files[] = {
        "color/cmyk/psd-cmyk.psd",
        "color/gray/psd-gray.psd",
        "color/16bit/psd-rgb16.psd",
        "formats/psd/rgb-merged-only.psd",
    };
    // Each file is decoded, encoded and decoded again; band count, format, interpretation and
    // every sample must match exactly.
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const VImage original = VImage::new_from_file(testData(name).c_str());
        const std::vector<uint8_t> bytes = encodeOrFail(original);
        const VImage copy = VImage::new_from_buffer(bytes.data(), bytes.size(), "");
        EXPECT_EQ(copy.bands(), original.bands());
        EXPECT_EQ(copy.format(), original.format());
        EXPECT_EQ(copy.interpretation(), original.interpretation());
        EXPECT_EQ(samplesOf(copy), samplesOf(original));
    }
}

// Returns an empty vector when the field is absent or not a blob. The bytes are copied because the
// pointer belongs to the image.
std::vector<uint8_t> blob(const VImage& image, const char* name)
{
    if (image.get_typeof(name) != VIPS_TYPE_BLOB)
        return {};
    size_t size = 0;
    const void* data = image.get_blob(name, &size);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// The resolution and the metadata blocks become image resources. JPEG keeps IPTC inside a
// Photoshop resource list and EXIF behind an "Exif" prefix; TIFF keeps bare IPTC records.
TEST(PsdWriter, WritesResolutionAndMetadataResources)
{
    struct Source {
        const char* file;
        // The first bytes resource 0x0404 must start with; both start with the IPTC record marker
        // 0x1C.
        std::vector<uint8_t> expectedIptcStart;
    };
    const Source sources[] = {
        { "metadata/jpeg-exif-gps-iptc-xmp.jpg", { 0x1C } },
        { "metadata/tiff-iptc-icc-xmp.tif", { 0x1C, 0x01, 0x5A } },
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.file);
        // Cropping keeps the metadata while keeping the document small; libvips resolution is in
        // pixels per millimetre, so 300 / 25.4 is 300 dpi.
        VImage image
            = VImage::new_from_file(testData(source.file).c_str())
                  .extract_area(0, 0, 8, 6)
                  .copy(VImage::option()->set("xres", 300 / 25.4)->set("yres", 150 / 25.4));
        const std::vector<uint8_t> icc = blob(image, VIPS_META_ICC_NAME);
        const std::vector<uint8_t> xmp = blob(image, VIPS_META_XMP_NAME);
        std::vector<uint8_t> exif = blob(image, VIPS_META_EXIF_NAME);
        ASSERT_FALSE(icc.empty());
        ASSERT_FALSE(xmp.empty());
        ASSERT_FALSE(blob(image, VIPS_META_IPTC_NAME).empty());
        // Resource 0x0422 is compared against the EXIF without its "Exif\0\0" prefix.
        if (exif.size() > 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0)
            exif.erase(exif.begin(), exif.begin() + 6);

        const std::vector<uint8_t> bytes = encodeOrFail(image);
        const PsdFile file = parsePsd(bytes);
        // Horizontal 300 as 16.16 fixed point (0x012C then two zero bytes), two 16-bit fields of
        // 1, then vertical 150 (0x0096) in the same layout.
        const std::vector<uint8_t> resolution { 0x01, 0x2C, 0, 0, 0, 1, 0, 1, 0x00, 0x96, 0, 0, 0,
            1, 0, 1 };
        EXPECT_EQ(file.resources.at(0x03ED), resolution);
        EXPECT_EQ(file.resources.at(0x040F), icc);
        EXPECT_EQ(file.resources.at(0x0424), xmp);
        if (!exif.empty()) {
            EXPECT_EQ(file.resources.at(0x0422), exif);
            // The first byte of the stored TIFF stream gives its byte order, 'I' or 'M', as in the
            // source.
            EXPECT_EQ(file.resources.at(0x0422).at(0), exif[0] == 'I' ? 'I' : 'M');
        }
        const std::vector<uint8_t>& iptc = file.resources.at(0x0404);
        ASSERT_GE(iptc.size(), source.expectedIptcStart.size());
        EXPECT_TRUE(std::equal(
            source.expectedIptcStart.begin(), source.expectedIptcStart.end(), iptc.begin()));

        const VImage read = VImage::new_from_buffer(bytes.data(), bytes.size(), "");
        EXPECT_EQ(blob(read, VIPS_META_ICC_NAME), icc);
        EXPECT_EQ(blob(read, VIPS_META_XMP_NAME).empty(), false);
        EXPECT_EQ(blob(read, VIPS_META_IPTC_NAME), iptc);
    }

    // Readers take the resolution from EXIF when there is one, so the resource alone is read
    // back from a document without EXIF.
    const std::vector<uint8_t> bytes
        = encodeOrFail(VImage::black(2, 2).copy(VImage::option()->set("xres", 300 / 25.4)));
    const VImage read = VImage::new_from_buffer(bytes.data(), bytes.size(), "");
    // libvips reports pixels per millimetre; multiplying by 25.4 gives dpi.
    EXPECT_NEAR(read.xres() * 25.4, 300, 0.01);

    // Without a resolution the document says 72 dpi and carries no other resource.
    const PsdFile plain = parsePsd(encodeOrFail(
        VImage::black(2, 2).copy(VImage::option()->set("xres", 0.0)->set("yres", 0.0))));
    // Only the resolution resource remains, whose integer part 0x0048 is 72.
    ASSERT_EQ(plain.resources.size(), 1u);
    EXPECT_EQ(plain.resources.at(0x03ED)[0], 0);
    EXPECT_EQ(plain.resources.at(0x03ED)[1], 72);
}

TEST(PsdWriter, RefusesWhatTheFormatCannotHold)
{
    struct Case {
        const char* name;
        VImage image;
        const char* reasonPart;
    };
    // One case each for too wide, float samples and too many bands; the reason must name the
    // limit.
    const Case cases[] = {
        { "40000 pixels wide", VImage::black(40000, 1).cast(VIPS_FORMAT_UCHAR), "30000" },
        { "float samples", VImage::black(4, 4).cast(VIPS_FORMAT_FLOAT), "float" },
        { "six bands",
            VImage::black(4, 4, VImage::option()->set("bands", 6)).cast(VIPS_FORMAT_UCHAR),
            "6 bands" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pre-filled so the test can show that a refusal clears the output.
        std::vector<uint8_t> bytes { 1, 2, 3 };
        std::string reason;
        EXPECT_FALSE(EncodePhotoshop(c.image, bytes, &reason));
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << reason;
        EXPECT_TRUE(bytes.empty());
        // A null reason pointer must be accepted and still give failure.
        EXPECT_FALSE(EncodePhotoshop(c.image, bytes, nullptr));
    }
}

// CMYK with alpha: libvips 8.14 cannot read such files back through ImageMagick, so the check is
// on the structure alone.
TEST(PsdWriter, CmykWithAlphaGetsATransparentLayer)
{
    // Five bands under a CMYK interpretation: four inks plus alpha.
    const VImage image
        = VImage::black(3, 2, VImage::option()->set("bands", 5))
              .cast(VIPS_FORMAT_UCHAR)
              .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK));
    const PsdFile file = parsePsd(encodeOrFail(image));
    EXPECT_EQ(file.channels, 5);
    EXPECT_EQ(file.mode, 4);
    EXPECT_EQ(file.layerCount, -1);
    EXPECT_EQ(file.layerChannelIds, (std::vector<int> { -1, 0, 1, 2, 3 }));
}

} // namespace
