// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A preview of one conversion: the output written exactly as a run would write it (same request,
// same encoder), measured, read back and reduced to a size that fits a view. The output goes to a
// private temporary folder that is removed before the call returns. Synchronous, any thread; in
// the window it runs in a worker process, because it decodes a user's file.

#include "ImageConversion.h"

#include <cstdint>
#include <filesystem>
#include <string>

// Pixels for a view: 8-bit sRGB with alpha, row after row, no padding.
struct PreviewPixels {
    int width = 0;
    int height = 0;
    std::string rgba; // width × height × 4 bytes; empty when there is no picture
};

// The largest side of a preview picture: larger views get a picture of this size.
inline constexpr int kMaxPreviewSide = 2048;

struct PreviewResult {
    // The written output: its size in bytes as written, its pixel size and resolution as a
    // reader of the file sees them.
    uint64_t fileSize = 0;
    int pixelsWide = 0;
    int pixelsHigh = 0;
    double dpi = 0.0;
    PreviewPixels output; // the output, reduced to fit the view
    PreviewPixels original; // the source, reduced to fit the view (only when asked)
    // Why the output or the original could not be shown, when the output itself was written.
    std::string viewError;
};

// Converts `request.sourceURL` with `request` into a temporary file named with `extension` (the
// output's, without the dot, as the run names it) in `folder` (an existing private folder, whose
// owner removes it should this process die; empty: a private folder of the call's own), then
// fills `result`. `viewWidth` and
// `viewHeight` (1 to kMaxPreviewSide, larger values are reduced) bound the pictures, which are
// never enlarged. With `withOriginal` the source is also read at that size. False when the
// conversion fails, with the engine's reason; nothing is left on disk either way.
bool RenderConversionPreview(const ImageConversion& request, const std::string& extension,
    const std::filesystem::path& folder, int viewWidth, int viewHeight, bool withOriginal,
    PreviewResult& result, std::string* reason = nullptr);
