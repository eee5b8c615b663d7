// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Thumbnails of the image list, shared with the desktop through the freedesktop thumbnail cache
// ($XDG_CACHE_HOME/thumbnails): a valid thumbnail that any program made is used as it is, one we
// make is stored there for the file manager, and a file that a program recorded under `fail/` is
// not tried again. Every file read here (the source and the cached PNG alike) is decoded, so this
// runs in a worker process only. Any thread of it; no shared state.

#include "ImageConversion.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The two cache sizes: "normal" thumbnails fit 128 × 128 pixels, "large" ones 256 × 256.
enum class ThumbnailFlavour {
    Normal,
    Large,
};

// The longest side of a thumbnail of the flavour, in pixels.
int ThumbnailFlavourSize(ThumbnailFlavour flavour);

// The flavour for pictures shown at most `displaySide` pixels wide or high: the smallest one
// that is not upscaled.
ThumbnailFlavour ThumbnailFlavourFor(int displaySide);

// $XDG_CACHE_HOME/thumbnails when that is an absolute path, else $HOME/.cache/thumbnails; empty
// when neither is known.
std::filesystem::path ThumbnailCacheRoot();

// The file's URI as the cache names it: "file://" and the absolute path with every byte other
// than letters, digits and -._~!$&'()*+,;=:@/[] percent-encoded (upper-case hex), as Qt's
// QUrl::fromLocalFile(path).toEncoded() gives it.
std::string ThumbnailFileUri(const std::filesystem::path& absolutePath);

// The cache's file name for a URI: its MD5 in lower-case hex, then ".png".
std::string ThumbnailCacheName(const std::string& uri);

struct ListThumbnailRequest {
    std::filesystem::path file;
    // The longest side of the pixels returned, 1 to 256; a smaller thumbnail is not upscaled.
    int displaySide = 64;
    ThumbnailFlavour flavour = ThumbnailFlavour::Normal;
    // Empty: ThumbnailCacheRoot(). Without any, thumbnails are made and not stored.
    std::filesystem::path cacheRoot;
    uint64_t maxSourcePixels = kDefaultMaxSourcePixels;
};

// Where a thumbnail came from.
enum class ThumbnailOrigin {
    Cache, // a valid thumbnail in the cache
    Made, // decoded from the source now (and stored in the cache when it has one)
};

// Display pixels: upright, sRGB, 8-bit RGBA (not premultiplied), rows top to bottom, no padding.
struct ListThumbnail {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    ThumbnailOrigin origin = ThumbnailOrigin::Made;
};

// The thumbnail of `request.file` at display size: from the cache when a valid one is there
// (its Thumb::URI and Thumb::MTime match the file, and it decodes), else made from the source
// with the engine's own loaders and stored (a stale or broken cached one is replaced). False,
// with the reason, when the file is inside the cache itself, when a program recorded under
// `fail/` that it could not thumbnail this version of the file, or when the source cannot be
// decoded: that failure is then recorded in `fail/kestrane-<version>/`. A cache that cannot be
// written costs the sharing only, never the thumbnail.
bool MakeListThumbnail(
    const ListThumbnailRequest& request, ListThumbnail& out, std::string* reason);
