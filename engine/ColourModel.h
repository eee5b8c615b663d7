// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small facts about images that the renderer and the writer share. Any thread.

#include <vips/vips8>

// libvips keeps resolution in pixels per millimetre.
inline constexpr double kMillimetresPerInch = 25.4;

inline bool isCMYK(const vips::VImage& image)
{
    return image.interpretation() == VIPS_INTERPRETATION_CMYK && image.bands() >= 4;
}

// A CMYK image (with any alpha) in sRGB, through its embedded profile, or a standard press
// profile when it has none. Throws vips::VError.
inline vips::VImage cmykToSRGB(const vips::VImage& image)
{
    return image.icc_transform(
        "srgb", vips::VImage::option()->set("embedded", true)->set("input_profile", "cmyk"));
}

// The image in sRGB through its embedded ICC profile, when it has one; as it is without one,
// and with a profile that cannot be used (its numbers are then taken as sRGB). Any libvips error
// of the transform is cleared.
inline vips::VImage throughProfileToSRGB(const vips::VImage& image)
{
    if (image.get_typeof(VIPS_META_ICC_NAME) == 0)
        return image;
    try {
        return image.icc_transform("srgb",
            vips::VImage::option()->set("embedded", true)->set("intent", VIPS_INTENT_RELATIVE));
    } catch (const vips::VError&) {
        vips_error_clear();
        return image;
    }
}
