// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSizeTarget.h"
#include "ImageConversion.h"
#include "ImageConversionContext.h"
#include "ImageSource.h"
#include "ImageTypes.h"
#include "PlanarJpeg.h"
#include "RenderImage.h"
#include "SourceCopy.h"
#include "TargetSize.h"
#include "WriteConvertedImage.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <glib.h>
#include <malloc.h>
#include <mutex>
#include <new>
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
        const ImageConversionOptions& options = request->options;
        const uint64_t maxBytes = options.maxFileBytes;

        // Unchanged: a source that already is the output asked for is copied as it is, through
        // the write stage, and nothing is decoded.
        if (options.copyUnchanged && !request->returnImage
            && SourceIsUnchangedOutput(context, target, options)) {
            std::vector<uint8_t> source;
            // A source over the target file size (or kMaxCopiedSourceBytes), or one that cannot be
            // read again, is encoded instead (the render stage reports a source that is gone).
            if (ReadSourceBytes(context,
                    maxBytes ? std::min(maxBytes, kMaxCopiedSourceBytes) : kMaxCopiedSourceBytes,
                    source)) {
                if (!WriteEncodedImage(context, source))
                    return failed();
                if (request->outcome)
                    *request->outcome = { kOutputSourceUnchanged, 0, source.size() };
                return true;
            }
            context.error.clear();
        }

        // 3. Render, by the planar route where it applies (a JPEG reduced into a JPEG: its YCbCr
        //    planes are decoded, resampled and turned upright, ready for an encoder of its own).
        //    A target file size encodes several times from one rendered image: the normal route.
        PlanarJpegImage planes;
        const PlanarJpegResult planar = target.resample && maxBytes == 0
            ? RenderPlanarJpeg(context, target.geometry, sharpen, planes)
            : PlanarJpegResult::NotApplicable;
        if (planar == PlanarJpegResult::Failed)
            return failed();
        std::vector<uint8_t> bytes;
        FileSizeChoice choice;
        if (planar == PlanarJpegResult::Rendered) {
            // 4. Encode the planes as a JPEG, with the markers the normal route would write.
            if (!EncodePlanarJpeg(context, planes, bytes))
                return failed();
        } else {
            // 3. ...or by the normal route: decode, resample, turn upright, place on the canvas.
            vips::VImage image;
            if (!RenderImage(context, target, image))
                return failed();
            // Sharpen (which the planar route never has to).
            if (sharpen)
                image = SharpenRenderedImage(image);
            // In `returnImage` mode the image is handed back, neither encoded nor written.
            if (request->returnImage)
                return HandBackImage(context, image, request->outputImage) || failed();
            // 4. Encode for the output type; the rendered pipeline computes its pixels here. With
            //    a target file size, at the highest quality that fits (reduced further if asked).
            const bool encoded = maxBytes > 0 ? EncodeWithinFileSize(context, image, maxBytes,
                                     options.shrinkToFitFileBytes, bytes, choice)
                                              : EncodeImageToData(context, image, bytes);
            if (!encoded)
                return failed();
        }

        // Never larger: an output larger than its source of the same format is the source.
        const bool sourceSmaller
            = options.neverLarger && ReplaceWithSmallerSource(context, options, bytes);

        // 5. Write: the complete bytes become the destination file.
        if (!WriteEncodedImage(context, bytes))
            return failed();
        if (planar == PlanarJpegResult::Rendered && !sourceSmaller)
            NotePlanarJpegWritten();
        if (request->outcome) {
            *request->outcome = sourceSmaller
                ? ConversionOutcome { kOutputSourceSmaller, 0, bytes.size() }
                : ConversionOutcome { kOutputEncoded, choice.quality, bytes.size() };
        }
        return true;
    } catch (const std::bad_alloc&) {
        context.error = "out of memory";
    } catch (const std::exception& error) {
        context.error = error.what();
    }
    return failed();
}

bool PerformImageConversions(const ImageConversion& shared, std::vector<ConversionOutput>& outputs)
{
    bool all = true;
    for (ConversionOutput& output : outputs) {
        ImageConversion request = shared;
        request.returnImage = false;
        request.options = output.options;
        request.resize = output.resize;
        request.destinationURL = output.destinationURL;
        request.outcome = &output.outcome;
        output.reason.clear();
        output.written = PerformImageConversion(&request, &output.reason);
        all = all && output.written;
    }
    return all;
}
