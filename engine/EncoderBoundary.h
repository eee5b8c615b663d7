// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one place where an encoder of ours turns exceptions into a false result with a reason.

#include "VipsErrorText.h"

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <vector>
#include <vips/vips8>

// Runs `encode(image, bytes)` and hands the bytes over only when it completes. On any failure
// `out` is empty and `reason` (when given) reads "<format> encoding failed: <cause>".
template <typename Encode>
bool RunEncoder(const char* format, const vips::VImage& image, std::vector<uint8_t>& out,
    std::string* reason, Encode encode)
{
    out.clear();
    const auto fail = [&](const std::string& message) {
        out.clear();
        if (reason)
            *reason = std::string(format) + " encoding failed: " + message;
        return false;
    };
    if (!image.get_image() || image.width() <= 0 || image.height() <= 0 || image.bands() <= 0)
        return fail("the image is empty");
    try {
        std::vector<uint8_t> bytes;
        encode(image, bytes);
        out = std::move(bytes);
        return true;
    } catch (const vips::VError& e) {
        return fail(VipsErrorText(e));
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}
