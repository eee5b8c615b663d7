// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The encode and write stages of a conversion: the final image encoded by output type, in
// memory, with its resolution, quality, compression and (when asked) the source's metadata; then
// the output file created from the complete bytes. Conversion worker thread.

#include <cstdint>
#include <memory>
#include <vector>
#include <vips/vips8>

struct EngineImage;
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
    // With copiedMetadata: the location and what names a person or identifies a device are
    // removed from them, and a block that cannot be parsed is dropped.
    bool removePersonalData = false;
    bool lossless = false; // WebP from lossless WebP; WebP or JPEG XL from a lossless source
                           // at the best quality
};

// The encode stage: the image in `bytes` as a file of the context's output type, with the
// context's resolution and quality. Computes the image's pixels (a rendered pipeline runs here).
// False, with `context.error`, when the encoder fails or produces nothing.
bool EncodeImageToData(
    ImageConversionContext& context, const vips::VImage& image, std::vector<uint8_t>& bytes);

// The write stage: creates the context's destination from the complete encoded bytes (see
// ImageConversion::fillDestination and AtomicFile.h). True when the file was created; a failure
// leaves no file and says why in `context.error`.
bool WriteEncodedImage(ImageConversionContext& context, const std::vector<uint8_t>& bytes);

// In `returnImage` mode, in place of encoding and writing: the image computed into memory, so
// that it outlives the context and the files that go with it. False, with `context.error`, when
// it cannot be computed.
bool HandBackImage(
    ImageConversionContext& context, const vips::VImage& image, std::shared_ptr<EngineImage>& out);

DestinationProperties CreateDestinationProperties(const ImageConversionContext& context);

// The encoders' 1..100 quality setting for a 0..1 quality (rounded, clamped).
int qualityPercent(double quality);

// Marks the source's metadata as kept (for the output types that carry it), with orientation 1
// and the new resolution written into it by the encoder.
void CopySourceMetadata(const ImageConversionContext& context, DestinationProperties& properties);

// The image with only the metadata the properties keep: the ICC profile always (it is colour,
// not metadata), EXIF, XMP and IPTC only when copied, without what is personal when so asked;
// resolution set, orientation upright.
vips::VImage PrepareMetadata(const vips::VImage& image, const DestinationProperties& properties);
