// SPDX-License-Identifier: GPL-3.0-or-later
#include "WriteConvertedImage.h"

#include "AtomicFile.h"
#include "BmpHeader.h"
#include "ColourModel.h"
#include "ExifBlock.h"
#include "ExrWriter.h"
#include "IcnsCodec.h"
#include "ImageConversionContext.h"
#include "ImageTypes.h"
#include "Jpeg2000Boxes.h"
#include "JpegXLContainer.h"
#include "PhotoshopResources.h"
#include "PsdWriter.h"
#include "VipsErrorText.h"
#include "WebPDecode.h"
#include "XmpPacket.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glib.h>
#include <string>

namespace {

bool isMetadataOutputType(int32_t type)
{
    switch (type) {
    case kImageTypePhotoshop:
    case kImageTypeGIF:
    case kImageTypeJPEG:
    case kImageTypePNG:
    case kImageTypeTIFF:
    case kImageTypeWebP:
    case kImageTypeAVIF:
    case kImageTypeJPEGXL:
        return true;
    default:
        return false;
    }
}

// Sources whose pixels are exactly what their file holds, so that a lossless output keeps them:
// the formats without lossy compression, and lossless WebP.
bool sourceIsLossless(const ImageConversionContext& context)
{
    switch (ImageTypeForSourceURL(context.requestSourceURL)) {
    case kImageTypePNG:
    case kImageTypeGIF:
    case kImageTypeBMP:
    case kImageTypeTarga:
    case kImageTypeTIFF:
    case kImageTypePhotoshop:
    case kImageTypeICNS:
        return true;
    case kImageTypeWebP:
        return WebPIsLossless(context.requestSourceURL);
    default:
        return false;
    }
}

bool isGray(const vips::VImage& image)
{
    const VipsInterpretation i = image.interpretation();
    return i == VIPS_INTERPRETATION_B_W || i == VIPS_INTERPRETATION_GREY16
        || (image.bands() <= 2 && i == VIPS_INTERPRETATION_MULTIBAND);
}

// 8 bits a sample, gray or sRGB (with alpha if present).
vips::VImage toEightBit(const vips::VImage& image)
{
    vips::VImage in = isCMYK(image) ? cmykToSRGB(image) : image;
    if (in.format() == VIPS_FORMAT_UCHAR
        && (in.interpretation() == VIPS_INTERPRETATION_sRGB
            || in.interpretation() == VIPS_INTERPRETATION_B_W))
        return in;
    return in.colourspace(isGray(in) ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB);
}

// 8 or 16 bits a sample, gray or RGB; CMYK becomes sRGB.
vips::VImage toIntegerRGBOrGray(const vips::VImage& image)
{
    vips::VImage in = isCMYK(image) ? cmykToSRGB(image) : image;
    if (in.format() == VIPS_FORMAT_UCHAR || in.format() == VIPS_FORMAT_USHORT) {
        if (in.format() == VIPS_FORMAT_USHORT && in.interpretation() != VIPS_INTERPRETATION_RGB16
            && in.interpretation() != VIPS_INTERPRETATION_GREY16)
            return in.copy(vips::VImage::option()->set("interpretation",
                isGray(in) ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_RGB16));
        return in;
    }
    // Float and other deep formats: 16 bits keep most of the precision.
    return in.colourspace(isGray(in) ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_RGB16);
}

// JPEG has no alpha: transparent areas become white, as they look on a page.
vips::VImage flattenForJPEG(const vips::VImage& image)
{
    vips::VImage in = image;
    if (in.has_alpha()) {
        const double white = vips_band_format_isfloat(in.format()) ? 1.0
            : in.format() == VIPS_FORMAT_USHORT                    ? 65535.0
                                                                   : 255.0;
        in = in.flatten(vips::VImage::option()
                            ->set("background", std::vector<double> { white })
                            ->set("max_alpha", white))
                 .cast(image.format());
        in = in.copy(vips::VImage::option()->set("interpretation", image.interpretation()));
    }
    if (isCMYK(in)) {
        if (in.format() != VIPS_FORMAT_UCHAR)
            in = in.cast(VIPS_FORMAT_UCHAR, vips::VImage::option()->set("shift", true));
        return in;
    }
    return toEightBit(in);
}

void bufferToBytes(const void* data, size_t size, std::vector<uint8_t>& bytes)
{
    const auto* begin = static_cast<const uint8_t*>(data);
    bytes.assign(begin, begin + size);
}

void saveWithVips(const vips::VImage& image, const char* suffix, vips::VOption* options,
    std::vector<uint8_t>& bytes)
{
    void* data = nullptr;
    size_t size = 0;
    image.write_to_buffer(suffix, &data, &size, options);
    bufferToBytes(data, size, bytes);
    g_free(data);
}

void saveWithMagick(const vips::VImage& image, const char* format, std::vector<uint8_t>& bytes)
{
    VipsBlob* blob = image.magicksave_buffer(vips::VImage::option()->set("format", format));
    size_t size = 0;
    const void* data = vips_blob_get(blob, &size);
    bufferToBytes(data, size, bytes);
    vips_area_unref(VIPS_AREA(blob));
}

// libvips' GIF writer takes the repetition from the "loop" field, in its loader's terms: 0 plays
// for ever, 1 plays once (no loop block is written), n plays n times (a loop block counting n − 1
// repeats). The field does not survive PrepareMetadata, so it is read from the source as opened;
// a source that says nothing plays once, as a still GIF does.
int gifLoop(const ImageConversionContext& context)
{
    const vips::VImage* source = context.sourceImage.get();
    if (source && source->get_image() && source->get_typeof("loop") == G_TYPE_INT) {
        const int loop = source->get_int("loop");
        if (loop >= 0)
            return loop;
    }
    return 1;
}

// libvips writes JP2 files without a resolution box, and JP2 files only: the codestream is taken
// out for the codestream extensions, which have no place for a resolution.
bool hasBothResolutions(const DestinationProperties& properties)
{
    return properties.hasResolution && properties.dpiX > 0.0 && properties.dpiY > 0.0;
}

bool finishJpeg2000(const ImageConversionContext& context, const DestinationProperties& properties,
    std::vector<uint8_t>& bytes, std::string& reason)
{
    if (Jpeg2000KindForOutput(context.destinationURL, context.requestSourceURL)
        == Jpeg2000Kind::Codestream) {
        std::vector<uint8_t> codestream;
        if (!ExtractJpeg2000Codestream(bytes, codestream)) {
            reason = "the JPEG 2000 writer produced no codestream";
            return false;
        }
        bytes = std::move(codestream);
        return true;
    }
    // A resolution is written only when both directions have one, as for the other formats.
    if (hasBothResolutions(properties)
        && !SetJp2Resolution(bytes, properties.dpiX, properties.dpiY)) {
        reason = "the JPEG 2000 writer produced no JP2 header for the resolution";
        return false;
    }
    return true;
}

// The colour space an attached ICC profile describes ("RGB ", "GRAY", "CMYK"...); empty without
// a profile or for one too short to say.
std::string profileColourSpace(const vips::VImage& image)
{
    if (image.get_typeof(VIPS_META_ICC_NAME) == 0)
        return {};
    size_t size = 0;
    const auto* data = static_cast<const char*>(image.get_blob(VIPS_META_ICC_NAME, &size));
    return size >= 20 ? std::string(data + 16, 4) : std::string();
}

// 8-bit sRGB for the formats that store colour only (WebP, AVIF): their writers would turn a gray
// image into RGB themselves but keep its gray profile, which does not describe RGB pixels. The
// gray is converted through its profile; a profile that cannot be used is dropped.
vips::VImage toEightBitColour(const vips::VImage& image)
{
    vips::VImage in = toEightBit(image);
    if (in.bands() > 2 || profileColourSpace(in) != "GRAY")
        return in;
    try {
        return in.icc_transform("srgb",
            vips::VImage::option()->set("embedded", true)->set("intent", VIPS_INTENT_RELATIVE));
    } catch (const vips::VError&) {
        vips_error_clear();
        vips::VImage out = in.copy();
        out.remove(VIPS_META_ICC_NAME);
        return out.colourspace(VIPS_INTERPRETATION_sRGB);
    }
}

// The encoders of the formats that take a quality, one a format, so that a caller can encode the
// same prepared image at several qualities.
void encodeJpeg(const DestinationProperties& properties, const vips::VImage& prepared,
    std::vector<uint8_t>& bytes)
{
    vips::VOption* options = vips::VImage::option()->set("strip", false);
    if (properties.hasQuality)
        options->set("Q", qualityPercent(properties.quality));
    saveWithVips(properties.hasAlpha ? toEightBit(prepared) : flattenForJPEG(prepared), ".jpg",
        options, bytes);
}

void encodeWebP(const DestinationProperties& properties, const vips::VImage& prepared,
    std::vector<uint8_t>& bytes)
{
    vips::VOption* options = vips::VImage::option()->set("strip", false);
    if (properties.lossless)
        options->set("lossless", true);
    else if (properties.hasQuality)
        options->set("Q", qualityPercent(properties.quality));
    saveWithVips(toEightBitColour(prepared), ".webp", options, bytes);
}

// AVIF: AV1 in a HEIF file, 8 bits a sample, with the EXIF, XMP and ICC profile of the image.
void encodeAvif(const DestinationProperties& properties, const vips::VImage& prepared,
    std::vector<uint8_t>& bytes)
{
    vips::VOption* options = vips::VImage::option()
                                 ->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1)
                                 ->set("bitdepth", 8)
                                 ->set("strip", false);
    if (properties.hasQuality)
        options->set("Q", qualityPercent(properties.quality));
    VipsBlob* blob = toEightBitColour(prepared).heifsave_buffer(options);
    size_t size = 0;
    const void* data = vips_blob_get(blob, &size);
    bufferToBytes(data, size, bytes);
    vips_area_unref(VIPS_AREA(blob));
}

// libvips turns a JPEG XL quality into a distance, which grows steeply below 30: under 5 it
// passes 25, the most that libjxl takes, and libjxl then prints a complaint and encodes at its
// default distance, a file many times larger. Past the distance of 6 (about 19) libjxl's files
// stop getting smaller, and some grow again, so every quality under 6 is written at 6.
constexpr int kLowestJpegXLQuality = 6;

// JPEG XL, 8 bits a sample. libvips writes a bare codestream, which holds the ICC profile only;
// EXIF and XMP go into the boxes of a container around it.
bool encodeJpegXL(const DestinationProperties& properties, const vips::VImage& prepared,
    std::vector<uint8_t>& bytes, std::string& reason)
{
    vips::VOption* options = vips::VImage::option();
    if (properties.lossless)
        options->set("lossless", true);
    else if (properties.hasQuality)
        options->set("Q", std::max(kLowestJpegXLQuality, qualityPercent(properties.quality)));
    std::vector<uint8_t> codestream;
    saveWithVips(toEightBit(prepared), ".jxl", options, codestream);

    std::vector<uint8_t> exif;
    std::string xmp;
    if (properties.copiedMetadata && prepared.get_typeof(VIPS_META_EXIF_NAME) != 0) {
        size_t size = 0;
        const auto* data
            = static_cast<const uint8_t*>(prepared.get_blob(VIPS_META_EXIF_NAME, &size));
        exif.assign(data, data + size);
    }
    if (properties.copiedMetadata && prepared.get_typeof(VIPS_META_XMP_NAME) != 0) {
        size_t size = 0;
        const auto* data = static_cast<const char*>(prepared.get_blob(VIPS_META_XMP_NAME, &size));
        xmp.assign(data, size);
    }
    if (exif.empty() && xmp.empty()) {
        bytes = std::move(codestream);
        return true;
    }
    if (!WrapJpegXLCodestream(codestream, exif, xmp, bytes)) {
        reason = "the JPEG XL writer produced no codestream";
        return false;
    }
    return true;
}

bool encodeByType(const ImageConversionContext& context, const DestinationProperties& properties,
    const vips::VImage& prepared, std::vector<uint8_t>& bytes, std::string& reason)
{
    switch (context.outputType) {
    case kImageTypeTIFF: {
        const bool isFloat = vips_band_format_isfloat(prepared.format());
        // Inches, as every other output (libvips writes centimetres unless told).
        vips::VOption* options = vips::VImage::option()
                                     ->set("strip", false)
                                     ->set("resunit", VIPS_FOREIGN_TIFF_RESUNIT_INCH);
        if (properties.lzwCompression) {
            options->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_LZW)
                ->set("predictor",
                    isFloat ? VIPS_FOREIGN_TIFF_PREDICTOR_FLOAT
                            : VIPS_FOREIGN_TIFF_PREDICTOR_HORIZONTAL);
        }
        // libvips 8.14 writes a quarter of the IPTC records (it counts them in 4-byte units,
        // libtiff in bytes): they are added afterwards.
        vips::VImage in = prepared;
        if (in.get_typeof(VIPS_META_IPTC_NAME) != 0) {
            in = prepared.copy();
            in.remove(VIPS_META_IPTC_NAME);
        }
        saveWithVips(in, ".tif", options, bytes);
        return true;
    }
    case kImageTypePNG:
        saveWithVips(toIntegerRGBOrGray(prepared), ".png",
            vips::VImage::option()->set("strip", false), bytes);
        return true;
    case kImageTypeGIF: {
        vips::VImage in = toEightBit(prepared).copy();
        in.set("loop", gifLoop(context));
        saveWithVips(in, ".gif", vips::VImage::option(), bytes);
        return true;
    }
    case kImageTypeJPEG2000: {
        vips::VOption* options = vips::VImage::option();
        if (properties.hasQuality) {
            options->set("Q", qualityPercent(properties.quality));
            options->set("lossless", properties.quality >= 1.0);
        }
        saveWithVips(toIntegerRGBOrGray(prepared), ".jp2", options, bytes);
        return finishJpeg2000(context, properties, bytes, reason);
    }
    case kImageTypeBMP:
        saveWithMagick(toEightBit(prepared), "bmp", bytes);
        // ImageMagick is not told the resolution by libvips; it goes into the header here.
        if (hasBothResolutions(properties)
            && !SetBmpResolution(bytes, properties.dpiX, properties.dpiY)) {
            reason = "the BMP writer left no room for the resolution";
            return false;
        }
        return true;
    case kImageTypeTarga:
        saveWithMagick(toEightBit(prepared), "tga", bytes);
        return true;
    case kImageTypePhotoshop: {
        vips::VImage in = prepared;
        if (!isCMYK(in))
            in = toIntegerRGBOrGray(in);
        else if (in.format() != VIPS_FORMAT_UCHAR && in.format() != VIPS_FORMAT_USHORT)
            in = in.cast(VIPS_FORMAT_USHORT);
        return EncodePhotoshop(in, bytes, &reason);
    }
    case kImageTypeOpenEXR:
        return EncodeOpenEXR(prepared, bytes, &reason,
            context.decoder == SourceDecoder::OpenExr ? &context.exrLayout : nullptr);
    case kImageTypeICNS:
        return EncodeIcns(prepared, bytes, &reason);
    case kImageTypeWebP:
        encodeWebP(properties, prepared, bytes);
        return true;
    case kImageTypeAVIF:
        encodeAvif(properties, prepared, bytes);
        return true;
    case kImageTypeJPEGXL:
        return encodeJpegXL(properties, prepared, bytes, reason);
    default:
        encodeJpeg(properties, prepared, bytes);
        return true;
    }
}

} // namespace

int qualityPercent(double quality)
{
    return static_cast<int>(std::clamp(std::lround(quality * 100.0), 1L, 100L));
}

DestinationProperties CreateDestinationProperties(const ImageConversionContext& context)
{
    DestinationProperties properties;
    const int32_t type = context.outputType;
    if (context.preserveMetadata && isMetadataOutputType(type))
        CopySourceMetadata(context, properties);
    properties.hasAlpha = type != kImageTypeJPEG && type != kImageTypeSameAsSource;
    if (context.resolutionX != 0.0 || context.resolutionY != 0.0) {
        properties.hasResolution = true;
        properties.dpiX = context.resolutionX;
        properties.dpiY = context.resolutionY;
    }
    if (type == kImageTypeTIFF)
        properties.lzwCompression = true;
    if (ImageTypeHasQuality(type)) {
        properties.hasQuality = true;
        properties.quality = context.quality;
    }
    // Lossless WebP stays lossless. A chosen WebP or JPEG XL output is lossless when its source
    // is and the quality is at its best: lossy compression would only add loss to exact pixels.
    const bool keepExact
        = ImageTypeHasQuality(type) && context.quality >= 1.0 && sourceIsLossless(context);
    if (type == kImageTypeWebP)
        properties.lossless = WebPIsLossless(context.requestSourceURL) || keepExact;
    if (type == kImageTypeJPEGXL)
        properties.lossless = keepExact;
    return properties;
}

void CopySourceMetadata(const ImageConversionContext& context, DestinationProperties& properties)
{
    // The source's blocks travel with its pixels through the pipeline; keeping them here means
    // PrepareMetadata leaves them on the image (updated) instead of removing them.
    properties.copiedMetadata = true;
    properties.removePersonalData = context.removePersonalData;
}

namespace {

std::vector<uint8_t> blobBytes(const vips::VImage& image, const char* name)
{
    size_t size = 0;
    const auto* data = static_cast<const uint8_t*>(image.get_blob(name, &size));
    return std::vector<uint8_t>(data, data + size);
}

// The EXIF, IPTC and XMP blocks without the location and what names a person or identifies a
// device. A block that cannot be parsed, or has nothing left, is dropped: passed on as it is, it
// could carry what the user asked to remove.
void removePersonalMetadata(vips::VImage& image)
{
    const auto store = [&image](const char* name, bool ok, const void* data, size_t size) {
        if (ok && size > 0)
            vips_image_set_blob_copy(image.get_image(), name, data, size);
        else
            image.remove(name);
    };
    if (image.get_typeof(VIPS_META_EXIF_NAME) != 0) {
        std::vector<uint8_t> exif = blobBytes(image, VIPS_META_EXIF_NAME);
        const bool ok = RemovePersonalExif(exif);
        store(VIPS_META_EXIF_NAME, ok, exif.data(), exif.size());
    }
    if (image.get_typeof(VIPS_META_IPTC_NAME) != 0) {
        std::vector<uint8_t> iptc = blobBytes(image, VIPS_META_IPTC_NAME);
        const bool ok = RemovePersonalIptc(iptc);
        store(VIPS_META_IPTC_NAME, ok, iptc.data(), iptc.size());
    }
    if (image.get_typeof(VIPS_META_XMP_NAME) != 0) {
        const std::vector<uint8_t> bytes = blobBytes(image, VIPS_META_XMP_NAME);
        std::string xmp(bytes.begin(), bytes.end());
        const bool ok = RemovePersonalXmp(xmp, nullptr);
        store(VIPS_META_XMP_NAME, ok, xmp.data(), xmp.size());
    }
}

} // namespace

vips::VImage PrepareMetadata(const vips::VImage& image, const DestinationProperties& properties)
{
    vips::VImage out = image.copy();
    if (properties.hasResolution && properties.dpiX > 0.0 && properties.dpiY > 0.0) {
        out = out.copy(vips::VImage::option()
                           ->set("xres", properties.dpiX / kMillimetresPerInch)
                           ->set("yres", properties.dpiY / kMillimetresPerInch));
    }

    // Only the blocks themselves stay: libvips would write its parsed copies of the EXIF tags
    // ("exif-ifd0-...") back over the updated block.
    gchar** fields = vips_image_get_fields(out.get_image());
    for (gchar** field = fields; field && *field; ++field) {
        const char* name = *field;
        if (std::strcmp(name, VIPS_META_ICC_NAME) == 0)
            continue;
        const bool block = std::strcmp(name, VIPS_META_EXIF_NAME) == 0
            || std::strcmp(name, VIPS_META_XMP_NAME) == 0
            || std::strcmp(name, VIPS_META_IPTC_NAME) == 0;
        if (properties.copiedMetadata && block)
            continue;
        out.remove(name);
    }
    g_strfreev(fields);

    if (properties.copiedMetadata && properties.removePersonalData)
        removePersonalMetadata(out);

    // The pixels are upright now, and of a new size and resolution: the blocks say so, and lose
    // the thumbnails that show the source as it was. A block that cannot be parsed stays as it
    // is: it is the user's, and other programs may read it.
    const double dpiX = out.xres() * kMillimetresPerInch;
    const double dpiY = out.yres() * kMillimetresPerInch;
    if (properties.copiedMetadata && out.get_typeof(VIPS_META_EXIF_NAME) != 0) {
        size_t size = 0;
        const auto* data = static_cast<const uint8_t*>(out.get_blob(VIPS_META_EXIF_NAME, &size));
        std::vector<uint8_t> exif(data, data + size);
        if (UpdateExifBlock(exif, out.width(), out.height(), dpiX, dpiY))
            vips_image_set_blob_copy(
                out.get_image(), VIPS_META_EXIF_NAME, exif.data(), exif.size());
        out.set(VIPS_META_ORIENTATION, 1);
    }
    if (properties.copiedMetadata && out.get_typeof(VIPS_META_IPTC_NAME) != 0) {
        // Bare records (from a TIFF or a Photoshop document) go into Photoshop's resources, the
        // form a JPEG's APP13 segment needs; the TIFF and PSD writers take the records out.
        std::vector<uint8_t> iptc = blobBytes(out, VIPS_META_IPTC_NAME);
        if (std::vector<uint8_t> resources = PhotoshopIptcBlock(iptc); !resources.empty())
            iptc.swap(resources);
        if (UpdatePhotoshopResources(iptc, dpiX, dpiY))
            vips_image_set_blob_copy(
                out.get_image(), VIPS_META_IPTC_NAME, iptc.data(), iptc.size());
    }
    if (properties.copiedMetadata && out.get_typeof(VIPS_META_XMP_NAME) != 0) {
        size_t size = 0;
        const auto* data = static_cast<const char*>(out.get_blob(VIPS_META_XMP_NAME, &size));
        std::string xmp(data, size);
        if (UpdateXmpPacket(xmp, out.width(), out.height(), dpiX, dpiY, nullptr)) {
            if (xmp.empty())
                out.remove(VIPS_META_XMP_NAME);
            else
                vips_image_set_blob_copy(
                    out.get_image(), VIPS_META_XMP_NAME, xmp.data(), xmp.size());
        }
    }
    return out;
}

// libvips' PNG and TIFF savers leave EXIF out, and its TIFF saver cuts IPTC short (it is not
// given it); they are added to the encoded file.
bool addMetadataToEncoded(int32_t type, const vips::VImage& prepared, std::vector<uint8_t>& bytes)
{
    const auto blob = [&prepared](const char* name) {
        return prepared.get_typeof(name) != 0 ? blobBytes(prepared, name) : std::vector<uint8_t>();
    };
    if (type == kImageTypePNG && prepared.get_typeof(VIPS_META_EXIF_NAME) != 0)
        return InsertExifIntoPng(bytes, blob(VIPS_META_EXIF_NAME));
    if (type == kImageTypeTIFF) {
        // An EXIF block that cannot be added does not cost the IPTC records.
        const std::vector<uint8_t> iptc = IptcRecordsOf(blob(VIPS_META_IPTC_NAME));
        return InsertMetadataIntoTiff(bytes, blob(VIPS_META_EXIF_NAME), iptc)
            || InsertMetadataIntoTiff(bytes, {}, iptc);
    }
    return true;
}

bool EncodeImageToData(
    ImageConversionContext& context, const vips::VImage& image, std::vector<uint8_t>& bytes)
{
    const DestinationProperties properties = CreateDestinationProperties(context);
    try {
        const vips::VImage prepared = PrepareMetadata(image, properties);
        std::string reason;
        if (!encodeByType(context, properties, prepared, bytes, reason)) {
            context.error = reason.empty() ? "the encoder failed" : reason;
            return false;
        }
        // Metadata that cannot be added does not cost the picture.
        if (properties.copiedMetadata)
            addMetadataToEncoded(context.outputType, prepared, bytes);
    } catch (const vips::VError& error) {
        context.error = VipsErrorText(error);
        return false;
    } catch (const std::bad_alloc&) {
        context.error = "out of memory";
        return false;
    }
    if (bytes.empty()) {
        context.error = "the encoder produced no data";
        return false;
    }
    return true;
}

bool HandBackImage(
    ImageConversionContext& context, const vips::VImage& image, std::shared_ptr<EngineImage>& out)
{
    // Computed now: the pipeline may read a temporary file that goes with the context.
    try {
        out = std::make_shared<EngineImage>(EngineImage { image.copy_memory() });
    } catch (const vips::VError& error) {
        context.error = VipsErrorText(error);
        return false;
    }
    return true;
}

bool WriteEncodedImage(ImageConversionContext& context, const std::vector<uint8_t>& bytes)
{
    return CreateFileAtomically(context.destinationURL, bytes, context.fileAttributes,
        &context.error, context.fillDestination);
}
