// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The JPEG-to-JPEG route that resamples in the file's own YCbCr planes: a render stage and an
// encode stage of its own, which stand in for the normal route's (RenderImage.h,
// WriteConvertedImage.h). The luma and the two chroma planes are decoded as stored (no chroma
// upsampling, no conversion to RGB), each is resampled with libswscale's Lanczos 3 (luma to the
// scaled size, chroma to half of it), turned upright, and encoded again as 4:2:0 with the
// metadata markers the normal route writes. Resampling is linear, so the picture is the one the
// normal route makes through RGB, with half the samples to resample and a more precise
// resampler. Conversion worker thread; several conversions may run at once.

#include "TargetSize.h"

#include <cstddef>
#include <cstdint>
#include <glib.h>
#include <memory>
#include <vector>

struct ImageConversionContext;

// One plane ready for the encoder: rows of `stride` samples, padded to whole MCUs by repeating
// the last column and row.
struct PlanarJpegPlane {
    struct GFree {
        void operator()(void* data) const { g_free(data); }
    };
    std::unique_ptr<void, GFree> data;
    size_t stride = 0;
};

// The output's metadata markers, as libvips' JPEG saver would write them, in its order.
struct PlanarJpegMarkers {
    std::vector<uint8_t> exif; // APP1, starts with "Exif\0\0"
    std::vector<uint8_t> xmp; // APP1, namespace then packet
    std::vector<uint8_t> iptc; // APP13, starts with "Photoshop 3.0\0"
    std::vector<uint8_t> icc; // APP2 chunks
};

// What the planar route renders: the output, upright, as the planes of a 4:2:0 JPEG.
struct PlanarJpegImage {
    PlanarJpegPlane planes[3]; // Y, Cb, Cr
    unsigned width = 0; // the output's size in pixels
    unsigned height = 0;
    PlanarJpegMarkers markers;
};

enum class PlanarJpegResult {
    NotApplicable, // the normal route renders this conversion
    Rendered, // `out` holds the planes and markers, for EncodePlanarJpeg
    Failed, // `context.error` says why
};

// The planar route's render stage, for a resampling conversion of `geometry` (see TargetSize.h).
// It applies when all of these hold: the source was opened by libvips' JPEG loader and is an
// 8-bit YCbCr JPEG sampled 4:2:0, 4:2:2 or 4:4:4; the output is a JPEG file (not an image handed
// back) below quality 90, where the normal route keeps 4:2:0; the whole source is reduced (or
// kept at its size) onto a canvas of exactly the scaled size; no sharpening. The source is
// decoded at 1/2, 1/4 or 1/8 size where the normal route would and that factor divides both of
// its sides, else at the largest smaller factor that does. Anything else is NotApplicable,
// and so is a file in which libjpeg reports damage (even a warning), a source of more pixels
// than `context.maxSourcePixels`, a subsampled JPEG of odd size, a reduction of more than 20 left
// after decoding, and metadata that libvips would write differently from here; the normal route
// then decides, with the result it has always had. Never throws.
PlanarJpegResult RenderPlanarJpeg(ImageConversionContext& context, const CanvasGeometry& geometry,
    bool sharpen, PlanarJpegImage& out);

// The planar route's encode stage: `image` as a 4:2:0 JPEG at the context's quality,
// with its markers, in `bytes`. False, with `context.error`, when libjpeg fails or produces
// nothing. Never throws.
bool EncodePlanarJpeg(
    ImageConversionContext& context, const PlanarJpegImage& image, std::vector<uint8_t>& bytes);

// Test and benchmark switch: whether RenderPlanarJpeg takes the conversions it can. On by
// default; the environment variable KESTRANE_PLANAR_JPEG=0, read once when the program starts,
// turns it off. Any thread.
void SetPlanarJpegEnabled(bool enabled);
bool PlanarJpegEnabled();

// How many files the planar route has written in this process, so that tests and benchmarks can
// tell which route ran: the conversion counts each with NotePlanarJpegWritten once its file is
// written. Any thread.
void NotePlanarJpegWritten();
uint64_t PlanarJpegWriteCount();
