// SPDX-License-Identifier: GPL-3.0-or-later
#include "TgaGrayAlpha.h"

#include <algorithm>
#include <vector>

namespace {

// Reads a gray Targa image of 16 bits a pixel into a libvips image. DecodeGrayAlphaTga checks the
// header with IsGrayAlphaTga, bounds the pixel count, and skips the identification field and any
// colour map. It then gathers the gray and alpha pairs in file order, either by copying raw data
// or by expanding run-length packets. A second pass uses the descriptor to place each pair by row
// and column in a grid of one or two bands, which libvips copies and tags as B_W. Each failure
// sets the optional reason and returns false.
constexpr uint8_t kTypeGray = 3;
constexpr uint8_t kTypeGrayRle = 11;
constexpr uint8_t kDescriptorAlphaBits = 0x0f;
constexpr uint8_t kDescriptorRightToLeft = 0x10;
constexpr uint8_t kDescriptorTopToBottom = 0x20;

void setReason(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
}

// The low byte comes first: bytes 0x34, 0x12 give 0x1234.
uint16_t littleEndian16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

} // namespace

bool IsGrayAlphaTga(const uint8_t* data, size_t size)
{
    if (!data || size < kTgaHeaderBytes)
        return false;
    const uint8_t type = data[2];
    const uint8_t colourMapType = data[1];
    // Header byte 16 is the bits per pixel. A colour map type above 1 is refused.
    return (type == kTypeGray || type == kTypeGrayRle) && colourMapType <= 1 && data[16] == 16;
}

bool DecodeGrayAlphaTga(
    const uint8_t* data, size_t size, uint64_t maxPixels, vips::VImage& out, std::string* reason)
{
    if (!IsGrayAlphaTga(data, size)) {
        setReason(reason, "not a gray Targa image of 16 bits a pixel");
        return false;
    }
    const uint64_t width = littleEndian16(&data[12]);
    const uint64_t height = littleEndian16(&data[14]);
    const uint8_t descriptor = data[17];
    if (width == 0 || height == 0) {
        setReason(reason, "the image has no pixels");
        return false;
    }
    // Width and height come from 16-bit fields, so each is at most 65535 and their product cannot
    // overflow uint64_t.
    if (width * height > maxPixels) {
        setReason(reason,
            "the image is too large (" + std::to_string(width) + " × " + std::to_string(height)
                + " pixels)");
        return false;
    }
    // The image identification field and a colour map (which a gray image does not use).
    size_t at = kTgaHeaderBytes + data[0];
    if (data[1] == 1) {
        const size_t entries = littleEndian16(&data[5]);
        const size_t entryBits = data[7];
        // The colour map's size in bytes is rounded up: 256 entries of 15 bits are 3840 bits,
        // which is (3840 + 7) / 8 = 480 bytes.
        at += (entries * entryBits + 7) / 8;
    }
    if (at > size) {
        setReason(reason, "the file is truncated");
        return false;
    }

    // Pixels in file order: two bytes each, the gray value and its alpha.
    const size_t pixels = static_cast<size_t>(width * height);
    std::vector<uint8_t> stored(pixels * 2);
    if (data[2] == kTypeGray) {
        if (size - at < stored.size()) {
            setReason(reason, "the file is truncated");
            return false;
        }
        std::copy(data + at, data + at + stored.size(), stored.begin());
    } else {
        // Packets may run across rows but not past the last pixel.
        size_t done = 0;
        while (done < pixels) {
            if (at >= size) {
                setReason(reason, "the file is truncated");
                return false;
            }
            const uint8_t packet = data[at++];
            // The low seven bits hold the count minus one, so a packet covers 1 to 128 pixels. The
            // check below keeps the last packet from writing past `stored`.
            const size_t count = (packet & 0x7f) + 1u;
            if (count > pixels - done) {
                setReason(reason, "the file is damaged (a run goes past the image)");
                return false;
            }
            // A run packet (high bit set) carries one pair for all its pixels. A raw packet
            // carries one pair for each pixel: packet 0x02 covers 3 pixels and 6 bytes.
            const size_t literalBytes = packet & 0x80 ? 2 : 2 * count;
            if (size - at < literalBytes) {
                setReason(reason, "the file is truncated");
                return false;
            }
            if (packet & 0x80) {
                for (size_t i = 0; i < count; ++i) {
                    stored[2 * (done + i)] = data[at];
                    stored[2 * (done + i) + 1] = data[at + 1];
                }
            } else {
                std::copy(data + at, data + at + literalBytes, stored.begin() + 2 * done);
            }
            at += literalBytes;
            done += count;
        }
    }

    // Rows are stored bottom first unless the descriptor says otherwise, and may run right to
    // left.
    const bool alpha = (descriptor & kDescriptorAlphaBits) != 0;
    const int bands = alpha ? 2 : 1;
    const bool topFirst = descriptor & kDescriptorTopToBottom;
    const bool rightFirst = descriptor & kDescriptorRightToLeft;
    std::vector<uint8_t> grid(pixels * bands);
    for (size_t y = 0; y < height; ++y) {
        // With bottom-first rows, stored row 0 of a 4-row image lands in row 3.
        const size_t row = topFirst ? y : height - 1 - y;
        for (size_t x = 0; x < width; ++x) {
            const size_t column = rightFirst ? width - 1 - x : x;
            const size_t from = 2 * (y * width + x);
            const size_t to = bands * (row * width + column);
            grid[to] = stored[from];
            if (alpha)
                grid[to + 1] = stored[from + 1];
        }
    }
    // libvips copies `grid`, so the local vector may go when this function returns.
    VipsImage* image = vips_image_new_from_memory_copy(grid.data(), grid.size(),
        static_cast<int>(width), static_cast<int>(height), bands, VIPS_FORMAT_UCHAR);
    if (!image) {
        setReason(reason, "out of memory");
        vips_error_clear();
        return false;
    }
    try {
        out = vips::VImage(image).copy(
            vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
    } catch (const vips::VError& error) {
        setReason(reason, error.what());
        vips_error_clear();
        return false;
    }
    return true;
}
