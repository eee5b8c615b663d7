// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Opening a source file with the right decoder: libvips' loaders (and through them
// ImageMagick's), ImageMagick's own interface where libvips' bridge to it fails, our ICNS and
// Targa codecs, or LibRaw. Any thread; no shared state.

#include "ImageConversionContext.h"
#include "LanczosResample.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vips/vips8>

// A source opened for its header. `image` holds the stored pixel grid and is decoded lazily
// (ICNS icons are decoded at once; camera raw files have no image until developed).
struct OpenedSource {
    vips::VImage image;
    bool hasImage = false;
    SourceDecoder decoder = SourceDecoder::None;
    std::string vipsLoader;
    ExrLayout exrLayout; // when decoder is OpenExr
    int storedWidth = 0;
    int storedHeight = 0;
    double dpiX = 72.0; // stored grid, 72 when the file records no density
    double dpiY = 72.0;
    int orientation = 1; // 1 to 8
};

// Opens the file and reads its header. Sources with more than `maxPixels` pixels fail.
// Photoshop documents, floating-point TIFF files and gray Targa images with alpha are decoded
// here at once (libvips reads them wrongly; see MagickLoader.h and TgaGrayAlpha.h), unless
// `headerOnly` asks for the size alone, as the image list's probe does: then `hasImage` is false.
bool OpenSource(const std::filesystem::path& file, uint64_t maxPixels, OpenedSource& out,
    std::string* reason, bool headerOnly = false);

// True when the orientation transposes the axes (5 to 8).
bool OrientationSwapsAxes(int orientation);

// The power of two (1, 2, 4 or 8) by which decoders that can shrink while decoding do so for a
// reduction of `reduction` times: at most half the reduction, so that the resampler still does
// the real work.
int ShrinkOnLoadFactor(double reduction);

// The source's stored pixels for rendering. `reduction` is how many times smaller the output is
// than the source (1 when not reduced): decoders that can shrink while decoding do so by a power
// of two that leaves at least a factor of two for the resampler. `sequential` asks for a
// top-to-bottom read. The image is still in the stored grid (apply the orientation afterwards).
// `extent`, when given, receives how much of `out` the picture fills (resample with it: a JPEG
// shrunk while decoding stands for a fraction of a pixel more than it has).
bool DecodeSourcePixels(ImageConversionContext& context, double reduction, bool sequential,
    vips::VImage& out, PictureExtent* extent = nullptr);

// Applies an EXIF orientation (1 to 8) to an image and records it as upright.
vips::VImage ApplyOrientation(const vips::VImage& image, int orientation);
