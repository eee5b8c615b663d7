// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The render and sharpen stages of a conversion: the source's pixels as the output will hold
// them, before they are encoded. Conversion worker thread.

#include "LanczosResample.h"
#include "TargetSize.h"

#include <vips/vips8>

struct ImageConversionContext;

// The render stage. With resampling: decode the source (shrinking while decoding where that
// keeps full quality), choose the colour model of the output, resample with premultiplied
// alpha, turn the picture upright, and place it on the canvas of `target.geometry`. Without:
// the source's pixels, upright. `out` is a libvips pipeline that computes most of its pixels
// only when it is encoded, reading the context's source: encode it before the context is
// released. False when the source cannot be decoded; `context.error` says why.
bool RenderImage(ImageConversionContext& context, const TargetSize& target, vips::VImage& out);

// The render stage in two steps, for a conversion that keeps the scaled picture to derive smaller
// outputs from (PerformImageConversions). RenderScaledImage is RenderImage with resampling
// without the canvas: the whole source decoded, resampled to the drawing rectangle's size
// (`geometry.width` × `geometry.height`) and upright; a pipeline like RenderImage's `out`.
// PlaceOnCanvas places such an image on the canvas of `geometry`; it throws vips::VError.
bool RenderScaledImage(
    ImageConversionContext& context, const CanvasGeometry& geometry, vips::VImage& out);
vips::VImage PlaceOnCanvas(const vips::VImage& image, const CanvasGeometry& geometry);

// The sharpen stage, for resampled images: SharpenLuminance, or the image unchanged when
// libvips cannot sharpen it (sharpening is a finish, not the conversion). Never throws
// vips::VError.
vips::VImage SharpenRenderedImage(const vips::VImage& image);

// Whether the encoder writes CMYK JPEG itself. Ours does, so CMYK sources never need the
// libjpeg route.
bool EncoderCanWriteCMYKJPEG();

// Luminance-only unsharp masking with the mild strength used for resized photos. Alpha is left
// alone. Throws vips::VError.
vips::VImage SharpenLuminance(const vips::VImage& image);

// Resamples to exactly width × height with Lanczos 3 on premultiplied alpha, sampling centred:
// output pixel (i, j) is centred on the image's (i + 0.5) × extent.width / width − 0.5,
// (j + 0.5) × extent.height / height − 0.5, where `extent` is how much of the image the picture
// fills (the whole image when null). Reductions of the whole image go through libvips' reducers,
// everything else (enlargements, a picture that does not fill its image) through our own
// (LanczosResample.h). The result keeps the band format of the input, rounded to nearest.
// Throws vips::VError.
vips::VImage ResampleTo(
    const vips::VImage& image, int width, int height, const PictureExtent* extent = nullptr);
