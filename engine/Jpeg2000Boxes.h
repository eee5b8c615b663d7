// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// JPEG 2000 file structure: the JP2 container versus a raw codestream, and the resolution box.
// Pure functions on bytes or one file; any thread; no shared state.

#include <cstdint>
#include <filesystem>
#include <vector>

enum class Jpeg2000Kind {
    Unknown,
    Jp2, // a JP2 (or JPX) container, starting with the signature box
    Codestream, // a bare codestream, starting with the SOC and SIZ markers FF 4F FF 51
};

// The kind of JPEG 2000 data by its first bytes.
Jpeg2000Kind Jpeg2000KindOfData(const uint8_t* data, size_t size);

// The kind of a JPEG 2000 file by its first bytes; Unknown when it cannot be read.
Jpeg2000Kind Jpeg2000KindOfFile(const std::filesystem::path& file);

// What a JPEG 2000 output written to `destination` holds: a codestream for the codestream
// extensions (.j2k, .j2c, .jpc), a JP2 container for .jp2, .jpx and .jpf (any case); for any
// other extension the kind of the source's data, JP2 when that is not a codestream.
Jpeg2000Kind Jpeg2000KindForOutput(
    const std::filesystem::path& destination, const std::filesystem::path& source);

// The codestream inside a JP2 file: the contents of its first contiguous codestream box
// ("jp2c"). False when the data is not a JP2 file with such a box.
bool ExtractJpeg2000Codestream(const std::vector<uint8_t>& jp2, std::vector<uint8_t>& codestream);

// Writes the resolution superbox ("res ") into the JP2 header box of `jp2`, replacing one that
// is there: a capture resolution ("resc") and a default display resolution ("resd") box, both
// with the same values in dots per inch (stored as pixels per metre). Readers differ in which
// of the two they read; both say the same. False, with `jp2` unchanged, when the data has no
// JP2 header box or a resolution is not positive.
bool SetJp2Resolution(std::vector<uint8_t>& jp2, double dpiX, double dpiY);

// The resolution a JP2 file records, in dots per inch: the display resolution, else the
// capture resolution. False when the file records none (or is not a JP2 file).
bool ReadJp2Resolution(const std::filesystem::path& file, double& dpiX, double& dpiY);
bool ReadJp2Resolution(const std::vector<uint8_t>& jp2, double& dpiX, double& dpiY);
