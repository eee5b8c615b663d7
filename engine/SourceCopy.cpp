// SPDX-License-Identifier: GPL-3.0-or-later
#include "SourceCopy.h"

#include "FileHelpers.h"
#include "ImageConversionContext.h"
#include "ImageTypes.h"
#include "TargetSize.h"

#include <cmath>
#include <cstring>
#include <glib.h>
#include <sys/stat.h>

namespace {

// The output type that libvips' loader reads, for the types whose files are read by libvips'
// own loader; 0 for every other loader.
int32_t outputTypeOfLoader(const std::string& loader)
{
    auto startsWith = [&loader](const char* prefix) { return loader.rfind(prefix, 0) == 0; };
    if (startsWith("jpegload"))
        return kImageTypeJPEG;
    if (startsWith("pngload"))
        return kImageTypePNG;
    if (startsWith("webpload"))
        return kImageTypeWebP;
    if (startsWith("tiffload"))
        return kImageTypeTIFF;
    if (startsWith("gifload"))
        return kImageTypeGIF;
    return kImageTypeSameAsSource;
}

// Whether the source holds metadata that an encoded output without it would lose: the blocks
// that PrepareMetadata keeps only when asked, and the comments it always drops.
bool carriesDroppableMetadata(const vips::VImage& image)
{
    bool found = false;
    gchar** fields = vips_image_get_fields(image.get_image());
    for (gchar** field = fields; field && *field && !found; ++field) {
        const char* name = *field;
        found = std::strcmp(name, VIPS_META_EXIF_NAME) == 0
            || std::strcmp(name, VIPS_META_XMP_NAME) == 0
            || std::strcmp(name, VIPS_META_IPTC_NAME) == 0 || std::strstr(name, "comment");
    }
    g_strfreev(fields);
    return found;
}

// Whether the source states the output's resolution, as closely as files state one: PNG in
// whole pixels per metre, 0.0254 dpi apart.
bool sameResolution(double output, double source)
{
    return std::fabs(output - source) <= 0.02;
}

bool hasOutputResolution(const ImageConversionContext& context)
{
    return sameResolution(context.resolutionX, SourceResolutionX(context))
        && sameResolution(context.resolutionY, SourceResolutionY(context));
}

} // namespace

bool SourceBytesCanStandForOutput(
    const ImageConversionContext& context, const ImageConversionOptions& options)
{
    if (context.decoder != SourceDecoder::Vips || !context.sourceImage
        || context.sourceURL != context.requestSourceURL || context.ownsTemporaryFile)
        return false;
    // The name and the contents both say the output's format: a PNG named ".jpg" is no JPEG.
    const int32_t type = context.outputType;
    if (type == kImageTypeSameAsSource || ImageTypeForSourceURL(context.requestSourceURL) != type
        || outputTypeOfLoader(context.vipsLoader) != type)
        return false;
    const vips::VImage& source = *context.sourceImage;
    if (source.get_typeof(VIPS_META_N_PAGES) == G_TYPE_INT && source.get_int(VIPS_META_N_PAGES) > 1)
        return false;
    const bool keptInFull = options.preserveMetadata && !options.removePersonalData;
    return keptInFull || !carriesDroppableMetadata(source);
}

bool SourceIsUnchangedOutput(const ImageConversionContext& context, const TargetSize& target,
    const ImageConversionOptions& options)
{
    if (!context.sourceRepresentation || context.orientation != 1 || context.rotationAngle != 0
        || context.flipMode != 0)
        return false;
    const SourceRepresentation& source = *context.sourceRepresentation;
    if (target.resample) {
        const CanvasGeometry& g = target.geometry;
        if (g.canvasWidth != static_cast<unsigned>(source.pixelsWide)
            || g.canvasHeight != static_cast<unsigned>(source.pixelsHigh) || g.x != 0.0
            || g.y != 0.0 || g.width != source.pixelsWide || g.height != source.pixelsHigh)
            return false;
    }
    return hasOutputResolution(context) && SourceBytesCanStandForOutput(context, options);
}

bool ReadSourceBytes(
    ImageConversionContext& context, uint64_t maxBytes, std::vector<uint8_t>& bytes)
{
    if (!ReadWholeFile(context.requestSourceURL, maxBytes, bytes) || bytes.empty()) {
        context.error = "the source could not be read again to be copied";
        return false;
    }
    return true;
}

bool ReplaceWithSmallerSource(ImageConversionContext& context,
    const ImageConversionOptions& options, std::vector<uint8_t>& bytes)
{
    struct stat status { };
    if (::stat(context.requestSourceURL.c_str(), &status) != 0 || !S_ISREG(status.st_mode)
        || static_cast<uint64_t>(status.st_size) >= bytes.size() || !hasOutputResolution(context)
        || !SourceBytesCanStandForOutput(context, options))
        return false;
    // At most as many bytes as the encoded output: a source that grew meanwhile is not read.
    std::vector<uint8_t> source;
    if (!ReadWholeFile(context.requestSourceURL, bytes.size() - 1, source) || source.empty())
        return false;
    bytes = std::move(source);
    return true;
}
