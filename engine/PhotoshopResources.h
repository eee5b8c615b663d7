// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The update of the Photoshop image resources that a JPEG's APP13 segment carries, and of the
// IPTC records among them. libvips keeps either in "iptc-data": the resources as a JPEG holds
// them, or the bare records as a TIFF or a Photoshop document holds them. Any thread; no shared
// state; never throws.

#include <cstdint>
#include <vector>

// Rewrites a block of "Photoshop 3.0\0" followed by image resources for an output at dpiX ×
// dpiY dots per inch: the thumbnail resources (1033 and 1036), which show the source as it was,
// are removed, and the resolution resource (1005) states the new resolution in pixels per inch
// (left as it was when a dpi is not positive and finite or past 32767). Every other resource is
// kept byte for byte. Other blocks (bare IPTC records) are left as they are and give true.
// False (block unchanged) when the resource list is damaged.
bool UpdatePhotoshopResources(std::vector<uint8_t>& block, double dpiX, double dpiY);

// Removes the location and the names of people from IPTC records: By-line (2:80), By-line Title
// (2:85), City (2:90), Sub-location (2:92), Province/State (2:95), Country Code (2:100), Country
// Name (2:101), Contact (2:118) and Writer/Editor (2:122); the copyright notice, dates, caption
// and keywords stay. The block is either "Photoshop 3.0\0" and image resources (whose IPTC
// resource, 1028, is filtered; its digest, 1061, which would no longer match, and the EXIF and
// XMP copies, 1058, 1059 and 1060, which are not filtered here, are removed; every other
// resource is kept byte for byte),
// or bare IPTC records. The result is empty when nothing is left. False (block unchanged) when
// it is neither or cannot be parsed to its end: a caller that must not pass personal data on
// then drops it.
bool RemovePersonalIptc(std::vector<uint8_t>& block);

// The IPTC records of a block: bare records as they are, or the IPTC resource (1028) of a
// "Photoshop 3.0" block. Empty when it has none, or is neither or damaged.
std::vector<uint8_t> IptcRecordsOf(const std::vector<uint8_t>& block);

// The block as a JPEG's APP13 segment holds it: a "Photoshop 3.0" block as it is, bare IPTC
// records inside one IPTC resource of a new one. Empty for a block that is neither.
std::vector<uint8_t> PhotoshopIptcBlock(const std::vector<uint8_t>& block);
