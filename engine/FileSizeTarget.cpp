// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSizeTarget.h"

#include "ByteSize.h"
#include "ImageConversionContext.h"
#include "ImageTypes.h"
#include "RenderImage.h"
#include "VipsErrorText.h"
#include "WriteConvertedImage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <string>

namespace {

std::atomic<uint64_t> g_encodeCount { 0 };

// Each reduction keeps this much of the width and height: about two thirds of the bytes.
constexpr double kShrinkStep = 0.8;

class FileSizeSearch {
public:
    FileSizeSearch(ImageConversionContext& context, uint64_t maxBytes)
        : m_context(context)
        , m_maxBytes(maxBytes)
        , m_userQuality(context.quality)
    {
    }
    ~FileSizeSearch() { m_context.quality = m_userQuality; }
    FileSizeSearch(const FileSizeSearch&) = delete;
    FileSizeSearch& operator=(const FileSizeSearch&) = delete;

    bool fits(const std::vector<uint8_t>& bytes) const { return bytes.size() <= m_maxBytes; }

    // One encode at `quality` (1 to 100; ignored by types without a quality setting).
    bool encode(const vips::VImage& image, int quality, std::vector<uint8_t>& bytes)
    {
        m_context.quality = quality / 100.0;
        ++g_encodeCount;
        bytes.clear();
        if (!EncodeImageToData(m_context, image, bytes))
            return false;
        m_smallest = m_smallest == 0 ? bytes.size() : std::min<uint64_t>(m_smallest, bytes.size());
        return true;
    }

    // The highest quality in 1..top whose output fits, into `best` and `quality`; `quality` is 0
    // when none does. `fitsAt`, when above 0, is a quality already known to fit, whose output
    // `best` holds. Every quality returned had its next step up encoded, and it did not fit.
    bool highestFittingQuality(
        const vips::VImage& image, int top, int fitsAt, std::vector<uint8_t>& best, int& quality)
    {
        if (fitsAt >= top) {
            quality = fitsAt;
            return true;
        }
        std::vector<uint8_t> attempt;
        if (!encode(image, top, attempt))
            return false;
        if (fits(attempt)) {
            best = std::move(attempt);
            quality = top;
            return true;
        }
        int low = fitsAt; // fits (or 0: nothing known to fit)
        int high = top; // does not fit
        while (high - low > 1) {
            const int middle = low + (high - low) / 2;
            if (!encode(image, middle, attempt))
                return false;
            if (fits(attempt)) {
                low = middle;
                best = std::move(attempt);
            } else {
                high = middle;
            }
        }
        quality = low;
        return true;
    }

    uint64_t smallest() const { return m_smallest; }

private:
    ImageConversionContext& m_context;
    uint64_t m_maxBytes;
    double m_userQuality;
    uint64_t m_smallest = 0;
};

} // namespace

bool EncodeWithinFileSize(ImageConversionContext& context, const vips::VImage& image,
    uint64_t maxBytes, bool shrinkToFit, std::vector<uint8_t>& bytes, FileSizeChoice& choice)
{
    choice = {};
    const bool hasQuality
        = ImageTypeHasQuality(context.outputType) && !CreateDestinationProperties(context).lossless;
    const int top = qualityPercent(context.quality);
    const bool binary = ByteSizeReadsBinary(maxBytes);
    const std::string limit = FormatByteLimit(maxBytes);
    FileSizeSearch search(context, maxBytes);
    try {
        // Every encode reads these pixels: computed once, here.
        const vips::VImage rendered = image.copy_memory();
        int quality = 0;
        if (hasQuality) {
            if (!search.highestFittingQuality(rendered, top, 0, bytes, quality))
                return false;
        } else {
            if (!search.encode(rendered, top, bytes))
                return false;
            quality = search.fits(bytes) ? top : 0;
        }
        if (quality > 0) {
            choice = { hasQuality ? quality : 0, rendered.width(), rendered.height() };
            return true;
        }
        if (!shrinkToFit) {
            const std::string size = FormatByteSize(search.smallest(), binary);
            context.error = hasQuality ? "even at the lowest quality the output is " + size
                    + ", over the " + limit + " limit"
                                       : "the output is " + size + ", over the " + limit
                    + " limit, and its format has no quality setting to lower";
            return false;
        }

        // Smaller and smaller at the lowest quality, until it fits; then the best quality at
        // that size.
        const int lowest = hasQuality ? 1 : top;
        double scale = 1.0;
        int width = rendered.width();
        int height = rendered.height();
        while (width > 1 || height > 1) {
            scale *= kShrinkStep;
            width = std::max(1, static_cast<int>(std::lround(rendered.width() * scale)));
            height = std::max(1, static_cast<int>(std::lround(rendered.height() * scale)));
            const vips::VImage smaller = ResampleTo(rendered, width, height).copy_memory();
            std::vector<uint8_t> attempt;
            if (!search.encode(smaller, lowest, attempt))
                return false;
            if (!search.fits(attempt))
                continue;
            bytes = std::move(attempt);
            quality = lowest;
            if (hasQuality && !search.highestFittingQuality(smaller, top, lowest, bytes, quality))
                return false;
            choice = { hasQuality ? quality : 0, width, height };
            return true;
        }
        context.error = "even reduced to one pixel the output is "
            + FormatByteSize(search.smallest(), binary) + ", over the " + limit + " limit";
        return false;
    } catch (const vips::VError& error) {
        context.error = VipsErrorText(error);
    } catch (const std::bad_alloc&) {
        context.error = "out of memory";
    }
    return false;
}

uint64_t FileSizeTargetEncodeCount()
{
    return g_encodeCount;
}
