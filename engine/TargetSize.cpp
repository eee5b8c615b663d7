// SPDX-License-Identifier: GPL-3.0-or-later
#include "TargetSize.h"

#include "FailureReason.h"
#include "ImageConversionContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Worked through: 2.5 has floor 2 and difference 0.5, and 2 is even, so 2; 3.5 gives 4; -0.5 has
// floor -1, which is odd, so it gives 0.
double RoundTiesToEven(double value)
{
    // nearbyint follows the current rounding mode, which is round-to-nearest-even unless
    // somebody changed it; compute it explicitly so that nothing outside can change the result.
    const double floor = std::floor(value);
    const double difference = value - floor;
    if (difference < 0.5)
        return floor;
    if (difference > 0.5)
        return floor + 1.0;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

unsigned TruncateToUnsigned(double value)
{
    // The negated comparison also catches NaN, for which every comparison is false.
    if (!(value > 0.0))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<unsigned>::max()))
        return std::numeric_limits<unsigned>::max();
    return static_cast<unsigned>(value);
}

double UnitValueToPoints(int32_t unit, double value)
{
    switch (unit) {
    case kUnitMillimetres:
        // 25.4 millimetres are one inch, so 25.4 gives 72 points.
        return value / 25.4 * 72.0;
    case kUnitCentimetres:
        return value / 2.54 * 72.0;
    default:
        return value * 72.0;
    }
}

double UnitValueToPixels(int32_t unit, double value, double sourcePixels, double resolution)
{
    switch (unit) {
    case kUnitPercent:
        // 50 percent of an 800-pixel source gives 400.
        return value / 100.0 * sourcePixels;
    case kUnitPixels:
        return value;
    case kUnitPoints:
        // At 144 dpi, 72 points give 144 pixels.
        return value * (resolution / 72.0);
    default:
        return UnitValueToPoints(unit, value) * (resolution / 72.0);
    }
}

// Without keepProportions the result is a centre crop or a stretch to the target; with it, one
// factor k scales both axes, and cover crop then trims the overflow.
CanvasGeometry ComputeResampleGeometry(
    double sw, double sh, double tw, double th, const ImageResizeOptions& resize)
{
    CanvasGeometry g;
    const int32_t option = resize.scaleOption;

    if (!resize.keepProportions) {
        if (option == kScaleCrop) {
            // Centre crop, never scaled.
            g.canvasWidth = TruncateToUnsigned(std::min(sw, tw));
            g.canvasHeight = TruncateToUnsigned(std::min(sh, th));
            // A 500-pixel-wide source and a 300-pixel target give a 300-pixel canvas with x =
            // -100, so 100 columns fall off each side.
            g.x = -RoundTiesToEven((sw - g.canvasWidth) * 0.5);
            g.y = -RoundTiesToEven((sh - g.canvasHeight) * 0.5);
            g.width = sw;
            g.height = sh;
            return g;
        }
        // Without upsampling, a target larger on either axis keeps the whole source size.
        if (!resize.upsample && (tw > sw || th > sh)) {
            g.canvasWidth = TruncateToUnsigned(sw);
            g.canvasHeight = TruncateToUnsigned(sh);
        } else {
            g.canvasWidth = TruncateToUnsigned(tw);
            g.canvasHeight = TruncateToUnsigned(th);
        }
        g.width = g.canvasWidth;
        g.height = g.canvasHeight;
        return g;
    }

    // k stays 0 when no option applies and both or neither target sides are set; the 0 × 0 canvas
    // is then rejected as too small by ComputeTargetSize.
    double k = 0.0;
    if (option == kScaleCover || option == kScaleCoverCrop) {
        k = tw / sw;
        // The rounded height is compared, so a height that rounds to the target counts as
        // covering. For 400 × 300 into 200 × 200, 0.5 gives 150 rows, so k becomes 200/300 and the
        // result is 267 × 200.
        if (th > RoundTiesToEven(sh * k))
            k = th / sh;
    } else if (option == kScaleFitRectangle) {
        k = tw / sw;
        if (RoundTiesToEven(sh * k) > th)
            k = th / sh;
    } else if (th == 0.0 && tw > 0.0) {
        k = tw / sw;
    } else if (tw == 0.0 && th > 0.0) {
        k = th / sh;
    }

    // A very thin source keeps at least one row or column instead of vanishing.
    unsigned nw = TruncateToUnsigned(RoundTiesToEven(sw * k));
    unsigned nh = TruncateToUnsigned(RoundTiesToEven(k * sh));
    if (k > 0.0 && sw >= 1.0 && sh >= 1.0) {
        nw = std::max(nw, 1u);
        nh = std::max(nh, 1u);
    }

    // The rounded size is compared with the unrounded source size.
    if (!resize.upsample && (nw > sw || nh > sh)) {
        g.canvasWidth = TruncateToUnsigned(sw);
        g.canvasHeight = TruncateToUnsigned(sh);
        g.width = sw;
        g.height = sh;
        return g;
    }

    g.canvasWidth = nw;
    g.canvasHeight = nh;
    g.width = nw;
    g.height = nh;
    if (option == kScaleCoverCrop) {
        if (nw > tw) {
            g.canvasWidth = TruncateToUnsigned(tw);
            // For 267 columns into 200, x is minus the rounded 33.5, which is -34.
            g.x = -RoundTiesToEven((nw - tw) * 0.5);
        }
        if (nh > th) {
            g.canvasHeight = TruncateToUnsigned(th);
            g.y = -RoundTiesToEven((nh - th) * 0.5);
        }
    }
    return g;
}

double NoResampleFactor(double sw, double sh, double tw, double th)
{
    // Only the height is given, so the height sets the factor.
    if (tw == 0.0 && th > 0.0)
        return sh / th;
    // A 600-pixel-wide source asked to be 300 pixels wide gives 2, so 72 dpi becomes 144.
    return sw / tw;
}

double SourceResolutionX(const ImageConversionContext& context)
{
    const SourceRepresentation* r = context.sourceRepresentation.get();
    // A zero or negative size in points would divide by zero, so 72 is used.
    if (!r || r->pointsWide <= 0.0)
        return 72.0;
    return r->pixelsWide / r->pointsWide * 72.0;
}

double SourceResolutionY(const ImageConversionContext& context)
{
    const SourceRepresentation* r = context.sourceRepresentation.get();
    if (!r || r->pointsHigh <= 0.0)
        return 72.0;
    return r->pixelsHigh / r->pointsHigh * 72.0;
}

bool ComputeTargetSize(
    ImageConversionContext& context, const ImageResizeOptions& resize, TargetSize& target)
{
    // A requested resolution overrides the source's.
    if (resize.resolution > 0) {
        context.resolutionX = static_cast<double>(resize.resolution);
        context.resolutionY = static_cast<double>(resize.resolution);
    } else {
        context.resolutionX = SourceResolutionX(context);
        context.resolutionY = SourceResolutionY(context);
    }

    // Camera raw and OpenEXR sources have no image yet at this stage, yet they still pass.
    if ((!context.sourceImage && context.decoder != SourceDecoder::CameraRaw
            && context.decoder != SourceDecoder::OpenExr)
        || !context.sourceRepresentation) {
        context.error = "the source has no drawable image";
        return false;
    }
    const double sw = context.sourceRepresentation->pixelsWide;
    const double sh = context.sourceRepresentation->pixelsHigh;
    const double tw
        = UnitValueToPixels(resize.sizeFormatType, resize.width, sw, context.resolutionX);
    const double th
        = UnitValueToPixels(resize.sizeFormatType, resize.height, sh, context.resolutionY);

    target.resample = resize.resample;
    if (!resize.resample) {
        const double f = NoResampleFactor(sw, sh, tw, th);
        // With a zero width and no height, the division gives infinity or NaN.
        if (!std::isfinite(f) || f <= 0.0) {
            context.error = "the requested size is zero";
            return false;
        }
        context.resolutionX *= f;
        context.resolutionY *= f;
        return true;
    }

    target.geometry = ComputeResampleGeometry(sw, sh, tw, th, resize);
    const CanvasGeometry& g = target.geometry;
    if (g.canvasWidth == 0 || g.canvasHeight == 0 || g.width < 1.0 || g.height < 1.0) {
        context.error = kReasonSizeTooSmall;
        return false;
    }
    const double limit = static_cast<double>(context.maxSourcePixels);
    // The canvas is bound by the pixel limit; the drawn rectangle may reach four times that, since
    // cover crop draws past the canvas.
    if (static_cast<double>(g.canvasWidth) * g.canvasHeight > limit
        || g.width * g.height > 4.0 * limit || g.width > VIPS_MAX_COORD
        || g.height > VIPS_MAX_COORD) {
        context.error = "the output would be too large";
        return false;
    }
    return true;
}
