// SPDX-License-Identifier: GPL-3.0-or-later
#include "JpegXLContainer.h"

#include <array>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Only the low 32 bits of `value` are written, most significant byte first; callers pass values
// below 2^32 or split larger ones into halves.
void putUint32(std::vector<uint8_t>& out, uint64_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// A box with a 32-bit size, or the 64-bit form for a payload that does not fit one.
void putBox(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* prefix,
    size_t prefixSize, const uint8_t* data, size_t size)
{
    const uint64_t payload = uint64_t(prefixSize) + size;
    // The box size counts its header. With the short form, a 10-byte payload gives a size of 18.
    // When a size does not fit 32 bits, a length of 1 signals a 64-bit size after the type, and
    // that size includes the 16-byte header.
    if (payload + 8 <= std::numeric_limits<uint32_t>::max()) {
        putUint32(out, payload + 8);
        out.insert(out.end(), type, type + 4);
    } else {
        putUint32(out, 1);
        out.insert(out.end(), type, type + 4);
        putUint32(out, (payload + 16) >> 32);
        putUint32(out, (payload + 16) & 0xffffffffu);
    }
    out.insert(out.end(), prefix, prefix + prefixSize);
    out.insert(out.end(), data, data + size);
}

} // namespace

bool WrapJpegXLCodestream(const std::vector<uint8_t>& codestream, const std::vector<uint8_t>& exif,
    std::string_view xmp, std::vector<uint8_t>& out)
{
    // The codestream must start with FF 0A; anything else returns false before `out` is touched.
    if (codestream.size() < 2 || codestream[0] != 0xff || codestream[1] != 0x0a)
        return false;
    static constexpr std::array<uint8_t, 12> kSignature
        = { 0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0d, 0x0a, 0x87, 0x0a };
    static constexpr std::array<uint8_t, 12> kFileType
        = { 'j', 'x', 'l', ' ', 0, 0, 0, 0, 'j', 'x', 'l', ' ' };

    std::vector<uint8_t> file;
    file.reserve(codestream.size() + exif.size() + xmp.size() + 64);
    file.insert(file.end(), kSignature.begin(), kSignature.end());
    putBox(file, "ftyp", nullptr, 0, kFileType.data(), kFileType.size());
    if (!exif.empty()) {
        // The box starts with the offset of the TIFF header within the rest; it follows at once.
        size_t skip = 0;
        if (exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0)
            skip = 6;
        static constexpr std::array<uint8_t, 4> kOffset = { 0, 0, 0, 0 };
        // An EXIF block that is only the prefix adds no box.
        if (exif.size() > skip)
            putBox(file, "Exif", kOffset.data(), kOffset.size(), exif.data() + skip,
                exif.size() - skip);
    }
    if (!xmp.empty())
        putBox(file, "xml ", nullptr, 0, reinterpret_cast<const uint8_t*>(xmp.data()), xmp.size());
    putBox(file, "jxlc", nullptr, 0, codestream.data(), codestream.size());
    // The whole file is built in a local vector and moved into `out` only at the end.
    out = std::move(file);
    return true;
}
