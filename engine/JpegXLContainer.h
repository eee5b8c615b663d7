// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The JPEG XL container (ISO/IEC 18181-2 boxes) around a bare codestream, for the metadata that
// the codestream has no room for: EXIF and XMP. Pure function; any thread.

#include <cstdint>
#include <string_view>
#include <vector>

// `codestream` (which starts with the FF 0A signature) in a container: the signature and file
// type boxes, an "Exif" box when `exif` is not empty (a TIFF header and its directories, with or
// without libvips' leading "Exif\0\0"), an "xml " box when `xmp` is not empty, then the
// codestream in a "jxlc" box. False, with `out` unchanged, when the codestream is not one.
bool WrapJpegXLCodestream(const std::vector<uint8_t>& codestream, const std::vector<uint8_t>& exif,
    std::string_view xmp, std::vector<uint8_t>& out);
