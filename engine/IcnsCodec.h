// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Apple icon (ICNS) files. Any thread; no shared state.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <vips/vips8>

// True when the bytes start like an ICNS file.
bool IsIcnsData(const uint8_t* data, size_t size);

// Decodes the largest icon of the file (PNG and JPEG 2000 elements; the classic RLE
// 24-bit elements with their 8-bit masks; the legacy indexed and 1-bit elements with their
// 1-bit masks) into an 8-bit sRGB image with alpha, held in memory. An icon larger than
// `maxPixels` is refused. Returns false with a reason on any malformed input.
bool DecodeIcns(
    const uint8_t* data, size_t size, uint64_t maxPixels, vips::VImage& out, std::string* reason);

// Encodes an image as an ICNS file. The image is centred on a transparent square whose side is
// its longer side; the file holds that square as PNG elements at the largest standard icon
// size not above the side (16 at least) and at every smaller standard size.
bool EncodeIcns(const vips::VImage& image, std::vector<uint8_t>& out, std::string* reason);
