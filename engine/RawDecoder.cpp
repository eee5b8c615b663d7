// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawDecoder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <libraw/libraw.h>
#include <memory>
#include <string_view>

namespace {

// Camera raws carry no print density; 72 dpi is the customary stand-in.
constexpr double kPixelsPerMillimetre = 72.0 / 25.4;

// Decoders may read a few bytes past the end while filling their bit buffers; more than this is
// a truncated file.
constexpr uint64_t kTolerableMissingBytes = 4096;

constexpr std::string_view kRawExtensions[] = { "3fr", "ari", "arw", "bay", "braw", "cr2", "cr3",
    "crw", "cap", "data", "dcs", "dcr", "dng", "drf", "eip", "erf", "fff", "gpr", "iiq", "k25",
    "kdc", "mdc", "mef", "mos", "mrw", "nef", "nrw", "obm", "orf", "pef", "ptx", "pxn", "r3d",
    "raf", "raw", "rwl", "rw2", "rwz", "sr2", "srf", "srw", "sti", "x3f" };

// A file stream that notes when LibRaw, while unpacking, looks for pixel data that is not in the
// file. LibRaw fills such gaps with black and reports success (a DNG whose tile offsets point past
// the end "decodes" to a blank 12-megapixel image), so this is the only way to tell.
class WatchedFileStream final : public LibRaw_bigfile_datastream {
public:
    explicit WatchedFileStream(const std::filesystem::path& file)
        : LibRaw_bigfile_datastream(file.c_str())
    {
    }

    int read(void* buffer, size_t size, size_t count) override
    {
        const int got = LibRaw_bigfile_datastream::read(buffer, size, count);
        if (m_watching && got >= 0 && static_cast<size_t>(got) < count)
            m_missingBytes += (count - static_cast<size_t>(got)) * size;
        return got;
    }

    int seek(INT64 offset, int whence) override
    {
        if (m_watching) {
            const INT64 base = whence == SEEK_CUR ? tell() : whence == SEEK_END ? size() : 0;
            if (offset > size() - base)
                m_seekPastEnd = true;
        }
        return LibRaw_bigfile_datastream::seek(offset, whence);
    }

    void startWatching() { m_watching = true; }
    bool dataMissing() const { return m_seekPastEnd || m_missingBytes > kTolerableMissingBytes; }

private:
    // Atomic because some LibRaw decoders read from several OpenMP threads.
    std::atomic<bool> m_watching { false };
    std::atomic<bool> m_seekPastEnd { false };
    std::atomic<uint64_t> m_missingBytes { 0 };
};

// What the first bytes of a file say it is, as far as the choice of LibRaw goes.
enum class Signature {
    Unknown,
    OtherImage, // JPEG, PNG, GIF, WebP, JPEG 2000, JPEG XL, HEIF/AVIF, Photoshop, OpenEXR, ICNS
    Tiff, // a plain TIFF header, which many raw formats share
    RawTiff, // a TIFF header that says camera raw: CR2, DNG
    Raw, // a raw format's own signature
};

// How many bytes of the start of a file the signatures need.
constexpr size_t kSignatureBytes = 16;
// The first directory of a TIFF file is looked for a DNG version within this many entries.
constexpr uint16_t kMaxDirectoryEntries = 1024;
constexpr uint16_t kDngVersionTag = 0xC612;

bool startsWith(const std::array<uint8_t, kSignatureBytes>& head, size_t offset, const char* text,
    size_t length)
{
    return offset + length <= head.size() && std::memcmp(head.data() + offset, text, length) == 0;
}

uint32_t tiffNumber(const uint8_t* data, int size, bool bigEndian)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= uint32_t(data[bigEndian ? i : size - 1 - i]) << (8 * (size - 1 - i));
    return value;
}

// Whether the first directory of a TIFF file has a DNG version, which every DNG has there.
bool firstDirectoryHasDngVersion(
    std::ifstream& in, const std::array<uint8_t, kSignatureBytes>& head, bool bigEndian)
{
    in.clear();
    in.seekg(std::streamoff(tiffNumber(head.data() + 4, 4, bigEndian)));
    uint8_t count[2] = {};
    if (!in.read(reinterpret_cast<char*>(count), 2))
        return false;
    const uint16_t entries = std::min<uint16_t>(
        static_cast<uint16_t>(tiffNumber(count, 2, bigEndian)), kMaxDirectoryEntries);
    for (uint16_t i = 0; i < entries; ++i) {
        uint8_t entry[12] = {};
        if (!in.read(reinterpret_cast<char*>(entry), sizeof entry))
            return false;
        if (tiffNumber(entry, 2, bigEndian) == kDngVersionTag)
            return true;
    }
    return false;
}

Signature signatureOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::array<uint8_t, kSignatureBytes> head {};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    if (in.gcount() < 4)
        return Signature::Unknown;
    const auto at = [&head](size_t offset, const char* text) {
        return startsWith(head, offset, text, std::strlen(text));
    };
    // ISO base media files: a CR3 is a raw, the rest (HEIC, AVIF...) are not.
    if (at(4, "ftyp"))
        return at(8, "crx ") ? Signature::Raw : Signature::OtherImage;
    if (at(0, "FUJIFILM") || at(0, "FOVb") || startsWith(head, 0, "\0MRM", 4) || at(0, "IIRO")
        || at(0, "IIRS") || at(0, "MMOR") || startsWith(head, 0, "IIU\0", 4) || at(6, "HEAPCCDR"))
        return Signature::Raw;
    const bool little = startsWith(head, 0, "II*\0", 4);
    const bool big = startsWith(head, 0, "MM\0*", 4);
    if (little || big) {
        if (in.gcount() < 8)
            return Signature::Unknown;
        if (at(8, "CR\x02") || firstDirectoryHasDngVersion(in, head, big))
            return Signature::RawTiff;
        return Signature::Tiff;
    }
    if (startsWith(head, 0, "\xFF\xD8\xFF", 3) || at(0, "\x89PNG\r\n\x1A\n") || at(0, "GIF87a")
        || at(0, "GIF89a") || (at(0, "RIFF") && at(8, "WEBP"))
        || startsWith(head, 0, "\0\0\0\x0CjP  \r\n\x87\n", 12) || at(0, "\xFF\x4F\xFF\x51")
        || at(0, "\xFF\x0A") || startsWith(head, 0, "\0\0\0\x0CJXL \r\n\x87\n", 12) || at(0, "8BPS")
        || at(0, "\x76\x2F\x31\x01") || at(0, "icns"))
        return Signature::OtherImage;
    return Signature::Unknown;
}

bool hasTiffExtension(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return extension == ".tif" || extension == ".tiff";
}

struct MemImageDeleter {
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

bool fail(std::string* reason, const std::string& message)
{
    if (reason)
        *reason = message;
    return false;
}

bool failLibRaw(std::string* reason, const std::filesystem::path& file, const char* step, int code)
{
    return fail(reason,
        "Cannot " + std::string(step) + " camera raw file " + file.filename().string() + ": "
            + libraw_strerror(code));
}

std::unique_ptr<LibRaw> newLibRaw()
{
    // Without these flags LibRaw prints data and memory errors to stderr itself.
    return std::make_unique<LibRaw>(
        LIBRAW_OPIONS_NO_MEMERR_CALLBACK | LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
}

// Opens `file` in `raw` through `stream`, which must outlive the use of `raw`. `unrecognised`,
// when given, says whether a failure is LibRaw not taking the content for a camera raw.
bool openRaw(LibRaw& raw, WatchedFileStream& stream, const std::filesystem::path& file,
    std::string* reason, bool* unrecognised = nullptr)
{
    if (!stream.valid())
        return fail(reason, "Cannot open camera raw file " + file.string());
    const int code = raw.open_datastream(&stream);
    if (unrecognised)
        *unrecognised = code == LIBRAW_FILE_UNSUPPORTED
            || (code == LIBRAW_SUCCESS
                && (raw.imgdata.sizes.width == 0 || raw.imgdata.sizes.height == 0));
    if (code != LIBRAW_SUCCESS)
        return failLibRaw(reason, file, "read", code);
    if (raw.imgdata.sizes.width == 0 || raw.imgdata.sizes.height == 0)
        return fail(reason, "Camera raw file " + file.filename().string() + " has no image");
    return true;
}

// The size dcraw_make_mem_image will produce: half size, non-square pixels, Fuji's 45° sensor
// layout and the camera's rotation are all applied by adjust_sizes_info_only. That call leaves
// LibRaw unfit for unpacking, so the file must be opened again afterwards.
void developedSize(LibRaw& raw, bool halfSize, int& width, int& height)
{
    raw.imgdata.params.half_size = halfSize ? 1 : 0;
    raw.adjust_sizes_info_only();
    width = raw.imgdata.sizes.iwidth;
    height = raw.imgdata.sizes.iheight;
}

bool developRaw(const std::filesystem::path& file, bool halfSize, uint64_t maxPixels,
    vips::VImage& out, std::string* reason)
{
    const std::string name = file.filename().string();
    {
        WatchedFileStream stream(file);
        const auto raw = newLibRaw();
        if (!openRaw(*raw, stream, file, reason))
            return false;
        int width = 0;
        int height = 0;
        developedSize(*raw, halfSize, width, height);
        if (width <= 0 || height <= 0)
            return fail(reason, "Camera raw file " + name + " has no image");
        if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > maxPixels)
            return fail(reason,
                "Camera raw file " + name + " develops to " + std::to_string(width) + "x"
                    + std::to_string(height) + " pixels, more than the limit of "
                    + std::to_string(maxPixels));
        raw->recycle();
    }

    WatchedFileStream stream(file);
    const auto raw = newLibRaw();
    if (!openRaw(*raw, stream, file, reason))
        return false;
    libraw_output_params_t& params = raw->imgdata.params;
    params.use_camera_wb = 1;
    params.output_color = 1; // sRGB
    params.output_bps = 8;
    params.half_size = halfSize ? 1 : 0;

    stream.startWatching();
    int code = raw->unpack();
    if (code != LIBRAW_SUCCESS)
        return failLibRaw(reason, file, "unpack", code);
    if (stream.dataMissing())
        return fail(reason, "Camera raw file " + name + " is truncated: its pixel data is missing");
    code = raw->dcraw_process();
    if (code != LIBRAW_SUCCESS)
        return failLibRaw(reason, file, "develop", code);

    code = LIBRAW_SUCCESS;
    const std::unique_ptr<libraw_processed_image_t, MemImageDeleter> image(
        raw->dcraw_make_mem_image(&code));
    if (!image || code != LIBRAW_SUCCESS)
        return failLibRaw(
            reason, file, "develop", code != LIBRAW_SUCCESS ? code : LIBRAW_UNSPECIFIED_ERROR);
    const uint64_t pixels = static_cast<uint64_t>(image->width) * image->height;
    if (image->type != LIBRAW_IMAGE_BITMAP || image->bits != 8
        || (image->colors != 1 && image->colors != 3) || pixels == 0
        || image->data_size != pixels * image->colors)
        return fail(reason, "Camera raw file " + name + " developed to an unexpected pixel layout");
    if (pixels > maxPixels)
        return fail(reason,
            "Camera raw file " + name + " develops to more than the limit of "
                + std::to_string(maxPixels) + " pixels");

    // Copy, so that nothing refers to LibRaw's memory once it is freed below.
    VipsImage* copy = vips_image_new_from_memory_copy(image->data, image->data_size, image->width,
        image->height, image->colors, VIPS_FORMAT_UCHAR);
    if (!copy) {
        vips::VError error;
        vips_error_clear();
        throw error;
    }
    out = vips::VImage(copy).copy(
        vips::VImage::option()
            ->set("interpretation",
                image->colors == 1 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB)
            ->set("xres", kPixelsPerMillimetre)
            ->set("yres", kPixelsPerMillimetre));
    return true;
}

} // namespace

bool IsCameraRawPath(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    if (extension.size() < 2)
        return false;
    extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return std::find(std::begin(kRawExtensions), std::end(kRawExtensions), extension)
        != std::end(kRawExtensions);
}

CameraRawRoute CameraRawRouteFor(const std::filesystem::path& file)
{
    switch (signatureOf(file)) {
    case Signature::OtherImage:
        return CameraRawRoute::None;
    case Signature::Raw:
        return CameraRawRoute::Only;
    case Signature::RawTiff:
        return CameraRawRoute::First;
    case Signature::Tiff:
        // A TIFF under its own name is a TIFF; under another name it may be a camera's.
        return IsCameraRawPath(file) || !hasTiffExtension(file) ? CameraRawRoute::First
                                                                : CameraRawRoute::None;
    case Signature::Unknown:
        break;
    }
    return IsCameraRawPath(file) ? CameraRawRoute::First : CameraRawRoute::None;
}

bool ProbeCameraRaw(const std::filesystem::path& file, int& width, int& height, std::string* reason,
    bool* unrecognised)
{
    if (unrecognised)
        *unrecognised = false;
    try {
        WatchedFileStream stream(file);
        const auto raw = newLibRaw();
        if (!openRaw(*raw, stream, file, reason, unrecognised))
            return false;
        int developedWidth = 0;
        int developedHeight = 0;
        developedSize(*raw, false, developedWidth, developedHeight);
        raw->recycle();
        if (developedWidth <= 0 || developedHeight <= 0)
            return fail(reason, "Camera raw file " + file.filename().string() + " has no image");
        width = developedWidth;
        height = developedHeight;
        return true;
    } catch (const std::exception& e) {
        return fail(
            reason, "Cannot read camera raw file " + file.filename().string() + ": " + e.what());
    }
}

bool DecodeCameraRaw(const std::filesystem::path& file, bool halfSize, uint64_t maxPixels,
    vips::VImage& out, std::string* reason)
{
    try {
        return developRaw(file, halfSize, maxPixels, out, reason);
    } catch (const vips::VError& e) {
        return fail(
            reason, "Cannot decode camera raw file " + file.filename().string() + ": " + e.what());
    } catch (const std::exception& e) {
        return fail(
            reason, "Cannot decode camera raw file " + file.filename().string() + ": " + e.what());
    }
}
