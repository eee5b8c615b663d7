// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// EXIF blocks that libvips' PNG and TIFF loaders and savers do not carry, and the update of an
// EXIF block for a resized, upright output. Any thread; no shared state.
//
// An EXIF block here is what libvips keeps in its "exif-data" field: the six bytes
// "Exif\0\0" followed by a TIFF structure (header, IFD0, and the EXIF, GPS and interoperability
// IFDs it points to).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The EXIF block of a PNG file: its eXIf chunk, or else an ImageMagick-style text chunk
// ("Raw profile type exif" or "Raw profile type APP1", hex encoded, maybe zlib-compressed).
// Empty when the file has none or it cannot be read.
std::vector<uint8_t> ReadExifFromPngFile(const std::filesystem::path& file);

// The EXIF block of a TIFF file, built from its first IFD's descriptive tags (make, model,
// date, orientation, resolution...) and the EXIF and GPS IFDs it points to. Empty when the file
// has neither an EXIF nor a GPS IFD.
std::vector<uint8_t> ReadExifFromTiffFile(const std::filesystem::path& file);

// The orientation (1 to 8) an EXIF block states; 0 when it states none or a value out of range.
int ExifOrientation(const std::vector<uint8_t>& block);

// Rewrites the block for an output of width × height pixels at the given resolution, shown
// upright: orientation 1, pixel dimensions and resolution (inches) updated where the block has
// them, everything else kept. False (block unchanged) when it cannot be parsed.
bool UpdateExifBlock(std::vector<uint8_t>& block, int width, int height, double dpiX, double dpiY);

// Adds the block as an eXIf chunk to an encoded PNG (before its first IDAT).
bool InsertExifIntoPng(std::vector<uint8_t>& png, const std::vector<uint8_t>& block);

// Adds the block's EXIF and GPS IFDs to an encoded classic (not Big) TIFF, linked from its
// first IFD.
bool InsertExifIntoTiff(std::vector<uint8_t>& tiff, const std::vector<uint8_t>& block);
