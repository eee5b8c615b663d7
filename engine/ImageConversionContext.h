// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The engine's working record for one conversion, shared by its stages (see ImageConversion.h):
// PerformImageConversion fills the request's settings, the load stage the source's fields, and
// the size stage the output resolution; the later stages read them and report a failure in
// `error`. Engine-internal.

#include "ExrReader.h"
#include "ImageConversion.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <vips/vips8>

struct EngineImage {
    vips::VImage image;
};

// Where the source's pixels come from, so that the renderer can open it again with
// shrink-on-load once it knows the target size.
enum class SourceDecoder {
    None,
    Vips, // libvips' own loaders (and its ImageMagick loader)
    Icns, // our ICNS codec
    Decoded, // decoded when opened: Magick++ (MagickLoader.h) or our Targa codec
    CameraRaw, // LibRaw
    OpenExr, // our OpenEXR reader (files with R, G, B or Y channels)
};

// What the source's first representation reports, for the displayed (upright) grid.
struct SourceRepresentation {
    int pixelsWide = 0;
    int pixelsHigh = 0;
    double pointsWide = 0.0; // 1/72 inch
    double pointsHigh = 0.0;
};

struct ImageConversionContext {
    double quality = 0.0;
    int32_t outputType = kImageTypeSameAsSource;
    int32_t colorConversion = 0; // 0 source space, 1 RGB, 2 CMYK, 3 gray
    double resolutionX = 0.0; // dots per inch
    double resolutionY = 0.0;
    // The source as stored (orientation not yet applied), with its metadata. Opened lazily:
    // pixels are decoded when the output is encoded. Null for camera raw files, which are
    // developed only once the target size is known.
    std::unique_ptr<vips::VImage> sourceImage;
    std::unique_ptr<SourceRepresentation> sourceRepresentation;
    std::filesystem::path sourceURL; // the file actually read (maybe a WebP intermediate)
    std::filesystem::path requestSourceURL; // the file the request named
    std::filesystem::path destinationURL;
    bool preserveMetadata = false;
    bool removePersonalData = false; // with preserveMetadata
    bool ownsTemporaryFile = false;
    bool returnImage = false;
    int64_t rotationAngle = 0;
    int32_t flipMode = 0;
    const FileAttributes* fileAttributes = nullptr;
    bool fillDestination = false; // see ImageConversion::fillDestination
    std::vector<uint8_t> encodedData; // the CMYK JPEG route's bytes

    int orientation = 1; // EXIF orientation of the stored pixels, 1 to 8; applied when rendering
    SourceDecoder decoder = SourceDecoder::None;
    std::string vipsLoader; // e.g. "jpegload", when decoder is Vips
    ExrLayout exrLayout; // the source's channels, when decoder is OpenExr
    uint64_t maxSourcePixels = kDefaultMaxSourcePixels;
    std::string error; // why the conversion failed
};
