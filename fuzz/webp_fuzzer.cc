// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the WebP route: decoding to the intermediate TIFF, reading that TIFF back with libvips,
// and the size and lossless probes on the same bytes as a file.

#include "FileHelpers.h"
#include "ImageConversion.h"
#include "WebPDecode.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vips/vips8>
#include <webp/decode.h>

namespace {

// Bitstreams above this size are only probed, not decoded: a tiny lossless file can describe a
// 16383 × 16383 image, and decoding and writing a gigabyte per input would stall the fuzzer.
constexpr uint64_t kMaxFuzzPixels = 2048 * 2048;

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "webp_fuzzer: %s\n", what);
        std::abort();
    }
}

// Every TIFF the decoder leaves behind must read back completely with the promised layout.
void checkIntermediate(const std::filesystem::path& tiff, const WebPBitstreamFeatures& features)
{
    try {
        vips::VImage image
            = vips::VImage::new_from_file(tiff.c_str(), vips::VImage::option()->set("fail", true));
        check(image.width() == features.width && image.height() == features.height,
            "intermediate TIFF has the wrong size");
        check(image.bands() == (features.has_alpha ? 4 : 3), "intermediate TIFF has wrong bands");
        check(image.format() == VIPS_FORMAT_UCHAR, "intermediate TIFF is not 8-bit");
        check(std::fabs(image.xres() - 72.0 / 25.4) < 1e-6
                && std::fabs(image.yres() - 72.0 / 25.4) < 1e-6,
            "intermediate TIFF is not 72 dpi");
        (void)image.avg();
    } catch (const vips::VError& e) {
        std::fprintf(stderr, "webp_fuzzer: %s\n", e.what());
        check(false, "intermediate TIFF does not decode");
    }
}

void writeFile(const std::filesystem::path& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr, "cannot create the temporary input");
    const bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    check(std::fclose(file) == 0 && ok, "cannot write the temporary input");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const char* argv0 = argc && *argc > 0 && argv && *argv ? (*argv)[0] : nullptr;
    check(EngineInitialize(argv0), "libvips does not start");
    // Each input is a new file: cached operations would only hold them open.
    vips_cache_set_max(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<std::filesystem::path> base = GetTemporaryURL();
    check(base.has_value(), "no temporary path");
    std::filesystem::path tiff = *base;
    tiff += ".tif";
    std::filesystem::path webp = *base;
    webp += ".webp";
    std::error_code ec;

    WebPBitstreamFeatures features {};
    const bool headerRead = WebPGetFeatures(data, size, &features) == VP8_STATUS_OK;
    if (!headerRead || uint64_t(features.width) * uint64_t(features.height) <= kMaxFuzzPixels) {
        WebPDecoderConfig config;
        check(WebPInitDecoderConfig(&config) != 0, "WebPInitDecoderConfig failed");
        const int status = DecodeWebPToTIFF(data, size, &config, tiff);
        check((status == 0) == headerRead, "status disagrees with WebPGetFeatures");
        if (std::filesystem::exists(tiff, ec)) {
            check(status == 0 && !features.has_animation, "TIFF written for an unusable input");
            checkIntermediate(tiff, features);
            std::filesystem::remove(tiff, ec);
        }
    }

    writeFile(webp, data, size);
    int width = 0;
    int height = 0;
    const bool probed = ProbeWebPSize(webp, &width, &height);
    check(probed == (size > 0), "ProbeWebPSize disagrees with the file size");
    check(headerRead ? (width == features.width && height == features.height)
                     : (width == 0 && height == 0),
        "ProbeWebPSize size disagrees with WebPGetFeatures");
    const bool lossless = WebPIsLossless(webp);
    check(!lossless || (headerRead && features.format == 2 && !features.has_animation),
        "WebPIsLossless disagrees with WebPGetFeatures");
    std::filesystem::remove(webp, ec);
    return 0;
}
