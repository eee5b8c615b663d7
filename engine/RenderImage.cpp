// SPDX-License-Identifier: GPL-3.0-or-later
#include "RenderImage.h"

#include "ColourModel.h"
#include "ImageConversionContext.h"
#include "LanczosResample.h"
#include "SourceLoader.h"
#include "VipsErrorText.h"

#include <algorithm>
#include <cmath>

namespace {

// The largest reduction that ResampleTo makes with Lanczos 3 alone; beyond it a box filter
// shrinks first by a whole factor.
constexpr double kWholeLanczosLimit = 8.0;

// Sharpening strength on the 0..1 scale of a luminance sharpen filter, where 0.4 is a usual
// default and 0.25 is mild. It maps onto libvips' sharpen, which works on the L channel of
// LabS, as: sigma 0.5 px (a fine radius for downsized photos), flat areas (m1) untouched, and
// a slope m2 of 4 × sharpness = 1.0 for the edges (libvips' own default is 3, a stronger look).
// x1 2, y2 10 and y3 20 keep libvips' defaults: they cap the overshoot at edges so that no halo
// appears.
constexpr double kSharpness = 0.25;
constexpr double kSharpenSigma = 0.5;
constexpr double kSharpenFlatSlope = 0.0;
constexpr double kSharpenEdgeSlope = 4.0 * kSharpness;

// Brings the less common colour models (Lab, XYZ, CMY, ...) to sRGB so that every encoder can
// take them; RGB, gray and CMYK keep their model and depth.
vips::VImage normaliseColourModel(const vips::VImage& image)
{
    switch (image.interpretation()) {
    case VIPS_INTERPRETATION_sRGB:
    case VIPS_INTERPRETATION_RGB:
    case VIPS_INTERPRETATION_RGB16:
    case VIPS_INTERPRETATION_scRGB:
    case VIPS_INTERPRETATION_B_W:
    case VIPS_INTERPRETATION_GREY16:
    case VIPS_INTERPRETATION_CMYK:
        return image;
    case VIPS_INTERPRETATION_MULTIBAND:
        return image.copy(vips::VImage::option()->set("interpretation",
            image.bands() <= 2 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB));
    default:
        return image.colourspace(VIPS_INTERPRETATION_sRGB);
    }
}

// A reduction of the whole image on both axes, with libvips' own Lanczos 3 reducers, whose
// sampling is centred when the picture fills the image.
vips::VImage reduceWhole(const vips::VImage& image, int width, int height)
{
    const double hscale = static_cast<double>(width) / image.width();
    const double vscale = static_cast<double>(height) / image.height();
    // Lanczos 3 all the way (gap 0) up to kWholeLanczosLimit: libvips' default first shrinks
    // by a whole factor with a box filter, which in 8.14 costs up to ten times more than the
    // Lanczos step it saves when that factor is 2 or 3, and is further from an exact resize.
    // Beyond the limit the box shrink stays: Lanczos alone reads 6 rows of the source per step
    // of reduction for each row it makes, which on wide images costs more than the shrink (a
    // 20000-pixel-wide PNG into 1920 took twice as long), and libvips refuses reductions of
    // some hundreds.
    vips::VOption* options
        = vips::VImage::option()->set("vscale", vscale)->set("kernel", VIPS_KERNEL_LANCZOS3);
    if (std::max(1.0 / hscale, 1.0 / vscale) <= kWholeLanczosLimit)
        options->set("gap", 0.0);
    return image.resize(hscale, options);
}

// The box shrink by a whole factor that comes before Lanczos 3 on an axis reduced more than
// kWholeLanczosLimit times (1: none), leaving two to three times for Lanczos, as libvips does.
int boxShrinkFactor(double reduction)
{
    return reduction > kWholeLanczosLimit ? static_cast<int>(reduction / 2.0) : 1;
}

// Lanczos 3 with centred sampling on each axis that changes (LanczosResample.h): what libvips
// 8.14 cannot do. Its resize enlarges with a bicubic interpolator sampled half an output pixel
// off (every edge moves right and down, and Lanczos' crisper edges are lost), and its reducers
// shift the picture by half of what rounding their output size leaves over, so they cannot map
// a picture that fills a fraction of a pixel more or less than its image. Reductions come
// first, since they leave fewer samples for the other axis; between two passes the samples
// are float.
vips::VImage resampleCentred(
    vips::VImage image, int width, int height, double extentWidth, double extentHeight)
{
    if (const int box = boxShrinkFactor(extentWidth / width); box > 1) {
        image = image.shrinkh(box);
        extentWidth /= box;
    }
    if (const int box = boxShrinkFactor(extentHeight / height); box > 1) {
        image = image.shrinkv(box);
        extentHeight /= box;
    }
    const VipsBandFormat format = image.format();
    const bool across = !(image.width() == width && extentWidth == width);
    const bool down = !(image.height() == height && extentHeight == height);
    const bool acrossFirst = width <= extentWidth || height > extentHeight;
    const VipsBandFormat between = vips_band_format_isfloat(format) ? format : VIPS_FORMAT_FLOAT;
    if (across && down) {
        if (acrossFirst) {
            image = LanczosResampleAxis(image, false, width, extentWidth, between);
            return LanczosResampleAxis(image, true, height, extentHeight, format);
        }
        image = LanczosResampleAxis(image, true, height, extentHeight, between);
        return LanczosResampleAxis(image, false, width, extentWidth, format);
    }
    if (across)
        return LanczosResampleAxis(image, false, width, extentWidth, format);
    if (down)
        return LanczosResampleAxis(image, true, height, extentHeight, format);
    return image;
}

vips::VImage exactSize(const vips::VImage& image, int width, int height)
{
    if (image.width() == width && image.height() == height)
        return image;
    // Rounding inside the resampler can leave a pixel too many or too few.
    return image.embed(
        0, 0, width, height, vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
}

// Places the scaled image on the canvas as the drawing rectangle says. The rectangle's origin is
// the canvas's lower-left corner, so canvas row 0 shows image row (y + height − canvas height).
vips::VImage placeOnCanvas(const vips::VImage& image, const CanvasGeometry& g)
{
    const int left = static_cast<int>(-g.x);
    const int top = static_cast<int>(g.y + g.height - g.canvasHeight);
    const int cw = static_cast<int>(g.canvasWidth);
    const int ch = static_cast<int>(g.canvasHeight);
    if (left == 0 && top == 0 && cw == image.width() && ch == image.height())
        return image;
    if (left >= 0 && top >= 0 && left + cw <= image.width() && top + ch <= image.height())
        return image.extract_area(left, top, cw, ch);
    return image.embed(-left, -top, cw, ch,
        vips::VImage::option()->set("extend", VIPS_EXTEND_BACKGROUND)->set("background", 0.0));
}

} // namespace

bool EncoderCanWriteCMYKJPEG()
{
    return true;
}

vips::VImage ResampleTo(
    const vips::VImage& image, int width, int height, const PictureExtent* extent)
{
    const double extentWidth = extent ? extent->width : image.width();
    const double extentHeight = extent ? extent->height : image.height();
    const bool whole = extentWidth == image.width() && extentHeight == image.height();
    if (whole && image.width() == width && image.height() == height)
        return image;
    const VipsBandFormat format = image.format();
    const bool alpha = image.has_alpha();
    vips::VImage working = alpha ? image.premultiply() : image;
    if (whole && width <= image.width() && height <= image.height())
        working = reduceWhole(working, width, height);
    else
        working = resampleCentred(working, width, height, extentWidth, extentHeight);
    if (alpha)
        working = working.unpremultiply();
    if (working.format() != format) {
        // libvips' cast truncates: round first, or the values would sink by half a unit.
        if (!vips_band_format_isfloat(format) && vips_band_format_isfloat(working.format()))
            working = working.round(VIPS_OPERATION_ROUND_RINT);
        working = working.cast(format);
    }
    return exactSize(working, width, height);
}

vips::VImage SharpenLuminance(const vips::VImage& image)
{
    const bool alpha = image.has_alpha();
    const int colourBands = alpha ? image.bands() - 1 : image.bands();
    vips::VImage colour
        = alpha ? image.extract_band(0, vips::VImage::option()->set("n", colourBands)) : image;
    vips::VImage sharpened;
    if (isCMYK(image)) {
        // A round trip of ink values through Lab would move colours; sharpen the inks alike
        // with the same unsharp mask instead, which keeps their balance.
        const vips::VImage blurred = colour.gaussblur(kSharpenSigma * 2.0);
        sharpened = (colour + (colour - blurred) * kSharpenEdgeSlope * 0.5).cast(colour.format());
    } else if (colourBands == 1 && vips_band_format_isfloat(colour.format())) {
        // Float gray (an OpenEXR luminance file) is linear light, which libvips' gray
        // conversions would read as 0..255 gamma-encoded values: sharpen it as neutral scRGB.
        const vips::VImage rgb
            = vips::VImage::bandjoin({ colour, colour, colour })
                  .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_scRGB));
        const vips::VImage sharp = rgb.sharpen(vips::VImage::option()
                                                   ->set("sigma", kSharpenSigma)
                                                   ->set("m1", kSharpenFlatSlope)
                                                   ->set("m2", kSharpenEdgeSlope));
        sharpened
            = ((sharp[0] + sharp[1] + sharp[2]) / 3.0)
                  .cast(colour.format())
                  .copy(vips::VImage::option()->set("interpretation", colour.interpretation()));
    } else {
        sharpened = colour.sharpen(vips::VImage::option()
                                       ->set("sigma", kSharpenSigma)
                                       ->set("m1", kSharpenFlatSlope)
                                       ->set("m2", kSharpenEdgeSlope));
        if (sharpened.format() != colour.format())
            sharpened = sharpened.cast(colour.format());
        sharpened = sharpened.copy(
            vips::VImage::option()->set("interpretation", colour.interpretation()));
    }
    if (alpha)
        sharpened = sharpened.bandjoin(image.extract_band(colourBands));
    return sharpened;
}

bool RenderImage(ImageConversionContext& context, const TargetSize& target, vips::VImage& out)
{
    vips::VImage image;
    if (!target.resample) {
        // The pixels as they are, upright.
        if (!DecodeSourcePixels(context, 1.0, false, image))
            return false;
        try {
            out = ApplyOrientation(image, context.orientation);
        } catch (const vips::VError& error) {
            context.error = VipsErrorText(error);
            return false;
        }
        return true;
    }

    vips::VImage scaled;
    if (!RenderScaledImage(context, target.geometry, scaled))
        return false;
    try {
        // 4. Place it on the canvas (crops and centring).
        out = placeOnCanvas(scaled, target.geometry);
        return true;
    } catch (const vips::VError& error) {
        context.error = VipsErrorText(error);
        return false;
    }
}

bool RenderScaledImage(
    ImageConversionContext& context, const CanvasGeometry& geometry, vips::VImage& out)
{
    const SourceRepresentation& source = *context.sourceRepresentation;
    const double reduction
        = std::min(source.pixelsWide / geometry.width, source.pixelsHigh / geometry.height);

    vips::VImage image;
    try {
        // 1. Decode, shrinking while decoding where the reduction is large.
        PictureExtent extent;
        if (!DecodeSourcePixels(context, reduction, true, image, &extent))
            return false;

        // 2. The colour model of the output: the source's own, except that CMYK with alpha
        //    becomes RGB unless TIFF can carry it.
        image = normaliseColourModel(image);
        if (isCMYK(image) && image.has_alpha() && context.outputType != kImageTypeTIFF) {
            image = cmykToSRGB(image);
            context.colorConversion = 1;
        }

        // 3. Resample in the stored grid to the scaled size, then turn the picture upright.
        const bool swap = OrientationSwapsAxes(context.orientation);
        const int scaledWidth = static_cast<int>(geometry.width);
        const int scaledHeight = static_cast<int>(geometry.height);
        image = ResampleTo(
            image, swap ? scaledHeight : scaledWidth, swap ? scaledWidth : scaledHeight, &extent);
        if (context.orientation != 1)
            image = ApplyOrientation(image.copy_memory(), context.orientation);
        out = image;
        return true;
    } catch (const vips::VError& error) {
        context.error = VipsErrorText(error);
        return false;
    }
}

vips::VImage PlaceOnCanvas(const vips::VImage& image, const CanvasGeometry& geometry)
{
    return placeOnCanvas(image, geometry);
}

vips::VImage SharpenRenderedImage(const vips::VImage& image)
{
    try {
        return SharpenLuminance(image);
    } catch (const vips::VError&) {
        // Sharpening is a finish, not the conversion: without it the resized image is still
        // right, so it is written unsharpened.
        vips_error_clear();
        return image;
    }
}
