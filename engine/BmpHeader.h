// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Fields of an encoded BMP file's header. Pure functions on bytes; any thread.

#include <cstdint>
#include <vector>

// Writes the resolution into the info header of a BMP file (biXPelsPerMeter and
// biYPelsPerMeter, whole pixels per metre, rounded). False, with the bytes unchanged, when the
// data is not a BMP file with an info header of 40 bytes or more (the OS/2 header of 12 bytes
// has no resolution) or a resolution is not positive.
bool SetBmpResolution(std::vector<uint8_t>& bmp, double dpiX, double dpiY);
