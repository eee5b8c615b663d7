// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Image type codes, their type identifiers, and the detection of a file's type from its name.
// Pure functions; any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The type identifier of a file, derived from its name extension (case-insensitively), as the
// platform's identifier table does; empty when the extension names no known type.
std::string TypeIdentifierForPath(const std::filesystem::path& file);

// The type code of a file by its identifier: one of the kept formats, or 0 for every other.
int32_t ImageTypeForSourceURL(const std::filesystem::path& file);

// The type identifier written for a code; 0 (and any unknown code) writes "public.jpeg".
std::string TypeIdentifierForImageType(int32_t type);

// The type an output of this source will actually have: its detected type, or JPEG (4) for
// a source whose format is not kept.
int32_t ResolvedOutputType(const std::filesystem::path& source);

// Whether the writer of a type code takes the quality setting: JPEG, JPEG 2000, WebP, AVIF and
// JPEG XL.
bool ImageTypeHasQuality(int32_t type);

// The usual file name extension of a type code, without the dot ("jpg", "tif"...).
std::string ExtensionForImageType(int32_t type);

// The output formats a user can choose, in menu order, after "keep the source's format" (0):
// JPEG, PNG, WebP, AVIF, JPEG XL, TIFF.
bool IsChoosableOutputType(int32_t type);

// The short name of a choosable output type, as the command line and the presets file spell it:
// "keep" (0), "jpeg", "png", "webp", "avif", "jxl", "tiff"; "keep" for every other code.
std::string OutputFormatName(int32_t type);

// The type code of an output format name (case-insensitive; "jpg" and "tif" too); none for a
// name that is not one.
std::optional<int32_t> OutputTypeForFormatName(std::string_view name);
