// SPDX-License-Identifier: GPL-3.0-or-later
#include "SourceLoader.h"

#include "ColourModel.h"
#include "ExifBlock.h"
#include "ExrReader.h"
#include "FileHelpers.h"
#include "IcnsCodec.h"
#include "MagickLoader.h"
#include "RawDecoder.h"
#include "SourceResolution.h"
#include "TgaGrayAlpha.h"
#include "VipsErrorText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <vector>

namespace {

// ICNS files hold a handful of icons; anything larger than this is not a real icon file.
constexpr uintmax_t kMaxIcnsFileBytes = 64u << 20;
// A gray Targa image with alpha takes two bytes a pixel, and a header.
constexpr uintmax_t kMaxTgaFileBytes = 2u << 30;

void setReason(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
}

bool tooLarge(uint64_t width, uint64_t height, uint64_t maxPixels, std::string* reason)
{
    if (width == 0 || height == 0) {
        setReason(reason, "the image has no pixels");
        return true;
    }
    if (width * height > maxPixels) {
        setReason(reason,
            "the image is too large (" + std::to_string(width) + " × " + std::to_string(height)
                + " pixels; the limit is " + std::to_string(maxPixels / 1'000'000)
                + " megapixels)");
        return true;
    }
    return false;
}

bool startsWithIcnsMagic(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char magic[8] = {};
    in.read(magic, sizeof magic);
    return in.gcount() == 8 && IsIcnsData(reinterpret_cast<const uint8_t*>(magic), 8);
}

int readOrientation(const vips::VImage& image)
{
    if (image.get_typeof(VIPS_META_ORIENTATION) == 0)
        return 1;
    const int value = image.get_int(VIPS_META_ORIENTATION);
    return value >= 1 && value <= 8 ? value : 1;
}

// Load options common to every libvips loader.
vips::VOption* loadOptions(bool sequential)
{
    return vips::VImage::option()
        ->set("access", sequential ? VIPS_ACCESS_SEQUENTIAL : VIPS_ACCESS_RANDOM)
        ->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
}

bool openIcns(
    const std::filesystem::path& file, uint64_t maxPixels, OpenedSource& out, std::string* reason)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, kMaxIcnsFileBytes, bytes) || bytes.empty()) {
        setReason(reason, "cannot read the icon file");
        return false;
    }
    if (!DecodeIcns(bytes.data(), bytes.size(), maxPixels, out.image, reason))
        return false;
    out.hasImage = true;
    out.decoder = SourceDecoder::Icns;
    return true;
}

// Targa files have no signature: the name says what they are, the header what they hold.
bool isGrayAlphaTgaFile(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".tga" && extension != ".icb" && extension != ".vda" && extension != ".vst")
        return false;
    std::ifstream in(file, std::ios::binary);
    uint8_t header[kTgaHeaderBytes] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    return in.gcount() == static_cast<std::streamsize>(sizeof header)
        && IsGrayAlphaTga(header, sizeof header);
}

bool openGrayAlphaTga(
    const std::filesystem::path& file, uint64_t maxPixels, OpenedSource& out, std::string* reason)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, kMaxTgaFileBytes, bytes) || bytes.empty()) {
        setReason(reason, "cannot read the Targa file");
        return false;
    }
    if (!DecodeGrayAlphaTga(bytes.data(), bytes.size(), maxPixels, out.image, reason))
        return false;
    out.hasImage = true;
    out.decoder = SourceDecoder::Decoded;
    return true;
}

// Photoshop documents and floating-point TIFF files, through ImageMagick's own interface (see
// MagickLoader.h). For the header only, the pixels are left undecoded.
bool openWithMagick(const std::filesystem::path& file, MagickSource kind, uint64_t maxPixels,
    bool headerOnly, OpenedSource& out, std::string* reason)
{
    if (headerOnly) {
        MagickHeader header;
        if (!PingMagickSource(file, kind, header, reason))
            return false;
        if (tooLarge(static_cast<uint64_t>(header.width), static_cast<uint64_t>(header.height),
                maxPixels, reason))
            return false;
        out.storedWidth = header.width;
        out.storedHeight = header.height;
        out.dpiX = header.dpiX;
        out.dpiY = header.dpiY;
    } else {
        if (!ReadMagickSource(file, kind, maxPixels, out.image, reason))
            return false;
        out.hasImage = true;
    }
    out.decoder = SourceDecoder::Decoded;
    return true;
}

bool openCameraRaw(const std::filesystem::path& file, uint64_t maxPixels, OpenedSource& out,
    std::string* reason, bool* unrecognised)
{
    int width = 0;
    int height = 0;
    if (!ProbeCameraRaw(file, width, height, reason, unrecognised))
        return false;
    if (tooLarge(static_cast<uint64_t>(width), static_cast<uint64_t>(height), maxPixels, reason))
        return false;
    out.decoder = SourceDecoder::CameraRaw;
    out.storedWidth = width;
    out.storedHeight = height;
    return true;
}

// OpenEXR files with colour or luminance channels are read by our reader, which keeps their
// channels and float precision; it decodes when rendering. Others go to libvips' loader.
bool openOpenExr(const ExrLayout& layout, int width, int height, uint64_t maxPixels,
    OpenedSource& out, std::string* reason)
{
    if (tooLarge(static_cast<uint64_t>(width), static_cast<uint64_t>(height), maxPixels, reason))
        return false;
    out.decoder = SourceDecoder::OpenExr;
    out.exrLayout = layout;
    out.storedWidth = width;
    out.storedHeight = height;
    return true;
}

// Metadata that libvips' loaders leave aside or under another name, taken into the fields its
// savers write: the EXIF of PNG and TIFF files, and the XMP item of HEIF files.
void adoptLoaderMetadata(OpenedSource& out)
{
    const std::string& loader = out.vipsLoader;
    vips::VImage& image = out.image;
    const std::string filename = image.filename() ? image.filename() : "";
    if (image.get_typeof(VIPS_META_EXIF_NAME) == 0) {
        std::vector<uint8_t> exif;
        if (loader.rfind("pngload", 0) == 0)
            exif = ReadExifFromPngFile(filename);
        else if (loader.rfind("tiffload", 0) == 0)
            exif = ReadExifFromTiffFile(filename);
        if (!exif.empty()) {
            image = image.copy();
            vips_image_set_blob_copy(
                image.get_image(), VIPS_META_EXIF_NAME, exif.data(), exif.size());
            // The TIFF loader reads the orientation tag itself; PNG has only EXIF's.
            const int orientation = ExifOrientation(exif);
            if (orientation != 0 && image.get_typeof(VIPS_META_ORIENTATION) == 0)
                image.set(VIPS_META_ORIENTATION, orientation);
        }
    }
    if (loader.rfind("heifload", 0) == 0 && image.get_typeof(VIPS_META_XMP_NAME) == 0) {
        for (int i = 0; i < 8; ++i) {
            const std::string name = "heif-mime-" + std::to_string(i);
            if (image.get_typeof(name.c_str()) == 0)
                continue;
            size_t size = 0;
            const void* data = image.get_blob(name.c_str(), &size);
            const std::string_view text(static_cast<const char*>(data), size);
            if (text.find("<x:xmpmeta") != std::string_view::npos) {
                image = image.copy();
                vips_image_set_blob_copy(image.get_image(), VIPS_META_XMP_NAME, data, size);
                break;
            }
        }
    }
}

// The metadata blocks that were taken in at the first open (see adoptLoaderMetadata), onto an
// image of the same file opened again.
void carryMetadata(const vips::VImage& from, vips::VImage& to)
{
    bool copied = false;
    for (const char* name : { VIPS_META_EXIF_NAME, VIPS_META_XMP_NAME }) {
        if (from.get_typeof(name) == 0 || to.get_typeof(name) != 0)
            continue;
        if (!copied) {
            to = to.copy();
            copied = true;
        }
        size_t size = 0;
        const void* data = from.get_blob(name, &size);
        vips_image_set_blob_copy(to.get_image(), name, data, size);
    }
    if (from.get_typeof(VIPS_META_ORIENTATION) != 0 && to.get_typeof(VIPS_META_ORIENTATION) == 0) {
        if (!copied)
            to = to.copy();
        to.set(VIPS_META_ORIENTATION, from.get_int(VIPS_META_ORIENTATION));
    }
}

bool openWithVips(const std::filesystem::path& file, OpenedSource& out, std::string* reason)
{
    const char* loader = vips_foreign_find_load(file.c_str());
    if (!loader) {
        vips_error_clear();
        setReason(reason, "not an image file, or a format that cannot be read");
        return false;
    }
    try {
        out.image = vips::VImage::new_from_file(file.c_str(), loadOptions(false));
        // The loader's short name ("jpegload", "magickload"...), which says what it can do.
        out.vipsLoader = out.image.get_typeof("vips-loader") != 0
            ? out.image.get_string("vips-loader")
            : loader;
    } catch (const vips::VError& error) {
        setReason(reason, VipsErrorText(error));
        return false;
    }
    // libvips' ImageMagick bridge unpacks at most four channels and aborts the process on
    // more (CMYK with alpha, say); refuse such images while only the header has been read.
    if (out.vipsLoader.rfind("magickload", 0) == 0 && out.image.bands() > 4) {
        setReason(reason, "images with more than four channels cannot be read from this format");
        return false;
    }
    adoptLoaderMetadata(out);
    out.hasImage = true;
    out.decoder = SourceDecoder::Vips;
    return true;
}

// The reader that the file's content calls for: its signature first, its name where the
// content cannot tell (a Targa, a headerless camera raw).
bool openByContent(const std::filesystem::path& file, uint64_t maxPixels, bool headerOnly,
    OpenedSource& out, std::string* reason)
{
    // A TIFF container that LibRaw does not take for a camera's raw is read as the TIFF it is.
    if (const CameraRawRoute raw = CameraRawRouteFor(file); raw != CameraRawRoute::None) {
        std::string rawReason;
        bool unrecognised = false;
        if (openCameraRaw(file, maxPixels, out, &rawReason, &unrecognised))
            return true;
        if (raw == CameraRawRoute::Only || !unrecognised) {
            setReason(reason, rawReason);
            return false;
        }
    }
    if (startsWithIcnsMagic(file))
        return openIcns(file, maxPixels, out, reason);
    if (const MagickSource magick = MagickSourceKind(file); magick != MagickSource::None)
        return openWithMagick(file, magick, maxPixels, headerOnly, out, reason);
    if (isGrayAlphaTgaFile(file))
        return openGrayAlphaTga(file, maxPixels, out, reason);
    ExrLayout exrLayout;
    int exrWidth = 0;
    int exrHeight = 0;
    if (IsOpenEXRFile(file) && ReadOpenEXRLayout(file, exrLayout, exrWidth, exrHeight, nullptr))
        return openOpenExr(exrLayout, exrWidth, exrHeight, maxPixels, out, reason);
    return openWithVips(file, out, reason);
}

} // namespace

bool OrientationSwapsAxes(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

bool OpenSource(const std::filesystem::path& file, uint64_t maxPixels, OpenedSource& out,
    std::string* reason, bool headerOnly)
{
    out = OpenedSource {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        setReason(
            reason, std::filesystem::exists(file, ec) ? "not a file" : "the file does not exist");
        return false;
    }

    if (!openByContent(file, maxPixels, headerOnly, out, reason))
        return false;

    if (out.hasImage) {
        out.storedWidth = out.image.width();
        out.storedHeight = out.image.height();
        if (!ReadRecordedResolution(out.image, out.vipsLoader, file, out.dpiX, out.dpiY))
            out.dpiX = out.dpiY = 72.0;
        out.orientation = readOrientation(out.image);
        if (tooLarge(static_cast<uint64_t>(out.storedWidth),
                static_cast<uint64_t>(out.storedHeight), maxPixels, reason))
            return false;
    }
    return true;
}

int ShrinkOnLoadFactor(double reduction)
{
    // Decoders shrink with a box filter; stop a factor of two above the target so that the
    // resampler still does the real work and the result keeps its quality.
    if (reduction >= 16.0)
        return 8;
    if (reduction >= 8.0)
        return 4;
    if (reduction >= 4.0)
        return 2;
    return 1;
}

namespace {

bool decodeShrunk(ImageConversionContext& context, int shrink, bool sequential, vips::VImage& out)
{
    try {
        switch (context.decoder) {
        case SourceDecoder::Icns:
        case SourceDecoder::Decoded:
            if (!context.sourceImage)
                break;
            out = *context.sourceImage;
            return true;
        case SourceDecoder::OpenExr:
            return DecodeOpenEXR(context.sourceURL, context.maxSourcePixels, out, &context.error);
        case SourceDecoder::CameraRaw:
            return DecodeCameraRaw(
                context.sourceURL, shrink >= 2, context.maxSourcePixels, out, &context.error);
        case SourceDecoder::Vips: {
            vips::VOption* options = loadOptions(sequential);
            if (context.vipsLoader.rfind("jpegload", 0) == 0 && shrink > 1)
                options->set("shrink", shrink);
            else if (context.vipsLoader.rfind("webpload", 0) == 0 && shrink > 1)
                options->set("scale", 1.0 / shrink);
            out = vips::VImage::new_from_file(context.sourceURL.c_str(), options);
            carryMetadata(*context.sourceImage, out);
            return true;
        }
        case SourceDecoder::None:
            break;
        }
    } catch (const vips::VError& error) {
        context.error = VipsErrorText(error);
        return false;
    }
    context.error = "the source has no drawable image";
    return false;
}

} // namespace

bool DecodeSourcePixels(ImageConversionContext& context, double reduction, bool sequential,
    vips::VImage& out, PictureExtent* extent)
{
    const int shrink = ShrinkOnLoadFactor(reduction);
    if (!decodeShrunk(context, shrink, sequential, out))
        return false;
    if (extent) {
        // libjpeg decodes the partial last block of a side that shrink does not divide, and
        // libvips drops it: the image stands for the whole source, a fraction of a pixel more
        // than it has. Scaled WebP and half-size raw decodes fill their image.
        const bool shrunkJpeg = context.decoder == SourceDecoder::Vips
            && context.vipsLoader.rfind("jpegload", 0) == 0 && shrink > 1;
        *extent = shrunkJpeg
            ? PictureExtent { static_cast<double>(context.sourceImage->width()) / shrink,
                  static_cast<double>(context.sourceImage->height()) / shrink }
            : PictureExtent { static_cast<double>(out.width()), static_cast<double>(out.height()) };
    }
    return true;
}

vips::VImage ApplyOrientation(const vips::VImage& image, int orientation)
{
    vips::VImage result = image;
    switch (orientation) {
    case 2:
        result = image.flip(VIPS_DIRECTION_HORIZONTAL);
        break;
    case 3:
        result = image.rot(VIPS_ANGLE_D180);
        break;
    case 4:
        result = image.flip(VIPS_DIRECTION_VERTICAL);
        break;
    case 5:
        result = image.rot(VIPS_ANGLE_D90).flip(VIPS_DIRECTION_HORIZONTAL);
        break;
    case 6:
        result = image.rot(VIPS_ANGLE_D90);
        break;
    case 7:
        result = image.rot(VIPS_ANGLE_D270).flip(VIPS_DIRECTION_HORIZONTAL);
        break;
    case 8:
        result = image.rot(VIPS_ANGLE_D270);
        break;
    default:
        break;
    }
    if (result.get_typeof(VIPS_META_ORIENTATION) != 0) {
        result = result.copy();
        result.remove(VIPS_META_ORIENTATION);
    }
    return result;
}
