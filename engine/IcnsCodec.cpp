// SPDX-License-Identifier: GPL-3.0-or-later
#include "IcnsCodec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>

namespace {

// PNG and JPEG 2000 icons above this side are refused whatever the caller's pixel cap:
// no real icon is that large, and the cap keeps hostile headers from reaching the decoders.
constexpr int kMaxEmbeddedSide = 4096;

constexpr uint32_t fourCc(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16)
        | (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

uint32_t readU32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void appendU32(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

// The type code as text for messages; bytes that are not printable are shown in hex.
std::string typeName(uint32_t type)
{
    std::string name = "'";
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = uint8_t(type >> shift);
        if (c >= 0x20 && c < 0x7f) {
            name += char(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            name += "\\x";
            name += hex[c >> 4];
            name += hex[c & 15];
        }
    }
    return name + "'";
}

void setReason(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
}

// The classic Mac OS 256-colour system palette: the 6x6x6 cube of FF, CC, 99, 66, 33, 00 (red
// slowest) without its black corner, ramps of red, green, blue and gray over the ten levels
// that are not in the cube, and black last.
constexpr std::array<std::array<uint8_t, 3>, 256> makeMacPalette256()
{
    std::array<std::array<uint8_t, 3>, 256> palette {};
    constexpr uint8_t cube[6] = { 0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00 };
    constexpr uint8_t ramp[10] = { 0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11 };
    size_t i = 0;
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                if (r == 5 && g == 5 && b == 5)
                    continue;
                palette[i++] = { cube[r], cube[g], cube[b] };
            }
        }
    }
    for (int channel = 0; channel < 4; ++channel) {
        for (uint8_t level : ramp) {
            if (channel == 3)
                palette[i++] = { level, level, level };
            else if (channel == 0)
                palette[i++] = { level, 0, 0 };
            else if (channel == 1)
                palette[i++] = { 0, level, 0 };
            else
                palette[i++] = { 0, 0, level };
        }
    }
    palette[i] = { 0, 0, 0 };
    return palette;
}

constexpr std::array<std::array<uint8_t, 3>, 256> kMacPalette256 = makeMacPalette256();
static_assert(kMacPalette256[0][0] == 0xFF && kMacPalette256[0][2] == 0xFF);
static_assert(kMacPalette256[215][0] == 0xEE && kMacPalette256[215][1] == 0x00);
static_assert(kMacPalette256[255][0] == 0x00 && kMacPalette256[254][0] == 0x11);

// The classic Mac OS 16-colour system palette.
constexpr uint8_t kMacPalette16[16][3] = {
    { 0xFF, 0xFF, 0xFF }, // white
    { 0xFC, 0xF3, 0x05 }, // yellow
    { 0xFF, 0x64, 0x02 }, // orange
    { 0xDD, 0x08, 0x06 }, // red
    { 0xF2, 0x08, 0x84 }, // magenta
    { 0x46, 0x00, 0xA5 }, // purple
    { 0x00, 0x00, 0xD4 }, // blue
    { 0x02, 0xAB, 0xEA }, // cyan
    { 0x1F, 0xB7, 0x14 }, // green
    { 0x00, 0x64, 0x11 }, // dark green
    { 0x56, 0x2C, 0x05 }, // brown
    { 0x90, 0x71, 0x3A }, // tan
    { 0xC0, 0xC0, 0xC0 }, // light gray
    { 0x80, 0x80, 0x80 }, // medium gray
    { 0x40, 0x40, 0x40 }, // dark gray
    { 0x00, 0x00, 0x00 }, // black
};

enum class Kind {
    Mono, // 1-bit icon with its 1-bit mask in the same element
    Indexed4,
    Indexed8,
    Rle24, // three RLE planes, alpha from an 8-bit mask element
    Argb, // "ARGB" then four RLE planes
    Embedded, // PNG or JPEG 2000
};

// Preference among icons of equal pixel count.
int rank(Kind kind)
{
    switch (kind) {
    case Kind::Mono:
        return 0;
    case Kind::Indexed4:
        return 1;
    case Kind::Indexed8:
        return 2;
    case Kind::Rle24:
    case Kind::Argb:
        return 3;
    case Kind::Embedded:
        return 4;
    }
    return 0;
}

struct ClassicType {
    uint32_t type;
    Kind kind;
    int width;
    int height;
    uint32_t maskType; // 0 when the element has no separate mask
};

constexpr ClassicType kClassicTypes[] = {
    { fourCc("is32"), Kind::Rle24, 16, 16, fourCc("s8mk") },
    { fourCc("il32"), Kind::Rle24, 32, 32, fourCc("l8mk") },
    { fourCc("ih32"), Kind::Rle24, 48, 48, fourCc("h8mk") },
    { fourCc("it32"), Kind::Rle24, 128, 128, fourCc("t8mk") },
    { fourCc("ic04"), Kind::Argb, 16, 16, 0 },
    { fourCc("ic05"), Kind::Argb, 32, 32, 0 },
    { fourCc("icsb"), Kind::Argb, 18, 18, 0 },
    { fourCc("icsB"), Kind::Argb, 36, 36, 0 },
    { fourCc("icm8"), Kind::Indexed8, 16, 12, fourCc("icm#") },
    { fourCc("ics8"), Kind::Indexed8, 16, 16, fourCc("ics#") },
    { fourCc("icl8"), Kind::Indexed8, 32, 32, fourCc("ICN#") },
    { fourCc("ich8"), Kind::Indexed8, 48, 48, fourCc("ich#") },
    { fourCc("icm4"), Kind::Indexed4, 16, 12, fourCc("icm#") },
    { fourCc("ics4"), Kind::Indexed4, 16, 16, fourCc("ics#") },
    { fourCc("icl4"), Kind::Indexed4, 32, 32, fourCc("ICN#") },
    { fourCc("ich4"), Kind::Indexed4, 48, 48, fourCc("ich#") },
    { fourCc("icm#"), Kind::Mono, 16, 12, fourCc("icm#") },
    { fourCc("ics#"), Kind::Mono, 16, 16, fourCc("ics#") },
    { fourCc("ICN#"), Kind::Mono, 32, 32, fourCc("ICN#") },
    { fourCc("ich#"), Kind::Mono, 48, 48, fourCc("ich#") },
};

struct Element {
    uint32_t type = 0;
    const uint8_t* data = nullptr; // payload, after the 8-byte header
    size_t size = 0;
};

struct Candidate {
    Element element;
    Kind kind = Kind::Mono;
    int width = 0;
    int height = 0;
    uint32_t maskType = 0;
};

bool isPng(const uint8_t* p, size_t size)
{
    static const uint8_t magic[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    return size >= 8 && std::memcmp(p, magic, 8) == 0;
}

bool isJpeg2000(const uint8_t* p, size_t size)
{
    static const uint8_t box[12] = { 0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n' };
    static const uint8_t codestream[4] = { 0xFF, 0x4F, 0xFF, 0x51 };
    return (size >= 12 && std::memcmp(p, box, 12) == 0)
        || (size >= 4 && std::memcmp(p, codestream, 4) == 0);
}

// Splits the container into its elements, checking every length against the buffer.
bool readElements(
    const uint8_t* data, size_t size, std::vector<Element>& elements, std::string* reason)
{
    if (!IsIcnsData(data, size)) {
        setReason(reason, "not an ICNS file");
        return false;
    }
    const uint32_t total = readU32(data + 4);
    if (total > size) {
        setReason(reason,
            "ICNS file is truncated: it declares " + std::to_string(total) + " bytes but has "
                + std::to_string(size));
        return false;
    }
    size_t offset = 8;
    while (offset < total) {
        if (total - offset < 8) {
            setReason(reason, "ICNS file ends inside an element header");
            return false;
        }
        Element element;
        element.type = readU32(data + offset);
        const uint32_t length = readU32(data + offset + 4);
        // A length below the header size would never advance, and one past the end would
        // read outside the buffer.
        if (length < 8) {
            setReason(reason,
                "ICNS element " + typeName(element.type) + " has an invalid length of "
                    + std::to_string(length));
            return false;
        }
        if (length > total - offset) {
            setReason(reason,
                "ICNS element " + typeName(element.type) + " runs past the end of the file");
            return false;
        }
        element.data = data + offset + 8;
        element.size = length - 8;
        elements.push_back(element);
        offset += length;
    }
    return true;
}

const Element* findElement(const std::vector<Element>& elements, uint32_t type)
{
    for (const Element& element : elements) {
        if (element.type == type)
            return &element;
    }
    return nullptr;
}

// Unpacks one plane of the icon RLE: a byte b < 0x80 is followed by b + 1 literal bytes, a
// byte b >= 0x80 by one byte repeated b - 125 times. Every plane is packed on its own, so a
// run that crosses the end of the plane means damaged data.
bool unpackPlane(const uint8_t*& in, const uint8_t* end, uint8_t* out, size_t count, size_t stride)
{
    size_t done = 0;
    while (done < count) {
        if (in >= end)
            return false;
        const uint8_t code = *in++;
        if (code < 0x80) {
            const size_t run = size_t(code) + 1;
            if (run > count - done || run > size_t(end - in))
                return false;
            for (size_t i = 0; i < run; ++i)
                out[(done + i) * stride] = in[i];
            in += run;
            done += run;
        } else {
            const size_t run = size_t(code) - 125;
            if (run > count - done || in >= end)
                return false;
            const uint8_t value = *in++;
            for (size_t i = 0; i < run; ++i)
                out[(done + i) * stride] = value;
            done += run;
        }
    }
    return true;
}

// Packs one plane with the icon RLE; runs of three or more equal bytes are repeated, the rest
// literal.
void packPlane(const uint8_t* in, size_t count, size_t stride, std::vector<uint8_t>& out)
{
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        while (i + run < count && run < 130 && in[(i + run) * stride] == in[i * stride])
            ++run;
        if (run >= 3) {
            out.push_back(uint8_t(run + 125));
            out.push_back(in[i * stride]);
            i += run;
            continue;
        }
        // Literal bytes up to the next run of three or the 128-byte limit.
        size_t literal = 0;
        while (i + literal < count && literal < 128) {
            const size_t at = i + literal;
            if (at + 2 < count && in[at * stride] == in[(at + 1) * stride]
                && in[at * stride] == in[(at + 2) * stride])
                break;
            ++literal;
        }
        out.push_back(uint8_t(literal - 1));
        for (size_t k = 0; k < literal; ++k)
            out.push_back(in[(i + k) * stride]);
        i += literal;
    }
}

vips::VImage imageFromRgba(const std::vector<uint8_t>& rgba, int width, int height)
{
    VipsImage* raw = vips_image_new_from_memory_copy(
        rgba.data(), rgba.size(), width, height, 4, VIPS_FORMAT_UCHAR);
    if (!raw)
        throw vips::VError();
    vips::VImage image(raw);
    return image.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// Applies the 8-bit mask element when it is present and of the right size; else the icon
// stays opaque.
void applyByteMask(const std::vector<Element>& elements, uint32_t maskType,
    std::vector<uint8_t>& rgba, size_t pixels)
{
    const Element* mask = maskType ? findElement(elements, maskType) : nullptr;
    if (!mask || mask->size != pixels)
        return;
    for (size_t i = 0; i < pixels; ++i)
        rgba[i * 4 + 3] = mask->data[i];
}

bool decodeRle24(const std::vector<Element>& elements, const Candidate& c, vips::VImage& out,
    std::string* reason)
{
    const size_t pixels = size_t(c.width) * size_t(c.height);
    std::vector<uint8_t> rgba(pixels * 4, 255);
    const uint8_t* in = c.element.data;
    const uint8_t* end = in + c.element.size;
    if (c.element.type == fourCc("it32")) {
        if (c.element.size < 4) {
            setReason(reason, "ICNS element 'it32' is too short");
            return false;
        }
        in += 4;
    }
    const size_t payload = size_t(end - in);
    if (payload == pixels * 4) {
        // Stored without compression, as 32-bit pixels whose first byte is unused.
        for (size_t i = 0; i < pixels; ++i)
            std::memcpy(&rgba[i * 4], in + i * 4 + 1, 3);
    } else {
        for (size_t channel = 0; channel < 3; ++channel) {
            if (!unpackPlane(in, end, rgba.data() + channel, pixels, 4)) {
                setReason(reason, "ICNS element " + typeName(c.element.type) + " is corrupt");
                return false;
            }
        }
    }
    applyByteMask(elements, c.maskType, rgba, pixels);
    out = imageFromRgba(rgba, c.width, c.height);
    return true;
}

bool decodeArgb(const Candidate& c, vips::VImage& out, std::string* reason)
{
    const size_t pixels = size_t(c.width) * size_t(c.height);
    std::vector<uint8_t> rgba(pixels * 4, 255);
    const uint8_t* in = c.element.data + 4;
    const uint8_t* end = c.element.data + c.element.size;
    // The planes come as alpha, red, green, blue.
    static const size_t channelOf[4] = { 3, 0, 1, 2 };
    for (size_t plane = 0; plane < 4; ++plane) {
        if (!unpackPlane(in, end, rgba.data() + channelOf[plane], pixels, 4)) {
            setReason(reason, "ICNS element " + typeName(c.element.type) + " is corrupt");
            return false;
        }
    }
    out = imageFromRgba(rgba, c.width, c.height);
    return true;
}

bool decodeIndexed(const std::vector<Element>& elements, const Candidate& c, vips::VImage& out,
    std::string* reason)
{
    const size_t pixels = size_t(c.width) * size_t(c.height);
    const int depth = c.kind == Kind::Indexed8 ? 8 : c.kind == Kind::Indexed4 ? 4 : 1;
    const size_t iconBytes = pixels * size_t(depth) / 8;
    const size_t expected = c.kind == Kind::Mono ? iconBytes * 2 : iconBytes;
    if (c.element.size != expected) {
        setReason(reason,
            "ICNS element " + typeName(c.element.type) + " has " + std::to_string(c.element.size)
                + " bytes of data instead of " + std::to_string(expected));
        return false;
    }
    std::vector<uint8_t> rgba(pixels * 4, 255);
    const uint8_t* icon = c.element.data;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* rgb;
        if (depth == 8) {
            rgb = kMacPalette256[icon[i]].data();
        } else if (depth == 4) {
            const uint8_t byte = icon[i / 2];
            rgb = kMacPalette16[(i % 2) ? (byte & 15) : (byte >> 4)];
        } else {
            const bool set = (icon[i / 8] >> (7 - i % 8)) & 1;
            rgb = kMacPalette16[set ? 15 : 0];
        }
        std::memcpy(&rgba[i * 4], rgb, 3);
    }
    // The 1-bit mask is the second half of the matching '#' element.
    const Element* mask = findElement(elements, c.maskType);
    const size_t maskBytes = pixels / 8;
    if (mask && mask->size == maskBytes * 2) {
        const uint8_t* bits = mask->data + maskBytes;
        for (size_t i = 0; i < pixels; ++i)
            rgba[i * 4 + 3] = ((bits[i / 8] >> (7 - i % 8)) & 1) ? 255 : 0;
    }
    out = imageFromRgba(rgba, c.width, c.height);
    return true;
}

// Brings any decoded image to 8-bit sRGB with an alpha band.
vips::VImage toSrgba(vips::VImage image)
{
    if (image.format() == VIPS_FORMAT_USHORT) {
        // A 16-bit image tagged as 8-bit would be clipped instead of scaled by the cast.
        const VipsInterpretation current = image.interpretation();
        if (current == VIPS_INTERPRETATION_sRGB || current == VIPS_INTERPRETATION_B_W) {
            image = image.copy(vips::VImage::option()->set("interpretation",
                current == VIPS_INTERPRETATION_sRGB ? VIPS_INTERPRETATION_RGB16
                                                    : VIPS_INTERPRETATION_GREY16));
        }
    }
    const VipsInterpretation guessed = image.guess_interpretation();
    if (guessed != image.interpretation())
        image = image.copy(vips::VImage::option()->set("interpretation", guessed));
    image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.bands() > 4)
        image = image.extract_band(0, vips::VImage::option()->set("n", 4));
    if (image.bands() == 3)
        image = image.bandjoin_const({ image.format() == VIPS_FORMAT_USHORT ? 65535.0 : 255.0 });
    if (image.format() == VIPS_FORMAT_USHORT)
        image = image / (65535.0 / 255.0);
    return image.cast(VIPS_FORMAT_UCHAR);
}

bool decodeEmbedded(const Candidate& c, uint64_t maxPixels, vips::VImage& out, std::string* reason)
{
    vips::VImage image = vips::VImage::new_from_buffer(c.element.data, c.element.size, "",
        vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_ERROR));
    if (image.width() > kMaxEmbeddedSide || image.height() > kMaxEmbeddedSide) {
        setReason(reason,
            "ICNS icon of " + std::to_string(image.width()) + "x" + std::to_string(image.height())
                + " pixels is too large");
        return false;
    }
    if (uint64_t(image.width()) * uint64_t(image.height()) > maxPixels) {
        setReason(reason, "ICNS icon exceeds the pixel limit");
        return false;
    }
    // The loader reads from the caller's buffer lazily: the memory copy ends that reference.
    out = toSrgba(image).copy_memory();
    return true;
}

// Reads the size of an embedded PNG or JPEG 2000 icon from its header.
void embeddedSize(const Element& element, int& width, int& height)
{
    vips::VImage header = vips::VImage::new_from_buffer(element.data, element.size, "");
    width = header.width();
    height = header.height();
}

std::optional<Candidate> candidateFor(const Element& element)
{
    Candidate c;
    c.element = element;
    if (isPng(element.data, element.size) || isJpeg2000(element.data, element.size)) {
        c.kind = Kind::Embedded;
        embeddedSize(element, c.width, c.height);
        return c;
    }
    for (const ClassicType& type : kClassicTypes) {
        if (type.type != element.type)
            continue;
        if (type.kind == Kind::Argb
            && (element.size < 4 || std::memcmp(element.data, "ARGB", 4) != 0))
            return std::nullopt;
        c.kind = type.kind;
        c.width = type.width;
        c.height = type.height;
        c.maskType = type.maskType;
        return c;
    }
    return std::nullopt;
}

bool decodeIcns(
    const uint8_t* data, size_t size, uint64_t maxPixels, vips::VImage& out, std::string* reason)
{
    std::vector<Element> elements;
    if (!readElements(data, size, elements, reason))
        return false;

    std::optional<Candidate> best;
    for (const Element& element : elements) {
        if (element.type == fourCc("TOC ") || element.size == 0)
            continue;
        std::optional<Candidate> c = candidateFor(element);
        if (!c)
            continue;
        if (c->width <= 0 || c->height <= 0) {
            setReason(reason, "ICNS element " + typeName(element.type) + " has no pixels");
            return false;
        }
        const uint64_t pixels = uint64_t(c->width) * uint64_t(c->height);
        const uint64_t bestPixels = best ? uint64_t(best->width) * uint64_t(best->height) : 0;
        if (!best || pixels > bestPixels
            || (pixels == bestPixels && rank(c->kind) > rank(best->kind)))
            best = c;
    }
    if (!best) {
        setReason(reason, "ICNS file holds no icon image");
        return false;
    }
    if (best->width > kMaxEmbeddedSide || best->height > kMaxEmbeddedSide
        || uint64_t(best->width) * uint64_t(best->height) > maxPixels) {
        setReason(reason,
            "ICNS icon of " + std::to_string(best->width) + "x" + std::to_string(best->height)
                + " pixels exceeds the pixel limit");
        return false;
    }
    switch (best->kind) {
    case Kind::Embedded:
        return decodeEmbedded(*best, maxPixels, out, reason);
    case Kind::Rle24:
        return decodeRle24(elements, *best, out, reason);
    case Kind::Argb:
        return decodeArgb(*best, out, reason);
    case Kind::Indexed8:
    case Kind::Indexed4:
    case Kind::Mono:
        return decodeIndexed(elements, *best, out, reason);
    }
    return false;
}

// How each standard size is stored. icns2png (libicns 0.8.1) lists and extracts PNG only in
// 'ic08', 'ic09' and 'ic10'; it reports 'icp4', 'icp5', 'icp6' and 'ic07' as unknown. The
// 16, 32 and 128 sizes therefore use the classic RLE elements with 8-bit masks, which every
// reader understands, and 64, which has no classic element, is left out.
struct OutputSize {
    int side;
    uint32_t type;
    uint32_t maskType; // 0 for PNG elements
};

constexpr OutputSize kOutputSizes[] = {
    { 16, fourCc("is32"), fourCc("s8mk") },
    { 32, fourCc("il32"), fourCc("l8mk") },
    { 128, fourCc("it32"), fourCc("t8mk") },
    { 256, fourCc("ic08"), 0 },
    { 512, fourCc("ic09"), 0 },
    { 1024, fourCc("ic10"), 0 },
};

constexpr int kStandardSides[] = { 16, 32, 64, 128, 256, 512, 1024 };

void appendElement(std::vector<uint8_t>& out, uint32_t type, const uint8_t* data, size_t size)
{
    appendU32(out, type);
    appendU32(out, uint32_t(size + 8));
    out.insert(out.end(), data, data + size);
}

// The square scaled to `side` pixels, 8-bit RGBA. Scaling works on premultiplied alpha so
// that transparent pixels do not bleed their colour into the edges.
vips::VImage squareAt(const vips::VImage& square, int side)
{
    if (square.width() == side)
        return square;
    const double scale = double(side) / double(square.width());
    vips::VImage scaled
        = square.premultiply()
              .resize(scale,
                  vips::VImage::option()->set("vscale", scale)->set("kernel", VIPS_KERNEL_LANCZOS3))
              .unpremultiply()
              .cast(VIPS_FORMAT_UCHAR);
    // Rounding in the resampler may miss the exact side by a pixel.
    if (scaled.width() != side || scaled.height() != side) {
        scaled
            = scaled
                  .embed(0, 0, side, side, vips::VImage::option()->set("extend", VIPS_EXTEND_COPY))
                  .crop(0, 0, side, side);
    }
    return scaled;
}

void appendIcon(std::vector<uint8_t>& out, const OutputSize& size, const vips::VImage& icon)
{
    if (size.maskType == 0) {
        void* buffer = nullptr;
        size_t length = 0;
        icon.write_to_buffer(".png", &buffer, &length, vips::VImage::option()->set("strip", true));
        appendElement(out, size.type, static_cast<const uint8_t*>(buffer), length);
        g_free(buffer);
        return;
    }
    const vips::VImage memory = icon.copy_memory();
    size_t bytes = 0;
    const auto* rgba = static_cast<const uint8_t*>(memory.data());
    bytes = VIPS_IMAGE_SIZEOF_IMAGE(memory.get_image());
    const size_t pixels = size_t(size.side) * size_t(size.side);
    if (bytes != pixels * 4)
        throw std::runtime_error("unexpected icon layout");
    std::vector<uint8_t> packed;
    // The 128-pixel element starts with four zero bytes.
    if (size.type == fourCc("it32"))
        packed.assign(4, 0);
    for (size_t channel = 0; channel < 3; ++channel)
        packPlane(rgba + channel, pixels, 4, packed);
    appendElement(out, size.type, packed.data(), packed.size());
    std::vector<uint8_t> mask(pixels);
    for (size_t i = 0; i < pixels; ++i)
        mask[i] = rgba[i * 4 + 3];
    appendElement(out, size.maskType, mask.data(), mask.size());
}

bool encodeIcns(const vips::VImage& image, std::vector<uint8_t>& out, std::string* reason)
{
    vips::VImage rgba = toSrgba(image);
    const int side = std::max(rgba.width(), rgba.height());
    const vips::VImage square
        = rgba.embed((side - rgba.width()) / 2, (side - rgba.height()) / 2, side, side,
            vips::VImage::option()
                ->set("extend", VIPS_EXTEND_BACKGROUND)
                ->set("background", std::vector<double> { 0, 0, 0, 0 }));

    int top = kStandardSides[0];
    for (int standard : kStandardSides) {
        if (standard <= side)
            top = standard;
    }

    // The smaller sizes are made from the top size, which is at least twice their side, so
    // that a large source is resampled only once.
    const vips::VImage topIcon = squareAt(square, top).copy_memory();
    std::vector<uint8_t> file = { 'i', 'c', 'n', 's', 0, 0, 0, 0 };
    for (const OutputSize& size : kOutputSizes) {
        if (size.side > top)
            break;
        appendIcon(file, size, squareAt(topIcon, size.side));
    }
    if (file.size() > UINT32_MAX) {
        setReason(reason, "ICNS file would be too large");
        return false;
    }
    const auto total = uint32_t(file.size());
    file[4] = uint8_t(total >> 24);
    file[5] = uint8_t(total >> 16);
    file[6] = uint8_t(total >> 8);
    file[7] = uint8_t(total);
    out = std::move(file);
    return true;
}

} // namespace

bool IsIcnsData(const uint8_t* data, size_t size)
{
    if (!data || size < 8 || std::memcmp(data, "icns", 4) != 0)
        return false;
    const uint32_t total = readU32(data + 4);
    return total >= 8;
}

bool DecodeIcns(
    const uint8_t* data, size_t size, uint64_t maxPixels, vips::VImage& out, std::string* reason)
{
    try {
        return decodeIcns(data, size, maxPixels, out, reason);
    } catch (const vips::VError& e) {
        setReason(reason, std::string("ICNS decoding failed: ") + e.what());
    } catch (const std::bad_alloc&) {
        setReason(reason, "ICNS decoding ran out of memory");
    } catch (const std::exception& e) {
        setReason(reason, std::string("ICNS decoding failed: ") + e.what());
    }
    return false;
}

bool EncodeIcns(const vips::VImage& image, std::vector<uint8_t>& out, std::string* reason)
{
    try {
        return encodeIcns(image, out, reason);
    } catch (const vips::VError& e) {
        setReason(reason, std::string("ICNS encoding failed: ") + e.what());
    } catch (const std::bad_alloc&) {
        setReason(reason, "ICNS encoding ran out of memory");
    } catch (const std::exception& e) {
        setReason(reason, std::string("ICNS encoding failed: ") + e.what());
    }
    return false;
}
