// SPDX-License-Identifier: GPL-3.0-or-later
#include "SourceResolution.h"

#include "ColourModel.h"
#include "ExifBlock.h"
#include "Jpeg2000Boxes.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

// Chunks or segments looked at before giving up: metadata comes first in both formats.
constexpr int kMaxHeaderParts = 1000;

uint16_t get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool usable(double dpiX, double dpiY)
{
    return dpiX > 0.0 && dpiY > 0.0 && std::isfinite(dpiX) && std::isfinite(dpiY);
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The resolution libvips read, in dots per inch. Unless the file is known to state it (`read`),
// 1 pixel per millimetre is libvips' default, which its loaders leave when the file has none.
bool vipsResolution(const vips::VImage& image, bool read, double& dpiX, double& dpiY)
{
    const double xres = image.xres();
    const double yres = image.yres();
    if (!usable(xres, yres) || (!read && xres == 1.0 && yres == 1.0))
        return false;
    dpiX = xres * kMillimetresPerInch;
    dpiY = yres * kMillimetresPerInch;
    return true;
}

std::vector<uint8_t> exifOf(const vips::VImage& image)
{
    if (image.get_typeof(VIPS_META_EXIF_NAME) == 0)
        return {};
    size_t size = 0;
    const auto* data = static_cast<const uint8_t*>(image.get_blob(VIPS_META_EXIF_NAME, &size));
    return std::vector<uint8_t>(data, data + size);
}

} // namespace

bool ReadPngResolution(const std::filesystem::path& file, double& dpiX, double& dpiY)
{
    static const uint8_t kSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    std::ifstream in(file, std::ios::binary);
    uint8_t signature[8] = {};
    in.read(reinterpret_cast<char*>(signature), sizeof signature);
    if (!in || std::memcmp(signature, kSignature, sizeof kSignature) != 0)
        return false;
    for (int i = 0; i < kMaxHeaderParts; ++i) {
        uint8_t header[8];
        if (!in.read(reinterpret_cast<char*>(header), sizeof header))
            return false;
        const uint32_t length = get32(header);
        // pHYs must come before the image data.
        if (std::memcmp(header + 4, "IDAT", 4) == 0 || std::memcmp(header + 4, "IEND", 4) == 0
            || length > 0x7fffffffu)
            return false;
        if (std::memcmp(header + 4, "pHYs", 4) == 0) {
            uint8_t phys[9];
            if (length != sizeof phys || !in.read(reinterpret_cast<char*>(phys), sizeof phys))
                return false;
            // Unit 1 is the metre; 0 says only the pixels' aspect ratio.
            const double x = get32(phys) * (kMillimetresPerInch / 1000.0);
            const double y = get32(phys + 4) * (kMillimetresPerInch / 1000.0);
            if (phys[8] != 1 || !usable(x, y))
                return false;
            dpiX = x;
            dpiY = y;
            return true;
        }
        in.seekg(std::streamoff(length) + 4, std::ios::cur);
    }
    return false;
}

bool ReadJfifResolution(const std::filesystem::path& file, double& dpiX, double& dpiY)
{
    std::ifstream in(file, std::ios::binary);
    uint8_t soi[2] = {};
    if (!in.read(reinterpret_cast<char*>(soi), 2) || soi[0] != 0xff || soi[1] != 0xd8)
        return false;
    for (int i = 0; i < kMaxHeaderParts; ++i) {
        uint8_t marker[4];
        if (!in.read(reinterpret_cast<char*>(marker), sizeof marker) || marker[0] != 0xff)
            return false;
        const uint16_t length = get16(marker + 2);
        // Metadata segments are APPn (0xe0 to 0xef) and comments; anything else ends them.
        if (length < 2 || !((marker[1] >= 0xe0 && marker[1] <= 0xef) || marker[1] == 0xfe))
            return false;
        if (marker[1] == 0xe0 && length >= 16) {
            // "JFIF\0", version (2), unit (1), densities (2 + 2).
            uint8_t jfif[12];
            if (!in.read(reinterpret_cast<char*>(jfif), sizeof jfif))
                return false;
            if (std::memcmp(jfif, "JFIF", 5) == 0) {
                const uint8_t unit = jfif[7];
                const double x = get16(jfif + 8);
                const double y = get16(jfif + 10);
                // A density of 1 is the placeholder writers put with an aspect ratio of 1:1;
                // libvips' JPEG loader ignores it too.
                if ((unit != 1 && unit != 2) || x <= 1.0 || y <= 1.0)
                    return false;
                const double perInch = unit == 2 ? 2.54 : 1.0;
                dpiX = x * perInch;
                dpiY = y * perInch;
                return true;
            }
            in.seekg(std::streamoff(length) - 2 - std::streamoff(sizeof jfif), std::ios::cur);
            continue;
        }
        in.seekg(std::streamoff(length) - 2, std::ios::cur);
    }
    return false;
}

bool ReadRecordedResolution(const vips::VImage& image, const std::string& loader,
    const std::filesystem::path& file, double& dpiX, double& dpiY)
{
    // JPEG and PNG: EXIF's resolution, as libvips takes it, over JFIF's or pHYs' (libvips reads
    // the EXIF block that we take in from a PNG too). libvips also takes an EXIF aspect ratio
    // as a resolution, reads pHYs whatever its unit, and puts 72 dpi or 2.834 pixels per
    // millimetre where the file has nothing: the file's own fields are read here instead.
    const bool jpeg = startsWith(loader, "jpegload");
    if (jpeg || startsWith(loader, "pngload")) {
        if (ExifResolution(exifOf(image), dpiX, dpiY))
            return true;
        return jpeg ? ReadJfifResolution(file, dpiX, dpiY) : ReadPngResolution(file, dpiX, dpiY);
    }
    // libvips does not read the JP2 resolution box.
    if (startsWith(loader, "jp2kload"))
        return ReadJp2Resolution(file, dpiX, dpiY);
    // The TIFF loader names the unit it converted from (inches or centimetres, also the
    // default unit of resolution tags without one); without a name the values are the aspect
    // ratio of unit "none", or its default. (Other loaders may name a unit from EXIF that they
    // did not use.)
    if (startsWith(loader, "tiffload"))
        return image.get_typeof(VIPS_META_RESOLUTION_UNIT) != 0
            && vipsResolution(image, true, dpiX, dpiY);
    return vipsResolution(image, false, dpiX, dpiY);
}
