// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Gray Targa images with alpha (16 bits a pixel: the gray value, then its alpha), which
// ImageMagick 6.9 decodes as 5-bit RGB without alpha. Read here; every other Targa image stays
// with ImageMagick. Any thread; no shared state; never throws.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vips/vips8>

// The size of a Targa header.
inline constexpr size_t kTgaHeaderBytes = 18;

// True when the bytes begin a Targa header of a gray image, raw (type 3) or run-length encoded
// (type 11), of 16 bits a pixel.
bool IsGrayAlphaTga(const uint8_t* data, size_t size);

// Decodes such an image into a 2-band uchar B_W image (1 band when the header gives the second
// byte no alpha bits), top row first. Images of more than `maxPixels` pixels, truncated data
// and run-length packets that run past the image fail with a reason.
bool DecodeGrayAlphaTga(
    const uint8_t* data, size_t size, uint64_t maxPixels, vips::VImage& out, std::string* reason);
