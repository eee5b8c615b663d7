// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageSource.h"

#include "FailureReason.h"
#include "FileHelpers.h"
#include "ImageConversion.h"
#include "ImageConversionContext.h"
#include "SourceLoader.h"
#include "WebPDecode.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
#include <webp/decode.h>

namespace {

// A WebP source is read whole into memory for libwebp; beyond this it is not a photo.
constexpr uintmax_t kMaxWebPFileBytes = 256u << 20;

// Whether the file can be opened for reading; otherwise `reason` says why in the system's words.
// The decoders' own messages for a file they cannot open name no cause.
bool isReadable(const std::filesystem::path& file, std::string& reason)
{
    // Non-blocking, so that a named pipe cannot hold the caller.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        reason = errno == ENOENT ? std::string("the file does not exist") : CouldNotBeRead(errno);
        return false;
    }
    ::close(fd);
    return true;
}

void fillFromOpened(ImageConversionContext& context, OpenedSource& opened)
{
    context.decoder = opened.decoder;
    context.vipsLoader = opened.vipsLoader;
    context.exrLayout = opened.exrLayout;
    context.orientation = opened.orientation;
    if (opened.hasImage)
        context.sourceImage = std::make_unique<vips::VImage>(opened.image);

    // The representation describes the upright picture.
    const bool swap = OrientationSwapsAxes(opened.orientation);
    auto representation = std::make_unique<SourceRepresentation>();
    representation->pixelsWide = swap ? opened.storedHeight : opened.storedWidth;
    representation->pixelsHigh = swap ? opened.storedWidth : opened.storedHeight;
    const double dpiX = swap ? opened.dpiY : opened.dpiX;
    const double dpiY = swap ? opened.dpiX : opened.dpiY;
    representation->pointsWide = representation->pixelsWide * 72.0 / dpiX;
    representation->pointsHigh = representation->pixelsHigh * 72.0 / dpiY;
    context.sourceRepresentation = std::move(representation);
}

// The libwebp route: decode into a temporary TIFF and open that instead.
bool loadThroughWebPIntermediate(ImageConversionContext& context)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(context.requestSourceURL, kMaxWebPFileBytes, bytes) || bytes.empty())
        return false;

    std::optional<std::filesystem::path> temporary = GetTemporaryURL();
    if (!temporary)
        return false;
    std::filesystem::path tiff = *temporary;
    tiff += ".tif";

    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return false;
    if (DecodeWebPToTIFF(bytes.data(), bytes.size(), &config, tiff) != 0)
        return false;

    // From here the intermediate belongs to the context, even if the decoding failed and the
    // file was never written.
    context.sourceURL = tiff;
    context.ownsTemporaryFile = true;

    OpenedSource opened;
    std::string reason;
    if (!OpenSource(tiff, context.maxSourcePixels, opened, &reason))
        return false;
    fillFromOpened(context, opened);
    return true;
}

} // namespace

bool LoadConversionSource(ImageConversionContext& context, const std::filesystem::path& sourceURL)
{
    context.sourceURL = sourceURL;
    context.requestSourceURL = sourceURL;
    if (!isReadable(sourceURL, context.error))
        return false;

    OpenedSource opened;
    if (OpenSource(sourceURL, context.maxSourcePixels, opened, &context.error)) {
        fillFromOpened(context, opened);
        return true;
    }

    // Only an exact lower-case ".webp" name takes the libwebp route.
    if (sourceURL.extension() == ".webp" && loadThroughWebPIntermediate(context)) {
        context.error.clear();
        return true;
    }
    return false;
}

void ReleaseConversionContext(ImageConversionContext& context)
{
    context.sourceImage.reset();
    context.sourceRepresentation.reset();
    context.encodedData.clear();
    context.encodedData.shrink_to_fit();
    if (context.ownsTemporaryFile) {
        std::error_code ec;
        std::filesystem::remove(context.sourceURL, ec);
        context.ownsTemporaryFile = false;
    }
}

bool OpenImageSourceInfo(
    ImageSourceInfo& record, const std::filesystem::path& file, uint64_t maxPixels)
{
    record = ImageSourceInfo {};
    if (!EngineInitialize()) {
        record.error = "the image library cannot start";
        return false;
    }
    if (!isReadable(file, record.error))
        return false;
    OpenedSource opened;
    if (!OpenSource(
            file, maxPixels ? maxPixels : kDefaultMaxSourcePixels, opened, &record.error, true))
        return false;
    record.hasImage = true;
    record.pixelsWide = opened.storedWidth;
    record.pixelsHigh = opened.storedHeight;
    record.dpiX = opened.dpiX;
    if (opened.hasImage && opened.image.get_typeof(VIPS_META_ORIENTATION) != 0)
        record.orientation = opened.orientation;
    return true;
}

void ReleaseImageSourceInfo(ImageSourceInfo& record)
{
    record = ImageSourceInfo {};
}

double DisplayedWidth(const ImageSourceInfo& record)
{
    if (!record.hasImage)
        return 0.0;
    return OrientationSwapsAxes(record.orientation) ? record.pixelsHigh : record.pixelsWide;
}

double DisplayedHeight(const ImageSourceInfo& record)
{
    if (!record.hasImage)
        return 0.0;
    return OrientationSwapsAxes(record.orientation) ? record.pixelsWide : record.pixelsHigh;
}

double ResolutionX(const ImageSourceInfo& record)
{
    return record.hasImage ? record.dpiX : 72.0;
}
