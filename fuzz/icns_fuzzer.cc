// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the ICNS codec: decodes the input and, when that succeeds, encodes the icon
// again and decodes the result, which must succeed too.

#include "IcnsCodec.h"
#include "ImageConversion.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    EngineInitialize(argc && argv && *argc > 0 ? (*argv)[0] : nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Large enough for the 512-pixel icons of real files, small enough to keep runs fast.
    constexpr uint64_t kMaxPixels = 512 * 512;
    vips::VImage image;
    std::string reason;
    if (!DecodeIcns(data, size, kMaxPixels, image, &reason))
        return 0;
    std::vector<uint8_t> encoded;
    if (!EncodeIcns(image, encoded, &reason))
        std::abort();
    vips::VImage again;
    if (!DecodeIcns(encoded.data(), encoded.size(), kMaxPixels, again, &reason))
        std::abort();
    return 0;
}
