// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The update of an XMP packet for a resized, upright output, through exiv2's XMP toolkit. Any
// thread: the toolkit is set up once, with a lock. No function throws or logs.

#include <string>

// Rewrites the packet (an XMP packet as libvips keeps it in "xmp-data", with or without its
// xpacket wrapper) for an output of width × height pixels at dpiX × dpiY dots per inch, shown
// upright: tiff:Orientation 1, exif:PixelXDimension and exif:PixelYDimension, tiff:ImageWidth and
// tiff:ImageLength, tiff:XResolution and tiff:YResolution (a rational with a denominator of at
// most 1000) and tiff:ResolutionUnit (inches) are set where the packet has them; nothing is
// added. The thumbnails of xmp:Thumbnails, which show the source as it was, are removed. A width
// or height ≤ 0 leaves the dimensions, a dpi that is not positive and finite leaves the
// resolution. The packet is left as it was when none of these properties needs a change, and
// becomes empty when nothing is left in it. False (packet unchanged, reason set) when it cannot
// be parsed, or nests elements more than 200 deep (the toolkit walks the tree recursively).
bool UpdateXmpPacket(
    std::string& packet, int width, int height, double dpiX, double dpiY, std::string* reason);
