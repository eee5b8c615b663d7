// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConversionOutputs.h"

#include <atomic>

namespace {

std::atomic<uint64_t> g_sourceRenders { 0 };

} // namespace

bool CanDeriveFromKeptPicture(const TargetSize& target, int keptWidth, int keptHeight)
{
    const CanvasGeometry& g = target.geometry;
    // Within half an output pixel: the kept picture's own size was rounded (6000 × 4000 into 2048
    // is 2048 × 1365, and its half 1024 × 683 still counts).
    return target.resample && keptWidth > 0 && keptHeight > 0
        && (g.width - 0.5) * kMinDerivingReduction <= keptWidth
        && (g.height - 0.5) * kMinDerivingReduction <= keptHeight;
}

bool CanKeepAsPicture(
    const TargetSize& target, int sourceWidth, int sourceHeight, uint64_t bytesPerPixel)
{
    const CanvasGeometry& g = target.geometry;
    return target.resample && g.width <= sourceWidth && g.height <= sourceHeight
        && g.width * g.height * static_cast<double>(bytesPerPixel)
        <= static_cast<double>(kMaxKeptScaledBytes);
}

void NoteSourceRendered()
{
    g_sourceRenders.fetch_add(1, std::memory_order_relaxed);
}

uint64_t SourceRenderCount()
{
    return g_sourceRenders.load(std::memory_order_relaxed);
}
