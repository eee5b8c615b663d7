// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The encode stage under a target file size (ImageConversionOptions::maxFileBytes): the rendered
// image encoded at the highest quality whose output fits, and, when asked, reduced further
// until it does. Conversion worker thread.

#include <cstdint>
#include <vector>
#include <vips/vips8>

struct ImageConversionContext;

// What the target file size chose.
struct FileSizeChoice {
    int quality = 0; // 1 to 100 for the types with a quality setting; 0 for the others
    int width = 0; // the output's size in pixels (smaller than rendered when reduced to fit)
    int height = 0;
};

// Encodes `image` into `bytes` for the context's output type so that it holds at most
// `maxBytes`. Types with a quality setting (lossy WebP, JPEG, JPEG 2000, and any other type for
// which ImageTypeHasQuality holds) take the highest quality from 1 to the context's quality
// whose output fits, found by bisection: the first encode is at the context's quality, then at
// most seven more (each quality chosen is one whose next step up was encoded and did not fit).
// Other types are encoded once. The image is computed into memory once before the first
// encode, so that its pipeline is not decoded again for each one.
//
// When even the lowest quality (or the only encoding) does not fit: without `shrinkToFit` the
// result is false, and `context.error` says how large the output came out; with it, the image
// is reduced by steps of 0.8 of its size (Lanczos 3) until the lowest quality fits, and that
// size is then encoded at the highest quality that fits. False, with `context.error`, when the
// encoder fails or even a 1-pixel image does not fit. Leaves the context's quality as it found
// it.
bool EncodeWithinFileSize(ImageConversionContext& context, const vips::VImage& image,
    uint64_t maxBytes, bool shrinkToFit, std::vector<uint8_t>& bytes, FileSizeChoice& choice);

// How many encodes EncodeWithinFileSize has made in this process, so that tests can check the
// bound. Any thread.
uint64_t FileSizeTargetEncodeCount();
