// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the gray Targa decoder: any input either fails with a reason or gives an image
// of the size its header states, whose pixels can all be read.

#include "ImageConversion.h"
#include "TgaGrayAlpha.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    EngineInitialize(argc && argv && *argc > 0 ? (*argv)[0] : nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr uint64_t kMaxPixels = 1024 * 1024;
    vips::VImage image;
    std::string reason;
    if (!DecodeGrayAlphaTga(data, size, kMaxPixels, image, &reason)) {
        if (reason.empty())
            std::abort();
        return 0;
    }
    const int width = data[12] | data[13] << 8;
    const int height = data[14] | data[15] << 8;
    if (image.width() != width || image.height() != height)
        std::abort();
    (void)image.avg();
    return 0;
}
