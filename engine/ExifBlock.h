// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// EXIF blocks that libvips' PNG and TIFF loaders and savers do not carry (and IPTC records,
// which its TIFF saver cuts short), the update of an EXIF block for a resized, upright output,
// and the plain PNG text chunks that libvips' saver does not write (it compresses every text).
// Any thread; no shared state. No function throws or logs; bad input (truncated, looping IFD
// links, counts beyond the data) gives an empty result or false.
//
// An EXIF block here is what libvips keeps in its "exif-data" field: the six bytes
// "Exif\0\0" followed by a TIFF structure (header, IFD0, and the EXIF, GPS and interoperability
// IFDs it points to). Blocks read here are at most 1 MiB plus the prefix; functions that take a
// block also accept the bare TIFF structure.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The EXIF block of a PNG file: its eXIf chunk (before or after the image data), or else an
// ImageMagick-style text chunk ("Raw profile type exif" or "Raw profile type APP1", hex encoded,
// maybe zlib-compressed). Only the metadata chunks are read; the chunk walk stops at IEND or at
// the first inconsistency. Empty when the file has none or it cannot be read.
std::vector<uint8_t> ReadExifFromPngFile(const std::filesystem::path& file);

// The EXIF block of a classic TIFF file (either byte order), built from its first IFD's
// descriptive tags (description, make, model, orientation, resolution, software, date, artist,
// copyright) and the EXIF (with its interoperability IFD) and GPS IFDs it points to, values
// relocated, in the file's byte order. Empty when the file has neither an EXIF nor a GPS IFD,
// is a BigTIFF or cannot be read.
std::vector<uint8_t> ReadExifFromTiffFile(const std::filesystem::path& file);

// The orientation (1 to 8) an EXIF block states; 0 when it states none or a value out of range.
int ExifOrientation(const std::vector<uint8_t>& block);

// The resolution an EXIF block's first IFD states, in dots per inch: its X and Y resolutions in
// inches (also when no unit is stated) or centimetres. False (dpiX and dpiY unchanged) when it
// states none, or only the pixels' aspect ratio (unit 1, "none"), or an unknown unit.
bool ExifResolution(const std::vector<uint8_t>& block, double& dpiX, double& dpiY);

// Rewrites the block for an output of width × height pixels at dpiX × dpiY dots per inch, shown
// upright: orientation 1, EXIF pixel dimensions and IFD0 image width and length, IFD0
// resolution (as a rational with a denominator of at most 1000) and resolution unit (inches)
// updated where the block has them; nothing is added. The thumbnail IFD (IFD1), which shows the
// source as it was stored, is unlinked, and its bytes and its picture's are cleared where no
// other entry uses them and cut off when they end the block. Values are patched where they are
// stored, so every other byte (GPS, maker note) stays where it was; a resolution value shared
// with another entry is moved to the end of the block instead. A width or height ≤ 0 leaves
// the dimensions, a dpi that is not positive and finite leaves the resolution. The result
// starts with "Exif\0\0". False (block unchanged) when it cannot be parsed.
bool UpdateExifBlock(std::vector<uint8_t>& block, int width, int height, double dpiX, double dpiY);

// Removes the location and what names a person or identifies a device: the GPS IFD and its
// link, the maker note (its layout is the maker's own, and it often holds serial numbers), the
// thumbnail IFD, and wherever they are the artist, host computer, author (XPAuthor), camera
// owner, photographer and editor names, the body, lens and camera serial numbers and the image's
// unique ID, and the XMP, IPTC and Photoshop resource tags that would carry those unfiltered.
// Dates, exposure, make, model, lens model, copyright and every other entry of the
// first, EXIF and interoperability IFDs stay. The block is rebuilt from its parsed entries, in
// its byte order, with new offsets; an entry whose value lies outside the block is dropped. The
// result starts with "Exif\0\0", or is empty when no entry is left. False (block unchanged)
// when it cannot be parsed: a caller that must not pass personal data on then drops it.
bool RemovePersonalExif(std::vector<uint8_t>& block);

// Adds the block as an eXIf chunk (without the "Exif\0\0" prefix) to an encoded PNG, before
// its first IDAT; any eXIf chunk it had is removed. False (png unchanged) when the PNG's chunk
// structure or the block is invalid.
bool InsertExifIntoPng(std::vector<uint8_t>& png, const std::vector<uint8_t>& block);

// Writes the entries as uncompressed tEXt chunks (keyword, NUL, text, in that order) before the
// first IDAT of an encoded PNG, in place of every text chunk it had. The keywords are 1 to 79
// bytes and neither keyword nor text holds a NUL; the bytes are written as given (PNG reads them
// as Latin-1). False (png unchanged) for an entry that breaks this or a PNG whose chunk
// structure is not sound.
bool InsertPngText(
    std::vector<uint8_t>& png, const std::vector<std::pair<std::string, std::string>>& entries);

// Adds an EXIF block's EXIF and GPS IFDs, and IPTC records (tag 33723), to an encoded classic
// (not Big) TIFF of either byte order, linked from its first IFD; an empty `exif` or `iptc`
// adds nothing. They are appended, with a copy of the first IFD that keeps all its entries (but
// the EXIF and GPS links when an EXIF block comes, and the IPTC tag when records come) and its
// link to the next IFD, adds the block's descriptive first-IFD tags it lacks, and that the
// header then points to. False (tiff unchanged) for a BigTIFF, a file of 4 GiB or more, an
// invalid structure or EXIF block.
bool InsertMetadataIntoTiff(
    std::vector<uint8_t>& tiff, const std::vector<uint8_t>& exif, const std::vector<uint8_t>& iptc);
