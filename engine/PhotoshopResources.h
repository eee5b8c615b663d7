// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The update of the Photoshop image resources that a JPEG's APP13 segment carries (libvips
// keeps them in "iptc-data", next to the IPTC records among them). Any thread; no shared state;
// never throws.

#include <cstdint>
#include <vector>

// Rewrites a block of "Photoshop 3.0\0" followed by image resources for an output at dpiX ×
// dpiY dots per inch: the thumbnail resources (1033 and 1036), which show the source as it was,
// are removed, and the resolution resource (1005) states the new resolution in pixels per inch
// (left as it was when a dpi is not positive and finite or past 32767). Every other resource is
// kept byte for byte. Other blocks (bare IPTC records) are left as they are and give true.
// False (block unchanged) when the resource list is damaged.
bool UpdatePhotoshopResources(std::vector<uint8_t>& block, double dpiX, double dpiY);
