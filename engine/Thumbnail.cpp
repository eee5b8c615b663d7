// SPDX-License-Identifier: GPL-3.0-or-later
#include "Thumbnail.h"

#include "ColourModel.h"
#include "ExifBlock.h"
#include "ImageConversionContext.h"
#include "ImageSource.h"
#include "RenderImage.h"
#include "SourceLoader.h"
#include "VipsErrorText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#ifndef KESTRANE_VERSION
#define KESTRANE_VERSION "0"
#endif

namespace {

// A cached PNG larger than this, in bytes or pixels a side, is not a thumbnail: it is ignored
// before its pixels are decoded, and replaced.
constexpr off_t kMaxCachedBytes = 4 << 20;
constexpr int kMaxCachedSide = 1024;

constexpr char kCommentPrefix[] = "png-comment-";

void setReason(std::string* reason, std::string text)
{
    if (reason)
        *reason = std::move(text);
}

bool isUnreserved(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::strchr("-._~!$&'()*+,;=:@/[]", c) != nullptr && c != '\0';
}

// The text chunks of a PNG as libvips reads them: fields named "png-comment-<n>-<key>".
std::optional<std::string> pngText(const vips::VImage& image, const std::string& key)
{
    gchar** fields = vips_image_get_fields(image.get_image());
    std::optional<std::string> value;
    for (gchar** field = fields; field && *field; ++field) {
        const std::string name = *field;
        if (value || name.rfind(kCommentPrefix, 0) != 0)
            continue;
        const size_t dash = name.find('-', sizeof kCommentPrefix - 1);
        if (dash == std::string::npos || name.compare(dash + 1, std::string::npos, key) != 0)
            continue;
        const char* text = nullptr;
        if (vips_image_get_string(image.get_image(), *field, &text) == 0 && text)
            value = text;
    }
    g_strfreev(fields);
    vips_error_clear();
    return value;
}

// What identifies the version of a file that a thumbnail shows.
struct SourceStamp {
    std::string uri;
    int64_t mtime = 0;
};

bool matchesStamp(const vips::VImage& image, const SourceStamp& stamp)
{
    const auto uri = pngText(image, "Thumb::URI");
    const auto mtime = pngText(image, "Thumb::MTime");
    if (!uri || !mtime || *uri != stamp.uri)
        return false;
    int64_t seconds = 0;
    const char* end = mtime->data() + mtime->size();
    auto [ptr, ec] = std::from_chars(mtime->data(), end, seconds);
    return ec == std::errc() && ptr == end && seconds == stamp.mtime;
}

// Opens a PNG of the cache for its header: a regular file of sane size whose text says it shows
// this version of the file. Pixels are not decoded yet.
std::optional<vips::VImage> openCachedPng(
    const std::filesystem::path& png, const SourceStamp& stamp)
{
    struct stat st { };
    if (::lstat(png.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxCachedBytes)
        return std::nullopt;
    try {
        vips::VImage image = vips::VImage::pngload(png.c_str(),
            vips::VImage::option()
                ->set("access", VIPS_ACCESS_SEQUENTIAL)
                ->set("fail_on", VIPS_FAIL_ON_ERROR));
        if (image.width() < 1 || image.height() < 1 || image.width() > kMaxCachedSide
            || image.height() > kMaxCachedSide || image.bands() > 4)
            return std::nullopt;
        if (!matchesStamp(image, stamp))
            return std::nullopt;
        return image;
    } catch (const vips::VError&) {
        vips_error_clear();
        return std::nullopt;
    }
}

// Upright sRGB with alpha, 8 bits a sample. Throws vips::VError.
vips::VImage toRgba8(vips::VImage image)
{
    if (isCMYK(image))
        image = cmykToSRGB(image);
    else if (image.interpretation() == VIPS_INTERPRETATION_MULTIBAND)
        image = image.copy(vips::VImage::option()->set("interpretation",
            image.bands() <= 2 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB));
    if (image.bands() > 4)
        image = image.extract_band(0, vips::VImage::option()->set("n", 4));
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    if (image.bands() == 1)
        image = image.bandjoin({ image, image });
    if (image.bands() == 2)
        image = image.extract_band(0).bandjoin(
            { image.extract_band(0), image.extract_band(0), image.extract_band(1) });
    if (image.bands() == 3)
        image = image.bandjoin_const({ 255.0 });
    return image;
}

// The picture filling `extent` of the image scaled down to fit `side` × `side`; never
// enlarged. Throws vips::VError.
vips::VImage fitInside(const vips::VImage& image, const PictureExtent& extent, int side)
{
    const double longest = std::max(extent.width, extent.height);
    if (longest <= side)
        return image;
    const double scale = side / longest;
    const int width = std::max(1, static_cast<int>(extent.width * scale + 0.5));
    const int height = std::max(1, static_cast<int>(extent.height * scale + 0.5));
    return ResampleTo(image, width, height, &extent);
}

// The MIME type of what a libvips loader reads; empty when it is not plain.
std::string mimeTypeOfLoader(const std::string& loader)
{
    static const std::pair<const char*, const char*> types[] = {
        { "jpegload", "image/jpeg" },
        { "pngload", "image/png" },
        { "webpload", "image/webp" },
        { "tiffload", "image/tiff" },
        { "gifload", "image/gif" },
        { "heifload", "image/heif" },
        { "jp2kload", "image/jp2" },
        { "jxlload", "image/jxl" },
    };
    for (const auto& [prefix, type] : types) {
        if (loader.rfind(prefix, 0) == 0)
            return type;
    }
    return {};
}

// Lets go of the source, and of the temporary file a load may have made, on every exit.
class ReleasedSource {
public:
    explicit ReleasedSource(ImageConversionContext& context)
        : m_context(context)
    {
    }
    ReleasedSource(const ReleasedSource&) = delete;
    ReleasedSource& operator=(const ReleasedSource&) = delete;
    ~ReleasedSource() { ReleaseConversionContext(m_context); }

private:
    ImageConversionContext& m_context;
};

// Makes the cache's thumbnail from the source with the conversion's own load stage, so that
// every file a run reads gets one.
bool makeFromSource(const ListThumbnailRequest& request, int flavourSide, vips::VImage& out,
    std::string& mimeType, std::string* reason)
{
    ImageConversionContext context;
    context.maxSourcePixels = request.maxSourcePixels;
    const ReleasedSource release(context);
    if (!LoadConversionSource(context, request.file)) {
        setReason(reason, context.error);
        return false;
    }
    if (context.ownsTemporaryFile)
        mimeType = "image/webp"; // read through an intermediate file of libwebp's decode
    else if (context.decoder == SourceDecoder::Vips)
        mimeType = mimeTypeOfLoader(context.vipsLoader);
    const int longest = std::max(
        context.sourceRepresentation->pixelsWide, context.sourceRepresentation->pixelsHigh);
    const double reduction = longest > flavourSide ? double(longest) / flavourSide : 1.0;
    try {
        vips::VImage image;
        PictureExtent extent;
        if (!DecodeSourcePixels(context, reduction, true, image, &extent)) {
            setReason(reason, context.error);
            return false;
        }
        // The cache holds no profile: the pixels are made sRGB through the source's.
        if (!isCMYK(image))
            image = throughProfileToSRGB(image);
        image = fitInside(toRgba8(image), extent, flavourSide).copy_memory();
        // Keep the alpha channel only when it holds something.
        if (image.extract_band(3).min() >= 255.0)
            image = image.extract_band(0, vips::VImage::option()->set("n", 3));
        out = ApplyOrientation(image, context.orientation).copy_memory();
        return true;
    } catch (const vips::VError& error) {
        setReason(reason, VipsErrorText(error));
        return false;
    }
}

// Makes `folder` and any missing parent up to `root` (exclusive) with mode 0700.
bool makePrivateFolder(const std::filesystem::path& folder)
{
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
        return true;
    if (errno != ENOENT || folder.parent_path() == folder)
        return false;
    return makePrivateFolder(folder.parent_path())
        && (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST);
}

// The pixels alone: a thumbnail carries the cache's own text and nothing of its source (no EXIF,
// XMP or ICC profile, which would describe the source rather than these sRGB pixels, and which
// libvips would otherwise write into the PNG). Throws vips::VError.
vips::VImage withoutMetadata(const vips::VImage& image)
{
    vips::VImage out = image.copy();
    gchar** fields = vips_image_get_fields(out.get_image());
    for (gchar** field = fields; field && *field; ++field)
        out.remove(*field);
    g_strfreev(fields);
    return out;
}

// Writes `image` with the stamp's text into `png`: to a temporary file in the same folder, then
// renamed over it, so that a reader never sees half a file. Failures are ignored: the cache is
// a courtesy.
void storePng(vips::VImage image, const std::filesystem::path& png, const SourceStamp& stamp,
    const std::optional<int64_t>& sourceSize, const std::string& mimeType = {})
{
    if (!makePrivateFolder(png.parent_path()))
        return;
    try {
        void* data = nullptr;
        size_t size = 0;
        vips_image_write_to_buffer(withoutMetadata(image).get_image(), ".png", &data, &size,
            "strip", TRUE, "compression", 6, nullptr);
        if (!data) {
            vips_error_clear();
            return;
        }
        const std::unique_ptr<void, decltype(&g_free)> owned(data, &g_free);
        std::vector<uint8_t> encoded(
            static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        // The cache's keys, each once, as plain text chunks that every reader takes.
        std::vector<std::pair<std::string, std::string>> text {
            { "Thumb::URI", stamp.uri },
            { "Thumb::MTime", std::to_string(stamp.mtime) },
        };
        if (sourceSize)
            text.emplace_back("Thumb::Size", std::to_string(*sourceSize));
        if (!mimeType.empty())
            text.emplace_back("Thumb::Mimetype", mimeType);
        text.emplace_back("Software", "Kestrane " KESTRANE_VERSION);
        if (!InsertPngText(encoded, text))
            return;
        std::string temporary = png.string() + ".XXXXXX";
        const int fd = ::mkstemp(temporary.data());
        bool written = fd >= 0;
        if (written) {
            ::fchmod(fd, 0600);
            const uint8_t* bytes = encoded.data();
            size_t left = encoded.size();
            while (written && left > 0) {
                const ssize_t put = ::write(fd, bytes, left);
                if (put < 0 && errno == EINTR)
                    continue;
                written = put > 0;
                if (written) {
                    bytes += put;
                    left -= static_cast<size_t>(put);
                }
            }
            written = ::close(fd) == 0 && written;
            if (!written || ::rename(temporary.c_str(), png.c_str()) != 0)
                ::unlink(temporary.c_str());
        }
    } catch (const std::exception&) {
        // vips::VError, or memory for the copy.
        vips_error_clear();
    }
}

// Whether a program recorded under fail/ that it could not thumbnail this version of the file.
bool failedBefore(const std::filesystem::path& root, const std::string& name,
    const SourceStamp& stamp, std::string& program)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(root / "fail", ec), end; !ec && it != end;
         it.increment(ec)) {
        if (openCachedPng(it->path() / name, stamp)) {
            program = it->path().filename().string();
            return true;
        }
    }
    return false;
}

void recordFailure(
    const std::filesystem::path& root, const std::string& name, const SourceStamp& stamp)
{
    try {
        const vips::VImage dot
            = vips::VImage::black(1, 1, vips::VImage::option()->set("bands", 4))
                  .cast(VIPS_FORMAT_UCHAR)
                  .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        storePng(dot, root / "fail" / ("kestrane-" KESTRANE_VERSION) / name, stamp, std::nullopt);
    } catch (const vips::VError&) {
        vips_error_clear();
    }
}

bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, ec);
    if (ec || base.empty())
        return false;
    auto f = file.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++f) {
        if (b->empty())
            continue; // a trailing separator
        if (f == file.end() || *f != *b)
            return false;
    }
    return true;
}

} // namespace

int ThumbnailFlavourSize(ThumbnailFlavour flavour)
{
    return flavour == ThumbnailFlavour::Large ? 256 : 128;
}

ThumbnailFlavour ThumbnailFlavourFor(int displaySide)
{
    return displaySide > ThumbnailFlavourSize(ThumbnailFlavour::Normal) ? ThumbnailFlavour::Large
                                                                        : ThumbnailFlavour::Normal;
}

std::filesystem::path ThumbnailCacheRoot()
{
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return std::filesystem::path(cache) / "thumbnails";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home) / ".cache" / "thumbnails";
    return {};
}

std::string ThumbnailFileUri(const std::filesystem::path& absolutePath)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char ch : absolutePath.native()) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            uri += ch;
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

std::string ThumbnailCacheName(const std::string& uri)
{
    gchar* md5 = g_compute_checksum_for_data(
        G_CHECKSUM_MD5, reinterpret_cast<const guchar*>(uri.data()), uri.size());
    std::string name = std::string(md5 ? md5 : "") + ".png";
    g_free(md5);
    return name;
}

bool MakeListThumbnail(const ListThumbnailRequest& request, ListThumbnail& out, std::string* reason)
{
    out = ListThumbnail {};
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::canonical(request.file, ec);
    struct stat st { };
    if (ec || ::stat(file.c_str(), &st) != 0) {
        setReason(reason, "the file does not exist");
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        setReason(reason, "not a file");
        return false;
    }
    const std::filesystem::path root
        = request.cacheRoot.empty() ? ThumbnailCacheRoot() : request.cacheRoot;
    if (!root.empty() && isInside(file, root)) {
        setReason(reason, "files in the thumbnail cache are not given thumbnails");
        return false;
    }
    const SourceStamp stamp { ThumbnailFileUri(file), static_cast<int64_t>(st.st_mtime) };
    const std::string name = ThumbnailCacheName(stamp.uri);
    const int flavourSide = ThumbnailFlavourSize(request.flavour);
    const std::filesystem::path png = root.empty()
        ? std::filesystem::path()
        : root / (request.flavour == ThumbnailFlavour::Large ? "large" : "normal") / name;

    std::string program;
    if (!root.empty() && failedBefore(root, name, stamp, program)) {
        setReason(reason, "no thumbnail can be made of this file (recorded by " + program + ")");
        return false;
    }

    vips::VImage thumbnail;
    bool cached = false;
    if (!root.empty()) {
        if (auto image = openCachedPng(png, stamp)) {
            try {
                // Decoded here, so that a truncated file is found before it is used.
                thumbnail = image->copy_memory();
                cached = true;
            } catch (const vips::VError&) {
                vips_error_clear();
            }
        }
    }
    if (!cached) {
        std::string why;
        ListThumbnailRequest source = request;
        source.file = file;
        std::string mimeType;
        if (!makeFromSource(source, flavourSide, thumbnail, mimeType, &why)) {
            if (!root.empty())
                recordFailure(root, name, stamp);
            setReason(reason, why.empty() ? "the file cannot be read" : why);
            return false;
        }
        if (!root.empty())
            storePng(thumbnail, png, stamp, static_cast<int64_t>(st.st_size), mimeType);
    }

    try {
        const int side = std::clamp(request.displaySide, 1, 256);
        const PictureExtent whole { static_cast<double>(thumbnail.width()),
            static_cast<double>(thumbnail.height()) };
        vips::VImage pixels = fitInside(toRgba8(thumbnail), whole, side).copy_memory();
        const auto* data = static_cast<const uint8_t*>(pixels.data());
        const size_t size = VIPS_IMAGE_SIZEOF_IMAGE(pixels.get_image());
        out.width = pixels.width();
        out.height = pixels.height();
        out.rgba.assign(data, data + size);
        out.origin = cached ? ThumbnailOrigin::Cache : ThumbnailOrigin::Made;
        return true;
    } catch (const vips::VError& error) {
        setReason(reason, VipsErrorText(error));
        return false;
    }
}
