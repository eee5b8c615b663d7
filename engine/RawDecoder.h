// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Camera raw files through LibRaw. Any thread; no shared state.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vips/vips8>

// True when the file's extension names a camera raw format that LibRaw should read.
bool IsCameraRawPath(const std::filesystem::path& file);

// Developed pixel size (after the camera's rotation) without developing the image.
bool ProbeCameraRaw(
    const std::filesystem::path& file, int& width, int& height, std::string* reason);

// Develops the raw file into an 8-bit sRGB image in memory, upright. `halfSize` develops at
// half the sensor size (much faster, for large reductions). A developed size larger than
// `maxPixels` is refused.
bool DecodeCameraRaw(const std::filesystem::path& file, bool halfSize, uint64_t maxPixels,
    vips::VImage& out, std::string* reason);
