// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vips/vips8>

// The first line of a libvips error, which names the cause; libvips' error buffer is cleared
// so that the next operation on this thread starts clean.
inline std::string VipsErrorText(const vips::VError& error)
{
    std::string text = error.what();
    const size_t newline = text.find('\n');
    if (newline != std::string::npos)
        text.resize(newline);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    vips_error_clear();
    return text.empty() ? std::string("the file cannot be decoded") : text;
}
