// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Camera raw files through LibRaw. Any thread; no shared state.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vips/vips8>

// True when the file's extension names a camera raw format that LibRaw should read.
bool IsCameraRawPath(const std::filesystem::path& file);

// Whether LibRaw reads a file, by what its first bytes say and by its name only where they cannot
// tell: a JPEG named ".cr2" is a JPEG, a camera's raw named ".jpg" is a raw.
enum class CameraRawRoute {
    // Another kind of image by its signature, or an unknown content under a name that is not a
    // raw's.
    None,
    // LibRaw first, and the other readers when it does not recognise the content: a TIFF
    // container that may hold a camera's raw (a DNG or CR2 by its header; any TIFF under a raw's
    // name or under a name that is not a TIFF's), or an unknown content under a raw's name (a
    // headerless sensor dump, which only its name and size identify).
    First,
    // A raw format by its own signature (CR3, RAF, ORF, RW2, CRW, MRW, X3F): LibRaw alone.
    Only,
};
CameraRawRoute CameraRawRouteFor(const std::filesystem::path& file);

// Developed pixel size (after the camera's rotation) without developing the image.
// `unrecognised`, when given, is set when the failure is LibRaw not recognising the content as a
// camera raw (rather than a raw it cannot read).
bool ProbeCameraRaw(const std::filesystem::path& file, int& width, int& height, std::string* reason,
    bool* unrecognised = nullptr);

// Develops the raw file into an 8-bit sRGB image in memory, upright. `halfSize` develops at
// half the sensor size (much faster, for large reductions). A developed size larger than
// `maxPixels` is refused.
bool DecodeCameraRaw(const std::filesystem::path& file, bool halfSize, uint64_t maxPixels,
    vips::VImage& out, std::string* reason);
