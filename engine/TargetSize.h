// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The size stage of a conversion: output resolution, requested size in pixels, and the canvas
// and drawing rectangle of each scale option. The arithmetic is pure and runs on any thread.

#include "ImageConversion.h"

#include <cstdint>

struct ImageConversionContext;

// The canvas of the output and where the scaled source is drawn on it. The drawing rectangle is
// in canvas coordinates with the origin at the lower-left corner and y pointing up, so a
// negative y moves the image down (its top rows fall outside the canvas).
struct CanvasGeometry {
    unsigned canvasWidth = 0;
    unsigned canvasHeight = 0;
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// Nearest integer, ties to even (R).
double RoundTiesToEven(double value);
// Truncation toward zero to an unsigned integer (T); negative and NaN values give 0, values
// beyond the unsigned range saturate.
unsigned TruncateToUnsigned(double value);

// A length in a unit (millimetres 5, centimetres 4, any other code inches) in points (1/72 in).
double UnitValueToPoints(int32_t unit, double value);
// A requested width (or height) in pixels: `sourcePixels` is the source's width (or height),
// used by percent; `resolution` is dots per inch, used by the physical units.
double UnitValueToPixels(int32_t unit, double value, double sourcePixels, double resolution);

// The geometry of a resampling conversion of an sw × sh source to the target tw × th pixels.
CanvasGeometry ComputeResampleGeometry(
    double sw, double sh, double tw, double th, const ImageResizeOptions& resize);

// Without resampling: the factor by which both resolutions are multiplied so that the source
// pixels span the requested size (the height drives when only it is given).
double NoResampleFactor(double sw, double sh, double tw, double th);

// The source's resolution in dots per inch from its size in pixels and in points; 72 without a
// representation.
double SourceResolutionX(const ImageConversionContext& context);
double SourceResolutionY(const ImageConversionContext& context);

// What the size stage decides for one conversion.
struct TargetSize {
    bool resample = false; // false: the source's pixels are kept and only the resolution changes
    CanvasGeometry geometry; // the canvas and drawing rectangle, when resampling
};

// The size stage. Sets the context's output resolution (the request's, else the source's;
// without resampling, multiplied so that the source's pixels span the requested size) and fills
// `target` from the requested size in pixels. False, with `context.error`, when the source has
// no drawable image, the requested size is zero, the canvas would be less than a pixel wide or
// high (kReasonSizeTooSmall), or it would be too large (beyond `context.maxSourcePixels`, or
// libvips' coordinate range). Reads only the context's source record; conversion worker thread.
bool ComputeTargetSize(
    ImageConversionContext& context, const ImageResizeOptions& resize, TargetSize& target);
