// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the JPEG 2000 box code: reads the resolution and the codestream of the input,
// and when a resolution can be written, it must read back as written.

#include "Jpeg2000Boxes.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    double dpiX = 0.0;
    double dpiY = 0.0;
    ReadJp2Resolution(bytes, dpiX, dpiY);
    std::vector<uint8_t> codestream;
    ExtractJpeg2000Codestream(bytes, codestream);
    Jpeg2000KindOfData(data, size);
    if (!SetJp2Resolution(bytes, 300.0, 72.0))
        return 0;
    if (!ReadJp2Resolution(bytes, dpiX, dpiY) || std::abs(dpiX - 300.0) > 1e-3
        || std::abs(dpiY - 72.0) > 1e-3)
        std::abort();
    return 0;
}
