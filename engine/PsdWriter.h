// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Photoshop (PSD) output: a flattened document written by our own encoder. Any thread; no
// shared state.

#include <cstdint>
#include <string>
#include <vector>
#include <vips/vips8>

// Encodes an image as a flattened PSD (version 1) in memory. Accepted: 8 bits a sample
// (PackBits-compressed) or 16 (uncompressed); gray (1 band), RGB (3) or CMYK (4, interpretation
// CMYK), each optionally followed by an alpha band that becomes the document's transparency; at
// most 30000 pixels on each side. With alpha the document holds one full-size layer with the
// straight pixels, and the composite's colour is blended with white by its alpha, as Photoshop
// stores it. The resolution comes from the image's xres/yres (pixels per mm; 72 dpi when zero or
// out of range); the ICC profile, EXIF, XMP and IPTC blocks present on the image are written as
// the matching image resources. Other formats must be converted by the caller. On failure
// returns false, leaves `out` empty and puts the cause in `reason` when non-null; never throws.
bool EncodePhotoshop(const vips::VImage& image, std::vector<uint8_t>& out, std::string* reason);
