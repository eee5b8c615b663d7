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

// How many times larger than an output, in each dimension, the kept picture must be for the
// output to be resampled from it. A second Lanczos resampling after a reduction of at least two
// differs from a resize of the source by a fraction of a level (PSNR above 45 dB on photos, see
// bench/README.md); nearer to one, the two resamplings soften the picture visibly.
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
