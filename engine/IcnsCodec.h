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
// its longer side; the file holds that square at the largest standard icon size (16, 32, 64,
// 128, 256, 512, 1024) not above the side (16 at least, scaled up if smaller) and at every
// smaller standard size: 256 and up as PNG elements ('ic08', 'ic09', 'ic10'), 16, 32 and 128 as
// RLE elements with 8-bit masks ('is32', 'il32', 'it32'); 64 is left out, as it has no element
// type that every reader understands. Fails only when the imaging library does.
bool EncodeIcns(const vips::VImage& image, std::vector<uint8_t>& out, std::string* reason);
