// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// OpenEXR output through the OpenEXR library. Any thread; no shared state.

#include "ExrReader.h"

#include <cstdint>
#include <string>
#include <vector>
#include <vips/vips8>

// Encodes an image as a scan-line OpenEXR file in memory, PIZ compression, data window = display
// window = (0,0)-(width-1,height-1), no resolution attribute.
//
// Pixel types: those of `layout` (the source file's) when it names the channels written, so
// that half stays half, float stays float and unsigned integers stay unsigned integers
// (rounded, clamped to 0..2^32−1); otherwise half floats for 8-bit images and floats for deeper
// ones.
//
// Channels by band count: 1 → Y, 2 → Y A, 3 → R G B, 4 → R G B A, more than 4 → the first three
// as R G B plus the last as A when vips reports an alpha channel. CMYK, Lab, XYZ and the other
// non-RGB colour spaces are converted to sRGB first.
//
// Values: integer images are scaled to 0..1 by the maximum of their band format (255 for uchar,
// 65535 for ushort) and their straight alpha is premultiplied into the colour, as OpenEXR
// expects. Float images are written as they are (linear light, values above 1 and below 0 kept;
// alpha is taken as 0..255, the vips convention) and not premultiplied again. Magnitudes beyond
// the half-float range are clamped to ±65504 in half channels.
//
// Returns false with `reason` (when non-null) for an empty image, a complex-valued image or an
// encoder error; `out` is then left empty. The image is evaluated in strips, so memory stays
// near one strip of floats plus the encoded file.
bool EncodeOpenEXR(const vips::VImage& image, std::vector<uint8_t>& out, std::string* reason,
    const ExrLayout* layout = nullptr);
