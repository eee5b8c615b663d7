// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The WebP route: libwebp decoding for .webp files that the main decoder rejects.
// Any thread; no shared state.

#include <cstddef>
#include <cstdint>
#include <filesystem>

struct WebPDecoderConfig;

// Decodes a WebP bitstream and writes it as the intermediate TIFF at `outputPath`: little-endian,
// uncompressed, 8 bits per sample, RGB or (with alpha) premultiplied RGBA, 72 dpi. Returns 0 when
// the bitstream header was read (whether or not decoding and writing then succeeded), nonzero
// when it cannot be read. Writes its short messages to stderr.
int DecodeWebPToTIFF(const uint8_t* data, size_t length, WebPDecoderConfig* config,
    const std::filesystem::path& outputPath);

// Reads the whole file; on a readable header stores the bitstream size in the out parameters
// (left unchanged otherwise). Returns false only when the file cannot be read or is empty.
bool ProbeWebPSize(const std::filesystem::path& file, int* width, int* height);

// True when the file is a still WebP whose bitstream is lossless (VP8L).
bool WebPIsLossless(const std::filesystem::path& file);
