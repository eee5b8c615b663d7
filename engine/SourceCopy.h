// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The stages that write the source's own bytes instead of an encoded output: a source that
// already is what was asked for (ImageConversionOptions::copyUnchanged), and an encoded output
// larger than its source (ImageConversionOptions::neverLarger). Conversion worker thread.

#include "ImageConversion.h"

#include <cstdint>
#include <vector>

struct ImageConversionContext;
struct TargetSize;

// Whether the output's bytes could be the source's own: the file was read as it is (no WebP
// intermediate, no camera raw development, no format written as JPEG in its place) by the
// loader of the output's format, holds a single image (a copy would keep every page or frame,
// an encoded output keeps only the first), and writing it changes no metadata the request
// would change: the metadata is kept in full, or the source carries none (EXIF, XMP, IPTC,
// comments) that the encoder would drop. The colour profile is always kept, so it does not
// count. Call after the load stage, with the request's settings taken over.
bool SourceBytesCanStandForOutput(
    const ImageConversionContext& context, const ImageConversionOptions& options);

// Whether the source already is the output: its bytes can stand for it, nothing would be
// resampled, cropped or padded (the target is the source's pixel size), the resolution stays
// the source's, and the pixels are stored upright (EXIF orientation 1). Call after the size
// stage.
bool SourceIsUnchangedOutput(const ImageConversionContext& context, const TargetSize& target,
    const ImageConversionOptions& options);

// The source file's bytes, at most `maxBytes` of them. False, with `context.error`, when it
// cannot be read or has grown beyond `maxBytes`.
bool ReadSourceBytes(
    ImageConversionContext& context, uint64_t maxBytes, std::vector<uint8_t>& bytes);

// The never-larger stage: when `bytes`, the encoded output, is larger than the source, the
// source's bytes can stand for the output and the source has the output's resolution (a copy
// cannot state another), `bytes` becomes the source's bytes and the result is true. False when
// the encoded output stays (also when the source cannot be read again: the encoded output is
// then still a correct file).
bool ReplaceWithSmallerSource(ImageConversionContext& context,
    const ImageConversionOptions& options, std::vector<uint8_t>& bytes);
