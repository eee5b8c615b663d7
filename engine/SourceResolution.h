// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The resolution a source file records. libvips gives every image a resolution, and invents one
// where the file has none: 1 pixel per millimetre (GIF, WebP, HEIF, PPM, Radiance, TIFF without
// resolution tags, ImageMagick's formats without a unit), 72 dpi (JPEG without a density) or
// 2.834 pixels per millimetre (PNG without a pHYs chunk). It also takes a resolution whose unit
// is "none" (EXIF and TIFF ResolutionUnit 1, PNG pHYs unit 0), which states only the pixels'
// aspect ratio, as pixels per millimetre. Neither is a resolution of the file. Any thread; no
// shared state; never throws.

#include <filesystem>
#include <string>
#include <vips/vips8>

// The dots per inch the file records, from the image libvips' loader `loader` ("jpegload",
// "pngload"...) opened from it, and from the file itself where libvips reads it wrongly or not
// at all (PNG pHYs, JFIF, JP2 resolution boxes). A JPEG's or PNG's EXIF resolution comes first,
// as in libvips, when it has a unit. False (dpiX and dpiY unchanged) when the file records none,
// or only an aspect ratio.
bool ReadRecordedResolution(const vips::VImage& image, const std::string& loader,
    const std::filesystem::path& file, double& dpiX, double& dpiY);

// The resolution of a PNG's pHYs chunk (before its image data) in pixels per metre. False when
// the file has none, states only an aspect ratio (unit 0) or is no PNG.
bool ReadPngResolution(const std::filesystem::path& file, double& dpiX, double& dpiY);

// The density of a JPEG's JFIF segment, in dots per inch or centimetre. False when the file has
// none, states only an aspect ratio (unit 0) or is no JPEG.
bool ReadJfifResolution(const std::filesystem::path& file, double& dpiX, double& dpiY);
