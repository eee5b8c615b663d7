// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExifBlock.h"

#include "TestSupport.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <libexif/exif-data.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <vips/vips8>
#include <zlib.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the whole file into memory through stream-buffer iterators; a file that cannot be opened
// yields an empty vector rather than an error.
Bytes readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void writeBytes(const std::filesystem::path& file, const Bytes& bytes)
{
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before a later read of the same path; an existing file is truncated first.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Requires at least one byte after the six-byte "Exif\0\0" header, so the header on its own does
// not count as a block.
bool hasExifPrefix(const Bytes& block)
{
    return block.size() > 6 && std::memcmp(block.data(), "Exif\0\0", 6) == 0;
}

// libexif's view of a block, loaded without its fixes so that it shows what is stored.
struct ExifDataDeleter {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
using Exif = std::unique_ptr<ExifData, ExifDataDeleter>;

// Builds a fresh ExifData, clears two load options, then loads; the options must be cleared first
// because they act while exif_data_load_data runs.
Exif parseExif(const Bytes& block)
{
    Exif data(exif_data_new());
    // libexif's option (bit 1) that rewrites a loaded block to its own idea of the standard.
    exif_data_unset_option(data.get(), static_cast<ExifDataOption>(1 << 1));
    // Keeps tags libexif does not know, so describe and the entry counts include them as stored.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    // The load result is not checked; the tests judge the outcome by the entries that end up in
    // each IFD.
    exif_data_load_data(data.get(), block.data(), unsigned(block.size()));
    return data;
}

ExifEntry* entry(const Exif& data, ExifIfd ifd, ExifTag tag)
{
    // Returns null when the IFD holds no entry with that tag, which the tests use as the test for
    // presence.
    return exif_content_get_entry(data->ifd[ifd], tag);
}

// Accepts only one-component SHORT or LONG entries, read in the block's byte order, so a dimension
// widened from SHORT to LONG still compares as the same number; any other format or count gives
// nullopt and fails an equality check.
std::optional<uint32_t> integerOf(const Exif& data, ExifIfd ifd, ExifTag tag)
{
    const ExifEntry* e = entry(data, ifd, tag);
    if (!e || e->components != 1)
        return std::nullopt;
    const ExifByteOrder order = exif_data_get_byte_order(data.get());
    if (e->format == EXIF_FORMAT_SHORT)
        return exif_get_short(e->data, order);
    if (e->format == EXIF_FORMAT_LONG)
        return exif_get_long(e->data, order);
    return std::nullopt;
}

std::optional<std::pair<uint32_t, uint32_t>> rationalOf(const Exif& data, ExifIfd ifd, ExifTag tag)
{
    // Only a single RATIONAL counts, and the fraction comes back unreduced, so 150.5 stored as
    // 301/2 is told apart from 602/4.
    const ExifEntry* e = entry(data, ifd, tag);
    if (!e || e->format != EXIF_FORMAT_RATIONAL || e->components != 1)
        return std::nullopt;
    const ExifRational r = exif_get_rational(e->data, exif_data_get_byte_order(data.get()));
    return std::make_pair(uint32_t(r.numerator), uint32_t(r.denominator));
}

// Every entry of an IFD as libexif describes it: independent of byte order and layout.
std::map<int, std::string> describe(const Exif& data, ExifIfd ifd)
{
    // Keys are tag numbers and values read "format/components:text", so two blocks compare equal
    // when libexif renders the same values, whatever their byte order or offsets; a tag appearing
    // twice in one IFD keeps only its last entry.
    std::map<int, std::string> out;
    const ExifContent* content = data->ifd[ifd];
    for (unsigned i = 0; i < content->count; ++i) {
        // libexif writes at most sizeof text bytes including the terminator, so very long values
        // are compared only on their first 1023 characters.
        char text[1024];
        const ExifEntry* e = content->entries[i];
        out[e->tag] = std::to_string(e->format) + "/" + std::to_string(e->components) + ":"
            + exif_entry_get_value(content->entries[i], text, sizeof text);
    }
    return out;
}

// The blob stays owned by the image, so it is copied into a vector before the image goes away; it
// carries the "Exif\0\0" header, and tests strip six bytes from it to get the bare TIFF structure.
Bytes vipsExif(const std::filesystem::path& file)
{
    const vips::VImage image = vips::VImage::new_from_file(file.c_str());
    size_t size = 0;
    const auto* data = static_cast<const uint8_t*>(image.get_blob(VIPS_META_EXIF_NAME, &size));
    return Bytes(data, data + size);
}

vips::VImage gradient()
{
    // Band 0 of xyz is the x coordinate, so every row reads 0, 30, 60 … 210, and the largest value
    // fits an unsigned char without clipping.
    return (vips::VImage::xyz(8, 8)[0] * 30).cast(VIPS_FORMAT_UCHAR);
}

Bytes encode(const vips::VImage& image, const char* suffix)
{
    // write_to_buffer allocates the output with GLib, so it is copied into the vector and then
    // released with g_free; the suffix picks the saver.
    void* buffer = nullptr;
    size_t size = 0;
    image.write_to_buffer(suffix, &buffer, &size);
    Bytes out(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
    g_free(buffer);
    return out;
}

// True when libvips decodes the encoded image to exactly the gradient.
bool decodesToGradient(const Bytes& encoded)
{
    // Loaded with no options, so a multi-page file is judged by its first page only.
    const vips::VImage image = vips::VImage::new_from_buffer(encoded.data(), encoded.size(), "");
    const vips::VImage expected = gradient();
    // Casting to int before subtracting keeps negative differences from wrapping, and a zero
    // maximum of the absolute difference means every pixel matches.
    return image.width() == 8 && image.height() == 8 && image.bands() == 1
        && (image.cast(VIPS_FORMAT_INT) - expected).abs().max() == 0;
}

struct PngChunk {
    std::string type;
    Bytes data;
    // True when the stored CRC equals zlib's CRC-32 over the chunk's type and data bytes.
    bool crcOk = false;
};

// Walks the chunks after the eight-byte signature; each chunk takes 12 bytes beyond its data
// (length, type, CRC), so with the 13-byte IHDR at 8 the next chunk starts at 8 + 12 + 13 = 33.
std::vector<PngChunk> pngChunks(const Bytes& png)
{
    std::vector<PngChunk> chunks;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16
            | uint32_t(png[at + 2]) << 8 | png[at + 3];
        // Written as a subtraction so a huge length cannot overflow the sum; the loop condition
        // already guarantees at + 12 ≤ size. A chunk running past the end stops the walk and is
        // not reported.
        if (length > png.size() - at - 12)
            break;
        PngChunk chunk;
        chunk.type.assign(reinterpret_cast<const char*>(&png[at + 4]), 4);
        chunk.data.assign(png.begin() + long(at) + 8, png.begin() + long(at) + 8 + long(length));
        // The CRC covers type and data but not the length field, hence the start at at + 4.
        const uLong crc = crc32(0, &png[at + 4], 4 + length);
        const size_t c = at + 8 + length;
        chunk.crcOk = crc
            == (uLong(png[c]) << 24 | uLong(png[c + 1]) << 16 | uLong(png[c + 2]) << 8
                | png[c + 3]);
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    return chunks;
}

// The PNG with one more chunk right after IHDR.
Bytes withChunkAfterIhdr(Bytes png, const std::string& type, const Bytes& data)
{
    // Assembles the chunk as big-endian length, type and data, then appends the CRC over type and
    // data, skipping the four length bytes.
    Bytes chunk { uint8_t(data.size() >> 24), uint8_t(data.size() >> 16), uint8_t(data.size() >> 8),
        uint8_t(data.size()) };
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    const uLong crc = crc32(0, chunk.data() + 4, unsigned(4 + data.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(uint8_t(crc >> shift));
    // Offset 33 is the end of IHDR, which PNG requires to come first and to hold 13 bytes of data.
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

Bytes deflateBytes(const Bytes& data)
{
    // compressBound gives the worst-case size; compress writes a zlib stream with header and
    // checksum, the form zTXt and compressed iTXt chunks hold, and the vector is then trimmed to
    // the size actually used.
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, data.data(), uLong(data.size())), Z_OK);
    out.resize(size);
    return out;
}

// ImageMagick's text form of a raw profile.
std::string rawProfileText(const Bytes& bytes, bool upperCase = false)
{
    // Layout: newline, "exif", newline, eight spaces and the byte count, then two hex digits per
    // byte with a newline before every 36th byte, and a final newline; 40 bytes give the length
    // line, a line of 72 digits, a line of 8 digits.
    std::string text = "\nexif\n" + std::string(8, ' ') + std::to_string(bytes.size());
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Since i starts at 0, the first byte also gets a newline, and that newline is what ends
        // the length line.
        if (i % 36 == 0)
            text += '\n';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text + "\n";
}

// Writes TIFF structures byte by byte, in either byte order, for fixtures that no encoder
// would make.
class TiffWriter {
public:
    explicit TiffWriter(bool bigEndian)
        : m_bigEndian(bigEndian)
    {
        m_bytes = bigEndian ? Bytes { 'M', 'M', 0, 42 } : Bytes { 'I', 'I', 42, 0 };
        u32(0);
    }

    void u8(uint8_t v) { m_bytes.push_back(v); }
    // Takes 32 bits, but put keeps only the low 16.
    void u16(uint32_t v)
    {
        m_bytes.resize(m_bytes.size() + 2);
        put(m_bytes.size() - 2, v, 2);
    }
    void u32(uint32_t v)
    {
        m_bytes.resize(m_bytes.size() + 4);
        put(m_bytes.size() - 4, v, 4);
    }
    void put(size_t at, uint32_t v, int size)
    {
        // Byte i holds bits 8i to 8i+7; little-endian puts it at at + i and big-endian mirrors the
        // position, so 0x0102 as two bytes becomes 02 01 or 01 02.
        for (int i = 0; i < size; ++i)
            m_bytes[at + (m_bigEndian ? size_t(size - 1 - i) : size_t(i))] = uint8_t(v >> (8 * i));
    }
    uint32_t size() const { return uint32_t(m_bytes.size()); }
    void setFirstIfd(uint32_t offset) { put(4, offset, 4); }

    struct Entry {
        uint16_t tag;
        uint16_t type;
        uint32_t count;
        uint32_t value; // a SHORT of count 1 goes in the first two bytes
    };
    // An IFD takes 2 + 12·n + 4 bytes: a one-entry IFD at 8 ends at 26 (8 + 18), two entries at
    // 38, three at 50, four at 62; the tests build later offsets from these sums. Entries are
    // written as given, unsorted and unchecked.
    uint32_t ifd(const std::vector<Entry>& entries, uint32_t next = 0)
    {
        const uint32_t at = size();
        u16(uint32_t(entries.size()));
        for (const Entry& e : entries) {
            u16(e.tag);
            u16(e.type);
            u32(e.count);
            // A single SHORT sits left-justified in the four-byte value field with zero padding;
            // every other entry is written as a full 32-bit value in the file's byte order.
            if (e.type == 3 && e.count == 1) {
                u16(e.value);
                u16(0);
            } else {
                u32(e.value);
            }
        }
        u32(next);
        return at;
    }

    const Bytes& bytes() const { return m_bytes; }
    // Prepends the "Exif\0\0" header for functions that take an EXIF block; bytes() gives the bare
    // structure for file fixtures.
    Bytes block() const
    {
        Bytes out = bytesOf(std::string("Exif\0\0", 6));
        out.insert(out.end(), m_bytes.begin(), m_bytes.end());
        return out;
    }

private:
    bool m_bigEndian;
    Bytes m_bytes;
};

// An uncompressed 8×8 gray TIFF holding the gradient.
Bytes gradientTiff(bool bigEndian)
{
    // The 64 pixel bytes come first, at offset 8, so the single IFD lands at 72 and the whole file
    // is 8 + 64 + 2 + 9·12 + 4 = 186 bytes; tests below patch bytes 4 and 72 by these positions.
    TiffWriter w(bigEndian);
    for (int i = 0; i < 64; ++i)
        w.u8(uint8_t(i % 8 * 30));
    // Strip offset 8 and byte count 64 point at the pixels written above; the other entries give
    // 8×8 size, one 8-bit sample per pixel, no compression and 8 rows per strip.
    w.setFirstIfd(w.ifd(
        { { 256, 3, 1, 8 }, { 257, 3, 1, 8 }, { 258, 3, 1, 8 }, { 259, 3, 1, 1 }, { 262, 3, 1, 1 },
            { 273, 4, 1, 8 }, { 277, 3, 1, 1 }, { 278, 3, 1, 8 }, { 279, 4, 1, 64 } }));
    return w.bytes();
}

} // namespace

TEST(ExifBlockPng, RawProfileTextChunkGivesOrientation)
{
    // The code under test and libexif read the orientation independently below, and both must find
    // 3.
    const Bytes block
        = ReadExifFromPngFile(testData("orientation/other/png-exif-orientation-3.png"));
    ASSERT_TRUE(hasExifPrefix(block));
    EXPECT_EQ(ExifOrientation(block), 3);
    EXPECT_EQ(integerOf(parseExif(block), EXIF_IFD_0, EXIF_TAG_ORIENTATION), 3u);
}

TEST(ExifBlockPng, ExifChunkAfterImageData)
{
    const std::filesystem::path file = testData("metadata/png-exif-gps.png");
    const Bytes block = ReadExifFromPngFile(file);
    ASSERT_TRUE(hasExifPrefix(block));
    Bytes payload;
    // If several eXIf chunks exist, the last one's data is kept; the read block must equal it with
    // the six-byte header prepended.
    for (const PngChunk& chunk : pngChunks(readBytes(file)))
        if (chunk.type == "eXIf")
            payload = chunk.data;
    EXPECT_EQ(Bytes(block.begin() + 6, block.end()), payload);
    const Exif exif = parseExif(block);
    EXPECT_NE(entry(exif, EXIF_IFD_GPS, ExifTag(EXIF_TAG_GPS_LATITUDE)), nullptr);
    EXPECT_NE(entry(exif, EXIF_IFD_0, EXIF_TAG_MAKE), nullptr);
}

TEST(ExifBlockPng, RawProfileChunkForms)
{
    // The reference block is libvips' copy of a JPEG's EXIF data, header included; bare strips the
    // header so profiles can be built in both forms.
    const Bytes block = vipsExif(testData("orientation/jpeg/landscape-6.jpg"));
    ASSERT_EQ(ExifOrientation(block), 6);
    const Bytes bare(block.begin() + 6, block.end());
    const std::string text = rawProfileText(bare);
    const std::string app1 = rawProfileText(block);
    // The trailing NUL ends the keyword, as in every PNG text chunk.
    const std::string exifKey = std::string("Raw profile type exif") + '\0';
    const std::string app1Key = std::string("Raw profile type APP1") + '\0';
    const Bytes compressedText = deflateBytes(bytesOf(text));
    const Bytes hello = bytesOf("hello, world");
    // find('\n', 14) skips "\nexif\n" and the eight spaces (14 characters) and finds the end of
    // the length line, so the substring is the hex body alone, here behind a stated length of 64.
    const std::string shortLength = "\nexif\n    64\n" + text.substr(text.find('\n', 14) + 1);

    struct Case {
        const char* name;
        std::string type;
        Bytes data;
        int orientation; // 0: no block expected
    };
    const std::vector<Case> cases = {
        { "tEXt, bare TIFF", "tEXt", bytesOf(exifKey + text), 6 },
        { "tEXt, APP1 with Exif header", "tEXt", bytesOf(app1Key + app1), 6 },
        { "tEXt, upper-case hex", "tEXt", bytesOf(exifKey + rawProfileText(bare, true)), 6 },
        { "zTXt", "zTXt",
            [&] {
                // zTXt needs keyword, NUL, then a compression method byte of 0 before the zlib
                // stream; exifKey already ends in the NUL, so this adds the method byte.
                Bytes d = bytesOf(exifKey + '\0');
                d.insert(d.end(), compressedText.begin(), compressedText.end());
                return d;
            }(),
            6 },
        { "iTXt, plain", "iTXt", bytesOf(exifKey + std::string("\0\0en\0\0", 6) + text), 6 },
        { "iTXt, compressed", "iTXt",
            [&] {
                // iTXt after the keyword's NUL: compression flag 1, method 0, then an empty
                // language tag and an empty translated keyword, each ended by NUL.
                Bytes d = bytesOf(exifKey + std::string("\1\0\0\0", 4));
                d.insert(d.end(), compressedText.begin(), compressedText.end());
                return d;
            }(),
            6 },
        { "other keyword", "tEXt", bytesOf(std::string("Raw profile type iptc") + '\0' + text), 0 },
        { "not hex", "tEXt", bytesOf(exifKey + "\nexif\n  4\nzz00zz00\n"), 0 },
        { "fewer digits than the length", "tEXt",
            bytesOf(exifKey + "\nexif\n  900\n" + text.substr(text.find('\n', 14) + 1)), 0 },
        { "length beyond any block", "tEXt", bytesOf(exifKey + "\nexif\n 99999999999\n00\n"), 0 },
        { "length zero", "tEXt", bytesOf(exifKey + "\nexif\n 0\n\n"), 0 },
        { "no length", "tEXt", bytesOf(exifKey + "\nexif\n"), 0 },
        { "no keyword end", "tEXt", bytesOf("Raw profile type exif"), 0 },
        { "length cuts the IFD", "tEXt", bytesOf(exifKey + shortLength), 0 },
        { "not a TIFF structure", "tEXt", bytesOf(exifKey + rawProfileText(hello)), 0 },
        { "zTXt, broken stream", "zTXt", bytesOf(exifKey + '\0' + "\x78\x9c garbage"), 0 },
        { "zTXt, unknown method", "zTXt",
            [&] {
                // Method byte 1 is not deflate (0), and the reader must give up on it.
                Bytes d = bytesOf(exifKey + '\1');
                d.insert(d.end(), compressedText.begin(), compressedText.end());
                return d;
            }(),
            0 },
    };
    // One encoded PNG serves every case; each case writes a new file over the same scratch path.
    const Bytes png = encode(gradient(), ".png");
    ScratchFolder scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = scratch / "profile.png";
        writeBytes(file, withChunkAfterIhdr(png, c.type, c.data));
        const Bytes read = ReadExifFromPngFile(file);
        if (c.orientation == 0) {
            EXPECT_TRUE(read.empty());
            continue;
        }
        // Every accepted form, bare or with header, hex in either case, plain or compressed, must
        // give exactly libvips' block, header included.
        EXPECT_EQ(read, block);
        EXPECT_EQ(ExifOrientation(read), c.orientation);
    }
}

TEST(ExifBlockPng, BrokenFilesGiveNothing)
{
    ScratchFolder scratch;
    const std::filesystem::path file = scratch / "broken.png";
    const Bytes withExif = readBytes(testData("metadata/png-exif-gps.png"));
    // The eXIf chunk is the last before IEND, so any cut before its end loses it.
    for (size_t size = 0; size + 12 < withExif.size(); size += 61) {
        SCOPED_TRACE(size);
        // Sizes step by 61 and stop while more than the 12-byte IEND chunk is still missing, so
        // each written prefix ends before the eXIf chunk is complete.
        writeBytes(file, Bytes(withExif.begin(), withExif.begin() + long(size)));
        EXPECT_TRUE(ReadExifFromPngFile(file).empty());
    }

    // Byte 33 is the top byte of the length of the chunk after IHDR, so the stated length far
    // exceeds the file and the reader must return nothing.
    Bytes hugeLength = withExif;
    hugeLength[33] = 0x7f; // the chunk after IHDR claims 2 GiB
    writeBytes(file, hugeLength);
    EXPECT_TRUE(ReadExifFromPngFile(file).empty());

    Bytes badType = withExif;
    // Byte 37 is the first type byte of the chunk at 33; '?' is not a letter, which PNG chunk
    // types consist of.
    badType[37] = '?';
    writeBytes(file, badType);
    EXPECT_TRUE(ReadExifFromPngFile(file).empty());

    // The raw profile comes before the image data: a cut inside the data keeps it.
    const Bytes profile = readBytes(testData("orientation/other/png-exif-orientation-3.png"));
    // 5000 bytes keep the profile chunk but end inside the image data.
    writeBytes(file, Bytes(profile.begin(), profile.begin() + 5000));
    EXPECT_EQ(ExifOrientation(ReadExifFromPngFile(file)), 3);

    // A missing path, a directory and a TIFF file each give an empty block instead of an error.
    EXPECT_TRUE(ReadExifFromPngFile(scratch / "missing.png").empty());
    EXPECT_TRUE(ReadExifFromPngFile(scratch.path()).empty());
    EXPECT_TRUE(ReadExifFromPngFile(testData("metadata/tiff-gps.tif")).empty());
}

TEST(ExifBlockTiff, BuildsBlockFromFile)
{
    struct Case {
        const char* file;
        unsigned ifd0;
        unsigned exif;
        unsigned gps;
    };
    // Expected entry counts per IFD as libexif sees the built block; a GPS count of 0 means the
    // file has no GPS IFD.
    const Case cases[] = {
        { "metadata/tiff-gps.tif", 3, 3, 15 },
        { "metadata/tiff-iptc-icc-xmp.tif", 9, 30, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes block = ReadExifFromTiffFile(testData(c.file));
        ASSERT_TRUE(hasExifPrefix(block));
        // A JPEG segment's length field counts its own two bytes, so 65533 is the most payload one
        // APP1 segment can carry.
        EXPECT_LE(block.size(), 65533u);
        const Exif exif = parseExif(block);
        EXPECT_EQ(exif->ifd[EXIF_IFD_0]->count, c.ifd0);
        EXPECT_EQ(exif->ifd[EXIF_IFD_EXIF]->count, c.exif);
        EXPECT_EQ(exif->ifd[EXIF_IFD_GPS]->count, c.gps);
        EXPECT_EQ(ExifOrientation(block), 1);

        // libexif reads the file itself as well (as if it were a block): the copied IFDs must
        // say the same, and the first IFD's descriptive tags too.
        Bytes whole = bytesOf(std::string("Exif\0\0", 6));
        // libexif parses the TIFF file behind the header, which gives a view of the same IFDs that
        // does not go through the code under test.
        const Bytes file = readBytes(testData(c.file));
        whole.insert(whole.end(), file.begin(), file.end());
        const Exif direct = parseExif(whole);
        EXPECT_EQ(describe(exif, EXIF_IFD_EXIF), describe(direct, EXIF_IFD_EXIF));
        EXPECT_EQ(describe(exif, EXIF_IFD_GPS), describe(direct, EXIF_IFD_GPS));
        const auto directIfd0 = describe(direct, EXIF_IFD_0);
        // Only a subset check: the file's first IFD also holds image-structure tags that the block
        // leaves out, so each tag the block keeps must exist in the file with the same
        // description.
        for (const auto& [tag, value] : describe(exif, EXIF_IFD_0)) {
            ASSERT_EQ(directIfd0.count(tag), 1u) << tag;
            EXPECT_EQ(directIfd0.at(tag), value);
        }
    }
    // A PNG is not a TIFF and gives nothing.
    EXPECT_TRUE(
        ReadExifFromTiffFile(testData("orientation/other/png-exif-orientation-3.png")).empty());
}

TEST(ExifBlockTiff, HostileFilesEndCleanly)
{
    struct Case {
        const char* name;
        Bytes file;
        int exifEntries; // -1: no block expected
    };
    std::vector<Case> cases;
    {
        TiffWriter w(false);
        // The first IFD at 8 claims 500 entries (6000 bytes), but the file ends right after the
        // count, at 10 bytes.
        w.setFirstIfd(8);
        w.u16(500); // entries beyond the end of the file
        cases.push_back({ "IFD count beyond the file", w.bytes(), -1 });
    }
    {
        TiffWriter w(true);
        // The one-entry IFD sits at 8 and its EXIF link points back to 8, a loop the reader must
        // end.
        w.setFirstIfd(w.ifd({ { 34665, 4, 1, 8 } }));
        cases.push_back({ "EXIF link to the first IFD", w.bytes(), -1 });
    }
    {
        TiffWriter w(false);
        // Offset 1000 lies past the end; the IFD actually written at 8 is never reached.
        w.setFirstIfd(1000);
        w.ifd({ { 34665, 4, 1, 8 } });
        cases.push_back({ "first IFD beyond the file", w.bytes(), -1 });
    }
    {
        TiffWriter w(false);
        // Two 12-byte entries put the next IFD at 8 + 2 + 24 + 4 = 38; the GPS link (type 13) and
        // the EXIF IFD's own interoperability link both point at that IFD, yet the block must come
        // out with one EXIF entry and empty GPS and interoperability IFDs.
        const uint32_t exif = 8 + 30;
        w.setFirstIfd(w.ifd({ { 34665, 4, 1, exif }, { 34853, 13, 1, exif } }));
        w.ifd({ { 36864, 7, 4, 0x30333230 }, { 40965, 4, 1, exif } });
        cases.push_back({ "interoperability and GPS links to the EXIF IFD", w.bytes(), 1 });
    }
    {
        TiffWriter w(true);
        // One entry puts the EXIF IFD at 8 + 18 = 26; its entries claim a 4 GiB string, 64 bytes
        // at an offset past the end and a type 99 outside the TIFF types, and only one entry may
        // come out.
        const uint32_t exif = 8 + 18;
        w.setFirstIfd(w.ifd({ { 34665, 4, 1, exif } }));
        w.ifd({ { 36867, 2, 0xffffffffu, 8 }, { 37500, 7, 64, 0xfffffff0u }, { 41986, 3, 1, 0 },
            { 50000, 99, 1, 0 } });
        cases.push_back({ "values beyond the file, unknown type", w.bytes(), 1 });
    }
    // A BigTIFF header (version 43 instead of 42) is not read, nor is a PNG.
    cases.push_back(
        { "BigTIFF", bytesOf(std::string("II+\0\x08\0\0\0\x10\0\0\0\0\0\0\0", 16)), -1 });
    cases.push_back({ "PNG", readBytes(testData("metadata/png-exif-gps.png")), -1 });

    ScratchFolder scratch;
    const std::filesystem::path file = scratch / "hostile.tif";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(file, c.file);
        const Bytes block = ReadExifFromTiffFile(file);
        if (c.exifEntries < 0) {
            EXPECT_TRUE(block.empty());
            continue;
        }
        ASSERT_TRUE(hasExifPrefix(block));
        const Exif exif = parseExif(block);
        EXPECT_EQ(exif->ifd[EXIF_IFD_EXIF]->count, unsigned(c.exifEntries));
        EXPECT_EQ(exif->ifd[EXIF_IFD_GPS]->count, 0u);
        EXPECT_EQ(exif->ifd[EXIF_IFD_INTEROPERABILITY]->count, 0u);
    }

    // Cut at every length, the file gives no block or a well-formed one.
    const Bytes gps = readBytes(testData("metadata/tiff-gps.tif"));
    // Cuts every 7 bytes; a cut file may still give a block, but then its first IFD must hold
    // entries.
    for (size_t size = 0; size < gps.size(); size += 7) {
        SCOPED_TRACE(size);
        writeBytes(file, Bytes(gps.begin(), gps.begin() + long(size)));
        const Bytes block = ReadExifFromTiffFile(file);
        if (!block.empty()) {
            EXPECT_GT(parseExif(block)->ifd[EXIF_IFD_0]->count, 0u);
        }
    }
}

TEST(ExifBlock, Orientation)
{
    struct Case {
        const char* file;
        int orientation;
    };
    // An orientation of 0 stands for an untagged file or a block without the tag.
    const Case cases[] = {
        { "orientation/jpeg/landscape-3.jpg", 3 },
        { "orientation/jpeg/landscape-8.jpg", 8 },
        { "orientation/jpeg/landscape-0-untagged.jpg", 0 },
        { "metadata/dpi/jpeg-300dpi.jpg", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Bytes block = vipsExif(testData(c.file));
        EXPECT_EQ(ExifOrientation(block), c.orientation);
        // The bare TIFF structure reads the same.
        EXPECT_EQ(ExifOrientation(Bytes(block.begin() + 6, block.end())), c.orientation);
    }
    TiffWriter w(false);
    // 9 lies outside the eight orientation values EXIF defines and gives 0, like a missing tag.
    w.setFirstIfd(w.ifd({ { 274, 3, 1, 9 } }));
    EXPECT_EQ(ExifOrientation(w.block()), 0);
    EXPECT_EQ(ExifOrientation({}), 0);
    // A big-endian header pointing at 8 with only one byte of the two-byte entry count left also
    // gives 0, as does an empty block.
    EXPECT_EQ(ExifOrientation(bytesOf(std::string("Exif\0\0MM\0*\0\0\0\x08\0", 15))), 0);
}

TEST(UpdateExifBlock, JpegBlockWithGps)
{
    Bytes block = vipsExif(testData("metadata/jpeg-exif-gps-iptc-xmp.jpg"));
    const Bytes before = block;
    // As the checks below read them, the arguments are new width and height in pixels, then
    // horizontal and vertical resolution; 150.5 comes back as 301/2, with unit 2, which TIFF
    // defines as inches.
    ASSERT_TRUE(UpdateExifBlock(block, 1234, 567, 300, 150.5));
    ASSERT_TRUE(hasExifPrefix(block));
    // The thumbnail ended the block, and is cut off.
    EXPECT_LT(block.size(), before.size() - 5000);

    const Exif old = parseExif(before);
    const Exif now = parseExif(block);
    EXPECT_EQ(integerOf(now, EXIF_IFD_0, EXIF_TAG_ORIENTATION), 1u);
    EXPECT_EQ(integerOf(now, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), 1234u);
    EXPECT_EQ(integerOf(now, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), 567u);
    EXPECT_EQ(rationalOf(now, EXIF_IFD_0, EXIF_TAG_X_RESOLUTION), std::make_pair(300u, 1u));
    EXPECT_EQ(rationalOf(now, EXIF_IFD_0, EXIF_TAG_Y_RESOLUTION), std::make_pair(301u, 2u));
    EXPECT_EQ(integerOf(now, EXIF_IFD_0, EXIF_TAG_RESOLUTION_UNIT), 2u);
    EXPECT_NE(entry(now, EXIF_IFD_GPS, ExifTag(EXIF_TAG_GPS_LATITUDE)), nullptr);
    // GPS entries must come through with identical descriptions.
    EXPECT_EQ(describe(now, EXIF_IFD_GPS), describe(old, EXIF_IFD_GPS));
    // The thumbnail shows the source as stored: it goes, with its directory.
    ASSERT_GT(old->size, 0u);
    EXPECT_EQ(now->size, 0u);
    // No IFD gains or loses entries apart from IFD1, which is emptied; the fixture already had the
    // dimension and resolution tags, so the update replaces their values rather than adding
    // entries.
    for (int ifd = 0; ifd < EXIF_IFD_COUNT; ++ifd)
        EXPECT_EQ(now->ifd[ifd]->count, ifd == EXIF_IFD_1 ? 0 : old->ifd[ifd]->count) << ifd;
}

// A thumbnail directory that shares bytes with what stays is unlinked without clearing them.
TEST(UpdateExifBlock, ThumbnailSharingBytesIsOnlyUnlinked)
{
    TiffWriter w(false);
    // A three-entry IFD0 at 8 ends at 8 + 42 = 50, where the 8-byte rational 72/1 goes, so IFD1
    // starts at 58.
    const uint32_t value = 8 + 42;
    const uint32_t ifd1 = value + 8;
    // IFD1's picture "is" the resolution value of IFD0; a second IFD1 entry points past the end.
    w.setFirstIfd(w.ifd({ { 274, 3, 1, 6 }, { 282, 5, 1, value }, { 283, 5, 1, value } }, ifd1));
    w.u32(72);
    w.u32(1);
    // IFD1's thumbnail offset and length (513, 514) cover exactly that rational, and its own
    // resolution points to 4000, past the end.
    w.ifd({ { 259, 3, 1, 6 }, { 513, 4, 1, value }, { 514, 4, 1, 8 }, { 282, 5, 1, 4000 } });
    Bytes block = w.block();
    ASSERT_GT(parseExif(block)->ifd[EXIF_IFD_1]->count, 0u);
    // Resolutions of 0 are not applied, so the shared 72/1 must survive the removal of IFD1;
    // clearing the thumbnail's bytes would zero both resolutions.
    ASSERT_TRUE(UpdateExifBlock(block, 10, 10, 0, 0));
    const Exif now = parseExif(block);
    EXPECT_EQ(now->ifd[EXIF_IFD_1]->count, 0u);
    EXPECT_EQ(now->size, 0u);
    EXPECT_EQ(rationalOf(now, EXIF_IFD_0, EXIF_TAG_X_RESOLUTION), std::make_pair(72u, 1u));
    EXPECT_EQ(rationalOf(now, EXIF_IFD_0, EXIF_TAG_Y_RESOLUTION), std::make_pair(72u, 1u));
}

TEST(UpdateExifBlock, CameraBlockKeepsMakerNoteAndWidensDimensions)
{
    Bytes block = vipsExif(testData("metadata/jpeg-camera-makernote.jpg"));
    const Exif old = parseExif(block);
    // The dimension starts as a SHORT; 70000 exceeds 65535, so the update must widen it to LONG,
    // and integerOf reads either format.
    ASSERT_EQ(entry(old, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION)->format, EXIF_FORMAT_SHORT);
    ASSERT_TRUE(UpdateExifBlock(block, 70000, 500, 72, 72));
    const Exif now = parseExif(block);
    EXPECT_EQ(integerOf(now, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), 70000u);
    EXPECT_EQ(integerOf(now, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), 500u);
    EXPECT_EQ(rationalOf(now, EXIF_IFD_0, EXIF_TAG_X_RESOLUTION), std::make_pair(72u, 1u));
    const ExifEntry* oldNote = entry(old, EXIF_IFD_EXIF, EXIF_TAG_MAKER_NOTE);
    const ExifEntry* newNote = entry(now, EXIF_IFD_EXIF, EXIF_TAG_MAKER_NOTE);
    ASSERT_NE(oldNote, nullptr);
    ASSERT_NE(newNote, nullptr);
    // The maker note's bytes must be identical after the rebuild.
    EXPECT_EQ(Bytes(newNote->data, newNote->data + newNote->size),
        Bytes(oldNote->data, oldNote->data + oldNote->size));
}

TEST(UpdateExifBlock, OrientedBlockWithoutExifDirectory)
{
    Bytes block = vipsExif(testData("orientation/jpeg/landscape-6.jpg"));
    ASSERT_EQ(ExifOrientation(block), 6);
    ASSERT_TRUE(UpdateExifBlock(block, 120, 180, 96, 96));
    EXPECT_EQ(ExifOrientation(block), 1);
    const Exif now = parseExif(block);
    EXPECT_EQ(rationalOf(now, EXIF_IFD_0, EXIF_TAG_X_RESOLUTION), std::make_pair(96u, 1u));
    // The block has no EXIF IFD, and the update does not create one to hold dimensions.
    EXPECT_EQ(entry(now, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), nullptr);

    // A resolution that cannot be stated leaves the stored one.
    ASSERT_TRUE(UpdateExifBlock(block, 120, 180, 0, std::nan("")));
    // Y still reads 96/1, set by the first update.
    EXPECT_EQ(
        rationalOf(parseExif(block), EXIF_IFD_0, EXIF_TAG_Y_RESOLUTION), std::make_pair(96u, 1u));
}

TEST(UpdateExifBlock, SharedResolutionValueIsSplit)
{
    // Both resolutions point to one stored value, and so does the thumbnail's.
    TiffWriter w(true);
    // Four entries in IFD0 at 8 end at 8 + 54 = 62, where 72/1 is stored; IFD1 follows at 70.
    const uint32_t value = 8 + 54;
    const uint32_t ifd1 = value + 8;
    w.setFirstIfd(w.ifd(
        { { 274, 3, 1, 6 }, { 282, 5, 1, value }, { 283, 5, 1, value }, { 296, 3, 1, 3 } }, ifd1));
    w.u32(72);
    w.u32(1);
    w.ifd({ { 282, 5, 1, value }, { 283, 5, 1, value } });
    Bytes block = w.block();
    // Writing 100 and 200 into one shared value would leave both equal, so distinct results show
    // each entry got its own storage.
    ASSERT_TRUE(UpdateExifBlock(block, 10, 10, 100, 200));
    const Exif now = parseExif(block);
    EXPECT_EQ(integerOf(now, EXIF_IFD_0, EXIF_TAG_ORIENTATION), 1u);
    EXPECT_EQ(rationalOf(now, EXIF_IFD_0, EXIF_TAG_X_RESOLUTION), std::make_pair(100u, 1u));
    EXPECT_EQ(rationalOf(now, EXIF_IFD_0, EXIF_TAG_Y_RESOLUTION), std::make_pair(200u, 1u));
    // The resolution unit was 3 in the fixture and must now be 2.
    EXPECT_EQ(integerOf(now, EXIF_IFD_0, EXIF_TAG_RESOLUTION_UNIT), 2u);
    EXPECT_EQ(now->ifd[EXIF_IFD_1]->count, 0u);
}

TEST(UpdateExifBlock, RefusesWhatItCannotParse)
{
    // Empty, header only, plain text, a little-endian header whose first IFD offset lies past the
    // 14 bytes, and a header with a BigTIFF marker.
    const std::vector<Bytes> cases = {
        {},
        bytesOf(std::string("Exif\0\0", 6)),
        bytesOf("not an exif block at all"),
        bytesOf(std::string("Exif\0\0II*\0\xff\0\0\0", 14)),
        bytesOf(std::string("Exif\0\0II+\0\x08\0\0\0", 14)),
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        Bytes block = cases[i];
        EXPECT_FALSE(UpdateExifBlock(block, 10, 10, 72, 72));
        // On failure the block is left byte for byte as given.
        EXPECT_EQ(block, cases[i]);
    }
}

TEST(InsertExifIntoPng, RoundTrip)
{
    const Bytes gps = vipsExif(testData("metadata/jpeg-exif-gps-iptc-xmp.jpg"));
    const Bytes oriented = vipsExif(testData("orientation/jpeg/landscape-6.jpg"));
    ScratchFolder scratch;
    const std::filesystem::path file = scratch / "out.png";
    struct Case {
        const char* name;
        Bytes png;
    };
    const Case cases[] = {
        { "fresh PNG", encode(gradient(), ".png") },
        { "PNG with an eXIf after its data", readBytes(testData("metadata/png-exif-gps.png")) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes png = c.png;
        // Both blocks go into the same PNG in turn, so the second insert must replace the first's
        // chunk rather than add another.
        for (const Bytes* block : { &gps, &oriented }) {
            ASSERT_TRUE(InsertExifIntoPng(png, *block));
            const auto chunks = pngChunks(png);
            int exifChunks = 0;
            bool dataSeen = false;
            for (const PngChunk& chunk : chunks) {
                EXPECT_TRUE(chunk.crcOk) << chunk.type;
                dataSeen = dataSeen || chunk.type == "IDAT";
                if (chunk.type == "eXIf") {
                    ++exifChunks;
                    // The eXIf chunk must come before any IDAT.
                    EXPECT_FALSE(dataSeen);
                }
            }
            EXPECT_EQ(exifChunks, 1);
            ASSERT_EQ(chunks.back().type, "IEND");
            writeBytes(file, png);
            EXPECT_EQ(ReadExifFromPngFile(file), *block);
        }
        const vips::VImage image = vips::VImage::new_from_buffer(png.data(), png.size(), "");
        // The fixture PNG is one pixel wide and the fresh one eight; the comparison is on bytes,
        // and a successful decode at the right width shows the image data survived both inserts.
        EXPECT_EQ(image.width(), c.png == cases[0].png ? 8 : 1);
    }
    Bytes png = encode(gradient(), ".png");
    ASSERT_TRUE(InsertExifIntoPng(png, gps));
    // A pixel-exact check that the inserted chunk left the image data intact.
    EXPECT_TRUE(decodesToGradient(png));
}

TEST(InsertExifIntoPng, RefusesBrokenInput)
{
    const Bytes block = vipsExif(testData("orientation/jpeg/landscape-6.jpg"));
    const Bytes png = encode(gradient(), ".png");
    // Keeps the signature and IHDR (the first 33 bytes) and the final 12 bytes, the IEND chunk, so
    // no IDAT remains.
    Bytes noData(png.begin(), png.begin() + 33);
    noData.insert(noData.end(), png.end() - 12, png.end());
    Bytes hugeChunk = png;
    // Top byte of the length of the chunk after IHDR, making it run far past the end.
    hugeChunk[33] = 0xff;
    struct Case {
        const char* name;
        Bytes png;
        Bytes block;
    };
    const Case cases[] = {
        { "not a PNG", readBytes(testData("metadata/tiff-gps.tif")), block },
        { "cut short", Bytes(png.begin(), png.end() - 6), block },
        { "no image data", noData, block },
        { "chunk longer than the file", hugeChunk, block },
        { "empty", {}, block },
        { "no block", png, {} },
        { "garbage block", png, bytesOf("Exif\0\0garbage") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = c.png;
        EXPECT_FALSE(InsertExifIntoPng(bytes, c.block));
        // Every refusal must leave the input unchanged.
        EXPECT_EQ(bytes, c.png);
    }
}

TEST(InsertMetadataIntoTiff, RoundTrip)
{
    // The third argument of InsertMetadataIntoTiff takes IPTC records; {} passes none.
    const Bytes jpegGps = vipsExif(testData("metadata/jpeg-exif-gps-iptc-xmp.jpg"));
    const Bytes tiffGps = ReadExifFromTiffFile(testData("metadata/tiff-gps.tif"));
    const Bytes tiffExif = ReadExifFromTiffFile(testData("metadata/tiff-iptc-icc-xmp.tif"));
    ASSERT_FALSE(tiffGps.empty());
    ASSERT_FALSE(tiffExif.empty());
    struct Case {
        const char* name;
        Bytes tiff;
        const Bytes* block;
    };
    // The cases cross byte orders, so entries must be converted, and describe compares them
    // independently of byte order.
    const Case cases[] = {
        { "big-endian block into libvips' TIFF", encode(gradient(), ".tif"), &jpegGps },
        { "little-endian block into big-endian TIFF", gradientTiff(true), &tiffGps },
        { "big-endian block into big-endian TIFF", gradientTiff(true), &jpegGps },
        { "EXIF directory into little-endian TIFF", gradientTiff(false), &tiffExif },
    };
    ScratchFolder scratch;
    const std::filesystem::path file = scratch / "out.tif";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes tiff = c.tiff;
        ASSERT_TRUE(InsertMetadataIntoTiff(tiff, *c.block, {}));
        EXPECT_TRUE(decodesToGradient(tiff));
        writeBytes(file, tiff);
        const Bytes read = ReadExifFromTiffFile(file);
        ASSERT_TRUE(hasExifPrefix(read));
        const Exif expected = parseExif(*c.block);
        const Exif actual = parseExif(read);
        EXPECT_EQ(describe(actual, EXIF_IFD_GPS), describe(expected, EXIF_IFD_GPS));
        EXPECT_EQ(describe(actual, EXIF_IFD_EXIF), describe(expected, EXIF_IFD_EXIF));
        EXPECT_EQ(ExifOrientation(read), ExifOrientation(*c.block));
        const auto expectedIfd0 = describe(expected, EXIF_IFD_0);
        const auto actualIfd0 = describe(actual, EXIF_IFD_0);
        // Only these descriptive first-IFD tags are compared, and only when the block has them,
        // since the TIFF's own first IFD holds its image-structure entries too.
        for (int tag : { EXIF_TAG_MAKE, EXIF_TAG_MODEL, EXIF_TAG_DATE_TIME }) {
            if (expectedIfd0.count(tag)) {
                ASSERT_EQ(actualIfd0.count(tag), 1u) << tag;
                EXPECT_EQ(actualIfd0.at(tag), expectedIfd0.at(tag));
            }
        }
    }
}

TEST(InsertMetadataIntoTiff, KeepsFollowingPagesAndReplacesOldLinks)
{
    // Joined one per row, the two gradients form an 8×16 image; copy() gives an image of its own
    // before set(), and a page height of 8 makes the TIFF saver write two pages.
    vips::VImage pages = vips::VImage::arrayjoin(
        { gradient(), gradient() }, vips::VImage::option()->set("across", 1))
                             .copy();
    pages.set(VIPS_META_PAGE_HEIGHT, 8);
    Bytes tiff = encode(pages, ".tif");
    const Bytes first = ReadExifFromTiffFile(testData("metadata/tiff-gps.tif"));
    const Bytes second = vipsExif(testData("metadata/jpeg-exif-gps-iptc-xmp.jpg"));
    ASSERT_TRUE(InsertMetadataIntoTiff(tiff, first, {}));
    // The second insert runs on a TIFF that already has the first one's links; the read-back below
    // must match only the second block.
    ASSERT_TRUE(InsertMetadataIntoTiff(tiff, second, {}));

    const vips::VImage all = vips::VImage::new_from_buffer(
        tiff.data(), tiff.size(), "", vips::VImage::option()->set("n", -1));
    EXPECT_EQ(all.get_int(VIPS_META_N_PAGES), 2);
    EXPECT_EQ(all.height(), 16);
    EXPECT_TRUE(decodesToGradient(tiff));

    ScratchFolder scratch;
    writeBytes(scratch / "pages.tif", tiff);
    const Exif read = parseExif(ReadExifFromTiffFile(scratch / "pages.tif"));
    EXPECT_EQ(describe(read, EXIF_IFD_GPS), describe(parseExif(second), EXIF_IFD_GPS));
    EXPECT_EQ(describe(read, EXIF_IFD_EXIF), describe(parseExif(second), EXIF_IFD_EXIF));
}

// IPTC records of any length go into tag 33723 whole, in either byte order, with or without an
// EXIF block, and replace the records the file had; libvips (through libtiff) reads them back
// byte for byte.
TEST(InsertMetadataIntoTiff, IptcRecordsWholeInEitherByteOrder)
{
    const Bytes exif = vipsExif(testData("metadata/jpeg-exif-gps-iptc-xmp.jpg"));
    Bytes odd = bytesOf(std::string("\x1c\x02\x00\x00\x02\x00\x04\x1c\x02\x19\x00\x04Tree", 16));
    Bytes large;
    // Each record appended is 8 bytes, so 3000 give 24000 bytes, with a digit cycling 0 to 9 so
    // neighbouring records differ.
    for (int i = 0; i < 3000; ++i)
        large.insert(
            large.end(), { 0x1c, 0x02, 0x19, 0x00, 0x03, 'k', uint8_t('0' + i % 10), 'x' });
    struct Case {
        const char* name;
        Bytes tiff;
        const Bytes* exif;
        const Bytes* iptc;
    };
    const Bytes none;
    const Case cases[] = {
        { "odd length into libvips' TIFF", encode(gradient(), ".tif"), &none, &odd },
        { "with EXIF into a big-endian TIFF", gradientTiff(true), &exif, &odd },
        { "24000 bytes into a little-endian TIFF", gradientTiff(false), &none, &large },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes tiff = c.tiff;
        ASSERT_TRUE(InsertMetadataIntoTiff(tiff, *c.exif, *c.iptc));
        EXPECT_TRUE(decodesToGradient(tiff));
        const vips::VImage read = vips::VImage::new_from_buffer(tiff.data(), tiff.size(), "");
        // A type of 0 would mean libvips found no IPTC field.
        ASSERT_NE(read.get_typeof(VIPS_META_IPTC_NAME), 0u);
        size_t size = 0;
        const auto* data = static_cast<const uint8_t*>(read.get_blob(VIPS_META_IPTC_NAME, &size));
        EXPECT_EQ(Bytes(data, data + size), *c.iptc);

        // Other records replace them.
        ASSERT_TRUE(InsertMetadataIntoTiff(tiff, {}, large));
        const vips::VImage again = vips::VImage::new_from_buffer(tiff.data(), tiff.size(), "");
        data = static_cast<const uint8_t*>(again.get_blob(VIPS_META_IPTC_NAME, &size));
        EXPECT_EQ(Bytes(data, data + size), large);
    }
}

TEST(InsertMetadataIntoTiff, RefusesBrokenInput)
{
    const Bytes block = vipsExif(testData("metadata/jpeg-exif-gps-iptc-xmp.jpg"));
    const Bytes tiff = gradientTiff(false);
    // The little-endian first-IFD offset at byte 4 is 72; setting its low byte to 0xf0 makes it
    // 240, past the 186-byte file.
    Bytes ifdBeyond = tiff;
    ifdBeyond[4] = 0xf0;
    // The entry count of the IFD at 72 becomes 65535.
    Bytes countBeyond = tiff;
    countBeyond[72] = 0xff;
    countBeyond[73] = 0xff;
    struct Case {
        const char* name;
        Bytes tiff;
        Bytes block;
    };
    // The cut at 40 ends inside the pixel bytes, before the IFD at 72.
    const Case cases[] = {
        { "BigTIFF", bytesOf(std::string("II+\0\x08\0\0\0\x10\0\0\0\0\0\0\0", 16)), block },
        { "first IFD beyond the file", ifdBeyond, block },
        { "IFD count beyond the file", countBeyond, block },
        { "cut before the IFD", Bytes(tiff.begin(), tiff.begin() + 40), block },
        { "PNG", encode(gradient(), ".png"), block },
        { "garbage block", tiff, bytesOf("Exif\0\0 garbage") },
        { "block without a first IFD", tiff, bytesOf(std::string("Exif\0\0MM\0*\0\0\xff\0", 14)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = c.tiff;
        EXPECT_FALSE(InsertMetadataIntoTiff(bytes, c.block, {}));
        EXPECT_EQ(bytes, c.tiff);
    }

    // A block whose links loop adds nothing and ends.
    TiffWriter w(false);
    // The block's first IFD holds only EXIF and GPS links back to itself at 8; the insert
    // succeeds, adds nothing and leaves the TIFF byte for byte as it was.
    w.setFirstIfd(w.ifd({ { 34665, 4, 1, 8 }, { 34853, 4, 1, 8 } }));
    Bytes bytes = tiff;
    EXPECT_TRUE(InsertMetadataIntoTiff(bytes, w.block(), {}));
    EXPECT_EQ(bytes, tiff);
}

namespace {

using namespace std::string_literals;

// The personal tags RemovePersonalExif removes, with the IFD libexif files each under.
struct PersonalTag {
    ExifIfd ifd;
    int tag;
};
constexpr PersonalTag kPersonalTags[] = {
    { EXIF_IFD_0, 315 }, // Artist
    { EXIF_IFD_0, 40093 }, // XPAuthor
    { EXIF_IFD_EXIF, 37500 }, // MakerNote
    { EXIF_IFD_EXIF, 42016 }, // ImageUniqueID
    { EXIF_IFD_EXIF, 42032 }, // CameraOwnerName
    { EXIF_IFD_EXIF, 42033 }, // BodySerialNumber
    { EXIF_IFD_EXIF, 42037 }, // LensSerialNumber
};

// A camera block in either byte order: make, model, copyright, artist and author in the first
// IFD; exposure, date, lens model, serial numbers, owner, unique ID and a maker note in the
// EXIF IFD; a GPS IFD; a thumbnail IFD.
Bytes personalBlock(bool bigEndian)
{
    // Strings and values are written first, then the GPS, EXIF and thumbnail IFDs, and the first
    // IFD last, so every offset is known when an IFD is written; IFD0 reaches IFD1 through its
    // next link.
    TiffWriter w(bigEndian);
    // Writes the string with a NUL and pads to an even offset, returning offset and count with the
    // NUL; "Maker" at 8 takes 6 bytes and returns (8, 6), leaving "Model Z" at 14 with count 8.
    const auto text = [&w](const std::string& s) {
        const uint32_t at = w.size();
        for (const char c : s)
            w.u8(uint8_t(c));
        w.u8(0);
        if (w.size() % 2)
            w.u8(0);
        return std::pair<uint32_t, uint32_t>(at, uint32_t(s.size() + 1));
    };
    const auto make = text("Maker");
    const auto model = text("Model Z");
    const auto copyright = text("(c) Holder");
    const auto artist = text("Jane Artist");
    // The s suffix keeps the embedded NULs, which a plain literal passed as std::string would cut
    // at the first.
    const auto author = text("A\0u\0t\0h\0o\0r\0"s); // UCS-2, as XPAuthor holds it
    const auto date = text("2020:01:02 03:04:05");
    const auto lens = text("Lens 50mm");
    const auto body = text("BODY-SERIAL-1");
    const auto lensSerial = text("LENS-SERIAL-2");
    const auto owner = text("Owner Person");
    const auto unique = text("0123456789abcdef0123456789abcdef");
    const auto note = text("MAKER-NOTE-SERIAL-3");
    // Exposure time as the rational 1/500.
    const uint32_t exposure = w.size();
    w.u32(1);
    w.u32(500);
    const uint32_t latitude = w.size();
    // Latitude as three rationals: 48/1, 51/1, 30/1.
    for (const uint32_t v : { 48u, 1u, 51u, 1u, 30u, 1u })
        w.u32(v);
    const uint32_t gps = w.ifd({ { 1, 2, 2, 'N' }, { 2, 5, 3, latitude } });
    const uint32_t exif = w.ifd({ { 33434, 5, 1, exposure }, { 36867, 2, date.second, date.first },
        { 37500, 7, note.second, note.first }, { 42016, 2, unique.second, unique.first },
        { 42032, 2, owner.second, owner.first }, { 42033, 2, body.second, body.first },
        { 42036, 2, lens.second, lens.first }, { 42037, 2, lensSerial.second, lensSerial.first } });
    // IFD1 is written before IFD0 so its offset can go into IFD0's next link.
    const uint32_t ifd1 = w.ifd({ { 259, 3, 1, 6 } });
    w.setFirstIfd(
        w.ifd({ { 271, 2, make.second, make.first }, { 272, 2, model.second, model.first },
                  { 274, 3, 1, 6 }, { 315, 2, artist.second, artist.first },
                  { 33432, 2, copyright.second, copyright.first }, { 34665, 4, 1, exif },
                  { 34853, 4, 1, gps }, { 40093, 1, author.second, author.first } },
            ifd1));
    return w.block();
}

bool contains(const Bytes& bytes, const std::string& text)
{
    // A raw byte search, so it finds the text wherever it sits, linked or not.
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// What no block that RemovePersonalExif gives may hold.
void expectNothingPersonal(const Bytes& block)
{
    // An empty block holds nothing, so it passes.
    if (block.empty())
        return;
    ASSERT_TRUE(hasExifPrefix(block));
    const Exif exif = parseExif(block);
    EXPECT_EQ(exif->ifd[EXIF_IFD_GPS]->count, 0u);
    EXPECT_EQ(exif->ifd[EXIF_IFD_1]->count, 0u);
    // Each personal tag is sought in every IFD, so one that moved to another IFD still fails.
    for (const PersonalTag& t : kPersonalTags)
        for (int ifd = 0; ifd < EXIF_IFD_COUNT; ++ifd)
            EXPECT_EQ(entry(exif, ExifIfd(ifd), ExifTag(t.tag)), nullptr) << t.tag;
}

} // namespace

// The personal entries and the GPS and thumbnail IFDs go, every other entry stays with its value,
// in the block's own byte order; none of the removed values' bytes is left.
TEST(RemovePersonalExif, RemovesWhatIsPersonalKeepsTheRest)
{
    for (const bool bigEndian : { false, true }) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        Bytes block = personalBlock(bigEndian);
        const Exif before = parseExif(block);
        for (const PersonalTag& t : kPersonalTags)
            ASSERT_NE(entry(before, t.ifd, ExifTag(t.tag)), nullptr) << t.tag;
        ASSERT_GT(before->ifd[EXIF_IFD_GPS]->count, 0u);

        ASSERT_TRUE(RemovePersonalExif(block));
        expectNothingPersonal(block);
        // Byte 6, the first after the header, is the byte-order mark, which must stay as built.
        EXPECT_EQ(block[6], bigEndian ? 'M' : 'I');
        // The text must be gone from the bytes, not only unlinked from an IFD.
        for (const char* gone : { "Jane", "SERIAL", "Owner", "0123456789abcdef" })
            EXPECT_FALSE(contains(block, gone)) << gone;
        const Exif after = parseExif(block);
        auto kept0 = describe(before, EXIF_IFD_0);
        auto keptExif = describe(before, EXIF_IFD_EXIF);
        for (const PersonalTag& t : kPersonalTags) {
            kept0.erase(t.tag);
            keptExif.erase(t.tag);
        }
        // libexif lists the links among the entries.
        kept0.erase(EXIF_TAG_EXIF_IFD_POINTER);
        // The GPS link goes with the GPS IFD; the EXIF link is dropped from both sides, so the
        // comparison does not depend on where the EXIF IFD lands.
        kept0.erase(EXIF_TAG_GPS_INFO_IFD_POINTER);
        auto now0 = describe(after, EXIF_IFD_0);
        now0.erase(EXIF_TAG_EXIF_IFD_POINTER);
        EXPECT_EQ(now0, kept0);
        EXPECT_EQ(describe(after, EXIF_IFD_EXIF), keptExif);
        // Of eight EXIF entries, five are personal, so three stay.
        EXPECT_EQ(keptExif.size(), 3u); // exposure, date, lens model

        // The rebuilt block then takes the usual update.
        ASSERT_TRUE(UpdateExifBlock(block, 100, 50, 72, 72));
        EXPECT_EQ(integerOf(parseExif(block), EXIF_IFD_0, EXIF_TAG_ORIENTATION), 1u);
    }

    // A real camera block (Canon maker note) and a block with GPS and IPTC-era fields.
    for (const char* file : { "metadata/jpeg-camera-makernote.jpg",
             "metadata/jpeg-exif-gps-iptc-xmp.jpg", "metadata/webp-exif-icc-xmp.webp" }) {
        SCOPED_TRACE(file);
        // Real blocks as libvips reads them from JPEG and WebP files.
        Bytes block = vipsExif(testData(file));
        const Exif before = parseExif(block);
        ASSERT_TRUE(RemovePersonalExif(block));
        expectNothingPersonal(block);
        const Exif after = parseExif(block);
        // Entries that are not personal keep their presence: present before means present after,
        // absent stays absent.
        for (const int tag : { 271, 272, 33432 }) // make, model, copyright
            EXPECT_EQ(entry(after, EXIF_IFD_0, ExifTag(tag)) != nullptr,
                entry(before, EXIF_IFD_0, ExifTag(tag)) != nullptr)
                << tag;
        for (const int tag : { 33434, 36867 }) // exposure time, date taken
            EXPECT_EQ(entry(after, EXIF_IFD_EXIF, ExifTag(tag)) != nullptr,
                entry(before, EXIF_IFD_EXIF, ExifTag(tag)) != nullptr)
                << tag;
    }
}

// Hostile blocks give false or a block without anything personal, never a crash or a hang;
// a block cut at any length as well.
TEST(RemovePersonalExif, HostileBlocksEndCleanly)
{
    struct Case {
        const char* name;
        Bytes block;
    };
    std::vector<Case> cases;
    {
        TiffWriter w(false);
        w.setFirstIfd(8);
        // 65535 entries would need 786420 bytes after the count.
        w.u16(65535); // entries beyond the end of the block
        cases.push_back({ "IFD count beyond the block", w.block() });
    }
    {
        TiffWriter w(true);
        // A big-endian IFD at 8 whose EXIF and GPS links both point back to itself, next to an
        // inline four-byte artist entry.
        w.setFirstIfd(w.ifd({ { 34665, 4, 1, 8 }, { 34853, 4, 1, 8 }, { 315, 2, 4, 0x4a616e00 } }));
        cases.push_back({ "EXIF and GPS links to the first IFD", w.block() });
    }
    {
        TiffWriter w(false);
        // 8 + 2 + 2·12 + 4 = 38 is the end of the two-entry IFD0; its next offset is 8, itself,
        // and so is the EXIF IFD's.
        const uint32_t exif = 8 + 2 + 2 * 12 + 4;
        w.setFirstIfd(w.ifd({ { 34665, 4, 1, exif }, { 271, 2, 0xfffffff0u, 8 } }, 8));
        // The EXIF IFD loops to itself through its interoperability link, claims 2^30 rationals (8
        // GiB) for one entry, points 64 bytes past the end and uses type 99.
        w.ifd({ { 40965, 4, 1, exif }, { 42033, 2, 3, 0x00413100 }, { 33434, 5, 0x40000000, 8 },
                  { 37500, 7, 64, 0xfffffff0u }, { 50000, 99, 1, 0 } },
            8);
        cases.push_back({ "loops, huge counts, values beyond the block", w.block() });
    }
    cases.push_back({ "prefix only", bytesOf(std::string("Exif\0\0", 6)) });
    cases.push_back({ "BigTIFF", bytesOf(std::string("Exif\0\0II+\0\x08\0\0\0\x10\0\0\0", 18)) });
    cases.push_back({ "text", bytesOf("GPS 48.85 N, Jane Artist") });

    // Cut at every length.
    const Bytes camera = personalBlock(true);
    // Cuts every three bytes of the big-endian camera block, each as its own case.
    for (size_t size = 0; size < camera.size(); size += 3)
        cases.push_back({ "cut", Bytes(camera.begin(), camera.begin() + long(size)) });

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " (" + std::to_string(c.block.size()) + " bytes)");
        Bytes block = c.block;
        // false must leave the block untouched; true must give a block with nothing personal.
        if (!RemovePersonalExif(block)) {
            EXPECT_EQ(block, c.block);
            continue;
        }
        expectNothingPersonal(block);
        EXPECT_FALSE(contains(block, "Jan"));
    }
}
