// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// OpenEXR input through the OpenEXR library, keeping what libvips' loader cannot: the file's own
// channels and the precision of 32-bit float channels (libvips reads every file as RGBA half).
// Any thread; no shared state.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include <vips/vips8>

// The channels an OpenEXR output writes, in order ("Y", "Y A", "R G B" or "R G B A"), with the
// pixel type of each as OpenEXR numbers it (0 UINT, 1 HALF, 2 FLOAT).
struct ExrLayout {
    std::vector<std::string> channels;
    std::vector<int> pixelTypes;
};

// True when the file starts with the OpenEXR magic number.
bool IsOpenEXRFile(const std::filesystem::path& file);

// Reads the header: the size of the data window and the layout the file's picture has. R, G, B
// (and A) channels give RGB(A) with their own types; a Y channel without R, G and B gives Y (and
// A); luminance with subsampled chroma (Y, RY, BY) gives RGB(A) in half floats. False, with a
// reason, when the header cannot be read or the file has none of those channels (left to
// libvips' loader, which reads such files as RGBA).
bool ReadOpenEXRLayout(const std::filesystem::path& file, ExrLayout& layout, int& width,
    int& height, std::string* reason);

// Decodes the data window into a float image of the layout's channels, as libvips' loader does:
// colour as stored (linear, premultiplied by alpha), alpha scaled to 0..255; interpretation
// scRGB for RGB(A), B_W for Y(A). Large images are held in a temporary file, not in memory.
// Images with more than `maxPixels` pixels fail. False with a reason on any decoding error.
bool DecodeOpenEXR(
    const std::filesystem::path& file, uint64_t maxPixels, vips::VImage& out, std::string* reason);
