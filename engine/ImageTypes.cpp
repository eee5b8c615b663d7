// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageTypes.h"

#include "ImageConversion.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace {

// One row of the extension table. The lookup compares extensions exactly after lowering the file's
// extension, so every extension here must be written in lower case and without its dot.
struct ExtensionIdentifier {
    std::string_view extension;
    std::string_view identifier;
};

// The identifiers a desktop derives from file name extensions, for the formats the engine
// reads. Only the first ten kinds are kept as output formats (plus WebP); the others are
// listed so that detection names them, and they resolve to 0.
constexpr std::array kExtensionTable = {
    ExtensionIdentifier { "jpg", "public.jpeg" },
    ExtensionIdentifier { "jpeg", "public.jpeg" },
    ExtensionIdentifier { "jpe", "public.jpeg" },
    ExtensionIdentifier { "jfif", "public.jpeg" },
    ExtensionIdentifier { "tif", "public.tiff" },
    ExtensionIdentifier { "tiff", "public.tiff" },
    ExtensionIdentifier { "png", "public.png" },
    ExtensionIdentifier { "gif", "com.compuserve.gif" },
    ExtensionIdentifier { "jp2", "public.jpeg-2000" },
    ExtensionIdentifier { "j2k", "public.jpeg-2000" },
    ExtensionIdentifier { "jpf", "public.jpeg-2000" },
    ExtensionIdentifier { "jpx", "public.jpeg-2000" },
    ExtensionIdentifier { "j2c", "public.jpeg-2000" },
    ExtensionIdentifier { "jpc", "public.jpeg-2000" },
    ExtensionIdentifier { "bmp", "com.microsoft.bmp" },
    ExtensionIdentifier { "dib", "com.microsoft.bmp" },
    ExtensionIdentifier { "psd", "com.adobe.photoshop-image" },
    ExtensionIdentifier { "exr", "com.ilm.openexr-image" },
    ExtensionIdentifier { "tga", "com.truevision.tga-image" },
    ExtensionIdentifier { "icns", "com.apple.icns" },
    ExtensionIdentifier { "webp", "org.webmproject.webp" },
    ExtensionIdentifier { "heic", "public.heic" },
    ExtensionIdentifier { "heif", "public.heif" },
    ExtensionIdentifier { "avif", "public.avif" },
    ExtensionIdentifier { "jxl", "public.jpeg-xl" },
    ExtensionIdentifier { "hdr", "public.radiance" },
    ExtensionIdentifier { "ppm", "public.pbm" },
    ExtensionIdentifier { "pgm", "public.pbm" },
    ExtensionIdentifier { "pbm", "public.pbm" },
    ExtensionIdentifier { "ico", "com.microsoft.ico" },
    ExtensionIdentifier { "sgi", "com.sgi.sgi-image" },
    ExtensionIdentifier { "pict", "com.apple.pict" },
    ExtensionIdentifier { "dng", "com.adobe.raw-image" },
    ExtensionIdentifier { "cr2", "com.canon.cr2-raw-image" },
    ExtensionIdentifier { "cr3", "com.canon.cr3-raw-image" },
    ExtensionIdentifier { "crw", "com.canon.crw-raw-image" },
    ExtensionIdentifier { "nef", "com.nikon.raw-image" },
    ExtensionIdentifier { "nrw", "com.nikon.nrw-raw-image" },
    ExtensionIdentifier { "arw", "com.sony.arw-raw-image" },
    ExtensionIdentifier { "orf", "com.olympus.raw-image" },
    ExtensionIdentifier { "raf", "com.fuji.raw-image" },
    ExtensionIdentifier { "rw2", "com.panasonic.rw2-raw-image" },
    ExtensionIdentifier { "pef", "com.pentax.raw-image" },
    ExtensionIdentifier { "raw", "public.camera-raw-image" },
};

// Detection order and codes of the kept formats.
constexpr std::array<std::pair<std::string_view, int32_t>, 11> kKeptTypes = { {
    { "public.jpeg", kImageTypeJPEG },
    { "public.tiff", kImageTypeTIFF },
    { "public.png", kImageTypePNG },
    { "com.compuserve.gif", kImageTypeGIF },
    { "public.jpeg-2000", kImageTypeJPEG2000 },
    { "com.microsoft.bmp", kImageTypeBMP },
    { "com.adobe.photoshop-image", kImageTypePhotoshop },
    { "com.ilm.openexr-image", kImageTypeOpenEXR },
    { "com.truevision.tga-image", kImageTypeTarga },
    { "com.apple.icns", kImageTypeICNS },
    { "org.webmproject.webp", kImageTypeWebP },
} };

// The types that are written only when chosen, never kept from a source of their own.
constexpr std::array<std::pair<std::string_view, int32_t>, 2> kChosenOnlyTypes = { {
    { "public.avif", kImageTypeAVIF },
    { "public.jpeg-xl", kImageTypeJPEGXL },
} };

// One accepted spelling of an output format. Several spellings may share a code, and the first row
// for a code is the one OutputFormatName returns, so "jpeg" and "tiff" must stay ahead of "jpg"
// and "tif".
struct FormatName {
    std::string_view name;
    int32_t type;
};

// The choosable formats in menu order, then the other spellings accepted for them.
constexpr std::array kFormatNames = {
    FormatName { "keep", kImageTypeSameAsSource },
    FormatName { "jpeg", kImageTypeJPEG },
    FormatName { "png", kImageTypePNG },
    FormatName { "webp", kImageTypeWebP },
    FormatName { "avif", kImageTypeAVIF },
    FormatName { "jxl", kImageTypeJPEGXL },
    FormatName { "tiff", kImageTypeTIFF },
    FormatName { "jpg", kImageTypeJPEG },
    FormatName { "tif", kImageTypeTIFF },
};

// Each byte passes through unsigned char, because std::tolower is undefined for negative values
// other than EOF, which bytes above 127 would be as plain char.
std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::string TypeIdentifierForPath(const std::filesystem::path& file)
{
    // The extension includes its dot, so fewer than two characters means none or a bare dot:
    // "photo." gives "." and returns empty. "photo.JPG" gives ".JPG", which becomes "jpg" and then
    // "public.jpeg".
    std::string extension = file.extension().string();
    if (extension.size() < 2)
        return {};
    extension = lowered(extension.substr(1));
    // A linear scan where the first matching row wins, so a duplicated extension would always take
    // the earlier identifier.
    for (const auto& entry : kExtensionTable) {
        if (entry.extension == extension)
            return std::string(entry.identifier);
    }
    return {};
}

int32_t ImageTypeForSourceURL(const std::filesystem::path& file)
{
    // Unknown extensions and the identifiers of formats that are not kept both end as 0. For
    // example, "shot.cr2" gives "com.canon.cr2-raw-image", which is not in kKeptTypes, and
    // "shot.heic" likewise returns 0.
    const std::string identifier = TypeIdentifierForPath(file);
    if (identifier.empty())
        return kImageTypeSameAsSource;
    for (const auto& [kept, code] : kKeptTypes) {
        if (identifier == kept)
            return code;
    }
    return kImageTypeSameAsSource;
}

std::string TypeIdentifierForImageType(int32_t type)
{
    // The kept formats are searched first, then the chosen-only ones, so AVIF (13) gives
    // "public.avif". Code 0 and every unknown code fall through to "public.jpeg", matching the
    // JPEG output ResolvedOutputType gives them.
    for (const auto& [identifier, code] : kKeptTypes) {
        if (code == type)
            return std::string(identifier);
    }
    for (const auto& [identifier, code] : kChosenOnlyTypes) {
        if (code == type)
            return std::string(identifier);
    }
    return "public.jpeg";
}

int32_t ResolvedOutputType(const std::filesystem::path& source)
{
    const int32_t type = ImageTypeForSourceURL(source);
    // "a.png" stays PNG (7), while "a.heic" and "a.xyz" both detect as 0 and become JPEG (4).
    return type == kImageTypeSameAsSource ? kImageTypeJPEG : type;
}

bool ImageTypeHasQuality(int32_t type)
{
    // Only these five codes return true; GIF, PNG, TIFF, BMP, Photoshop, OpenEXR, Targa, ICNS and
    // 0 return false.
    return type == kImageTypeJPEG || type == kImageTypeJPEG2000 || type == kImageTypeWebP
        || type == kImageTypeAVIF || type == kImageTypeJPEGXL;
}

std::string ExtensionForImageType(int32_t type)
{
    switch (type) {
    case kImageTypePhotoshop:
        return "psd";
    case kImageTypeGIF:
        return "gif";
    case kImageTypeJPEG2000:
        return "jp2";
    case kImageTypeOpenEXR:
        return "exr";
    case kImageTypeICNS:
        return "icns";
    case kImageTypePNG:
        return "png";
    case kImageTypeTarga:
        return "tga";
    case kImageTypeTIFF:
        return "tif";
    case kImageTypeBMP:
        return "bmp";
    case kImageTypeWebP:
        return "webp";
    case kImageTypeAVIF:
        return "avif";
    case kImageTypeJPEGXL:
        return "jxl";
    // Reached by JPEG (4), by 0 and by any unknown code, the same fallback as
    // TypeIdentifierForImageType.
    default:
        return "jpg";
    }
}

bool IsChoosableOutputType(int32_t type)
{
    // "keep" is in the table but excluded here, so this is true only for JPEG, PNG, WebP, AVIF,
    // JPEG XL and TIFF. GIF (2), for example, has no row and is false.
    return type != kImageTypeSameAsSource
        && std::any_of(kFormatNames.begin(), kFormatNames.end(),
            [type](const FormatName& entry) { return entry.type == type; });
}

std::string OutputFormatName(int32_t type)
{
    // The first row for a code gives its menu spelling, so JPEG (4) yields "jpeg", not "jpg". A
    // code with no row, such as GIF, returns "keep", the same as 0.
    for (const FormatName& entry : kFormatNames) {
        if (entry.type == type)
            return std::string(entry.name);
    }
    return "keep";
}

std::optional<int32_t> OutputTypeForFormatName(std::string_view name)
{
    // The name is lowered because every table name is lower case. "JPG" becomes "jpg" and gives 4,
    // and "Keep" gives 0. "gif" matches no row and gives none.
    const std::string key = lowered(std::string(name));
    for (const FormatName& entry : kFormatNames) {
        if (entry.name == key)
            return entry.type;
    }
    return std::nullopt;
}
