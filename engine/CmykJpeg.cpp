// SPDX-License-Identifier: GPL-3.0-or-later
#include "CmykJpeg.h"

#include "AtomicFile.h"
#include "ImageConversionContext.h"
#include "JpegErrors.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <jpeglib.h>

namespace {

struct JpegSettings {
    const uint8_t* canvas;
    unsigned width;
    unsigned height;
    int quality;
    UINT16 densityX;
    UINT16 densityY;
};

// Only trivially destructible objects live in this frame, so leaving it with longjmp is safe.
bool runCompressor(const JpegSettings& settings, JpegMemory& memory, char* message)
{
    jpeg_compress_struct cinfo;
    JpegErrorManager errors;
    cinfo.err = InitJpegErrorManager(errors);

    // setjmp returns nonzero when the error manager jumps back after a libjpeg error; the message
    // is copied out before the compressor is destroyed.
    if (setjmp(errors.jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        jpeg_destroy_compress(&cinfo);
        return false;
    }

    jpeg_create_compress(&cinfo);
    // libjpeg allocates and grows the output buffer itself, and the buffer's address and length
    // land in memory.buffer and memory.size.
    jpeg_mem_dest(&cinfo, &memory.buffer, &memory.size);

    cinfo.image_width = settings.width;
    cinfo.image_height = settings.height;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // jpeg_set_defaults picks its settings from in_color_space, so that must be set first; the
    // lines after it override what it chose, turning the JFIF header on for this CMYK input.
    jpeg_set_defaults(&cinfo);
    cinfo.write_JFIF_header = TRUE;
    cinfo.density_unit = 1; // dots per inch
    cinfo.X_density = settings.densityX;
    cinfo.Y_density = settings.densityY;
    // TRUE forces baseline quantisation tables, each value capped at 255.
    jpeg_set_quality(&cinfo, settings.quality, TRUE);

    jpeg_start_compress(&cinfo, TRUE);
    // Rows are packed with no padding: width 1000 gives 4000 bytes a row, and row 3 starts at byte
    // 12000.
    const size_t rowBytes = size_t(settings.width) * 4;
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes non-const rows but only reads them.
        JSAMPROW row = const_cast<uint8_t*>(settings.canvas + cinfo.next_scanline * rowBytes);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// Truncates a resolution to the 16-bit JFIF density field; anything unusable becomes 1.
UINT16 densityFromResolution(double resolution)
{
    // NaN and anything under 1 fail this test and become 1; 299.9 dpi is truncated to 299.
    if (!(resolution >= 1.0))
        return 1;
    if (resolution >= 65535.0)
        return 65535;
    return static_cast<UINT16>(resolution);
}

int libjpegQuality(double quality)
{
    // A quality of 0.85 gives 85; NaN and negatives give 0, anything from 1 up gives 100.
    const double scaled = quality * 100.0;
    if (!(scaled >= 0.0))
        return 0;
    if (scaled >= 100.0)
        return 100;
    return static_cast<int>(scaled);
}

} // namespace

bool CompressCMYKJPEGToMemory(const uint8_t* canvas, unsigned width, unsigned height,
    double quality, double resolutionX, double resolutionY, std::vector<uint8_t>& out,
    std::string* reason)
{
    out.clear();
    if (!canvas || width == 0 || height == 0) {
        if (reason)
            *reason = "CMYK JPEG: empty canvas";
        return false;
    }
    try {
        const JpegSettings settings { canvas, width, height, libjpegQuality(quality),
            densityFromResolution(resolutionX), densityFromResolution(resolutionY) };
        JpegMemory memory;
        char message[JMSG_LENGTH_MAX] = {};
        if (!runCompressor(settings, memory, message)) {
            if (reason)
                *reason = std::string("CMYK JPEG: libjpeg: ") + message;
            return false;
        }
        // A run that returned true but left no bytes is still a failure, so an empty file is never
        // written.
        if (!memory.buffer || memory.size == 0) {
            if (reason)
                *reason = "CMYK JPEG: libjpeg produced no data";
            return false;
        }
        out.assign(memory.buffer, memory.buffer + memory.size);
        return true;
    } catch (const std::exception& e) {
        out.clear();
        if (reason)
            *reason = std::string("CMYK JPEG: ") + e.what();
        return false;
    }
}

bool CompressCMYKJPEG(
    ImageConversionContext& context, unsigned width, unsigned height, const uint8_t* canvas)
{
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!CompressCMYKJPEGToMemory(canvas, width, height, context.quality, context.resolutionX,
            context.resolutionY, bytes, &reason)) {
        context.error = reason;
        return false;
    }
    // The encoded bytes stay in the context after the write; with fillDestination the caller's own
    // temporary file is filled and left for the caller to move.
    context.encodedData = std::move(bytes);
    return CreateFileAtomically(context.destinationURL, context.encodedData, context.fileAttributes,
        &context.error, context.fillDestination);
}
