// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ImageConversion.h"

// A request to fit inside width × height pixels, at quality 0.8, keeping metadata: what most
// engine tests start from.
inline ImageConversion fitRequest(double width, double height)
{
    ImageConversion request;
    request.options.quality = 0.8;
    request.options.preserveMetadata = true;
    request.resize.resample = true;
    request.resize.keepProportions = true;
    request.resize.scaleOption = kScaleFitRectangle;
    request.resize.sizeFormatType = kUnitPixels;
    request.resize.width = width;
    request.resize.height = height;
    return request;
}
