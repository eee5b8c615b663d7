// SPDX-License-Identifier: GPL-3.0-or-later
#include "Jpeg2000Boxes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <string>

namespace {

// Packs four characters into a big-endian 32-bit value, the same form readU32 gives for a box
// header's type field, so the constants below compare directly with parsed types.
constexpr uint32_t boxType(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16
        | uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
}

constexpr uint32_t kHeaderBox = boxType("jp2h");
constexpr uint32_t kCodestreamBox = boxType("jp2c");
constexpr uint32_t kResolutionBox = boxType("res ");
constexpr uint32_t kCaptureResolutionBox = boxType("resc");
constexpr uint32_t kDisplayResolutionBox = boxType("resd");

// Resolution boxes hold pixels per metre; multiplying by this gives dots per inch and dividing
// converts back. For example, 11811 pixels per metre × 0.0254 ≈ 300 dpi.
constexpr double kMetresPerInch = 0.0254;
// A header box holds a few small boxes and perhaps an ICC profile; more is not a real file.
constexpr uint64_t kMaxHeaderBoxBytes = 16u << 20;
// Top-level boxes looked at before giving up on finding the header box.
constexpr int kMaxTopLevelBoxes = 4096;

// Box lengths, types and resolution fields are all big-endian, so the first byte is the most
// significant.
uint32_t readU32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Writes the most significant byte first, the inverse of readU32.
void appendU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void appendU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// One box in a run of boxes: where its contents start and where the box ends.
struct Box {
    uint32_t type = 0;
    uint64_t start = 0; // of the box
    // Contents start 8 bytes after start, or 16 with an extended length; end is exclusive, so the
    // contents are [contents, end).
    uint64_t contents = 0;
    uint64_t end = 0;
    bool toEnd = false; // its length was given as 0: it runs to the end of what holds it
};

// Reads the box header at `at` in a region that ends at `end`. `header` holds the first 16 bytes
// there (fewer when the region is shorter). False for a header that does not fit the region.
bool parseBoxHeader(const uint8_t* header, uint64_t at, uint64_t end, Box& box)
{
    // The order of the test matters: checking end < at first keeps end - at from wrapping. At
    // least 8 bytes are needed for the length and the type.
    if (end < at || end - at < 8)
        return false;
    const uint64_t available = end - at;
    const uint32_t length = readU32(header);
    box.type = readU32(header + 4);
    box.start = at;
    uint64_t size = length;
    uint64_t headerSize = 8;
    // A length of 1 means a 64-bit length follows the type, making the header 16 bytes. The
    // caller's buffer is only filled that far when 16 bytes remain, hence this check.
    if (length == 1) {
        if (available < 16)
            return false;
        size = uint64_t(readU32(header + 8)) << 32 | readU32(header + 12);
        headerSize = 16;
    } else if (length == 0) {
        size = available;
        box.toEnd = true;
    }
    // This rejects lengths 2 to 7, which are smaller than their own header, and any box that
    // overruns its container, so [contents, end) always lies inside the region. For example,
    // at=100, end=150 and length 60 give 60 > 50, so the result is false.
    if (size < headerSize || size > available)
        return false;
    box.contents = at + headerSize;
    box.end = at + size;
    return true;
}

// The boxes of a region of memory, in order, as far as they are well formed.
std::vector<Box> boxesIn(const uint8_t* data, uint64_t begin, uint64_t end)
{
    std::vector<Box> boxes;
    uint64_t at = begin;
    // The scan stops at the region's end, at the first header that does not parse, or after
    // kMaxTopLevelBoxes boxes. Every accepted box is at least 8 bytes, so `at` always moves
    // forward. A box that runs to the end sets at = end and ends the loop.
    while (at < end && boxes.size() < kMaxTopLevelBoxes) {
        std::array<uint8_t, 16> header {};
        // Near the region's end fewer than 16 bytes are copied, and the rest of the buffer stays
        // zero; parseBoxHeader reads past byte 8 only when 16 bytes remain.
        std::copy_n(data + at, std::min<uint64_t>(16, end - at), header.begin());
        Box box;
        if (!parseBoxHeader(header.data(), at, end, box))
            break;
        boxes.push_back(box);
        at = box.end;
    }
    return boxes;
}

// Returns the first box of that type. The pointer points into `boxes` and is valid only while that
// vector lives.
const Box* findBox(const std::vector<Box>& boxes, uint32_t type)
{
    const auto found
        = std::find_if(boxes.begin(), boxes.end(), [type](const Box& b) { return b.type == type; });
    return found == boxes.end() ? nullptr : &*found;
}

bool isJp2(const uint8_t* data, size_t size)
{
    static constexpr uint8_t kSignature[12]
        = { 0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0d, 0x0a, 0x87, 0x0a };
    // The size is checked before std::equal, so std::equal never reads past `size` bytes.
    return size >= sizeof kSignature && std::equal(kSignature, kSignature + 12, data);
}

// Pixels per metre from one resolution box's ten bytes: N/D × 10^E for each axis.
bool decodeResolution(const uint8_t* p, uint64_t size, double& dpiX, double& dpiY)
{
    // The layout is vertical N, vertical D, horizontal N, horizontal D (16 bits each), then the
    // vertical and horizontal exponents as signed bytes. For example, N=11811, D=1, E=0 gives
    // 11811 × 0.0254 ≈ 300 dpi. A zero numerator or denominator is taken as no resolution.
    if (size < 10)
        return false;
    const double verticalN = readU16(p), verticalD = readU16(p + 2);
    const double horizontalN = readU16(p + 4), horizontalD = readU16(p + 6);
    const int verticalE = static_cast<int8_t>(p[8]);
    const int horizontalE = static_cast<int8_t>(p[9]);
    if (verticalN == 0 || verticalD == 0 || horizontalN == 0 || horizontalD == 0)
        return false;
    dpiY = verticalN / verticalD * std::pow(10.0, verticalE) * kMetresPerInch;
    dpiX = horizontalN / horizontalD * std::pow(10.0, horizontalE) * kMetresPerInch;
    // The result must be finite and positive before it counts; dpiX and dpiY may still have been
    // written when false is returned.
    return std::isfinite(dpiX) && std::isfinite(dpiY) && dpiX > 0.0 && dpiY > 0.0;
}

// The resolution recorded in the contents of a JP2 header box.
bool resolutionInHeader(
    const uint8_t* data, uint64_t begin, uint64_t end, double& dpiX, double& dpiY)
{
    // The "res " superbox is looked up among the header's direct children; its own children are
    // parsed only within [contents, end) of that box.
    const std::vector<Box> header = boxesIn(data, begin, end);
    const Box* res = findBox(header, kResolutionBox);
    if (!res)
        return false;
    const std::vector<Box> inside = boxesIn(data, res->contents, res->end);
    // The display resolution comes first. If it is missing or does not decode, the capture
    // resolution is tried.
    for (const uint32_t type : { kDisplayResolutionBox, kCaptureResolutionBox }) {
        const Box* box = findBox(inside, type);
        if (box && decodeResolution(data + box->contents, box->end - box->contents, dpiX, dpiY))
            return true;
    }
    return false;
}

// A value as N / D × 10^E with 16-bit N and D and an 8-bit E, as close as those allow: the best
// continued-fraction convergent for each exponent that leaves room, then the closest of them.
struct Fraction {
    uint16_t numerator = 1;
    uint16_t denominator = 1;
    int8_t exponent = 0;
};

// Tries each exponent from -20 to 20. The scaled value must lie between 1/65535 and 65535, so that
// some N/D with both at most 65535 can come near it. The convergent with the smallest relative
// error, over all exponents, wins. When no exponent qualifies, the default 1/1 × 10^0 is returned.
Fraction encodeValue(double value)
{
    constexpr double kMax = 65535.0;
    Fraction best;
    double bestError = INFINITY;
    for (int exponent = -20; exponent <= 20; ++exponent) {
        const double scaled = value / std::pow(10.0, exponent);
        if (scaled > kMax || scaled * kMax < 1.0)
            continue;
        // These are the continued-fraction recurrences h_n = a·h_{n-1} + h_{n-2} and k_n =
        // a·k_{n-1} + k_{n-2}, seeded with h = (0, 1) and k = (1, 0). After each step, h1/k1 is
        // the latest convergent.
        double h0 = 0, h1 = 1, k0 = 1, k1 = 0;
        double x = scaled;
        for (int step = 0; step < 64; ++step) {
            const double a = std::floor(x);
            const double h2 = a * h1 + h0;
            const double k2 = a * k1 + k0;
            // The next convergent would not fit 16 bits, so the previous one is kept. For example,
            // at 300 dpi the value is 11811.02…; at exponent 0, the term after 11811/1 gives a
            // numerator of 496063, so 11811/1 stands for that exponent.
            if (h2 > kMax || k2 > kMax)
                break;
            h0 = h1, h1 = h2, k0 = k1, k1 = k2;
            const double rest = x - a;
            // The remainder is negligible: the fraction is exact, and taking 1/rest would only
            // amplify rounding noise.
            if (rest < 1e-12)
                break;
            x = 1.0 / rest;
        }
        // A value below 1 gives a zero numerator at the first step; if no later convergent fits,
        // this exponent is dropped.
        if (h1 < 1 || k1 < 1)
            continue;
        // The error is relative, so results at different exponents compare on equal terms.
        const double error = std::abs(h1 / k1 - scaled) / scaled;
        if (error < bestError) {
            bestError = error;
            best = { static_cast<uint16_t>(h1), static_cast<uint16_t>(k1),
                static_cast<int8_t>(exponent) };
        }
    }
    return best;
}

void appendResolutionBox(std::vector<uint8_t>& out, uint32_t type, double dpiX, double dpiY)
{
    // The vertical value comes first, matching the field order that decodeResolution reads.
    const Fraction vertical = encodeValue(dpiY / kMetresPerInch);
    const Fraction horizontal = encodeValue(dpiX / kMetresPerInch);
    // 18 is the 8-byte box header plus 10 bytes of contents.
    appendU32(out, 18);
    appendU32(out, type);
    appendU16(out, vertical.numerator);
    appendU16(out, vertical.denominator);
    appendU16(out, horizontal.numerator);
    appendU16(out, horizontal.denominator);
    out.push_back(static_cast<uint8_t>(vertical.exponent));
    out.push_back(static_cast<uint8_t>(horizontal.exponent));
}

// Each character is passed as unsigned char, because std::tolower requires values that unsigned
// char can represent.
std::string lowerExtension(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

Jpeg2000Kind Jpeg2000KindOfData(const uint8_t* data, size_t size)
{
    if (isJp2(data, size))
        return Jpeg2000Kind::Jp2;
    // These four bytes are the codestream start described in the header; only four bytes are
    // needed, so a file shorter than 12 bytes can still be classed as a codestream.
    if (size >= 4 && data[0] == 0xff && data[1] == 0x4f && data[2] == 0xff && data[3] == 0x51)
        return Jpeg2000Kind::Codestream;
    return Jpeg2000Kind::Unknown;
}

Jpeg2000Kind Jpeg2000KindOfFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::array<char, 12> head {};
    in.read(head.data(), head.size());
    // A file that cannot be opened or read gives gcount() 0, which matches neither kind.
    return Jpeg2000KindOfData(
        reinterpret_cast<const uint8_t*>(head.data()), static_cast<size_t>(in.gcount()));
}

Jpeg2000Kind Jpeg2000KindForOutput(
    const std::filesystem::path& destination, const std::filesystem::path& source)
{
    const std::string extension = lowerExtension(destination);
    if (extension == ".j2k" || extension == ".j2c" || extension == ".jpc")
        return Jpeg2000Kind::Codestream;
    if (extension == ".jp2" || extension == ".jpx" || extension == ".jpf")
        return Jpeg2000Kind::Jp2;
    // For an unrecognised extension, only a source that is a bare codestream yields Codestream; an
    // unreadable or Unknown source yields Jp2.
    return Jpeg2000KindOfFile(source) == Jpeg2000Kind::Codestream ? Jpeg2000Kind::Codestream
                                                                  : Jpeg2000Kind::Jp2;
}

bool ExtractJpeg2000Codestream(const std::vector<uint8_t>& jp2, std::vector<uint8_t>& codestream)
{
    if (!isJp2(jp2.data(), jp2.size()))
        return false;
    const std::vector<Box> boxes = boxesIn(jp2.data(), 0, jp2.size());
    const Box* box = findBox(boxes, kCodestreamBox);
    // At least 4 bytes are required so the codestream check below has bytes to test. If the check
    // fails, `codestream` has still been overwritten.
    if (!box || box->end - box->contents < 4)
        return false;
    codestream.assign(jp2.begin() + static_cast<std::ptrdiff_t>(box->contents),
        jp2.begin() + static_cast<std::ptrdiff_t>(box->end));
    return Jpeg2000KindOfData(codestream.data(), codestream.size()) == Jpeg2000Kind::Codestream;
}

bool SetJp2Resolution(std::vector<uint8_t>& jp2, double dpiX, double dpiY)
{
    // Writing !(x > 0.0) also rejects NaN, which fails every comparison.
    if (!(dpiX > 0.0) || !(dpiY > 0.0) || !std::isfinite(dpiX) || !std::isfinite(dpiY)
        || !isJp2(jp2.data(), jp2.size()))
        return false;
    const std::vector<Box> boxes = boxesIn(jp2.data(), 0, jp2.size());
    const Box* header = findBox(boxes, kHeaderBox);
    if (!header)
        return false;

    // The header's own boxes, without an earlier resolution box, then the new one. Boxes that
    // do not fill the header exactly, or one that runs to its end, leave no sure place for it.
    const std::vector<Box> inside = boxesIn(jp2.data(), header->contents, header->end);
    // The children must cover the header's contents exactly; bytes that do not parse as a box
    // leave the last child short of header->end. An empty header counts only when it has no
    // contents at all.
    const bool tiled
        = inside.empty() ? header->contents == header->end : inside.back().end == header->end;
    // A child whose length is 0 would take in the resolution box appended after it.
    if (!tiled
        || std::any_of(inside.begin(), inside.end(), [](const Box& box) { return box.toEnd; }))
        return false;
    std::vector<uint8_t> contents;
    // Every child except an earlier "res " box is copied in its original order; the new superbox
    // is appended last.
    for (const Box& box : inside) {
        if (box.type != kResolutionBox)
            contents.insert(contents.end(), jp2.begin() + static_cast<std::ptrdiff_t>(box.start),
                jp2.begin() + static_cast<std::ptrdiff_t>(box.end));
    }
    // 44 is the superbox's 8-byte header plus two 18-byte resolution boxes.
    appendU32(contents, 8 + 2 * 18);
    appendU32(contents, kResolutionBox);
    appendResolutionBox(contents, kCaptureResolutionBox, dpiX, dpiY);
    appendResolutionBox(contents, kDisplayResolutionBox, dpiX, dpiY);
    // The rebuilt header is written with a plain 32-bit length, so its size plus 8 header bytes
    // must fit in one.
    if (contents.size() + 8 > UINT32_MAX)
        return false;

    std::vector<uint8_t> out;
    // The extra 64 bytes leave room for the 44-byte resolution superbox, which may be larger than
    // the one it replaces.
    out.reserve(jp2.size() + 64);
    out.insert(out.end(), jp2.begin(), jp2.begin() + static_cast<std::ptrdiff_t>(header->start));
    appendU32(out, static_cast<uint32_t>(contents.size() + 8));
    appendU32(out, kHeaderBox);
    out.insert(out.end(), contents.begin(), contents.end());
    out.insert(out.end(), jp2.begin() + static_cast<std::ptrdiff_t>(header->end), jp2.end());
    // `jp2` is replaced only here, so every earlier false return leaves it unchanged.
    jp2 = std::move(out);
    return true;
}

bool ReadJp2Resolution(const std::vector<uint8_t>& jp2, double& dpiX, double& dpiY)
{
    if (!isJp2(jp2.data(), jp2.size()))
        return false;
    const std::vector<Box> boxes = boxesIn(jp2.data(), 0, jp2.size());
    const Box* header = findBox(boxes, kHeaderBox);
    return header && resolutionInHeader(jp2.data(), header->contents, header->end, dpiX, dpiY);
}

bool ReadJp2Resolution(const std::filesystem::path& file, double& dpiX, double& dpiY)
{
    // The boxes before the header may be large (XML, UUID): step over them without reading them.
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const uintmax_t fileSize = std::filesystem::file_size(file, ec);
    if (!in || ec)
        return false;
    std::array<uint8_t, 16> head {};
    // Only the 12-byte signature is read here; the 16-byte buffer is reused for box headers below.
    in.read(reinterpret_cast<char*>(head.data()), 12);
    if (in.gcount() != 12 || !isJp2(head.data(), 12))
        return false;
    uint64_t at = 0;
    for (int count = 0; count < kMaxTopLevelBoxes && at < fileSize; ++count) {
        // A short read near the end of the file leaves the tail zero, matching what boxesIn does
        // in memory. clear() resets the end-of-file state from that short read, so the next seekg
        // works.
        head.fill(0);
        in.clear();
        in.seekg(static_cast<std::streamoff>(at));
        in.read(reinterpret_cast<char*>(head.data()), head.size());
        Box box;
        // Reaching the codestream box before any header box, or a header that does not parse, ends
        // the search with false.
        if (!parseBoxHeader(head.data(), at, fileSize, box) || box.type == kCodestreamBox)
            return false;
        if (box.type == kHeaderBox) {
            const uint64_t size = box.end - box.contents;
            // The cap keeps a corrupt length from causing a huge allocation; headers larger than
            // the cap are treated as having no resolution.
            if (size > kMaxHeaderBoxBytes)
                return false;
            std::vector<uint8_t> contents(static_cast<size_t>(size));
            in.clear();
            in.seekg(static_cast<std::streamoff>(box.contents));
            in.read(reinterpret_cast<char*>(contents.data()), static_cast<std::streamsize>(size));
            if (static_cast<uint64_t>(in.gcount()) != size)
                return false;
            // The copied contents start at offset 0, so the header's children are parsed over [0,
            // size).
            return resolutionInHeader(contents.data(), 0, size, dpiX, dpiY);
        }
        at = box.end;
    }
    return false;
}
