// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// OpenEXR output through the OpenEXR library. Any thread; no shared state.

#include <string>
#include <vector>
#include <vips/vips8>

// Encodes an image as a scan-line OpenEXR file in memory: half-float channels, Y (gray), Y+A,
// RGB or RGBA, PIZ compression. Integer images are scaled to 0..1; float images are written as
// they are (linear light, values above 1 kept).
bool EncodeOpenEXR(const vips::VImage& image, std::vector<uint8_t>& out, std::string* reason);
