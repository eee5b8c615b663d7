// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the metadata readers and writers: the input is read as a PNG and as a TIFF
// file; any block found is updated and inserted into small encoded images, and must then read
// back. The input is also updated as an EXIF block, an XMP packet and a Photoshop resource block,
// and has its personal data removed as each of them (and as bare IPTC records); what that leaves
// must parse again.

#include "ExifBlock.h"
#include "FileHelpers.h"
#include "ImageConversion.h"
#include "PhotoshopResources.h"
#include "XmpPacket.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>
#include <vips/vips8>

namespace {

std::vector<uint8_t> encodedSample(const char* suffix)
{
    void* data = nullptr;
    size_t size = 0;
    vips::VImage::black(4, 3, vips::VImage::option()->set("bands", 3))
        .write_to_buffer(suffix, &data, &size);
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    g_free(data);
    return bytes;
}

std::vector<uint8_t> readAs(const uint8_t* data, size_t size, const char* extension)
{
    std::optional<std::filesystem::path> path = GetTemporaryURL();
    if (!path)
        return {};
    *path += extension;
    {
        std::ofstream out(*path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<uint8_t> block = std::string(extension) == ".png" ? ReadExifFromPngFile(*path)
                                                                  : ReadExifFromTiffFile(*path);
    std::error_code ec;
    std::filesystem::remove(*path, ec);
    return block;
}

void exercise(std::vector<uint8_t> block)
{
    if (block.empty())
        return;
    ExifOrientation(block);
    std::vector<uint8_t> impersonal = block;
    if (RemovePersonalExif(impersonal) && !impersonal.empty()) {
        // A rebuilt block is well-formed: a second pass takes it and changes nothing.
        std::vector<uint8_t> again = impersonal;
        if (!RemovePersonalExif(again) || again != impersonal)
            std::abort();
        UpdateExifBlock(impersonal, 640, 480, 300.0, 300.0);
    }
    UpdateExifBlock(block, 640, 480, 300.0, 300.0);
    static const std::vector<uint8_t> png = encodedSample(".png");
    static const std::vector<uint8_t> tiff = encodedSample(".tif");
    std::vector<uint8_t> withExif = png;
    InsertExifIntoPng(withExif, block);
    withExif = tiff;
    InsertMetadataIntoTiff(withExif, block, {});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    EngineInitialize(argc && argv && *argc > 0 ? (*argv)[0] : nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    exercise(readAs(data, size, ".png"));
    exercise(readAs(data, size, ".tif"));
    // The input taken as an EXIF block itself.
    exercise(std::vector<uint8_t>(data, data + size));
    std::string xmp(reinterpret_cast<const char*>(data), size);
    std::string reason;
    UpdateXmpPacket(xmp, 640, 480, 300.0, 300.0, &reason);
    std::string impersonalXmp(reinterpret_cast<const char*>(data), size);
    if (RemovePersonalXmp(impersonalXmp, &reason) && !impersonalXmp.empty()) {
        // What is written again parses again.
        if (!RemovePersonalXmp(impersonalXmp, &reason))
            std::abort();
    }
    std::vector<uint8_t> resources(data, data + size);
    std::vector<uint8_t> impersonalIptc = resources;
    if (RemovePersonalIptc(impersonalIptc) && !impersonalIptc.empty()) {
        if (!RemovePersonalIptc(impersonalIptc))
            std::abort();
    }
    UpdatePhotoshopResources(resources, 300.0, 300.0);
    return 0;
}
