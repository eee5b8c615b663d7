// SPDX-License-Identifier: GPL-3.0-or-later
#include "MagickLoader.h"

#include "ColourModel.h"
#include "ExifBlock.h"

#include <Magick++.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <glib-object.h>
#include <memory>
#include <mutex>
#include <tiffio.h>
#include <unistd.h>
#include <vector>

namespace {

// Resource limits of ImageMagick for one decode. The system's policy (on Debian: 256 MiB of
// memory, 512 MiB of map, 1 GiB of disk, 16,000 pixels a side, 128 megapixels in memory) is a
// maximum that these cannot raise; where it is missing, these hold.
constexpr MagickCore::MagickSizeType kMemoryLimit = 1024ull << 20;
constexpr MagickCore::MagickSizeType kMapLimit = 2048ull << 20;
constexpr MagickCore::MagickSizeType kDiskLimit = 4096ull << 20;
constexpr MagickCore::MagickSizeType kSideLimit
    = 300000; // the largest side a PSB document can declare
constexpr MagickCore::MagickSizeType kAreaLimit = 256'000'000;
// An indexed document is read into memory to be mended (one byte a pixel); beyond this it is
// not a real one.
constexpr uintmax_t kMaxIndexedFileBytes = 1u << 30;

// Photoshop colour modes.
enum PsdMode : uint16_t {
    kPsdBitmap = 0,
    kPsdGray = 1,
    kPsdIndexed = 2,
    kPsdRGB = 3,
    kPsdCMYK = 4,
};

struct PsdHeader {
    uint16_t version = 0; // 1 PSD, 2 PSB
    uint16_t channels = 0;
    uint32_t rows = 0;
    uint32_t columns = 0;
    uint16_t depth = 0; // 1, 8, 16 or 32
    uint16_t mode = 0;
};

constexpr size_t kPsdHeaderBytes = 26;
constexpr size_t kPsdModeOffset = 24;

void setReason(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
}

uint16_t bigEndian16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t bigEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool readPsdHeader(const std::filesystem::path& file, PsdHeader& header)
{
    std::ifstream in(file, std::ios::binary);
    std::array<uint8_t, kPsdHeaderBytes> b {};
    in.read(reinterpret_cast<char*>(b.data()), b.size());
    if (in.gcount() != static_cast<std::streamsize>(b.size()) || std::memcmp(b.data(), "8BPS", 4))
        return false;
    header.version = bigEndian16(&b[4]);
    header.channels = bigEndian16(&b[12]);
    header.rows = bigEndian32(&b[14]);
    header.columns = bigEndian32(&b[18]);
    header.depth = bigEndian16(&b[22]);
    header.mode = bigEndian16(&b[kPsdModeOffset]);
    return header.version == 1 || header.version == 2;
}

// Whether the file holds all of its composite image data, which follows the colour mode data,
// the image resources and the layer section, each with its length ahead of it. ImageMagick
// fills in what a truncated composite lacks without a word.
bool psdCompositeComplete(const std::filesystem::path& file, const PsdHeader& header)
{
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (!in || ec)
        return false;
    uint64_t at = kPsdHeaderBytes;
    const auto readLength = [&](int bytes, uint64_t& value) {
        uint8_t b[8] = {};
        in.seekg(static_cast<std::streamoff>(at));
        in.read(reinterpret_cast<char*>(b), bytes);
        if (in.gcount() != bytes)
            return false;
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | b[i];
        at += static_cast<uint64_t>(bytes);
        return true;
    };
    uint64_t length = 0;
    // Colour mode data, image resources, then the layer section (8-byte length in PSB).
    for (const int bytes : { 4, 4, header.version == 2 ? 8 : 4 }) {
        if (!readLength(bytes, length) || length > size - std::min<uint64_t>(size, at))
            return false;
        at += length;
    }
    uint64_t compression = 0;
    if (!readLength(2, compression))
        return false;
    const uint64_t rows = uint64_t(header.rows) * header.channels;
    if (compression == 0) {
        const uint64_t rowBytes = (uint64_t(header.columns) * header.depth + 7) / 8;
        return size >= at && size - at >= rows * rowBytes;
    }
    if (compression != 1)
        return true; // zip: ImageMagick's inflate reports a short stream itself
    // Run-length: a table of each row's byte count, then the rows.
    const int countBytes = header.version == 2 ? 4 : 2;
    if (size < at || (size - at) / countBytes < rows)
        return false;
    std::vector<uint8_t> table(static_cast<size_t>(rows * countBytes));
    in.seekg(static_cast<std::streamoff>(at));
    in.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(table.size()));
    if (in.gcount() != static_cast<std::streamsize>(table.size()))
        return false;
    uint64_t data = 0;
    for (size_t i = 0; i < table.size(); i += countBytes)
        data += countBytes == 2 ? bigEndian16(&table[i]) : bigEndian32(&table[i]);
    at += table.size();
    return size - at >= data;
}

bool isTiffMagic(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    uint8_t b[4] = {};
    in.read(reinterpret_cast<char*>(b), sizeof b);
    if (in.gcount() != 4)
        return false;
    return (b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0)
        || (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43));
}

// TIFF files whose first directory holds 16-bit floating-point samples.
bool isHalfFloatTiff(const std::filesystem::path& file)
{
    if (!isTiffMagic(file))
        return false;
    // libvips has installed libtiff's message handlers: errors land in its error buffer.
    TIFF* tiff = TIFFOpen(file.c_str(), "r");
    if (!tiff) {
        vips_error_clear();
        return false;
    }
    uint16_t bits = 0;
    uint16_t sampleFormat = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFClose(tiff);
    vips_error_clear();
    return bits == 16 && sampleFormat == SAMPLEFORMAT_IEEEFP;
}

// Starts ImageMagick once for the process. libvips' own ImageMagick loader shares the library
// (and these limits).
void startMagick()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        Magick::ResourceLimits::thread(1);
        Magick::ResourceLimits::memory(kMemoryLimit);
        Magick::ResourceLimits::map(kMapLimit);
        Magick::ResourceLimits::disk(kDiskLimit);
        Magick::ResourceLimits::width(kSideLimit);
        Magick::ResourceLimits::height(kSideLimit);
        Magick::ResourceLimits::area(kAreaLimit);
        // No time limit: ImageMagick 6 counts it from the first decode in the process and then
        // ends the whole process, which would take down a worker that has converted files for
        // a while. The batch's own time-out bounds each decode (the worker is ended).
    });
}

// An ImageMagick message without the file name and source location it names: "improper image
// header `/proc/self/fd/9' @ error/psd.c/ReadPSDImage/2246" gives "improper image header".
std::string magickText(const std::exception& error)
{
    std::string text = error.what();
    const size_t program = text.find(": ");
    if (program != std::string::npos && text.find(' ') > program)
        text.erase(0, program + 2);
    for (const char* cut : { " `", " @ " }) {
        const size_t at = text.find(cut);
        if (at != std::string::npos)
            text.resize(at);
    }
    return text.empty() ? std::string("the file cannot be decoded") : text;
}

// The file, opened once and named by its descriptor, so that no character of its name is
// taken by ImageMagick as an option ("[0]", "%d", "format:") and the coder is the one we name.
class OpenFile {
public:
    explicit OpenFile(const std::filesystem::path& file)
        : m_fd(open(file.c_str(), O_RDONLY | O_CLOEXEC))
    {
    }
    ~OpenFile()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    bool isOpen() const { return m_fd >= 0; }
    // The first image only: a Photoshop document's composite, without its layers.
    std::string magickPath(const char* coder) const
    {
        return std::string(coder) + ":/proc/self/fd/" + std::to_string(m_fd) + "[0]";
    }

private:
    int m_fd;
};

// The indexed document with its header saying gray: ImageMagick then reads the index channel
// and applies the palette of the colour mode data, which it reads for every mode.
bool indexedAsGrayBlob(const std::filesystem::path& file, Magick::Blob& blob, std::string* reason)
{
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxIndexedFileBytes) {
        setReason(reason, ec ? "cannot read the file" : "the file is too large");
        return false;
    }
    // Handed to the blob without a copy; it frees the bytes with delete[].
    std::unique_ptr<char[]> bytes(new char[static_cast<size_t>(size)]);
    std::ifstream in(file, std::ios::binary);
    in.read(bytes.get(), static_cast<std::streamsize>(size));
    if (in.gcount() != static_cast<std::streamsize>(size) || size < kPsdHeaderBytes) {
        setReason(reason, "cannot read the file");
        return false;
    }
    bytes[kPsdModeOffset] = 0;
    bytes[kPsdModeOffset + 1] = kPsdGray;
    blob.updateNoCopy(bytes.release(), static_cast<size_t>(size), Magick::Blob::NewAllocator);
    return true;
}

struct Reading {
    MagickSource kind = MagickSource::None;
    PsdHeader psd;
    bool indexed = false;
};

// Reads (or pings) the first image into `image`. Warnings that say the data is damaged fail the
// read; others (unknown TIFF tags, say) do not, since the image is whole.
bool readImage(const std::filesystem::path& file, const Reading& reading, bool ping,
    Magick::Image& image, std::string* reason)
{
    startMagick();
    const char* coder = reading.kind == MagickSource::Photoshop ? "PSD" : "TIFF";
    try {
        if (reading.indexed) {
            Magick::Blob blob;
            if (!indexedAsGrayBlob(file, blob, reason))
                return false;
            image.magick(coder);
            image.subImage(0);
            image.subRange(1);
            if (ping)
                image.ping(blob);
            else
                image.read(blob);
        } else {
            const OpenFile opened(file);
            if (!opened.isOpen()) {
                setReason(reason, "cannot open the file");
                return false;
            }
            if (ping)
                image.ping(opened.magickPath(coder));
            else
                image.read(opened.magickPath(coder));
        }
    } catch (const Magick::WarningCorruptImage& warning) {
        setReason(reason, "the file is damaged: " + magickText(warning));
        return false;
    } catch (const Magick::Warning&) {
        // The image was read; the warning concerns something beside it.
    } catch (const Magick::ErrorResourceLimit& error) {
        setReason(reason, "the image is too large to decode: " + magickText(error));
        return false;
    } catch (const Magick::ErrorCorruptImage& error) {
        setReason(reason, "the file is damaged: " + magickText(error));
        return false;
    } catch (const std::exception& error) {
        // ImageMagick reports a side beyond its limits as an image error.
        const std::string text = magickText(error);
        const bool limit = text.find("exceeds limit") != std::string::npos
            || text.find("resources exhausted") != std::string::npos;
        setReason(reason, limit ? "the image is too large to decode: " + text : text);
        return false;
    }
    if (image.columns() == 0 || image.rows() == 0) {
        setReason(reason, "the image has no pixels");
        return false;
    }
    return true;
}

bool prepare(
    const std::filesystem::path& file, MagickSource kind, Reading& reading, std::string* reason)
{
    reading.kind = kind;
    if (kind == MagickSource::Photoshop) {
        if (!readPsdHeader(file, reading.psd)) {
            setReason(reason, "the Photoshop header cannot be read");
            return false;
        }
        reading.indexed = reading.psd.mode == kPsdIndexed;
    } else if (kind != MagickSource::FloatTiff) {
        setReason(reason, "not a file for ImageMagick");
        return false;
    }
    return true;
}

// Dots per inch of the image; 72 when it records none. A resolution without a unit is
// ImageMagick's default, or a TIFF's aspect ratio (ResolutionUnit 1): no resolution.
void readDensity(const Magick::Image& image, double& dpiX, double& dpiY)
{
    const MagickCore::Image* core = image.constImage();
    double x = core->x_resolution;
    double y = core->y_resolution;
    if (core->units == MagickCore::PixelsPerCentimeterResolution) {
        x *= 2.54;
        y *= 2.54;
    }
    if (core->units != MagickCore::PixelsPerInchResolution
        && core->units != MagickCore::PixelsPerCentimeterResolution)
        x = y = 0.0;
    if (x > 0.0 && y > 0.0 && std::isfinite(x) && std::isfinite(y)) {
        dpiX = x;
        dpiY = y;
    } else {
        dpiX = dpiY = 72.0;
    }
}

// ImageMagick's own limits (ours, or the system policy's where lower), checked on the header so
// that the reason is plain and nothing is allocated.
bool magickAllows(const Magick::Image& image, std::string* reason)
{
    const MagickCore::MagickSizeType width
        = MagickCore::GetMagickResourceLimit(MagickCore::WidthResource);
    const MagickCore::MagickSizeType height
        = MagickCore::GetMagickResourceLimit(MagickCore::HeightResource);
    if (image.columns() > width || image.rows() > height) {
        setReason(reason,
            "the image is too large to decode (" + std::to_string(image.columns()) + " × "
                + std::to_string(image.rows()) + " pixels; ImageMagick reads at most "
                + std::to_string(width) + " × " + std::to_string(height) + ")");
        return false;
    }
    return true;
}

bool withinLimit(const Magick::Image& image, uint64_t maxPixels, std::string* reason)
{
    const uint64_t width = image.columns();
    const uint64_t height = image.rows();
    if (width * height > maxPixels || width > VIPS_MAX_COORD || height > VIPS_MAX_COORD) {
        setReason(reason,
            "the image is too large (" + std::to_string(width) + " × " + std::to_string(height)
                + " pixels; the limit is " + std::to_string(maxPixels / 1'000'000)
                + " megapixels)");
        return false;
    }
    return true;
}

void freePixels(VipsImage*, void* data)
{
    g_free(data);
}

// The layout the pixels are exported in.
struct Layout {
    std::string map; // ImageMagick's channel letters
    VipsBandFormat format = VIPS_FORMAT_UCHAR;
    VipsInterpretation interpretation = VIPS_INTERPRETATION_sRGB;
};

Layout layoutFor(Magick::Image& image, const Reading& reading)
{
    Layout layout;
    int depth = 8;
    if (reading.kind == MagickSource::FloatTiff)
        depth = 32;
    else
        depth = reading.psd.depth <= 8 ? 8 : reading.psd.depth <= 16 ? 16 : 32;
    layout.format = depth == 8 ? VIPS_FORMAT_UCHAR
        : depth == 16          ? VIPS_FORMAT_USHORT
                               : VIPS_FORMAT_FLOAT;

    const MagickCore::ColorspaceType space = image.colorSpace();
    if (reading.indexed) {
        layout.map = "RGB";
    } else if (space == MagickCore::CMYKColorspace) {
        layout.map = "CMYK";
        // libvips has no floating-point CMYK.
        if (layout.format == VIPS_FORMAT_FLOAT)
            layout.format = VIPS_FORMAT_USHORT;
    } else if (space == MagickCore::GRAYColorspace && layout.format != VIPS_FORMAT_FLOAT) {
        layout.map = "R"; // gray is stored in every colour channel; R is exact where I rounds
    } else {
        if (space != MagickCore::sRGBColorspace && space != MagickCore::RGBColorspace
            && space != MagickCore::GRAYColorspace && space != MagickCore::TransparentColorspace)
            image.colorSpace(MagickCore::sRGBColorspace); // Lab, multichannel...
        layout.map = "RGB";
    }
    if (image.matte())
        layout.map += "A";

    const bool gray = layout.map[0] == 'R' && (layout.map.size() == 1 || layout.map[1] == 'A');
    if (layout.map.rfind("CMYK", 0) == 0)
        layout.interpretation = VIPS_INTERPRETATION_CMYK;
    else if (gray)
        layout.interpretation = layout.format == VIPS_FORMAT_USHORT ? VIPS_INTERPRETATION_GREY16
                                                                    : VIPS_INTERPRETATION_B_W;
    else if (layout.format == VIPS_FORMAT_FLOAT)
        layout.interpretation = VIPS_INTERPRETATION_scRGB; // 32-bit documents are linear
    else
        layout.interpretation = layout.format == VIPS_FORMAT_USHORT ? VIPS_INTERPRETATION_RGB16
                                                                    : VIPS_INTERPRETATION_sRGB;
    return layout;
}

std::vector<uint8_t> profileBytes(Magick::Image& image, const char* name)
{
    const Magick::Blob blob = image.profile(name);
    const auto* data = static_cast<const uint8_t*>(blob.data());
    return data ? std::vector<uint8_t>(data, data + blob.length()) : std::vector<uint8_t>();
}

void setBlob(vips::VImage& image, const char* name, const std::vector<uint8_t>& bytes)
{
    if (!bytes.empty())
        vips_image_set_blob_copy(image.get_image(), name, bytes.data(), bytes.size());
}

// The metadata blocks in the form libvips' savers write them.
void attachMetadata(const std::filesystem::path& file, const Reading& reading, Magick::Image& image,
    vips::VImage& out)
{
    setBlob(out, VIPS_META_ICC_NAME, profileBytes(image, "icc"));
    setBlob(out, VIPS_META_XMP_NAME, profileBytes(image, "xmp"));
    setBlob(out, VIPS_META_IPTC_NAME, profileBytes(image, "iptc"));

    std::vector<uint8_t> exif;
    if (reading.kind == MagickSource::FloatTiff)
        exif = ReadExifFromTiffFile(file);
    else
        exif = profileBytes(image, "exif");
    static constexpr uint8_t kPrefix[] = { 'E', 'x', 'i', 'f', 0, 0 };
    if (!exif.empty()
        && (exif.size() < sizeof kPrefix || std::memcmp(exif.data(), kPrefix, sizeof kPrefix)))
        exif.insert(exif.begin(), std::begin(kPrefix), std::end(kPrefix));
    setBlob(out, VIPS_META_EXIF_NAME, exif);
    const int orientation = exif.empty() ? 0 : ExifOrientation(exif);
    if (orientation != 0)
        out.set(VIPS_META_ORIENTATION, orientation);
}

// A Photoshop composite with transparency is stored blended with white by its alpha.
// ImageMagick takes the white back out of RGB composites only; this does it for the others:
// gray, where white is the top value, and CMYK, where it is no ink. Fully transparent pixels
// keep what is stored. Other writers (ImageMagick's among them) store the colour straight: such
// a composite is known by a fully transparent pixel that is not white, and is left as it is.
vips::VImage unblendFromWhite(const vips::VImage& image, bool cmyk)
{
    const double top = image.format() == VIPS_FORMAT_UCHAR ? 255.0
        : image.format() == VIPS_FORMAT_USHORT             ? 65535.0
                                                           : 1.0;
    const int colourBands = image.bands() - 1;
    const vips::VImage colour = image.extract_band(0, vips::VImage::option()->set("n", colourBands))
                                    .cast(VIPS_FORMAT_DOUBLE);
    const vips::VImage alpha = image[colourBands].cast(VIPS_FORMAT_DOUBLE);
    const vips::VImage distanceFromWhite = cmyk ? colour.abs() : (colour - top).abs();
    const vips::VImage transparent = alpha == 0.0;
    if (transparent.max() > 0.0
        && transparent.ifthenelse(distanceFromWhite, 0.0).bandmean().max() > 0.0)
        return image;
    const vips::VImage safeAlpha = (alpha == 0.0).ifthenelse(1.0, alpha);
    const vips::VImage straight
        = cmyk ? colour * top / safeAlpha : (colour - top + alpha) * top / safeAlpha;
    const vips::VImage kept = (alpha == 0.0).ifthenelse(colour, straight);
    const vips::VImage clipped = vips_band_format_isfloat(image.format())
        ? kept
        : (kept < 0.0).ifthenelse(0.0, (kept > top).ifthenelse(top, kept));
    return clipped.cast(image.format())
        .bandjoin(image[colourBands])
        .copy(vips::VImage::option()->set("interpretation", image.interpretation()));
}

} // namespace

MagickSource MagickSourceKind(const std::filesystem::path& file)
{
    PsdHeader header;
    if (readPsdHeader(file, header))
        return MagickSource::Photoshop;
    if (isHalfFloatTiff(file))
        return MagickSource::FloatTiff;
    return MagickSource::None;
}

bool PingMagickSource(
    const std::filesystem::path& file, MagickSource kind, MagickHeader& out, std::string* reason)
{
    out = MagickHeader {};
    Reading reading;
    if (!prepare(file, kind, reading, reason))
        return false;
    Magick::Image image;
    if (!readImage(file, reading, true, image, reason) || !magickAllows(image, reason))
        return false;
    out.width = static_cast<int>(std::min<size_t>(image.columns(), INT32_MAX));
    out.height = static_cast<int>(std::min<size_t>(image.rows(), INT32_MAX));
    readDensity(image, out.dpiX, out.dpiY);
    return true;
}

bool ReadMagickSource(const std::filesystem::path& file, MagickSource kind, uint64_t maxPixels,
    vips::VImage& out, std::string* reason)
{
    Reading reading;
    if (!prepare(file, kind, reading, reason))
        return false;
    {
        Magick::Image header;
        if (!readImage(file, reading, true, header, reason)
            || !withinLimit(header, maxPixels, reason) || !magickAllows(header, reason))
            return false;
    }
    if (kind == MagickSource::Photoshop && !psdCompositeComplete(file, reading.psd)) {
        setReason(reason, "the file is truncated");
        return false;
    }
    Magick::Image image;
    if (!readImage(file, reading, false, image, reason) || !withinLimit(image, maxPixels, reason))
        return false;

    try {
        const bool unblended = image.colorSpace() == MagickCore::sRGBColorspace;
        const Layout layout = layoutFor(image, reading);
        const size_t width = image.columns();
        const size_t height = image.rows();
        const size_t bands = layout.map.size();
        const size_t sampleBytes = vips_format_sizeof(layout.format);
        const size_t bytes = width * height * bands * sampleBytes;
        void* pixels = g_try_malloc(bytes);
        if (!pixels) {
            setReason(reason, "out of memory");
            return false;
        }
        const MagickCore::StorageType storage = layout.format == VIPS_FORMAT_UCHAR
            ? MagickCore::CharPixel
            : layout.format == VIPS_FORMAT_USHORT ? MagickCore::ShortPixel
                                                  : MagickCore::FloatPixel;
        try {
            image.write(0, 0, width, height, layout.map, storage, pixels);
        } catch (const Magick::Warning&) {
            // The pixels were exported.
        } catch (...) {
            g_free(pixels);
            throw;
        }

        VipsImage* memory = vips_image_new_from_memory(pixels, bytes, static_cast<int>(width),
            static_cast<int>(height), static_cast<int>(bands), layout.format);
        if (!memory) {
            g_free(pixels);
            setReason(reason, "out of memory");
            vips_error_clear();
            return false;
        }
        g_signal_connect(memory, "postclose", G_CALLBACK(freePixels), pixels);
        out = vips::VImage(memory).copy(
            vips::VImage::option()->set("interpretation", layout.interpretation));
        if (reading.kind == MagickSource::Photoshop && image.matte() && !unblended)
            out = unblendFromWhite(out, layout.interpretation == VIPS_INTERPRETATION_CMYK);
        attachMetadata(file, reading, image, out);
        // After the metadata: libvips takes an attached EXIF block's resolution as the image's,
        // also when its unit is "none". The resolution is ImageMagick's, as when only the header
        // is read.
        double dpiX = 72.0;
        double dpiY = 72.0;
        readDensity(image, dpiX, dpiY);
        out = out.copy(vips::VImage::option()
                           ->set("xres", dpiX / kMillimetresPerInch)
                           ->set("yres", dpiY / kMillimetresPerInch));
    } catch (const vips::VError& error) {
        setReason(reason, error.what());
        vips_error_clear();
        return false;
    } catch (const std::bad_alloc&) {
        setReason(reason, "out of memory");
        return false;
    } catch (const std::exception& error) {
        setReason(reason, magickText(error));
        return false;
    }
    return true;
}
