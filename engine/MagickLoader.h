// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sources that libvips 8.14 reads wrongly, read through ImageMagick's own C++ API (Magick++)
// and handed to libvips as pixels in memory:
// - Photoshop documents (PSD and PSB, known by their first bytes). libvips' bridge to
//   ImageMagick takes a depth that ImageMagick reports for the layers (an 8-bit document can
//   come back as 16-bit), aborts the process on five channels (CMYK with alpha), and reads the
//   layers of 32-bit documents, which ImageMagick 6.9 cannot decompress. Only the composite
//   (the first image) is read here, at the depth the document's header states. ImageMagick
//   refuses indexed documents outright, so they are read as gray with their palette applied.
// - TIFF files of 16-bit floating-point samples, which libvips' TIFF loader does not read.
//   ImageMagick here is the Q16 build that libvips itself loads (a second, HDRI build in the
//   same process would clash with it), so floating-point samples come out in 0 to 1: values
//   above 1 are clipped.
//
// ImageMagick is started once for the process, with its resource limits set (memory, map,
// disk, width, height, area; one thread, so that its threads do not multiply with the batch's
// jobs); the system's ImageMagick policy stays in force above them. Its time limit is left
// unset (see startMagick): the worker's time-out bounds a decode. The files are read
// with the coder named explicitly, never by what their content claims to be. Any thread; no
// function throws.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vips/vips8>

enum class MagickSource {
    None, // libvips reads the file right
    Photoshop,
    FloatTiff,
};

// What the file is, from its first bytes (and, for TIFF, its first directory).
MagickSource MagickSourceKind(const std::filesystem::path& file);

struct MagickHeader {
    int width = 0;
    int height = 0;
    double dpiX = 72.0; // 72 when the file records no density
    double dpiY = 72.0;
};

// Reads the size and density without decoding the pixels.
bool PingMagickSource(
    const std::filesystem::path& file, MagickSource kind, MagickHeader& out, std::string* reason);

// Decodes the file's first image (a Photoshop document's composite) into `out`, held in memory:
// uchar for 1- and 8-bit samples, ushort for 16-bit, float for 32-bit and floating-point ones;
// sRGB / RGB16 / scRGB, B_W / GREY16, or CMYK (never float), each with its alpha band when the
// file has transparency; palette images become RGB, Lab and other models sRGB, and floating-point
// gray scRGB. The ICC profile, EXIF (with the "Exif\0\0" prefix), XMP and IPTC blocks and the
// resolution are set on the image. Images of more than `maxPixels` pixels fail before decoding.
bool ReadMagickSource(const std::filesystem::path& file, MagickSource kind, uint64_t maxPixels,
    vips::VImage& out, std::string* reason);
