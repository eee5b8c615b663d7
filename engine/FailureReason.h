// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Why a file failed, in words a user can act on. The engine, its libraries and the worker pool
// describe a failure in their own terms ("VipsJpeg: Premature end of input file", "magick2vips:
// libMagick error: ... @ error/webp.c/ReadWEBPImage/551"); this is the one place that sorts
// such a text into a few plain reasons and keeps the original as details. Pure functions; any
// thread.

#include <string>

inline constexpr const char* kReasonDamaged = "the file is damaged or truncated";
inline constexpr const char* kReasonUnsupported = "this kind of file is not supported";
inline constexpr const char* kReasonTooLarge = "the image is too large";
// The requested size comes out below one pixel in width or height (1 % of a 20-pixel image,
// 0.001 inch at 72 dpi, a crop of less than a pixel): the setting is at fault, not the file.
// The size stage says so itself, before any library is asked to make an empty image.
inline constexpr const char* kReasonSizeTooSmall
    = "the requested size is too small: the output would be less than one pixel wide or high";

struct FailureReason {
    std::string reason; // plain, for the user
    std::string details; // the library's own text; empty when the reason says it all
};

// The plain reason of a failure text. A text that is already plain (one of the reasons above,
// "could not be read: ...", or one of our own sentences without a library's words) is kept as
// the reason, without details; applying this twice changes nothing.
FailureReason ExplainFailure(const std::string& text);

// "could not be read: <system message>" and "could not be written: <system message>" for an
// errno value.
std::string CouldNotBeRead(int error);
std::string CouldNotBeWritten(int error);
