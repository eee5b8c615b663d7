// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Encoding the final image by output type, in memory, with its resolution, quality,
// compression and (when asked) the source's metadata, and creating the output file from the
// complete bytes. Conversion worker thread.

#include <cstdint>
#include <vector>
#include <vips/vips8>

struct ImageConversionContext;

// What the encoder is told besides the pixels.
struct DestinationProperties {
    bool hasAlpha = false; // keep the alpha channel (GIF, JPEG 2000, PNG; and the formats that
                           // always carry it when the image has it)
    bool hasResolution = false;
    double dpiX = 0.0;
    double dpiY = 0.0;
    bool lzwCompression = false; // TIFF
    bool hasQuality = false; // lossy types
    double quality = 0.0; // 0..1
    bool copiedMetadata = false; // EXIF (with GPS), XMP and IPTC travel with the pixels
    bool lossless = false; // WebP from a lossless source
};

// Writes the image to the context's destination (or, in returnImage mode, keeps it in the
// context). True when the file was created; a failure leaves no file.
bool WriteConvertedImage(ImageConversionContext& context, const vips::VImage& image);

// Encodes the image into `bytes` for the context's output type.
bool EncodeImageToData(
    ImageConversionContext& context, const vips::VImage& image, std::vector<uint8_t>& bytes);

DestinationProperties CreateDestinationProperties(const ImageConversionContext& context);

// The encoders' 1..100 quality setting for a 0..1 quality (rounded, clamped).
int qualityPercent(double quality);

// Marks the source's metadata as kept (for the output types that carry it), with orientation 1
// and the new resolution written into it by the encoder.
void CopySourceMetadata(const ImageConversionContext& context, DestinationProperties& properties);

// The image with only the metadata the properties keep: the ICC profile always (it is colour,
// not metadata), EXIF, XMP and IPTC only when copied; resolution set, orientation upright.
vips::VImage PrepareMetadata(const vips::VImage& image, const DestinationProperties& properties);
