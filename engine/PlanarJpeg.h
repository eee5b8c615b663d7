// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The JPEG-to-JPEG route that resamples in the file's own YCbCr planes. The luma and the two
// chroma planes are decoded as stored (no chroma upsampling, no conversion to RGB), each is
// resampled with libswscale's Lanczos 3 (luma to the scaled size, chroma to half of it),
// turned upright, and encoded again as 4:2:0 with the metadata markers the normal route writes.
// Resampling is linear, so the picture is the one the normal route makes through RGB, with
// half the samples to resample and a more precise resampler. Conversion worker thread;
// several conversions may run at once.

#include "TargetSize.h"

#include <cstdint>

struct ImageConversionContext;

enum class PlanarJpegResult {
    NotApplicable, // the normal route renders this conversion; nothing was written
    Written, // the destination was created
    Failed, // `context.error` says why; no file was created or replaced
};

// Renders the conversion on the planar route when all of these hold: the source was opened by
// libvips' JPEG loader and is an 8-bit YCbCr JPEG sampled 4:2:0, 4:2:2 or 4:4:4; the output is
// a JPEG file (not an image handed back) below quality 90, where the normal route keeps 4:2:0;
// the whole source is reduced (or kept at its size) onto a canvas of exactly the scaled size;
// no sharpening. The source is decoded at 1/2, 1/4 or 1/8 size where the normal route would.
// Anything else is NotApplicable, and so is a file in which libjpeg reports damage (even a
// warning), a decoded size beyond `context.maxSourcePixels` or 200 megapixels (the route holds
// whole planes in memory), a subsampled JPEG of odd size, a reduction of more than 20 left
// after decoding, and metadata that libvips would write differently from here; the
// normal route then decides, with the result it has always had. Never throws.
PlanarJpegResult RenderPlanarJpeg(
    ImageConversionContext& context, const CanvasGeometry& geometry, bool sharpen);

// Test and benchmark switch: whether RenderPlanarJpeg takes the conversions it can. On by
// default; the environment variable KESTRANE_PLANAR_JPEG=0, read once when the program starts,
// turns it off. Any thread.
void SetPlanarJpegEnabled(bool enabled);
bool PlanarJpegEnabled();

// How many files RenderPlanarJpeg has written in this process, so that tests and benchmarks can
// tell which route ran. Any thread.
uint64_t PlanarJpegWriteCount();
