// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// CMYK JPEG compression with libjpeg(-turbo), for encoders that cannot write CMYK JPEG.
// Any thread; no shared state.

#include <cstdint>
#include <string>
#include <vector>

struct ImageConversionContext;

// Compresses an 8-bit CMYK canvas (4 bytes a pixel, rows of width × 4 bytes, top row first) into
// `out`. The JFIF header carries dots-per-inch densities `resolutionX` and `resolutionY`
// truncated to integers; libjpeg quality is `quality` × 100 truncated, with baseline tables.
// libjpeg errors do not end the process: they return false with the message in `reason`.
bool CompressCMYKJPEGToMemory(const uint8_t* canvas, unsigned width, unsigned height,
    double quality, double resolutionX, double resolutionY, std::vector<uint8_t>& out,
    std::string* reason);

// Compresses the canvas with the context's quality and resolution and creates the destination
// file from the bytes. Returns whether the file was created.
bool CompressCMYKJPEG(
    ImageConversionContext& context, unsigned width, unsigned height, const uint8_t* canvas);
