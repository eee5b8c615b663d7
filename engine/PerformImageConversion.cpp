// SPDX-License-Identifier: GPL-3.0-or-later
#include "ImageConversion.h"
#include "ImageConversionContext.h"
#include "ImageSource.h"
#include "ImageTypes.h"
#include "TargetSize.h"

#include <atomic>
#include <exception>
#include <glib.h>
#include <malloc.h>
#include <mutex>
#include <new>

namespace {

// libvips reports recoverable decoder trouble as warnings on stderr. The engine shows nothing:
// what matters reaches the caller as the failure reason.
void dropLogMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) { }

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
    bool result = false;
    try {
        // 1. Load the source (its header; pixels are decoded while rendering).
        if (LoadConversionSource(context, request->sourceURL)) {
            // 2. Take over the request's settings.
            context.quality = request->options.quality;
            // "The source's type" becomes the format the output will really have: a kept format,
            // or JPEG; the request's own source name decides, not a WebP intermediate's.
            context.outputType = request->options.outputType == kImageTypeSameAsSource
                ? ResolvedOutputType(request->sourceURL)
                : request->options.outputType;
            context.destinationURL = request->destinationURL;
            context.fillDestination = request->fillDestination;
            context.rotationAngle = request->rotationAngle;
            context.flipMode = request->flipMode;
            context.preserveMetadata = request->options.preserveMetadata;
            context.returnImage = request->returnImage;
            if (request->fileAttributes)
                context.fileAttributes = request->fileAttributes;
            // 3. Size, render, encode and write.
            result = ComputeTargetSize(context, request->resize);
        }
    } catch (const std::bad_alloc&) {
        context.error = "out of memory";
        result = false;
    } catch (const std::exception& error) {
        context.error = error.what();
        result = false;
    }

    if (result && context.returnImage && context.resultImage)
        request->outputImage = context.resultImage;
    if (!result)
        fail(context.error.empty() ? "the conversion failed" : context.error);
    ReleaseConversionContext(context);
    return result;
}
