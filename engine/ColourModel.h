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
