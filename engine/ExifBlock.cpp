// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExifBlock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>
#include <zlib.h>

namespace {

constexpr uint8_t kExifPrefix[6] = { 'E', 'x', 'i', 'f', 0, 0 };
constexpr size_t kExifPrefixSize = sizeof(kExifPrefix);
// A JPEG APP1 segment holds at most 64 KiB; other containers are looser, so accept more, but
// not without bound.
constexpr size_t kMaxBlockSize = size_t(1) << 20;
constexpr uint64_t kMaxOffset = std::numeric_limits<uint32_t>::max();

constexpr uint8_t kPngSignature[8] = { 137, 80, 78, 71, 13, 10, 26, 10 };
constexpr uint32_t kMaxPngChunkLength = 0x7fffffffu;
// A hex-encoded 1 MiB block with its line breaks, and the same once inflated.
constexpr size_t kMaxTextChunk = size_t(4) << 20;
constexpr uint64_t kMaxPngChunks = 1000000;
// The longest keyword of a PNG text chunk.
constexpr size_t kMaxPngTextKey = 79;

constexpr uint16_t kTagImageWidth = 256;
constexpr uint16_t kTagImageLength = 257;
constexpr uint16_t kTagOrientation = 274;
constexpr uint16_t kTagXResolution = 282;
constexpr uint16_t kTagYResolution = 283;
constexpr uint16_t kTagResolutionUnit = 296;
constexpr uint16_t kTagExifIfd = 34665;
constexpr uint16_t kTagGpsIfd = 34853;
constexpr uint16_t kTagInteropIfd = 40965;
constexpr uint16_t kTagSubIfds = 330;
constexpr uint16_t kTagMakerNote = 37500;
constexpr uint16_t kTagIptc = 33723;
constexpr uint16_t kTagPixelXDimension = 40962;
constexpr uint16_t kTagPixelYDimension = 40963;

// The first-IFD tags that EXIF readers look for next to the EXIF IFD.
constexpr uint16_t kDescriptiveTags[] = { 270, 271, 272, kTagOrientation, kTagXResolution,
    kTagYResolution, kTagResolutionUnit, 305, 306, 315, 33432 };

enum TiffType : uint16_t {
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kSByte = 6,
    kUndefined = 7,
    kSShort = 8,
    kSLong = 9,
    kSRational = 10,
    kFloat = 11,
    kDouble = 12,
    kIfd = 13,
};

// Size of one value of a TIFF field type; 0 for types this code does not know.
unsigned typeSize(uint16_t type)
{
    switch (type) {
    case kByte:
    case kAscii:
    case kSByte:
    case kUndefined:
        return 1;
    case kShort:
    case kSShort:
        return 2;
    case kLong:
    case kSLong:
    case kFloat:
    case kIfd:
        return 4;
    case kRational:
    case kSRational:
    case kDouble:
        return 8;
    default:
        return 0;
    }
}

uint16_t get16(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? uint16_t((p[0] << 8) | p[1]) : uint16_t(p[0] | (p[1] << 8));
}

uint32_t get32(const uint8_t* p, bool bigEndian)
{
    return bigEndian
        ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
        : (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

void put16(uint8_t* p, uint16_t v, bool bigEndian)
{
    p[bigEndian ? 0 : 1] = uint8_t(v >> 8);
    p[bigEndian ? 1 : 0] = uint8_t(v);
}

void put32(uint8_t* p, uint32_t v, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        p[bigEndian ? 3 - i : i] = uint8_t(v >> (8 * i));
}

void append16(std::vector<uint8_t>& out, uint16_t v, bool bigEndian)
{
    out.resize(out.size() + 2);
    put16(out.data() + out.size() - 2, v, bigEndian);
}

void append32(std::vector<uint8_t>& out, uint32_t v, bool bigEndian)
{
    out.resize(out.size() + 4);
    put32(out.data() + out.size() - 4, v, bigEndian);
}

// Random access to the bytes of a file or a buffer, with every range checked.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // False when [offset, offset + n) is not inside the source or cannot be read.
    virtual bool read(uint64_t offset, size_t n, uint8_t* dst) = 0;
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    uint64_t size() const override { return m_size; }
    bool read(uint64_t offset, size_t n, uint8_t* dst) override
    {
        if (offset > m_size || n > m_size - offset)
            return false;
        if (n != 0)
            std::memcpy(dst, m_data + offset, n);
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

class FileSource final : public ByteSource {
public:
    explicit FileSource(const std::filesystem::path& file)
    {
        std::error_code ec;
        // Only regular files: a FIFO or device could block or never end.
        if (!std::filesystem::is_regular_file(file, ec) || ec)
            return;
        const auto size = std::filesystem::file_size(file, ec);
        if (ec)
            return;
        m_in.open(file, std::ios::binary);
        if (m_in)
            m_size = size;
    }
    bool ok() const { return m_size != 0; }
    uint64_t size() const override { return m_size; }
    bool read(uint64_t offset, size_t n, uint8_t* dst) override
    {
        if (offset > m_size || n > m_size - offset)
            return false;
        if (n == 0)
            return true;
        m_in.clear();
        m_in.seekg(std::streamoff(offset));
        m_in.read(reinterpret_cast<char*>(dst), std::streamsize(n));
        return m_in.gcount() == std::streamsize(n);
    }

private:
    std::ifstream m_in;
    uint64_t m_size = 0;
};

// One directory entry as stored. Offsets are relative to the TIFF header.
struct RawEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint64_t byteSize = 0; // 0 for an unknown type
    uint32_t entryOffset = 0;
    uint64_t valueOffset = 0; // entryOffset + 8 when the value fits the entry
};

// A directory entry to write: its value in the byte order of the structure it goes to, or the
// four bytes of the value field as they are (an entry kept in place, whose out-of-line value
// stays where it is).
struct TiffEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint8_t> value;
    std::optional<std::array<uint8_t, 4>> field;
    // Where the value was in the structure it was read from, and that structure's byte order:
    // a maker note whose offsets count from the TIFF header needs them to move along.
    uint64_t sourceOffset = 0;
    bool sourceBigEndian = false;
};

// A classic TIFF structure that starts at some offset of a byte source.
class TiffReader {
public:
    // False unless a classic TIFF header (either byte order) starts at base. BigTIFF is refused.
    bool open(ByteSource& source, uint64_t base)
    {
        m_source = &source;
        m_base = base;
        if (base > source.size())
            return false;
        m_size = source.size() - base;
        uint8_t header[8];
        if (!source.read(base, 8, header))
            return false;
        if (header[0] == 'I' && header[1] == 'I')
            m_bigEndian = false;
        else if (header[0] == 'M' && header[1] == 'M')
            m_bigEndian = true;
        else
            return false;
        if (get16(header + 2, m_bigEndian) != 42)
            return false;
        m_firstIfd = get32(header + 4, m_bigEndian);
        return m_firstIfd >= 8;
    }

    bool bigEndian() const { return m_bigEndian; }
    uint32_t firstIfd() const { return m_firstIfd; }
    uint64_t size() const { return m_size; }

    bool bytes(uint64_t offset, size_t n, uint8_t* dst)
    {
        return offset <= m_size && n <= m_size - offset && m_source->read(m_base + offset, n, dst);
    }

    // The entries of the IFD at offset, and the offset of the next IFD (0 when absent).
    bool readIfd(uint64_t offset, std::vector<RawEntry>& entries, uint32_t* next)
    {
        entries.clear();
        uint8_t countBytes[2];
        if (offset < 8 || !bytes(offset, 2, countBytes))
            return false;
        const uint16_t count = get16(countBytes, m_bigEndian);
        std::vector<uint8_t> table(size_t(count) * 12);
        if (!bytes(offset + 2, table.size(), table.data()))
            return false;
        if (next) {
            uint8_t nextBytes[4];
            // Some writers end the last IFD without the link; treat that as "no next IFD".
            *next = bytes(offset + 2 + table.size(), 4, nextBytes) ? get32(nextBytes, m_bigEndian)
                                                                   : 0;
        }
        entries.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = table.data() + 12 * i;
            RawEntry e;
            e.tag = get16(p, m_bigEndian);
            e.type = get16(p + 2, m_bigEndian);
            e.count = get32(p + 4, m_bigEndian);
            e.byteSize = uint64_t(typeSize(e.type)) * e.count;
            e.entryOffset = uint32_t(offset + 2 + 12 * i);
            e.valueOffset = e.byteSize <= 4 ? e.entryOffset + 8 : get32(p + 8, m_bigEndian);
            entries.push_back(e);
        }
        return true;
    }

    bool value(const RawEntry& e, std::vector<uint8_t>& out)
    {
        if (e.byteSize > kMaxBlockSize)
            return false;
        out.resize(size_t(e.byteSize));
        return bytes(e.valueOffset, out.size(), out.data());
    }

    // The value of a SHORT or LONG entry with count 1.
    std::optional<uint32_t> integer(const RawEntry& e)
    {
        uint8_t v[4];
        if (e.count != 1 || !bytes(e.entryOffset + 8, 4, v))
            return std::nullopt;
        if (e.type == kShort)
            return get16(v, m_bigEndian);
        if (e.type == kLong || e.type == kIfd)
            return get32(v, m_bigEndian);
        return std::nullopt;
    }

    // The target of a sub-IFD link, or 0 when the entry is not a usable link.
    uint32_t link(const RawEntry& e)
    {
        if (e.type != kLong && e.type != kIfd)
            return 0;
        const auto target = integer(e);
        return target && *target >= 8 && *target < m_size ? *target : 0;
    }

private:
    ByteSource* m_source = nullptr;
    uint64_t m_base = 0;
    uint64_t m_size = 0;
    bool m_bigEndian = false;
    uint32_t m_firstIfd = 0;
};

bool isLinkTag(uint16_t tag)
{
    return tag == kTagExifIfd || tag == kTagGpsIfd || tag == kTagInteropIfd || tag == kTagSubIfds;
}

bool isDescriptiveTag(uint16_t tag)
{
    return std::find(std::begin(kDescriptiveTags), std::end(kDescriptiveTags), tag)
        != std::end(kDescriptiveTags);
}

// The first-IFD descriptive tags and the EXIF, interoperability and GPS IFDs of a TIFF
// structure, values in its byte order.
struct ExifTree {
    bool bigEndian = false;
    std::vector<TiffEntry> ifd0;
    std::vector<TiffEntry> exif;
    std::vector<TiffEntry> interop;
    std::vector<TiffEntry> gps;
};

// The tags that name a person or identify a device, wherever they are found: artist, host
// computer, author, owner, photographer and editor names; body, lens and camera serial numbers;
// the image's unique ID (which some cameras derive from the body's serial number); the maker
// note, whose layout is the maker's own and which often holds serial numbers; the old Adobe
// owner name and serial number tags; and the containers of other metadata that are not filtered
// here (XMP, IPTC records, Photoshop resources).
constexpr uint16_t kPersonalTags[] = { 315, 316, 700, 33723, 34377, kTagMakerNote, 40093, 42016,
    42032, 42033, 42037, 42039, 42040, 50735, 65000, 65001 };

// The first-IFD tags that describe the layout of a TIFF file's own pixels, which an EXIF block
// does not carry over.
constexpr uint16_t kLayoutTags[] = { 273, 279, 324, 325, 513, 514 };

bool isPersonalTag(uint16_t tag)
{
    return std::find(std::begin(kPersonalTags), std::end(kPersonalTags), tag)
        != std::end(kPersonalTags);
}

// Tags below 254 have no meaning in the first or the EXIF IFD; GPS tags put there by mistake
// are among them.
bool isImpersonalTag(uint16_t tag)
{
    return tag >= 254 && !isPersonalTag(tag)
        && std::find(std::begin(kLayoutTags), std::end(kLayoutTags), tag) == std::end(kLayoutTags);
}

bool isImpersonalInteropTag(uint16_t tag)
{
    return !isPersonalTag(tag);
}

// Which entries readExifTree keeps.
struct TreeFilter {
    bool (*ifd0)(uint16_t) = isDescriptiveTag;
    bool (*exif)(uint16_t) = nullptr; // nullptr: every entry
    bool (*interop)(uint16_t) = nullptr;
    bool gps = true;
};

// Copies the entries of an IFD with their values. Links to other IFDs are left out (their
// targets would not move along), and so are entries of unknown type or whose value is not
// inside the structure or would pass the size budget.
void copyEntries(TiffReader& reader, const std::vector<RawEntry>& raw, size_t& budget,
    std::vector<TiffEntry>& out, bool (*keep)(uint16_t))
{
    for (const RawEntry& e : raw) {
        if (isLinkTag(e.tag) || e.type == kIfd || e.byteSize == 0 || e.byteSize > budget)
            continue;
        if (keep && !keep(e.tag))
            continue;
        TiffEntry entry { e.tag, e.type, e.count, {}, std::nullopt, e.valueOffset,
            reader.bigEndian() };
        if (!reader.value(e, entry.value))
            continue;
        budget -= entry.value.size();
        out.push_back(std::move(entry));
    }
}

// Reads the EXIF-related part of a TIFF structure. IFD links are followed to a fixed depth and
// an IFD already visited is never read again, so looping links end.
bool readExifTree(TiffReader& reader, ExifTree& tree, const TreeFilter& filter = {})
{
    tree = ExifTree {};
    tree.bigEndian = reader.bigEndian();
    std::vector<RawEntry> ifd0;
    if (!reader.readIfd(reader.firstIfd(), ifd0, nullptr))
        return false;
    std::vector<uint32_t> visited { reader.firstIfd() };
    const auto unvisited = [&visited](uint32_t offset) {
        if (offset == 0 || std::find(visited.begin(), visited.end(), offset) != visited.end())
            return false;
        visited.push_back(offset);
        return true;
    };
    uint32_t exifOffset = 0;
    uint32_t gpsOffset = 0;
    for (const RawEntry& e : ifd0) {
        if (e.tag == kTagExifIfd && exifOffset == 0)
            exifOffset = reader.link(e);
        else if (e.tag == kTagGpsIfd && gpsOffset == 0)
            gpsOffset = reader.link(e);
    }
    size_t budget = kMaxBlockSize;
    copyEntries(reader, ifd0, budget, tree.ifd0, filter.ifd0);
    std::vector<RawEntry> raw;
    if (unvisited(exifOffset) && reader.readIfd(exifOffset, raw, nullptr)) {
        copyEntries(reader, raw, budget, tree.exif, filter.exif);
        uint32_t interopOffset = 0;
        for (const RawEntry& e : raw)
            if (e.tag == kTagInteropIfd && interopOffset == 0)
                interopOffset = reader.link(e);
        if (unvisited(interopOffset) && reader.readIfd(interopOffset, raw, nullptr))
            copyEntries(reader, raw, budget, tree.interop, filter.interop);
    }
    if (filter.gps && unvisited(gpsOffset) && reader.readIfd(gpsOffset, raw, nullptr))
        copyEntries(reader, raw, budget, tree.gps, nullptr);
    return true;
}

// Turns a value written in one byte order into the other, element by element.
void swapValue(TiffEntry& entry)
{
    const unsigned size = typeSize(entry.type);
    const unsigned element = (entry.type == kRational || entry.type == kSRational) ? 4 : size;
    if (element < 2)
        return;
    for (size_t i = 0; i + element <= entry.value.size(); i += element)
        std::reverse(entry.value.begin() + std::ptrdiff_t(i),
            entry.value.begin() + std::ptrdiff_t(i + element));
}

void convertTree(ExifTree& tree, bool bigEndian)
{
    if (tree.bigEndian == bigEndian)
        return;
    for (auto* ifd : { &tree.ifd0, &tree.exif, &tree.interop, &tree.gps })
        for (TiffEntry& entry : *ifd)
            swapValue(entry);
    tree.bigEndian = bigEndian;
}

TiffEntry linkEntry(uint16_t tag, uint32_t target, bool bigEndian)
{
    TiffEntry entry { tag, kLong, 1, std::vector<uint8_t>(4), std::nullopt, 0, false };
    put32(entry.value.data(), target, bigEndian);
    return entry;
}

// Many maker notes (Canon's among them) are an IFD whose values are found at offsets from the
// TIFF header of the EXIF block, not from the maker note: moved to another offset, they would
// point at other bytes. When every out-of-line value of the IFD the note starts with lies inside
// the note as it was stored at sourceOffset (and would not if counted from the note's start),
// those offsets are moved by the distance the note moves to newOffset. Notes of another shape
// (with a header of their own, or offsets that count from the note) are left as they are.
void rebaseMakerNote(
    std::vector<uint8_t>& note, uint64_t sourceOffset, uint64_t newOffset, bool bigEndian)
{
    if (note.size() < 2 + 12 || sourceOffset == newOffset)
        return;
    const size_t count = get16(note.data(), bigEndian);
    if (count == 0 || count > 512 || 2 + 12 * count > note.size())
        return;
    std::vector<size_t> fields;
    // Offsets that also fit the note when counted from its start leave its kind open: kept.
    bool relative = true;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = note.data() + 2 + 12 * i;
        const unsigned size = typeSize(get16(p + 2, bigEndian));
        if (size == 0)
            return;
        const uint64_t byteSize = uint64_t(size) * get32(p + 4, bigEndian);
        if (byteSize <= 4)
            continue;
        const uint64_t at = get32(p + 8, bigEndian);
        if (at < sourceOffset || at + byteSize > sourceOffset + note.size())
            return;
        relative = relative && at + byteSize <= note.size();
        fields.push_back(2 + 12 * i + 8);
    }
    if (relative)
        return;
    for (const size_t field : fields) {
        const uint64_t moved = get32(&note[field], bigEndian) - sourceOffset + newOffset;
        if (moved > kMaxOffset)
            return;
    }
    for (const size_t field : fields)
        put32(&note[field], uint32_t(get32(&note[field], bigEndian) - sourceOffset + newOffset),
            bigEndian);
}

void padToWord(std::vector<uint8_t>& out, size_t base)
{
    if ((out.size() - base) % 2 != 0)
        out.push_back(0);
}

// Appends an IFD (entries sorted by tag) followed by its out-of-line values to out, in which
// the TIFF structure starts at base. Returns the IFD's offset; nullopt when an offset would
// not fit in 32 bits.
std::optional<uint32_t> appendIfd(std::vector<uint8_t>& out, size_t base, bool bigEndian,
    std::vector<TiffEntry> entries, uint32_t next)
{
    if (entries.size() > 0xffff)
        return std::nullopt;
    std::stable_sort(entries.begin(), entries.end(),
        [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
    uint64_t needed = 2 + 12 * entries.size() + 4 + 1;
    for (const TiffEntry& entry : entries)
        if (!entry.field && entry.value.size() > 4)
            needed += entry.value.size() + 1;
    if (out.size() - base + needed > kMaxOffset)
        return std::nullopt;

    padToWord(out, base);
    const size_t ifd = out.size();
    append16(out, uint16_t(entries.size()), bigEndian);
    out.resize(out.size() + 12 * entries.size());
    append32(out, next, bigEndian);
    for (size_t i = 0; i < entries.size(); ++i) {
        const TiffEntry& entry = entries[i];
        const size_t at = ifd + 2 + 12 * i;
        put16(&out[at], entry.tag, bigEndian);
        put16(&out[at + 2], entry.type, bigEndian);
        put32(&out[at + 4], entry.count, bigEndian);
        if (entry.field) {
            std::copy(
                entry.field->begin(), entry.field->end(), out.begin() + std::ptrdiff_t(at + 8));
        } else if (entry.value.size() <= 4) {
            std::copy(entry.value.begin(), entry.value.end(), out.begin() + std::ptrdiff_t(at + 8));
        } else {
            padToWord(out, base);
            const uint64_t offset = out.size() - base;
            put32(&out[at + 8], uint32_t(offset), bigEndian);
            out.insert(out.end(), entry.value.begin(), entry.value.end());
            if (entry.tag == kTagMakerNote && entry.sourceOffset != 0) {
                std::vector<uint8_t> note(entry.value);
                rebaseMakerNote(note, entry.sourceOffset, offset, entry.sourceBigEndian);
                std::copy(note.begin(), note.end(), out.end() - std::ptrdiff_t(note.size()));
            }
        }
    }
    return uint32_t(ifd - base);
}

struct ChildOffsets {
    uint32_t exif = 0;
    uint32_t gps = 0;
};

// Appends the EXIF (with its interoperability IFD) and GPS IFDs of the tree; an empty IFD is
// left out.
bool appendChildren(
    std::vector<uint8_t>& out, size_t base, const ExifTree& tree, ChildOffsets& offsets)
{
    offsets = ChildOffsets {};
    if (!tree.exif.empty()) {
        std::vector<TiffEntry> exif = tree.exif;
        if (!tree.interop.empty()) {
            const auto interop = appendIfd(out, base, tree.bigEndian, tree.interop, 0);
            if (!interop)
                return false;
            exif.push_back(linkEntry(kTagInteropIfd, *interop, tree.bigEndian));
        }
        const auto exifOffset = appendIfd(out, base, tree.bigEndian, std::move(exif), 0);
        if (!exifOffset)
            return false;
        offsets.exif = *exifOffset;
    }
    if (!tree.gps.empty()) {
        const auto gps = appendIfd(out, base, tree.bigEndian, tree.gps, 0);
        if (!gps)
            return false;
        offsets.gps = *gps;
    }
    return true;
}

void appendLinks(std::vector<TiffEntry>& ifd0, const ChildOffsets& offsets, bool bigEndian)
{
    if (offsets.exif != 0)
        ifd0.push_back(linkEntry(kTagExifIfd, offsets.exif, bigEndian));
    if (offsets.gps != 0)
        ifd0.push_back(linkEntry(kTagGpsIfd, offsets.gps, bigEndian));
}

// Where the TIFF structure starts in a block: after "Exif\0\0", or at 0 for a bare structure;
// npos when the bytes start with neither.
size_t tiffStart(const uint8_t* data, size_t size)
{
    const auto isTiffHeader = [](const uint8_t* p) {
        return (p[0] == 'I' && p[1] == 'I' && p[2] == 42 && p[3] == 0)
            || (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 42);
    };
    if (size >= kExifPrefixSize + 8 && std::memcmp(data, kExifPrefix, kExifPrefixSize) == 0
        && isTiffHeader(data + kExifPrefixSize))
        return kExifPrefixSize;
    if (size >= 8 && isTiffHeader(data))
        return 0;
    return std::string::npos;
}

// A block ("Exif\0\0" + TIFF structure) from bytes that hold a TIFF structure with or without
// the prefix; empty unless the header and the first IFD can be read.
std::vector<uint8_t> blockFromBytes(const uint8_t* data, size_t size)
{
    const size_t start = tiffStart(data, size);
    if (start == std::string::npos || size - start > kMaxBlockSize)
        return {};
    MemorySource source(data + start, size - start);
    TiffReader reader;
    std::vector<RawEntry> ifd0;
    if (!reader.open(source, 0) || !reader.readIfd(reader.firstIfd(), ifd0, nullptr)
        || ifd0.empty())
        return {};
    std::vector<uint8_t> block(kExifPrefix, kExifPrefix + kExifPrefixSize);
    block.insert(block.end(), data + start, data + size);
    return block;
}

// Inflates a zlib stream, failing once the output would pass cap.
bool inflateCapped(const uint8_t* data, size_t size, size_t cap, std::vector<uint8_t>& out)
{
    out.clear();
    if (size > std::numeric_limits<uInt>::max())
        return false;
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = uInt(size);
    uint8_t buffer[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        // A stream that stops short gives Z_BUF_ERROR, which ends the loop as a failure.
        rc = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = sizeof buffer - stream.avail_out;
        if ((rc != Z_OK && rc != Z_STREAM_END) || out.size() + produced > cap) {
            inflateEnd(&stream);
            return false;
        }
        out.insert(out.end(), buffer, buffer + produced);
    }
    inflateEnd(&stream);
    return true;
}

bool isSpace(char c)
{
    return c == '\n' || c == '\r' || c == ' ' || c == '\t';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes ImageMagick's raw profile text: "\n<name>\n<spaces><decimal length>\n<hex digits
// broken into lines>".
std::vector<uint8_t> decodeRawProfile(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    const size_t nameEnd = text.find('\n', i);
    if (nameEnd == std::string_view::npos || nameEnd == i)
        return {};
    i = nameEnd;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    uint64_t length = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        length = length * 10 + uint64_t(text[i] - '0');
        if (length > kMaxBlockSize + kExifPrefixSize)
            return {};
    }
    if (digits == 0 || length == 0 || i >= text.size() || !isSpace(text[i]))
        return {};
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(length));
    int high = -1;
    for (; i < text.size() && bytes.size() < length; ++i) {
        if (isSpace(text[i]))
            continue;
        const int v = hexValue(text[i]);
        if (v < 0)
            return {};
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(uint8_t(high * 16 + v));
            high = -1;
        }
    }
    if (bytes.size() != length)
        return {};
    return blockFromBytes(bytes.data(), bytes.size());
}

// Whether a text chunk's keyword names a raw EXIF profile, looked at before the whole chunk is
// read: other text chunks can be large and are of no interest here.
bool isRawExifProfile(ByteSource& source, uint64_t offset, uint32_t length)
{
    constexpr std::string_view keys[] = { std::string_view("Raw profile type exif\0", 22),
        std::string_view("Raw profile type APP1\0", 22) };
    char keyword[22];
    if (length < sizeof keyword
        || !source.read(offset, sizeof keyword, reinterpret_cast<uint8_t*>(keyword)))
        return false;
    const std::string_view read(keyword, sizeof keyword);
    return read == keys[0] || read == keys[1];
}

// The block in a tEXt, zTXt or iTXt chunk holding an ImageMagick raw EXIF profile.
std::vector<uint8_t> blockFromTextChunk(const std::string& type, const std::vector<uint8_t>& data)
{
    const auto* begin = data.data();
    const auto* end = begin + data.size();
    const auto* nul = std::find(begin, end, uint8_t(0));
    if (nul == end)
        return {};
    const std::string_view keyword(reinterpret_cast<const char*>(begin), size_t(nul - begin));
    if (keyword != "Raw profile type exif" && keyword != "Raw profile type APP1")
        return {};
    const uint8_t* text = nul + 1;
    bool compressed = false;
    if (type == "zTXt") {
        if (text == end || *text != 0)
            return {};
        compressed = true;
        ++text;
    } else if (type == "iTXt") {
        if (end - text < 2 || text[1] != 0)
            return {};
        compressed = text[0] != 0;
        text += 2;
        // Language tag and translated keyword, both NUL-terminated.
        for (int field = 0; field < 2; ++field) {
            text = std::find(text, end, uint8_t(0));
            if (text == end)
                return {};
            ++text;
        }
    }
    std::vector<uint8_t> inflated;
    if (compressed) {
        if (!inflateCapped(text, size_t(end - text), kMaxTextChunk, inflated))
            return {};
        text = inflated.data();
        end = text + inflated.size();
    }
    return decodeRawProfile(
        std::string_view(reinterpret_cast<const char*>(text), size_t(end - text)));
}

struct PngChunk {
    size_t offset = 0; // of the length field
    uint32_t length = 0;
    std::string type;
};

bool isChunkType(const uint8_t* p)
{
    for (int i = 0; i < 4; ++i)
        if (!((p[i] >= 'A' && p[i] <= 'Z') || (p[i] >= 'a' && p[i] <= 'z')))
            return false;
    return true;
}

// A byte range of a TIFF structure that an IFD or a value uses, with the entry that owns it.
struct Range {
    uint64_t begin;
    uint64_t end;
    uint64_t owner;
};

// The SHORT or LONG values of an entry; empty for another type or past a small count.
std::vector<uint32_t> integers(TiffReader& reader, const RawEntry& e)
{
    std::vector<uint8_t> bytes;
    if ((e.type != kShort && e.type != kLong) || e.count > 4096 || !reader.value(e, bytes))
        return {};
    std::vector<uint32_t> out;
    const unsigned size = typeSize(e.type);
    for (size_t i = 0; i + size <= bytes.size(); i += size)
        out.push_back(size == 2 ? get16(&bytes[i], reader.bigEndian())
                                : get32(&bytes[i], reader.bigEndian()));
    return out;
}

// The bytes of the picture a thumbnail IFD points to: a JPEG stream or strips.
void addPictureRanges(TiffReader& reader, const std::vector<RawEntry>& ifd,
    std::vector<std::pair<uint64_t, uint64_t>>& out)
{
    const auto find = [&ifd](uint16_t tag) {
        return std::find_if(
            ifd.begin(), ifd.end(), [tag](const RawEntry& e) { return e.tag == tag; });
    };
    for (const auto& [offsetTag, lengthTag] :
        { std::pair<uint16_t, uint16_t> { 513, 514 }, { 273, 279 } }) {
        const auto offsets = find(offsetTag);
        const auto lengths = find(lengthTag);
        if (offsets == ifd.end() || lengths == ifd.end())
            continue;
        const std::vector<uint32_t> starts = integers(reader, *offsets);
        const std::vector<uint32_t> sizes = integers(reader, *lengths);
        for (size_t i = 0; i < std::min(starts.size(), sizes.size()); ++i)
            out.emplace_back(starts[i], uint64_t(starts[i]) + sizes[i]);
    }
}

// Clears the bytes of dead ranges that no live range shares, then cuts off the end of the
// structure (which starts at base in work) when nothing but cleared bytes and a few bytes of
// padding follow the last live range.
void dropUnusedRanges(std::vector<uint8_t>& work, size_t base, const std::vector<Range>& live,
    const std::vector<std::pair<uint64_t, uint64_t>>& dead)
{
    const uint64_t size = work.size() - base;
    std::vector<uint8_t> cleared(size_t(size), 0);
    for (const auto& [begin, end] : dead) {
        const bool shared = std::any_of(live.begin(), live.end(),
            [&](const Range& r) { return r.begin < end && begin < r.end; });
        if (begin >= 8 && begin < end && end <= size && !shared) {
            std::fill(work.begin() + std::ptrdiff_t(base + begin),
                work.begin() + std::ptrdiff_t(base + end), 0);
            std::fill(
                cleared.begin() + std::ptrdiff_t(begin), cleared.begin() + std::ptrdiff_t(end), 1);
        }
    }
    uint64_t liveEnd = 8;
    for (const Range& r : live)
        liveEnd = std::max(liveEnd, r.end);
    if (liveEnd >= size)
        return;
    uint64_t other = 0;
    for (uint64_t i = liveEnd; i < size; ++i)
        if (!cleared[size_t(i)] && (work[size_t(base + i)] != 0 || ++other > 3))
            return;
    work.resize(size_t(base + liveEnd));
}

// A rational near value with a denominator of 1000 or less; nullopt outside what fits.
std::optional<std::pair<uint32_t, uint32_t>> toRational(double value)
{
    if (!std::isfinite(value) || value <= 0 || value * 1000 > double(kMaxOffset))
        return std::nullopt;
    const auto numerator = uint32_t(std::llround(value * 1000));
    if (numerator == 0)
        return std::nullopt;
    const uint32_t divisor = std::gcd(numerator, 1000u);
    return std::make_pair(numerator / divisor, 1000u / divisor);
}

} // namespace

std::vector<uint8_t> ReadExifFromPngFile(const std::filesystem::path& file)
{
    try {
        FileSource source(file);
        uint8_t signature[8];
        if (!source.ok() || !source.read(0, 8, signature)
            || std::memcmp(signature, kPngSignature, 8) != 0)
            return {};
        std::vector<uint8_t> fromProfile;
        uint64_t offset = 8;
        for (uint64_t chunks = 0; chunks < kMaxPngChunks; ++chunks) {
            uint8_t header[8];
            if (!source.read(offset, 8, header) || !isChunkType(header + 4))
                break;
            const uint32_t length = get32(header, true);
            if (length > kMaxPngChunkLength || offset + 12 + length > source.size())
                break;
            const std::string type(reinterpret_cast<const char*>(header + 4), 4);
            if (type == "IEND")
                break;
            // Only metadata chunks are read; image data is skipped by its length.
            const bool exifChunk = type == "eXIf" && length <= kMaxBlockSize + kExifPrefixSize;
            const bool textChunk = (type == "tEXt" || type == "zTXt" || type == "iTXt")
                && fromProfile.empty() && length <= kMaxTextChunk
                && isRawExifProfile(source, offset + 8, length);
            if (exifChunk || textChunk) {
                std::vector<uint8_t> data(length);
                if (!source.read(offset + 8, length, data.data()))
                    break;
                if (exifChunk) {
                    auto block = blockFromBytes(data.data(), data.size());
                    if (!block.empty())
                        return block;
                } else {
                    fromProfile = blockFromTextChunk(type, data);
                }
            }
            offset += 12 + uint64_t(length);
        }
        return fromProfile;
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<uint8_t> ReadExifFromTiffFile(const std::filesystem::path& file)
{
    try {
        FileSource source(file);
        TiffReader reader;
        ExifTree tree;
        if (!source.ok() || !reader.open(source, 0) || !readExifTree(reader, tree))
            return {};
        if (tree.exif.empty() && tree.gps.empty())
            return {};
        const bool bigEndian = tree.bigEndian;
        std::vector<uint8_t> block(kExifPrefix, kExifPrefix + kExifPrefixSize);
        block.push_back(bigEndian ? 'M' : 'I');
        block.push_back(bigEndian ? 'M' : 'I');
        append16(block, 42, bigEndian);
        append32(block, 0, bigEndian); // first IFD, set below
        // The sub-IFDs come first so that the first IFD can be written with their offsets.
        ChildOffsets offsets;
        if (!appendChildren(block, kExifPrefixSize, tree, offsets))
            return {};
        std::vector<TiffEntry> ifd0 = tree.ifd0;
        appendLinks(ifd0, offsets, bigEndian);
        const auto ifd0Offset = appendIfd(block, kExifPrefixSize, bigEndian, std::move(ifd0), 0);
        if (!ifd0Offset || block.size() > kMaxBlockSize + kExifPrefixSize)
            return {};
        put32(block.data() + kExifPrefixSize + 4, *ifd0Offset, bigEndian);
        return block;
    } catch (const std::exception&) {
        return {};
    }
}

bool RemovePersonalExif(std::vector<uint8_t>& block)
{
    try {
        const size_t start = tiffStart(block.data(), block.size());
        if (start == std::string::npos || block.size() - start > kMaxBlockSize)
            return false;
        MemorySource source(block.data(), block.size());
        TiffReader reader;
        ExifTree tree;
        TreeFilter filter;
        filter.ifd0 = isImpersonalTag;
        filter.exif = isImpersonalTag;
        filter.interop = isImpersonalInteropTag;
        filter.gps = false;
        if (!reader.open(source, start) || !readExifTree(reader, tree, filter))
            return false;
        if (tree.ifd0.empty() && tree.exif.empty()) {
            block.clear();
            return true;
        }
        // Rebuilt from the parsed entries alone: no byte of the old structure that no kept entry
        // points at (a GPS IFD, a removed value, a thumbnail) can come along.
        const bool bigEndian = tree.bigEndian;
        std::vector<uint8_t> out(kExifPrefix, kExifPrefix + kExifPrefixSize);
        out.push_back(bigEndian ? 'M' : 'I');
        out.push_back(bigEndian ? 'M' : 'I');
        append16(out, 42, bigEndian);
        append32(out, 0, bigEndian); // first IFD, set below
        ChildOffsets offsets;
        if (!appendChildren(out, kExifPrefixSize, tree, offsets))
            return false;
        std::vector<TiffEntry> ifd0 = tree.ifd0;
        appendLinks(ifd0, offsets, bigEndian);
        const auto ifd0Offset = appendIfd(out, kExifPrefixSize, bigEndian, std::move(ifd0), 0);
        if (!ifd0Offset || out.size() > kMaxBlockSize + kExifPrefixSize)
            return false;
        put32(out.data() + kExifPrefixSize + 4, *ifd0Offset, bigEndian);
        block.swap(out);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// The first IFD of a block, and a reader of its values; false when it cannot be read.
bool readFirstIfd(const std::vector<uint8_t>& block, MemorySource& source, TiffReader& reader,
    std::vector<RawEntry>& ifd0)
{
    const size_t start = tiffStart(block.data(), block.size());
    return start != std::string::npos && reader.open(source, start)
        && reader.readIfd(reader.firstIfd(), ifd0, nullptr);
}

// The value of an unsigned RATIONAL entry with count 1; nullopt for another or a zero
// denominator.
std::optional<double> rational(TiffReader& reader, const RawEntry& e)
{
    uint8_t v[8];
    if (e.type != kRational || e.count != 1 || !reader.bytes(e.valueOffset, 8, v))
        return std::nullopt;
    const uint32_t denominator = get32(v + 4, reader.bigEndian());
    if (denominator == 0)
        return std::nullopt;
    return double(get32(v, reader.bigEndian())) / denominator;
}

} // namespace

int ExifOrientation(const std::vector<uint8_t>& block)
{
    MemorySource source(block.data(), block.size());
    TiffReader reader;
    std::vector<RawEntry> ifd0;
    if (!readFirstIfd(block, source, reader, ifd0))
        return 0;
    for (const RawEntry& e : ifd0) {
        if (e.tag == kTagOrientation) {
            const auto value = reader.integer(e);
            return value && *value >= 1 && *value <= 8 ? int(*value) : 0;
        }
    }
    return 0;
}

bool ExifResolution(const std::vector<uint8_t>& block, double& dpiX, double& dpiY)
{
    MemorySource source(block.data(), block.size());
    TiffReader reader;
    std::vector<RawEntry> ifd0;
    if (!readFirstIfd(block, source, reader, ifd0))
        return false;
    std::optional<double> x;
    std::optional<double> y;
    uint32_t unit = 2; // inches unless stated
    for (const RawEntry& e : ifd0) {
        if (e.tag == kTagXResolution)
            x = rational(reader, e);
        else if (e.tag == kTagYResolution)
            y = rational(reader, e);
        else if (e.tag == kTagResolutionUnit)
            unit = reader.integer(e).value_or(0);
    }
    if (!x || !y || (unit != 2 && unit != 3) || !(*x > 0.0) || !(*y > 0.0) || !std::isfinite(*x)
        || !std::isfinite(*y))
        return false;
    const double perInch = unit == 3 ? 2.54 : 1.0;
    dpiX = *x * perInch;
    dpiY = *y * perInch;
    return true;
}

bool UpdateExifBlock(std::vector<uint8_t>& block, int width, int height, double dpiX, double dpiY)
{
    try {
        const size_t start = tiffStart(block.data(), block.size());
        if (start == std::string::npos)
            return false;
        // The values are patched where they are stored, which keeps every other byte of the
        // block (maker notes with absolute offsets included) as it was.
        std::vector<uint8_t> work;
        if (start == 0)
            work.assign(kExifPrefix, kExifPrefix + kExifPrefixSize);
        work.insert(work.end(), block.begin(), block.end());

        MemorySource source(work.data(), work.size());
        TiffReader reader;
        std::vector<RawEntry> ifd0;
        uint32_t ifd1Offset = 0;
        if (!reader.open(source, kExifPrefixSize)
            || !reader.readIfd(reader.firstIfd(), ifd0, &ifd1Offset))
            return false;
        const bool bigEndian = reader.bigEndian();

        // Every byte range the parsed IFDs use, with the entry that owns it, so that a value
        // shared with another entry is moved rather than overwritten for both.
        std::vector<Range> ranges { { 0, 8, ~uint64_t(0) } };
        const auto addRanges = [&ranges](uint64_t ifd, const std::vector<RawEntry>& entries) {
            ranges.push_back({ ifd, ifd + 6 + 12 * entries.size(), ~uint64_t(0) });
            for (const RawEntry& e : entries)
                if (e.byteSize > 4)
                    ranges.push_back({ e.valueOffset, e.valueOffset + e.byteSize, e.entryOffset });
        };
        addRanges(reader.firstIfd(), ifd0);
        std::vector<RawEntry> exif;
        std::vector<uint32_t> visited { reader.firstIfd() };
        for (const RawEntry& e : ifd0) {
            const uint32_t target = isLinkTag(e.tag) ? reader.link(e) : 0;
            if (e.tag == kTagSubIfds || target == 0
                || std::find(visited.begin(), visited.end(), target) != visited.end())
                continue;
            visited.push_back(target);
            std::vector<RawEntry> child;
            if (!reader.readIfd(target, child, nullptr))
                continue;
            addRanges(target, child);
            if (e.tag == kTagExifIfd && exif.empty()) {
                exif = child;
                for (const RawEntry& c : child) {
                    const uint32_t interop = c.tag == kTagInteropIfd ? reader.link(c) : 0;
                    std::vector<RawEntry> interopEntries;
                    if (interop != 0 && reader.readIfd(interop, interopEntries, nullptr))
                        addRanges(interop, interopEntries);
                }
            }
        }
        // The thumbnail IFD and its picture show the source as it was stored, neither turned nor
        // cropped nor resized: they are unlinked below, and their bytes cleared.
        std::vector<std::pair<uint64_t, uint64_t>> thumbnail;
        std::vector<RawEntry> ifd1;
        if (ifd1Offset != 0 && reader.readIfd(ifd1Offset, ifd1, nullptr)) {
            thumbnail.emplace_back(ifd1Offset, ifd1Offset + 6 + 12 * ifd1.size());
            for (const RawEntry& e : ifd1)
                if (e.byteSize > 4)
                    thumbnail.emplace_back(e.valueOffset, e.valueOffset + e.byteSize);
            addPictureRanges(reader, ifd1, thumbnail);
        }

        // Positions below are relative to the TIFF header, which is at kExifPrefixSize.
        uint8_t* tiff = work.data() + kExifPrefixSize;
        const auto setInteger = [&](const RawEntry& e, uint32_t value) {
            if (e.count != 1)
                return;
            if (e.type == kShort && value <= 0xffff) {
                put16(tiff + e.entryOffset + 8, uint16_t(value), bigEndian);
                put16(tiff + e.entryOffset + 10, 0, bigEndian);
            } else if (e.type == kShort || e.type == kLong) {
                // A SHORT that cannot hold the value becomes a LONG in the same four bytes.
                put16(tiff + e.entryOffset + 2, kLong, bigEndian);
                put32(tiff + e.entryOffset + 8, value, bigEndian);
            }
        };
        for (const RawEntry& e : ifd0) {
            if (e.tag == kTagOrientation)
                setInteger(e, 1);
            if (e.tag == kTagImageWidth && width > 0)
                setInteger(e, uint32_t(width));
            if (e.tag == kTagImageLength && height > 0)
                setInteger(e, uint32_t(height));
        }
        for (const RawEntry& e : exif) {
            if (e.tag == kTagPixelXDimension && width > 0)
                setInteger(e, uint32_t(width));
            if (e.tag == kTagPixelYDimension && height > 0)
                setInteger(e, uint32_t(height));
        }

        struct Relocation {
            uint32_t entryOffset;
            std::pair<uint32_t, uint32_t> value;
        };
        std::vector<Relocation> relocations;
        bool resolutionSet = false;
        for (const RawEntry& e : ifd0) {
            if ((e.tag != kTagXResolution && e.tag != kTagYResolution) || e.type != kRational
                || e.count != 1)
                continue;
            const auto value = toRational(e.tag == kTagXResolution ? dpiX : dpiY);
            if (!value)
                continue;
            resolutionSet = true;
            const uint64_t begin = e.valueOffset;
            const uint64_t end = begin + 8;
            const bool inside = end <= reader.size();
            const bool shared = std::any_of(ranges.begin(), ranges.end(), [&](const Range& r) {
                return r.owner != e.entryOffset && r.begin < end && begin < r.end;
            });
            if (inside && !shared) {
                put32(tiff + begin, value->first, bigEndian);
                put32(tiff + begin + 4, value->second, bigEndian);
            } else {
                relocations.push_back({ e.entryOffset, *value });
            }
        }
        if (resolutionSet)
            for (const RawEntry& e : ifd0)
                if (e.tag == kTagResolutionUnit && e.count == 1 && e.type == kShort)
                    setInteger(e, 2);
        if (ifd1Offset != 0) {
            put32(tiff + reader.firstIfd() + 2 + 12 * ifd0.size(), 0, bigEndian);
            dropUnusedRanges(work, kExifPrefixSize, ranges, thumbnail);
        }
        // New values go to the end of the block; the work buffer may move, so positions are
        // taken afresh.
        for (const Relocation& r : relocations) {
            padToWord(work, kExifPrefixSize);
            const uint64_t at = work.size() - kExifPrefixSize;
            if (at + 8 > kMaxOffset)
                return false;
            append32(work, r.value.first, bigEndian);
            append32(work, r.value.second, bigEndian);
            put32(work.data() + kExifPrefixSize + r.entryOffset + 8, uint32_t(at), bigEndian);
        }
        block.swap(work);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// A whole chunk: length, type, data and the CRC of type and data.
void appendPngChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size)
{
    const size_t start = out.size();
    append32(out, uint32_t(size), true);
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0L, out.data() + start + 4, uInt(4 + size));
    append32(out, uint32_t(crc), true);
}

// Puts the encoded `chunks` before the first IDAT of a PNG and drops the chunks of the types in
// `replaced`. False (png unchanged) when its chunk structure is not sound.
bool insertPngChunks(std::vector<uint8_t>& png, const std::vector<uint8_t>& inserted,
    std::initializer_list<std::string_view> replaced)
{
    if (png.size() < 8 || std::memcmp(png.data(), kPngSignature, 8) != 0)
        return false;
    std::vector<PngChunk> chunks;
    size_t offset = 8;
    bool ended = false;
    while (!ended) {
        if (png.size() - offset < 12 || !isChunkType(&png[offset + 4]))
            return false;
        PngChunk chunk { offset, get32(&png[offset], true),
            std::string(reinterpret_cast<const char*>(&png[offset + 4]), 4) };
        if (chunk.length > kMaxPngChunkLength || chunk.length > png.size() - offset - 12)
            return false;
        if (chunks.empty() && chunk.type != "IHDR")
            return false;
        ended = chunk.type == "IEND";
        offset += 12 + size_t(chunk.length);
        chunks.push_back(std::move(chunk));
    }
    const auto firstIdat = std::find_if(
        chunks.begin(), chunks.end(), [](const PngChunk& c) { return c.type == "IDAT"; });
    if (firstIdat == chunks.end())
        return false;

    std::vector<uint8_t> out(png.begin(), png.begin() + 8);
    out.reserve(png.size() + inserted.size());
    for (auto chunk = chunks.begin(); chunk != chunks.end(); ++chunk) {
        if (chunk == firstIdat)
            out.insert(out.end(), inserted.begin(), inserted.end());
        if (std::find(replaced.begin(), replaced.end(), chunk->type) != replaced.end())
            continue;
        const auto begin = png.begin() + std::ptrdiff_t(chunk->offset);
        out.insert(out.end(), begin, begin + 12 + std::ptrdiff_t(chunk->length));
    }
    // Whatever follows IEND is kept as it was.
    out.insert(out.end(), png.begin() + std::ptrdiff_t(offset), png.end());
    png.swap(out);
    return true;
}

} // namespace

bool InsertExifIntoPng(std::vector<uint8_t>& png, const std::vector<uint8_t>& block)
{
    try {
        const std::vector<uint8_t> checked = blockFromBytes(block.data(), block.size());
        if (checked.empty())
            return false;
        std::vector<uint8_t> exifChunk;
        appendPngChunk(
            exifChunk, "eXIf", checked.data() + kExifPrefixSize, checked.size() - kExifPrefixSize);
        return insertPngChunks(png, exifChunk, { "eXIf" });
    } catch (const std::exception&) {
        return false;
    }
}

bool InsertPngText(
    std::vector<uint8_t>& png, const std::vector<std::pair<std::string, std::string>>& entries)
{
    try {
        std::vector<uint8_t> textChunks;
        for (const auto& [key, value] : entries) {
            if (key.empty() || key.size() > kMaxPngTextKey || key.find('\0') != std::string::npos
                || value.find('\0') != std::string::npos)
                return false;
            std::vector<uint8_t> data(key.begin(), key.end());
            data.push_back(0);
            data.insert(data.end(), value.begin(), value.end());
            appendPngChunk(textChunks, "tEXt", data.data(), data.size());
        }
        return insertPngChunks(png, textChunks, { "tEXt", "zTXt", "iTXt" });
    } catch (const std::exception&) {
        return false;
    }
}

bool InsertMetadataIntoTiff(
    std::vector<uint8_t>& tiff, const std::vector<uint8_t>& exif, const std::vector<uint8_t>& iptc)
{
    try {
        if (tiff.size() > kMaxOffset || iptc.size() > kMaxOffset)
            return false;
        ExifTree tree;
        if (!exif.empty()) {
            const size_t start = tiffStart(exif.data(), exif.size());
            if (start == std::string::npos)
                return false;
            MemorySource blockSource(exif.data(), exif.size());
            TiffReader blockReader;
            if (!blockReader.open(blockSource, start) || !readExifTree(blockReader, tree))
                return false;
        }

        MemorySource tiffSource(tiff.data(), tiff.size());
        TiffReader tiffReader;
        std::vector<RawEntry> old;
        uint32_t next = 0;
        if (!tiffReader.open(tiffSource, 0)
            || !tiffReader.readIfd(tiffReader.firstIfd(), old, &next) || old.empty())
            return false;
        const bool bigEndian = tiffReader.bigEndian();
        convertTree(tree, bigEndian);

        // The old entries stay as they are: their out-of-line values remain where they were.
        // Those that the new blocks replace go.
        const auto replaced = [&](uint16_t tag) {
            return (!exif.empty() && (tag == kTagExifIfd || tag == kTagGpsIfd))
                || (!iptc.empty() && tag == kTagIptc);
        };
        std::vector<TiffEntry> ifd0;
        for (const RawEntry& e : old) {
            if (replaced(e.tag))
                continue;
            TiffEntry entry { e.tag, e.type, e.count, {}, std::array<uint8_t, 4> {}, 0, false };
            std::copy_n(&tiff[e.entryOffset + 8], 4, entry.field->begin());
            ifd0.push_back(std::move(entry));
        }
        const auto has = [&old](uint16_t tag) {
            return std::any_of(
                old.begin(), old.end(), [tag](const RawEntry& e) { return e.tag == tag; });
        };
        size_t added = 0;
        for (const TiffEntry& entry : tree.ifd0) {
            if (!has(entry.tag)) {
                ifd0.push_back(entry);
                ++added;
            }
        }
        // The records as bytes, as Photoshop writes them and libtiff reads them.
        if (!iptc.empty()) {
            ifd0.push_back(
                { kTagIptc, kUndefined, uint32_t(iptc.size()), iptc, std::nullopt, 0, false });
            ++added;
        }
        if (added == 0 && tree.exif.empty() && tree.gps.empty())
            return true;

        // Appended in place (the file may be large); on failure the appended bytes are cut off
        // again before anything else was touched.
        const size_t originalSize = tiff.size();
        ChildOffsets offsets;
        std::optional<uint32_t> ifd0Offset;
        if (appendChildren(tiff, 0, tree, offsets)) {
            appendLinks(ifd0, offsets, bigEndian);
            ifd0Offset = appendIfd(tiff, 0, bigEndian, std::move(ifd0), next);
        }
        if (!ifd0Offset) {
            tiff.resize(originalSize);
            return false;
        }
        put32(tiff.data() + 4, *ifd0Offset, bigEndian);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
