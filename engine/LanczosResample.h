// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Lanczos 3 resampling along one axis with centred sampling, for enlargements and for pictures
// that do not fill their image exactly. Any thread; the result is a libvips pipeline computed
// by libvips' worker threads.

#include <vips/vips8>

// How much of an image the picture fills, in the image's own pixels, from its top-left corner.
// Usually the image's size; a JPEG of w pixels decoded at 1/s size is floor(w / s) pixels wide
// but stands for w / s of them (the decoder drops the partial last block column).
struct PictureExtent {
    double width = 0.0;
    double height = 0.0;
};

// `image` resampled along one axis (`vertical`: rows, else columns) to `size` samples that
// cover the first `extent` pixels of that axis (0 < extent, at most a pixel more than the image
// has): output sample i is centred on input position (i + 0.5) × extent / size − 0.5. The
// Lanczos 3 kernel is widened by the reduction when reducing; past the image's edges its pixels
// repeat. The result has the band format `format` (integers rounded to nearest and clamped).
// Every real band format is taken; complex ones throw vips::VError, as libvips does.
vips::VImage LanczosResampleAxis(
    const vips::VImage& image, bool vertical, int size, double extent, VipsBandFormat format);
