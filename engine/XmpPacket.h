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

// Removes the location and what names a person or identifies a device: exif:GPS* and
// exifEX:GPS*, photoshop:City, State, Country, CaptionWriter and AuthorsPosition,
// Iptc4xmpCore:Location, CountryCode and CreatorContactInfo, Iptc4xmpExt:LocationCreated,
// LocationShown, PersonInImage and PersonInImageWDetails, dc:creator and dc:contributor,
// xmpRights:Owner, tiff:Artist, aux:SerialNumber, LensSerialNumber and OwnerName,
// exifEX:BodySerialNumber, LensSerialNumber, CameraOwnerName, Photographer and ImageEditor, the
// image's unique ID (exif: and exifEX:ImageUniqueID), plus:ImageCreator, and the named face
// regions (mwg-rs:Regions, MP:RegionInfo). Properties are matched by namespace and name, at the
// top level or inside a structure, whatever prefix the packet gives them; copyright (dc:rights,
// xmpRights other than Owner) and everything else stays. The packet is parsed and written again
// (left as it was when nothing is removed) and becomes empty when nothing is left. False (packet
// unchanged, reason set) when it cannot be parsed or nests too deeply: a caller that must not
// pass personal data on then drops it.
bool RemovePersonalXmp(std::string& packet, std::string* reason);
