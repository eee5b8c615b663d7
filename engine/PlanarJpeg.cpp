// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlanarJpeg.h"

#include "ImageConversionContext.h"
#include "JpegErrors.h"
#include "RenderImage.h"
#include "SourceLoader.h"
#include "VipsErrorText.h"
#include "WriteConvertedImage.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <jpeglib.h>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

// libvips' JPEG saver rebuilds the EXIF block with this function just before writing it: the
// resolution, the pixel dimensions, the orientation and the fields EXIF requires (a fresh block
// when the image has none). Calling it gives this route the very block the normal route writes.
// libvips 8.14 exports it but does not declare it in its installed headers; with any other
// version this route stands aside and the normal one writes the file.
#if VIPS_MAJOR_VERSION == 8 && VIPS_MINOR_VERSION == 14
extern "C" int vips__exif_update(VipsImage* image);
#define KESTRANE_LIBVIPS_EXIF_UPDATE 1
#endif

namespace {

// The largest reduction left to libswscale after decoding: its filters have at most 256 taps.
constexpr double kMaxResampledReduction = 20.0;

// A JPEG marker holds at most 65533 bytes of data. libvips leaves out or splits blocks near
// that size; such rare files go the normal route rather than copying those rules here.
constexpr size_t kMaxMarkerBlock = 60000;
constexpr char kXmpNamespace[] = "http://ns.adobe.com/xap/1.0/"; // written with its NUL
constexpr size_t kIccChunkBytes = 65519;

bool enabledFromEnvironment()
{
    const char* value = std::getenv("KESTRANE_PLANAR_JPEG");
    return !(value && std::strcmp(value, "0") == 0);
}

std::atomic<bool> g_enabled { enabledFromEnvironment() };
std::atomic<uint64_t> g_writeCount { 0 };

int dctScaledSize(const jpeg_component_info& component)
{
#if JPEG_LIB_VERSION >= 70
    return component.DCT_v_scaled_size;
#else
    return component.DCT_scaled_size;
#endif
}

// One component as libjpeg hands it out: whole blocks of whole MCU rows, of which the top-left
// width × height samples are the picture. `data` holds one iMCU row of it at a time.
struct Plane {
    std::unique_ptr<uint8_t[]> data;
    size_t stride = 0;
    size_t rows = 0; // in all iMCU rows
    int width = 0;
    int height = 0;
    int rowsPerIMCU = 0; // rows delivered by one jpeg_read_raw_data call
    // Samples across and down one MCU: the plane's density relative to the other planes.
    int mcuSamplesAcross = 0;
    int mcuSamplesDown = 0;
};

class PlanarDecoder {
public:
    PlanarDecoder() = default;
    PlanarDecoder(const PlanarDecoder&) = delete;
    PlanarDecoder& operator=(const PlanarDecoder&) = delete;
    ~PlanarDecoder()
    {
        if (m_created)
            jpeg_destroy_decompress(&m_cinfo);
        if (m_file)
            std::fclose(m_file);
    }

    // Reads the header. False when the file cannot be read or libjpeg finds damage.
    bool readHeader(const char* file)
    {
        m_file = std::fopen(file, "rb");
        if (!m_file)
            return false;
        m_cinfo.err = InitJpegErrorManager(m_errors);
        if (setjmp(m_errors.jump))
            return false;
        jpeg_create_decompress(&m_cinfo);
        m_created = true;
        jpeg_stdio_src(&m_cinfo, m_file);
        return jpeg_read_header(&m_cinfo, TRUE) == JPEG_HEADER_OK && m_errors.pub.num_warnings == 0;
    }

    // An 8-bit YCbCr image sampled 4:2:0, 4:2:2 or 4:4:4, of the expected size.
    bool isPlainYCbCr(int width, int height) const
    {
        const jpeg_component_info* c = m_cinfo.comp_info;
        const bool chromaFull = c[1].h_samp_factor == 1 && c[1].v_samp_factor == 1
            && c[2].h_samp_factor == 1 && c[2].v_samp_factor == 1;
        const int h = c[0].h_samp_factor;
        const int v = c[0].v_samp_factor;
        const bool lumaKnown = (h == 1 && v == 1) || (h == 2 && v == 1) || (h == 2 && v == 2);
        return m_cinfo.num_components == 3 && m_cinfo.jpeg_color_space == JCS_YCbCr
            && m_cinfo.data_precision == 8 && chromaFull && lumaKnown
            && m_cinfo.image_width == static_cast<JDIMENSION>(width)
            && m_cinfo.image_height == static_cast<JDIMENSION>(height);
    }

    // Starts decoding the stored planes at 1/`shrink` size (1, 2, 4 or 8).
    bool start(int shrink)
    {
        if (setjmp(m_errors.jump))
            return false;
        m_cinfo.raw_data_out = TRUE;
        m_cinfo.scale_num = 1;
        m_cinfo.scale_denom = static_cast<unsigned>(shrink);
        m_cinfo.dct_method = JDCT_ISLOW;
        return jpeg_start_decompress(&m_cinfo) && m_errors.pub.num_warnings == 0;
    }

    // The planes' sizes once decoding has started; false when they are not what the raw
    // interface promises (which would make the reads below run off the buffers).
    bool planeLayout(Plane planes[3]) const
    {
        const int mcuColumns
            = static_cast<int>((m_cinfo.image_width + 8u * m_cinfo.max_h_samp_factor - 1)
                / (8u * m_cinfo.max_h_samp_factor));
        for (int i = 0; i < 3; ++i) {
            const jpeg_component_info& c = m_cinfo.comp_info[i];
            const int scaled = dctScaledSize(c);
            Plane& plane = planes[i];
            plane.rowsPerIMCU = c.v_samp_factor * scaled;
            plane.mcuSamplesAcross = c.h_samp_factor * scaled;
            plane.mcuSamplesDown = c.v_samp_factor * scaled;
            plane.stride = static_cast<size_t>(mcuColumns) * c.h_samp_factor * scaled;
            plane.rows = static_cast<size_t>(m_cinfo.total_iMCU_rows) * plane.rowsPerIMCU;
            plane.width = static_cast<int>(c.downsampled_width);
            plane.height = static_cast<int>(c.downsampled_height);
            if (scaled < 1 || scaled > 8 || plane.rowsPerIMCU > kMaxRows || plane.width < 1
                || plane.height < 1 || static_cast<size_t>(plane.width) > plane.stride
                || static_cast<size_t>(plane.height) > plane.rows)
                return false;
        }
        return m_cinfo.max_v_samp_factor * m_cinfo.min_DCT_scaled_size == planes[0].rowsPerIMCU;
    }

    // Decodes one iMCU row after another into the planes' buffers and hands each to
    // `sink(plane, firstRow)`, which may throw. False on any error or warning.
    template <typename Sink> bool read(Plane planes[3], Sink&& sink)
    {
        for (int i = 0; i < 3; ++i) {
            for (int r = 0; r < planes[i].rowsPerIMCU; ++r)
                m_rows[i][r] = planes[i].data.get() + static_cast<size_t>(r) * planes[i].stride;
            m_components[i] = m_rows[i];
        }
        if (setjmp(m_errors.jump))
            return false;
        const JDIMENSION lines = static_cast<JDIMENSION>(planes[0].rowsPerIMCU);
        for (JDIMENSION row = 0; row < m_cinfo.total_iMCU_rows; ++row) {
            if (jpeg_read_raw_data(&m_cinfo, m_components, lines) != lines
                || m_errors.pub.num_warnings != 0)
                return false;
            for (int i = 0; i < 3; ++i)
                sink(i, static_cast<int>(row) * planes[i].rowsPerIMCU);
        }
        jpeg_finish_decompress(&m_cinfo);
        return m_errors.pub.num_warnings == 0;
    }

private:
    static constexpr int kMaxRows = 16;
    jpeg_decompress_struct m_cinfo {};
    JpegErrorManager m_errors {};
    std::FILE* m_file = nullptr;
    bool m_created = false;
    JSAMPROW m_rows[3][kMaxRows] {};
    JSAMPARRAY m_components[3] {};
};

void writeMarker(j_compress_ptr cinfo, int marker, const std::vector<uint8_t>& data)
{
    if (!data.empty())
        jpeg_write_marker(cinfo, marker, data.data(), static_cast<unsigned>(data.size()));
}

// Only trivially destructible objects live in this frame, so leaving it with longjmp is safe.
bool runCompressor(const PlanarJpegImage& image, int quality, JpegMemory& memory, char* message)
{
    jpeg_compress_struct cinfo;
    JpegErrorManager errors;
    cinfo.err = InitJpegErrorManager(errors);

    if (setjmp(errors.jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        jpeg_destroy_compress(&cinfo);
        return false;
    }

    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &memory.buffer, &memory.size);
    cinfo.image_width = image.width;
    cinfo.image_height = image.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_YCbCr;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_YCbCr);
    // libvips' saver always has an EXIF block to write (it makes one when the image has none)
    // and then writes no JFIF marker; the resolution travels in the EXIF block.
    cinfo.write_JFIF_header = FALSE;
    cinfo.raw_data_in = TRUE;
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    for (int i = 1; i < 3; ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    const PlanarJpegMarkers& markers = image.markers;
    writeMarker(&cinfo, JPEG_APP0 + 1, markers.exif);
    writeMarker(&cinfo, JPEG_APP0 + 1, markers.xmp);
    writeMarker(&cinfo, JPEG_APP0 + 13, markers.iptc);
    if (!markers.icc.empty())
        jpeg_write_icc_profile(
            &cinfo, markers.icc.data(), static_cast<unsigned>(markers.icc.size()));

    // One call takes an iMCU row: 16 luma rows and 8 rows of each chroma plane.
    JSAMPROW rows[3][16];
    JSAMPARRAY components[3] = { rows[0], rows[1], rows[2] };
    while (cinfo.next_scanline < cinfo.image_height) {
        const size_t top = cinfo.next_scanline;
        for (int i = 0; i < 3; ++i) {
            const int count = i == 0 ? 16 : 8;
            const size_t first = i == 0 ? top : top / 2;
            auto* base = static_cast<uint8_t*>(image.planes[i].data.get());
            for (int r = 0; r < count; ++r)
                rows[i][r] = base + (first + r) * image.planes[i].stride;
        }
        jpeg_write_raw_data(&cinfo, components, 16);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

std::vector<uint8_t> blobOf(const vips::VImage& image, const char* name)
{
    if (image.get_typeof(name) == 0)
        return {};
    size_t size = 0;
    const auto* data = static_cast<const uint8_t*>(image.get_blob(name, &size));
    return std::vector<uint8_t>(data, data + size);
}

// The markers of the normal route's output. Its final image is made by the same steps from
// the source image, without computing a pixel: resampling and turning it (which carry the
// fields and may swap the resolutions), PrepareMetadata, then libvips' own EXIF update.
// False when libvips would fail, or write a block differently from how it is written here.
bool prepareMarkers(const ImageConversionContext& context, int storedWidth, int storedHeight,
    PlanarJpegMarkers& markers)
{
#ifndef KESTRANE_LIBVIPS_EXIF_UPDATE
    return false;
#else
    vips::VImage image = ResampleTo(*context.sourceImage, storedWidth, storedHeight);
    image = ApplyOrientation(image, context.orientation);
    const vips::VImage prepared = PrepareMetadata(image, CreateDestinationProperties(context));
    if (vips__exif_update(prepared.get_image()) != 0) {
        vips_error_clear();
        return false;
    }
    markers.exif = blobOf(prepared, VIPS_META_EXIF_NAME);
    markers.iptc = blobOf(prepared, VIPS_META_IPTC_NAME);
    markers.icc = blobOf(prepared, VIPS_META_ICC_NAME);
    const std::vector<uint8_t> xmp = blobOf(prepared, VIPS_META_XMP_NAME);
    if (!xmp.empty()) {
        markers.xmp.assign(kXmpNamespace, kXmpNamespace + sizeof kXmpNamespace);
        markers.xmp.insert(markers.xmp.end(), xmp.begin(), xmp.end());
    }
    // A profile for another colour model than RGB is a case libvips may treat its own way.
    const bool iccUsable = markers.icc.empty()
        || (markers.icc.size() > 20 && markers.icc.size() <= 255 * kIccChunkBytes
            && std::memcmp(markers.icc.data() + 16, "RGB ", 4) == 0);
    return markers.exif.size() <= kMaxMarkerBlock && markers.xmp.size() <= kMaxMarkerBlock
        && markers.iptc.size() <= kMaxMarkerBlock && iccUsable;
#endif
}

int roundUp(int value, int multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

struct FreeAligned {
    void operator()(uint8_t* data) const { std::free(data); }
};

// A plane resampled into memory of its own, rows aligned for the vector code that fills them.
struct ResampledPlane {
    std::unique_ptr<uint8_t, FreeAligned> data;
    size_t stride = 0;
    int width = 0;
    int height = 0;

    // The plane as a vips image reading this memory in place: use it while the plane lives.
    vips::VImage image() const
    {
        return vips::VImage::new_from_memory(data.get(), stride * static_cast<size_t>(height),
            static_cast<int>(stride), height, 1, VIPS_FORMAT_UCHAR)
            .extract_area(0, 0, width, height);
    }
};

// Lanczos 3 resampling of the top-left width × height samples of a plane to toWidth ×
// toHeight with libswscale, fed one slice of rows after another as they are decoded, so that
// only a few rows of the source are ever held. Its filters run in vector code, four times as
// fast as libvips' 8-bit reducers in 8.14, and keep far more precision: 72 dB against a
// floating-point Lanczos 3 where those reach 56.
//
// The filters of a scaler take a good part of the work on small files (their coefficients are
// sines), and a batch repeats the same sizes: each thread keeps the last scaler of each plane
// for the next file.
struct CachedScalers {
    SwsContext* planes[3] = {};
    ~CachedScalers()
    {
        for (SwsContext* scaler : planes)
            sws_freeContext(scaler);
    }
};

class PlaneScaler {
public:
    // `plane`: 0 for luma, 1 and 2 for chroma.
    PlaneScaler(int plane, int width, int height, int toWidth, int toHeight)
        : m_height(height)
    {
        static thread_local CachedScalers cache;
        SwsContext*& cached = cache.planes[plane];
        cached = sws_getCachedContext(cached, width, height, AV_PIX_FMT_GRAY8, toWidth, toHeight,
            AV_PIX_FMT_GRAY8, SWS_LANCZOS | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        m_scaler = cached;
        m_out.width = toWidth;
        m_out.height = toHeight;
        m_out.stride = static_cast<size_t>(roundUp(toWidth, 64));
        m_out.data.reset(static_cast<uint8_t*>(
            std::aligned_alloc(64, m_out.stride * static_cast<size_t>(toHeight))));
    }

    // False when libswscale does not take these sizes or the memory for the output is missing.
    bool ready() const { return m_scaler && m_out.data; }

    // Takes the source rows from firstRow on (the next ones in order), up to the source height.
    // Throws vips::VError.
    void feed(const Plane& plane, int firstRow)
    {
        const int count = std::min(plane.rowsPerIMCU, m_height - firstRow);
        if (count <= 0)
            return;
        const uint8_t* const sources[4] = { plane.data.get(), nullptr, nullptr, nullptr };
        const int sourceStrides[4] = { static_cast<int>(plane.stride), 0, 0, 0 };
        uint8_t* const destinations[4] = { m_out.data.get(), nullptr, nullptr, nullptr };
        const int destinationStrides[4] = { static_cast<int>(m_out.stride), 0, 0, 0 };
        const int made = sws_scale(
            m_scaler, sources, sourceStrides, firstRow, count, destinations, destinationStrides);
        if (made < 0)
            throw vips::VError("the resampler failed");
        m_made += made;
    }

    // The resampled plane, once every source row has been fed. Throws vips::VError.
    ResampledPlane take()
    {
        if (m_made != m_out.height)
            throw vips::VError("the resampler made too few rows");
        return std::move(m_out);
    }

private:
    int m_height;
    int m_made = 0;
    SwsContext* m_scaler = nullptr; // owned by the thread's cache
    ResampledPlane m_out;
};

// Turns a resampled plane upright and pads it to paddedWidth × paddedHeight by repeating its
// edges, in memory. Throws vips::VError.
PlanarJpegPlane finishPlane(
    const vips::VImage& resampled, int orientation, int paddedWidth, int paddedHeight)
{
    vips::VImage image = resampled;
    if (orientation != 1)
        image = ApplyOrientation(image.copy_memory(), orientation);
    image = image.embed(
        0, 0, paddedWidth, paddedHeight, vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
    PlanarJpegPlane out;
    size_t size = 0;
    out.data.reset(image.write_to_memory(&size));
    out.stride = static_cast<size_t>(paddedWidth);
    if (!out.data || size != out.stride * static_cast<size_t>(paddedHeight))
        throw vips::VError("a resampled plane has the wrong size");
    return out;
}

// A chroma plane resampled to the output's full size: turned upright, then averaged over each
// 2 × 2 block as libjpeg's encoder subsamples (the last column and row repeated where a side is
// odd), and padded to paddedWidth × paddedHeight by repeating its edges. Subsampling after
// turning keeps a partial block of an odd side at the far edge, where the decoder expects it.
// Throws vips::VError.
PlanarJpegPlane subsampleChroma(
    const ResampledPlane& full, int orientation, int paddedWidth, int paddedHeight)
{
    vips::VImage upright = full.image();
    if (orientation != 1)
        upright = ApplyOrientation(upright.copy_memory(), orientation);
    size_t size = 0;
    const std::unique_ptr<void, PlanarJpegPlane::GFree> pixels(upright.write_to_memory(&size));
    const int width = upright.width();
    const int height = upright.height();
    if (!pixels || size != static_cast<size_t>(width) * height)
        throw vips::VError("a resampled plane has the wrong size");
    const auto* in = static_cast<const uint8_t*>(pixels.get());
    PlanarJpegPlane out;
    out.stride = static_cast<size_t>(paddedWidth);
    out.data.reset(g_malloc(out.stride * static_cast<size_t>(paddedHeight)));
    auto* rows = static_cast<uint8_t*>(out.data.get());
    const int halfWidth = (width + 1) / 2;
    const int halfHeight = (height + 1) / 2;
    for (int y = 0; y < paddedHeight; ++y) {
        uint8_t* row = rows + static_cast<size_t>(y) * out.stride;
        const int sourceRow = 2 * std::min(y, halfHeight - 1);
        const uint8_t* top = in + static_cast<size_t>(sourceRow) * width;
        const uint8_t* bottom
            = in + static_cast<size_t>(std::min(sourceRow + 1, height - 1)) * width;
        for (int x = 0; x < halfWidth; ++x) {
            const int left = 2 * x;
            const int right = std::min(left + 1, width - 1);
            row[x] = static_cast<uint8_t>(
                (top[left] + top[right] + bottom[left] + bottom[right] + 1 + (x & 1)) >> 2);
        }
        std::memset(
            row + halfWidth, row[halfWidth - 1], static_cast<size_t>(paddedWidth - halfWidth));
    }
    return out;
}

bool routeApplies(const ImageConversionContext& context, const CanvasGeometry& g, bool sharpen)
{
    if (!PlanarJpegEnabled() || sharpen || context.returnImage
        || context.outputType != kImageTypeJPEG || context.decoder != SourceDecoder::Vips
        || context.vipsLoader.rfind("jpegload", 0) != 0 || !context.sourceImage
        || !context.sourceRepresentation || context.sourceImage->bands() != 3
        || context.sourceImage->format() != VIPS_FORMAT_UCHAR)
        return false;
    // libvips writes 4:4:4 from quality 90 up.
    if (qualityPercent(context.quality) >= 90)
        return false;
    // The whole image onto a canvas of exactly its scaled size (see placeOnCanvas), reduced.
    const int width = static_cast<int>(g.width);
    const int height = static_cast<int>(g.height);
    const int left = static_cast<int>(-g.x);
    const int top = static_cast<int>(g.y + g.height - g.canvasHeight);
    const SourceRepresentation& source = *context.sourceRepresentation;
    return left == 0 && top == 0 && width >= 1 && height >= 1
        && g.canvasWidth == static_cast<unsigned>(width)
        && g.canvasHeight == static_cast<unsigned>(height) && width <= source.pixelsWide
        && height <= source.pixelsHigh;
}

PlanarJpegResult render(
    ImageConversionContext& context, const CanvasGeometry& geometry, PlanarJpegImage& out)
{
    const SourceRepresentation& source = *context.sourceRepresentation;
    const vips::VImage& stored = *context.sourceImage;
    const int orientation = context.orientation;
    const bool swap = OrientationSwapsAxes(orientation);
    const int width = static_cast<int>(geometry.width); // upright output
    const int height = static_cast<int>(geometry.height);
    const int storedWidth = swap ? height : width;
    const int storedHeight = swap ? width : height;

    // 1. The metadata markers, before any pixel work, since they can send the file back.
    PlanarJpegImage image;
    if (!prepareMarkers(context, storedWidth, storedHeight, image.markers))
        return PlanarJpegResult::NotApplicable;

    // 2. Decode the stored planes, shrinking while decoding as the normal route would, but
    //    only by a factor that divides both sides: a side it does not divide decodes to a
    //    picture a fraction of a pixel larger than its image (PictureExtent), which libswscale,
    //    mapping whole images onto each other, would squeeze onto the output.
    const double reduction
        = std::min(source.pixelsWide / geometry.width, source.pixelsHigh / geometry.height);
    int shrink = ShrinkOnLoadFactor(reduction);
    while (shrink > 1 && (stored.width() % shrink != 0 || stored.height() % shrink != 0))
        shrink /= 2;
    const uint64_t storedPixels = static_cast<uint64_t>(stored.width()) * stored.height();
    if (storedPixels > context.maxSourcePixels)
        return PlanarJpegResult::NotApplicable;
    PlanarDecoder decoder;
    if (!decoder.readHeader(context.sourceURL.c_str())
        || !decoder.isPlainYCbCr(stored.width(), stored.height()) || !decoder.start(shrink))
        return PlanarJpegResult::NotApplicable;
    Plane planes[3];
    if (!decoder.planeLayout(planes))
        return PlanarJpegResult::NotApplicable;
    // The chroma planes cover as much as the luma plane: where that is a fractional number of
    // their samples (a JPEG of odd size) the normal route subsamples as libjpeg does, and this
    // route stands aside.
    const Plane& luma = planes[0];
    const int lumaWidth = luma.width;
    const int lumaHeight = luma.height;
    int chromaAcross[3] = {};
    int chromaDown[3] = {};
    for (int i = 1; i < 3; ++i) {
        const int across = lumaWidth * planes[i].mcuSamplesAcross;
        const int down = lumaHeight * planes[i].mcuSamplesDown;
        if (across % luma.mcuSamplesAcross != 0 || down % luma.mcuSamplesDown != 0)
            return PlanarJpegResult::NotApplicable;
        chromaAcross[i] = across / luma.mcuSamplesAcross;
        chromaDown[i] = down / luma.mcuSamplesDown;
    }
    // Beyond this, the box shrink of the normal route keeps the filters short.
    if (lumaWidth > kMaxResampledReduction * storedWidth
        || lumaHeight > kMaxResampledReduction * storedHeight)
        return PlanarJpegResult::NotApplicable;
    for (Plane& plane : planes)
        plane.data.reset(new uint8_t[plane.stride * static_cast<size_t>(plane.rowsPerIMCU)]);

    // 3. Resample each plane in the stored grid as its rows are decoded, turn it upright and
    //    pad it to whole MCUs. The chroma of an output with even sides is resampled straight to
    //    half its size; on an odd side the last sample would cover half a pixel beyond the
    //    edge, so such chroma is resampled to the full size and subsampled once upright, as
    //    libjpeg's encoder does.
    const bool evenSides = width % 2 == 0 && height % 2 == 0;
    std::optional<PlaneScaler> scalers[3];
    scalers[0].emplace(0, lumaWidth, lumaHeight, storedWidth, storedHeight);
    for (int i = 1; i < 3; ++i) {
        scalers[i].emplace(i, chromaAcross[i], chromaDown[i],
            evenSides ? storedWidth / 2 : storedWidth, evenSides ? storedHeight / 2 : storedHeight);
    }
    for (const auto& scaler : scalers) {
        if (!scaler->ready())
            return PlanarJpegResult::NotApplicable;
    }
    // Damage, even what libjpeg only warns about, is left to the normal route: it fails
    // truncated files and decides on the rest by its own rules.
    if (!decoder.read(planes, [&](int i, int firstRow) { scalers[i]->feed(planes[i], firstRow); }))
        return PlanarJpegResult::NotApplicable;
    image.planes[0] = finishPlane(
        scalers[0]->take().image(), orientation, roundUp(width, 16), roundUp(height, 16));
    const int paddedWidth = roundUp((width + 1) / 2, 8);
    const int paddedHeight = roundUp((height + 1) / 2, 8);
    for (int i = 1; i < 3; ++i) {
        const ResampledPlane chroma = scalers[i]->take();
        image.planes[i] = evenSides
            ? finishPlane(chroma.image(), orientation, paddedWidth, paddedHeight)
            : subsampleChroma(chroma, orientation, paddedWidth, paddedHeight);
    }
    image.width = static_cast<unsigned>(width);
    image.height = static_cast<unsigned>(height);
    out = std::move(image);
    return PlanarJpegResult::Rendered;
}

} // namespace

PlanarJpegResult RenderPlanarJpeg(ImageConversionContext& context, const CanvasGeometry& geometry,
    bool sharpen, PlanarJpegImage& out)
{
    try {
        if (!routeApplies(context, geometry, sharpen))
            return PlanarJpegResult::NotApplicable;
        return render(context, geometry, out);
    } catch (const vips::VError& error) {
        context.error = VipsErrorText(error);
    } catch (const std::bad_alloc&) {
        context.error = "out of memory";
    } catch (const std::exception& error) {
        context.error = error.what();
    }
    return PlanarJpegResult::Failed;
}

bool EncodePlanarJpeg(
    ImageConversionContext& context, const PlanarJpegImage& image, std::vector<uint8_t>& bytes)
{
    try {
        JpegMemory memory;
        char message[JMSG_LENGTH_MAX] = {};
        if (!runCompressor(image, qualityPercent(context.quality), memory, message)) {
            context.error = std::string("JPEG encoder: ") + message;
            return false;
        }
        if (!memory.buffer || memory.size == 0) {
            context.error = "the encoder produced no data";
            return false;
        }
        bytes.assign(memory.buffer, memory.buffer + memory.size);
        return true;
    } catch (const std::bad_alloc&) {
        context.error = "out of memory";
    } catch (const std::exception& error) {
        context.error = error.what();
    }
    return false;
}

void NotePlanarJpegWritten()
{
    ++g_writeCount;
}

void SetPlanarJpegEnabled(bool enabled)
{
    g_enabled = enabled;
}

bool PlanarJpegEnabled()
{
    return g_enabled;
}

uint64_t PlanarJpegWriteCount()
{
    return g_writeCount;
}
