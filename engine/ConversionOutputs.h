// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Several outputs of one source (PerformImageConversions, ImageConversion.h): when an output is
// rendered from a larger output's picture instead of from the source, and a count of renders
// from the source for tests and benchmarks. Engine-internal; any thread.
//
// The source is loaded once. Its outputs run from the largest to the smallest; each is rendered
// from the source (by the planar JPEG route where that applies, else by the normal route), or,
// when the rule below allows, resampled from the kept picture of a larger output. The kept
// picture is the largest output rendered by the normal route from the source, whole, upright,
// unsharpened and before its canvas, computed into memory: at most one image, of at most
// kMaxKeptScaledBytes, is held while the source's outputs are written (beyond that, every
// output is rendered from the source).

#include "TargetSize.h"

#include <cstdint>

// The largest kept picture, in bytes of pixels.
inline constexpr uint64_t kMaxKeptScaledBytes = 256ull << 20;

// How many times larger than an output, in each dimension (to within half an output pixel), the
// kept picture must be for the output to be resampled from it. Measured against the separate
// conversion's pixels (bench/README.md, "Several sizes"): a 5000 × 4000 RGBA PNG kept at 2048
// gives 55 dB PSNR for outputs reduced 1.25 to 3 times from it and 53 dB at 6.4 times; a 24 MP
// JPEG gives the same file at 1024 and 39 dB at 320 after JPEG encoding, where the planar route
// against the normal route gives 42 dB. Two leaves a margin for photos with finer detail than
// these: below it the second resampling would soften what the first kept, and a decoder that
// shrinks while loading gains little over the kept picture anyway.
inline constexpr double kMinDerivingReduction = 2.0;

// Whether an output of `target` can be resampled from a kept picture of `keptWidth` ×
// `keptHeight` pixels (the whole source, upright): a resampled output whose drawing rectangle is
// at least kMinDerivingReduction times smaller in each dimension.
bool CanDeriveFromKeptPicture(const TargetSize& target, int keptWidth, int keptHeight);

// Whether a resampled output of `target` is worth keeping as that picture: it is the whole
// source reduced (never enlarged, `sourceWidth` × `sourceHeight` upright) and fits
// kMaxKeptScaledBytes at `bytesPerPixel`.
bool CanKeepAsPicture(
    const TargetSize& target, int sourceWidth, int sourceHeight, uint64_t bytesPerPixel);

// How many times an output was rendered from the source (by either route) in this process: the
// multi-output conversion renders a source once for all the outputs it can derive. Counted by
// NoteSourceRendered. Any thread.
void NoteSourceRendered();
uint64_t SourceRenderCount();
