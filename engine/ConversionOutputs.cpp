// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConversionOutputs.h"

#include <atomic>

namespace {

std::atomic<uint64_t> g_sourceRenders { 0 };

} // namespace

bool CanDeriveFromKeptPicture(const TargetSize& target, int keptWidth, int keptHeight)
{
    const CanvasGeometry& g = target.geometry;
    return target.resample && keptWidth > 0 && keptHeight > 0
        && g.width * kMinDerivingReduction <= keptWidth
        && g.height * kMinDerivingReduction <= keptHeight;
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
