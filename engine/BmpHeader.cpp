// SPDX-License-Identifier: GPL-3.0-or-later
#include "BmpHeader.h"

#include <cmath>
#include <limits>

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderMinimum = 40;
// The info header follows the 14-byte file header, and its horizontal and vertical
// pixels-per-metre fields sit 24 and 28 bytes into it, so at bytes 38 and 42 of the file.
constexpr size_t kXPelsPerMeterAt = kFileHeaderSize + 24;
constexpr size_t kYPelsPerMeterAt = kFileHeaderSize + 28;

// Little-endian, lowest byte first; the caller's size check (at least 54 bytes) keeps bytes 38 to
// 45 inside the data.
void writeI32(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    const auto u = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

bool pixelsPerMetre(double dpi, int32_t& out)
{
    // 300 dpi gives 300 / 0.0254 = 11811.02, stored as 11811; NaN, anything rounding below 1 and
    // anything beyond int32 fail the next test.
    const double value = std::round(dpi / 0.0254);
    if (!(value >= 1.0) || value > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

} // namespace

bool SetBmpResolution(std::vector<uint8_t>& bmp, double dpiX, double dpiY)
{
    if (bmp.size() < kFileHeaderSize + kInfoHeaderMinimum || bmp[0] != 'B' || bmp[1] != 'M')
        return false;
    // biSize, read little-endian: 12 for the OS/2 header, which has no resolution fields.
    const uint32_t infoSize = uint32_t(bmp[14]) | uint32_t(bmp[15]) << 8 | uint32_t(bmp[16]) << 16
        | uint32_t(bmp[17]) << 24;
    int32_t x = 0;
    int32_t y = 0;
    if (infoSize < kInfoHeaderMinimum || !pixelsPerMetre(dpiX, x) || !pixelsPerMetre(dpiY, y))
        return false;
    writeI32(bmp, kXPelsPerMeterAt, x);
    writeI32(bmp, kYPelsPerMeterAt, y);
    return true;
}
