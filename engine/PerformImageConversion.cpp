// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColourModel.h"
#include "ConversionOutputs.h"
#include "FileSizeTarget.h"
#include "ImageConversion.h"
#include "ImageConversionContext.h"
#include "ImageSource.h"
#include "ImageTypes.h"
#include "PlanarJpeg.h"
#include "RenderImage.h"
#include "SourceCopy.h"
#include "TargetSize.h"
#include "VipsErrorText.h"
#include "WriteConvertedImage.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <glib.h>
#include <malloc.h>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// A source copied unchanged is held in memory whole, as an encoded output is; a larger one is
// encoded instead, which holds only the output.
constexpr uint64_t kMaxCopiedSourceBytes = uint64_t(1) << 30;

// libvips reports recoverable decoder trouble as warnings on stderr. The engine shows nothing:
// what matters reaches the caller as the failure reason.
void dropLogMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) { }

// The request's settings that the stages read from the context.
void takeOverSettings(ImageConversionContext& context, const ImageConversion& request)
{
    context.quality = request.options.quality;
    // "The source's type" becomes the format the output will really have: a kept format, or
    // JPEG; the request's own source name decides, not a WebP intermediate's.
    context.outputType = request.options.outputType == kImageTypeSameAsSource
        ? ResolvedOutputType(request.sourceURL)
        : request.options.outputType;
    context.destinationURL = request.destinationURL;
    context.fillDestination = request.fillDestination;
    context.rotationAngle = request.rotationAngle;
    context.flipMode = request.flipMode;
    context.preserveMetadata = request.options.preserveMetadata;
    context.removePersonalData = request.options.removePersonalData;
    context.returnImage = request.returnImage;
    if (request.fileAttributes)
        context.fileAttributes = request.fileAttributes;
}

// Whatever the outcome, the context lets go of the source and deletes its temporary files once
// the conversion is over.
class ReleaseAtExit {
public:
    explicit ReleaseAtExit(ImageConversionContext& context)
        : m_context(context)
    {
    }
    ReleaseAtExit(const ReleaseAtExit&) = delete;
    ReleaseAtExit& operator=(const ReleaseAtExit&) = delete;
    ~ReleaseAtExit() { ReleaseConversionContext(m_context); }

private:
    ImageConversionContext& m_context;
};

// What the render stage made of one output: the planar route's planes, or an image.
struct RenderedOutput {
    bool planar = false;
    PlanarJpegImage planes;
    vips::VImage image;
};

// The render stage from the source for one output: by the planar route where it applies, else
// by the normal route. With `keep`, the normal route's whole scaled picture (before the canvas)
// is computed into memory and returned there, for smaller outputs to be resampled from.
bool renderFromSource(ImageConversionContext& context, const TargetSize& target, bool sharpen,
    const ImageConversionOptions& options, RenderedOutput& out, vips::VImage* keep)
{
    NoteSourceRendered();
    // A target file size encodes several times from one rendered image: the normal route.
    const PlanarJpegResult planar = target.resample && options.maxFileBytes == 0
        ? RenderPlanarJpeg(context, target.geometry, sharpen, out.planes)
        : PlanarJpegResult::NotApplicable;
    if (planar == PlanarJpegResult::Failed)
        return false;
    out.planar = planar == PlanarJpegResult::Rendered;
    if (out.planar)
        return true;
    if (!keep)
        return RenderImage(context, target, out.image);
    if (!RenderScaledImage(context, target.geometry, *keep))
        return false;
    *keep = keep->copy_memory();
    out.image = PlaceOnCanvas(*keep, target.geometry);
    return true;
}

// Unchanged: a source that already is the output asked for is copied as it is, through the
// write stage, and nothing is decoded. Copied: true, with the outcome. Otherwise `copied` is
// false, and the result is false only when the write failed (with `context.error`).
bool copyUnchangedSource(ImageConversionContext& context, const TargetSize& target,
    const ImageConversionOptions& options, bool& copied, ConversionOutcome* outcome)
{
    copied = false;
    if (!options.copyUnchanged || !SourceIsUnchangedOutput(context, target, options))
        return true;
    const uint64_t maxBytes = options.maxFileBytes;
    std::vector<uint8_t> source;
    // A source over the target file size (or kMaxCopiedSourceBytes), or one that cannot be read
    // again, is encoded instead (the render stage reports a source that is gone).
    if (!ReadSourceBytes(context,
            maxBytes ? std::min(maxBytes, kMaxCopiedSourceBytes) : kMaxCopiedSourceBytes, source)) {
        context.error.clear();
        return true;
    }
    if (!WriteEncodedImage(context, source))
        return false;
    copied = true;
    if (outcome)
        *outcome = { kOutputSourceUnchanged, 0, source.size() };
    return true;
}

// The stages after rendering, the same for one output and for several: the sharpen stage (which
// the planar route never has to); 4. encode, for the output type (a rendered pipeline computes
// its pixels here), with a target file size at the highest quality that fits (reduced further
// if asked); never larger: an output larger than its source of the same format is the source;
// 5. write: the complete bytes become the destination file; then what was written, in
// `outcome` when given.
bool finishOutput(ImageConversionContext& context, RenderedOutput& rendered, bool sharpen,
    const ImageConversionOptions& options, ConversionOutcome* outcome)
{
    std::vector<uint8_t> bytes;
    FileSizeChoice choice;
    if (rendered.planar) {
        if (!EncodePlanarJpeg(context, rendered.planes, bytes))
            return false;
    } else {
        if (sharpen)
            rendered.image = SharpenRenderedImage(rendered.image);
        const bool encoded = options.maxFileBytes > 0
            ? EncodeWithinFileSize(context, rendered.image, options.maxFileBytes,
                options.shrinkToFitFileBytes, bytes, choice)
            : EncodeImageToData(context, rendered.image, bytes);
        if (!encoded)
            return false;
    }
    const bool sourceSmaller
        = options.neverLarger && ReplaceWithSmallerSource(context, options, bytes);
    if (!WriteEncodedImage(context, bytes))
        return false;
    if (rendered.planar && !sourceSmaller)
        NotePlanarJpegWritten();
    if (outcome) {
        *outcome = sourceSmaller
            ? ConversionOutcome { kOutputSourceSmaller, 0, bytes.size() }
            : ConversionOutcome { kOutputEncoded, choice.quality, bytes.size() };
    }
    return true;
}

// The picture of a larger output that smaller outputs of the same source are resampled from
// (see ConversionOutputs.h), with the colour model decision it was rendered with.
class KeptPicture {
public:
    bool present() const { return m_present; }

    void keep(const ImageConversionContext& context, const vips::VImage& picture)
    {
        m_image = picture;
        m_present = true;
        m_colorConversion = context.colorConversion;
        m_cmykAlpha = isCMYK(picture) && picture.has_alpha();
    }

    // Whether the output of `target`, with the context's output type, can be resampled from it:
    // small enough, and the colour model the source would give it (CMYK with alpha stays CMYK
    // only for TIFF).
    bool serves(const ImageConversionContext& context, const TargetSize& target) const
    {
        const bool forTiff = context.outputType == kImageTypeTIFF;
        return m_present && !(m_cmykAlpha && !forTiff) && !(m_colorConversion == 1 && forTiff)
            && CanDeriveFromKeptPicture(target, m_image.width(), m_image.height());
    }

    // The render stage from the picture: resampled to the drawing rectangle, placed on the
    // canvas. Throws vips::VError.
    void render(
        ImageConversionContext& context, const TargetSize& target, RenderedOutput& out) const
    {
        const CanvasGeometry& g = target.geometry;
        out.image = PlaceOnCanvas(
            ResampleTo(m_image, static_cast<int>(g.width), static_cast<int>(g.height)), g);
        context.colorConversion = m_colorConversion;
    }

private:
    vips::VImage m_image;
    bool m_present = false;
    int32_t m_colorConversion = 0;
    bool m_cmykAlpha = false;
};

// The request for one of several outputs: the shared source and settings with the output's own.
ImageConversion outputRequest(const ImageConversion& shared, const ConversionOutput& output)
{
    ImageConversion request = shared;
    request.returnImage = false;
    request.options = output.options;
    request.resize = output.resize;
    request.destinationURL = output.destinationURL;
    request.outcome = nullptr;
    return request;
}

} // namespace

// Whether the imaging library has started in this process.
std::atomic<bool> g_engineStarted { false };

bool EngineInitialize(const char* argv0)
{
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [argv0] {
        started = VIPS_INIT(argv0 ? argv0 : "kestrane") == 0;
        g_engineStarted = started;
        if (!started)
            return;
        g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, dropLogMessage, nullptr);
        // Every file of a batch is opened once: caching operations across files would only
        // hold on to memory and file handles.
        vips_cache_set_max(0);
    });
    return started;
}

void EngineThreadShutdown()
{
    // A thread of a process that never started the library has nothing to free.
    if (g_engineStarted)
        vips_thread_shutdown();
}

void KeepBuffersForNextFile()
{
    // Faulting fresh pages in for every file took a quarter of the CPU time on camera JPEGs.
    // Blocks up to 32 MB come from the heap, and up to 256 MB of free heap is kept.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

bool PerformImageConversion(ImageConversion* request, std::string* reason)
{
    auto fail = [reason](const std::string& text) {
        if (reason)
            *reason = text;
        return false;
    };
    if (!request || request->sourceURL.empty())
        return fail("no source file");
    if (request->destinationURL.empty() && !request->returnImage)
        return fail("no destination file");
    if (!EngineInitialize())
        return fail("the image library cannot start");

    // Warnings of earlier files must not read as this file's failure.
    vips_error_clear();
    ImageConversionContext context;
    context.maxSourcePixels
        = request->maxSourcePixels ? request->maxSourcePixels : kDefaultMaxSourcePixels;
    const ReleaseAtExit release(context);
    auto failed
        = [&] { return fail(context.error.empty() ? "the conversion failed" : context.error); };

    // The stages in the order they run. Each returns its result here, or false with the reason
    // in `context.error`.
    try {
        // 1. Load the source: its header; pixels are decoded while rendering.
        if (!LoadConversionSource(context, request->sourceURL))
            return failed();
        takeOverSettings(context, *request);

        // 2. Size: the output resolution, and the canvas and drawing rectangle in pixels.
        TargetSize target;
        if (!ComputeTargetSize(context, request->resize, target))
            return failed();
        const bool sharpen = target.resample && request->resize.sharpen;

        // Unchanged: a source that already is the output asked for is copied as it is.
        bool copied = false;
        if (!request->returnImage
            && !copyUnchangedSource(context, target, request->options, copied, request->outcome))
            return failed();
        if (copied)
            return true;

        // 3. Render: by the planar route where it applies (a JPEG reduced into a JPEG: its YCbCr
        //    planes are decoded, resampled and turned upright, ready for an encoder of its own),
        //    else decode, resample, turn upright, place on the canvas.
        RenderedOutput rendered;
        if (!renderFromSource(context, target, sharpen, request->options, rendered, nullptr))
            return failed();
        // In `returnImage` mode the image is handed back (sharpened), neither encoded nor written.
        if (request->returnImage) {
            const vips::VImage image
                = sharpen ? SharpenRenderedImage(rendered.image) : rendered.image;
            return HandBackImage(context, image, request->outputImage) || failed();
        }

        // Sharpen, 4. encode (never larger), 5. write.
        return finishOutput(context, rendered, sharpen, request->options, request->outcome)
            || failed();
    } catch (const std::bad_alloc&) {
        context.error = "out of memory";
    } catch (const std::exception& error) {
        context.error = error.what();
    }
    return failed();
}

bool PerformImageConversions(const ImageConversion& shared, std::vector<ConversionOutput>& outputs)
{
    for (ConversionOutput& output : outputs) {
        output.written = false;
        output.reason.clear();
        output.outcome = {};
    }
    auto failAll = [&outputs](const std::string& text) {
        for (ConversionOutput& output : outputs)
            output.reason = text;
        return false;
    };
    if (shared.sourceURL.empty())
        return failAll("no source file");
    if (!EngineInitialize())
        return failAll("the image library cannot start");

    vips_error_clear();
    ImageConversionContext context;
    context.maxSourcePixels
        = shared.maxSourcePixels ? shared.maxSourcePixels : kDefaultMaxSourcePixels;
    const ReleaseAtExit release(context);

    // 1. Load the source once: its header; pixels are decoded while rendering. A source that
    //    cannot be read fails every output with its reason.
    try {
        if (!LoadConversionSource(context, shared.sourceURL))
            return failAll(context.error.empty() ? "the conversion failed" : context.error);
    } catch (const std::bad_alloc&) {
        return failAll("out of memory");
    } catch (const std::exception& error) {
        return failAll(error.what());
    }
    // Upright; without a representation no output can be sized (each fails in its size stage).
    const int sourceWidth
        = context.sourceRepresentation ? context.sourceRepresentation->pixelsWide : 0;
    const int sourceHeight
        = context.sourceRepresentation ? context.sourceRepresentation->pixelsHigh : 0;

    // The outputs from the largest to the smallest, so that each can be resampled from the
    // picture of a larger one; sizes that fail come last and fail in their turn.
    std::vector<TargetSize> targets(outputs.size());
    std::vector<double> area(outputs.size(), 0.0);
    for (size_t i = 0; i < outputs.size(); ++i) {
        context.error.clear();
        if (!ComputeTargetSize(context, outputs[i].resize, targets[i]))
            continue;
        area[i] = targets[i].resample ? targets[i].geometry.width * targets[i].geometry.height
                                      : static_cast<double>(sourceWidth) * sourceHeight;
    }
    std::vector<size_t> order(outputs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(
        order.begin(), order.end(), [&area](size_t a, size_t b) { return area[a] > area[b]; });

    KeptPicture kept;
    bool all = true;
    for (size_t position = 0; position < order.size(); ++position) {
        ConversionOutput& output = outputs[order[position]];
        vips_error_clear();
        context.error.clear();
        context.colorConversion = 0;
        context.encodedData.clear();
        const ImageConversion request = outputRequest(shared, output);
        takeOverSettings(context, request);
        try {
            if (request.destinationURL.empty())
                throw std::runtime_error("no destination file");
            // 2. Size.
            TargetSize target;
            if (!ComputeTargetSize(context, request.resize, target))
                throw std::runtime_error(context.error);
            const bool sharpen = target.resample && request.resize.sharpen;

            // Unchanged: a source that already is this output is copied as it is.
            bool copied = false;
            if (!copyUnchangedSource(context, target, request.options, copied, &output.outcome))
                throw std::runtime_error(context.error);
            if (copied) {
                output.written = true;
                continue;
            }

            // 3. Render: from the kept picture of a larger output where that is as good, else
            //    from the source (keeping this output's picture when a smaller one can use it).
            RenderedOutput rendered;
            if (kept.serves(context, target)) {
                kept.render(context, target, rendered);
            } else {
                const bool keep = !kept.present()
                    && CanKeepAsPicture(target, sourceWidth, sourceHeight, 4 * sizeof(float))
                    && std::any_of(order.begin() + position + 1, order.end(), [&](size_t later) {
                           return CanDeriveFromKeptPicture(targets[later],
                               static_cast<int>(target.geometry.width),
                               static_cast<int>(target.geometry.height));
                       });
                vips::VImage picture;
                if (!renderFromSource(context, target, sharpen, request.options, rendered,
                        keep ? &picture : nullptr))
                    throw std::runtime_error(context.error);
                if (keep && !rendered.planar)
                    kept.keep(context, picture);
            }

            // Sharpen, 4. encode (never larger), 5. write.
            if (!finishOutput(context, rendered, sharpen, request.options, &output.outcome))
                throw std::runtime_error(context.error);
            output.written = true;
        } catch (const std::bad_alloc&) {
            output.reason = "out of memory";
        } catch (const vips::VError& error) {
            output.reason = VipsErrorText(error);
        } catch (const std::exception& error) {
            output.reason = error.what();
        }
        if (!output.written && output.reason.empty())
            output.reason = "the conversion failed";
        all = all && output.written;
    }
    return all;
}
