// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Rendering a resampling conversion: decode the source (shrinking while decoding where that
// keeps full quality), choose the colour model of the output, resample with premultiplied
// alpha, apply the orientation, place the result on its canvas, sharpen, and hand it to the
// writer. Conversion worker thread.

#include "TargetSize.h"

#include <vips/vips8>

struct ImageConversionContext;

// Renders the source into a canvas of `geometry` and writes it. False when the canvas cannot be
// made (a zero or oversized canvas), the source cannot be decoded, or the writer fails;
// `context.error` says why.
bool RenderImage(ImageConversionContext& context, const CanvasGeometry& geometry, bool sharpen);

// Whether the encoder writes CMYK JPEG itself. Ours does, so CMYK sources never need the
// libjpeg route.
bool EncoderCanWriteCMYKJPEG();

// Luminance-only unsharp masking with the mild strength used for resized photos. Alpha is left
// alone. Throws vips::VError.
vips::VImage SharpenLuminance(const vips::VImage& image);

// Resamples to exactly width × height with Lanczos 3 on premultiplied alpha; the result keeps
// the band format of the input. Throws vips::VError.
vips::VImage ResampleTo(const vips::VImage& image, int width, int height);
