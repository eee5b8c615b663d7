// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading sources: the conversion source of one conversion, and the probe the image list uses.
// Any thread; nothing is shared between calls.

#include <cstdint>
#include <filesystem>
#include <string>

struct ImageConversionContext;

// Opens the source into the context (header only; pixels are decoded when rendering). A `.webp`
// file that the main decoder rejects is decoded by libwebp into a temporary TIFF that stands in
// for it. True when the source has a size and can be drawn; otherwise `context.error` says why.
bool LoadConversionSource(ImageConversionContext& context, const std::filesystem::path& sourceURL);

// Releases everything the context holds and deletes a temporary WebP intermediate.
void ReleaseConversionContext(ImageConversionContext& context);

// What the image list shows of a file.
struct ImageSourceInfo {
    bool hasImage = false;
    int pixelsWide = 0; // as stored
    int pixelsHigh = 0;
    double dpiX = 72.0; // 72 when the file records no density
    int32_t orientation = 0; // EXIF orientation 1 to 8; 0 when the file has none
    std::string error; // why the probe failed
};

// Reads the file's header. True when the first image could be opened.
bool OpenImageSourceInfo(
    ImageSourceInfo& record, const std::filesystem::path& file, uint64_t maxPixels = 0);
void ReleaseImageSourceInfo(ImageSourceInfo& record);

// The size as the image is meant to be viewed: the axes swap for orientations 5 to 8, which
// all turn the picture by a quarter. 0 without an image.
double DisplayedWidth(const ImageSourceInfo& record);
double DisplayedHeight(const ImageSourceInfo& record);
// Horizontal dots per inch; 72 without an image or a recorded density.
double ResolutionX(const ImageSourceInfo& record);
