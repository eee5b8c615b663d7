// SPDX-License-Identifier: GPL-3.0-or-later
#include "LanczosResample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

constexpr double kLobes = 3.0;

// This is sinc(x)·sinc(x/3) on |x| < 3 and zero outside. Near 0 it returns the limit 1 instead of
// computing 0/0.
double lanczos3(double x)
{
    x = std::abs(x);
    if (x < 1e-9)
        return 1.0;
    if (x >= kLobes)
        return 0.0;
    const double px = M_PI * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// The taps of every output sample: `count` input pixels from `first` on, with weights that sum
// to 1. Taps past the edges are folded onto the edge pixel, so every run lies in the image.
struct AxisFilter {
    int taps = 0; // the stride of `weights`
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights;
};

// step is the number of input pixels per output sample. When reducing (step > 1), the kernel is
// stretched by step to act as a low-pass filter; when enlarging, stretch stays 1. For example,
// extent 1000 and size 250 give step 4, support 12 and taps floor(24)+2 = 26, capped at inputSize.
std::unique_ptr<AxisFilter> makeFilter(int inputSize, int size, double extent)
{
    auto filter = std::make_unique<AxisFilter>();
    const double step = extent / size;
    const double stretch = std::max(1.0, step);
    const double support = kLobes * stretch;
    // The integers in [centre − support, centre + support] number at most floor(2·support) + 1.
    // The run is clamped into the image, so it never needs more than inputSize taps.
    filter->taps = std::min(static_cast<int>(std::floor(2.0 * support)) + 2, inputSize);
    filter->first.resize(static_cast<size_t>(size));
    filter->count.resize(static_cast<size_t>(size));
    filter->weights.assign(static_cast<size_t>(size) * filter->taps, 0.0f);
    std::vector<double> folded(static_cast<size_t>(filter->taps));
    for (int i = 0; i < size; ++i) {
        // The centre aligns pixel centres. For example, with step 4, output 0 lands at input
        // position 1.5, midway between pixels 1 and 2.
        const double centre = (i + 0.5) * step - 0.5;
        const int low = static_cast<int>(std::ceil(centre - support));
        const int high = static_cast<int>(std::floor(centre + support));
        const int first = std::clamp(low, 0, inputSize - 1);
        const int last = std::clamp(high, 0, inputSize - 1);
        const int count = last - first + 1;
        std::fill(folded.begin(), folded.begin() + count, 0.0);
        double total = 0.0;
        // Taps past either edge add their weight to the edge pixel, so edge pixels repeat.
        // Dividing by the total makes each sample's weights sum to 1, including where the kernel
        // is cut off.
        for (int j = low; j <= high; ++j) {
            const double weight = lanczos3((j - centre) / stretch);
            folded[static_cast<size_t>(std::clamp(j, 0, inputSize - 1) - first)] += weight;
            total += weight;
        }
        filter->first[static_cast<size_t>(i)] = first;
        filter->count[static_cast<size_t>(i)] = count;
        float* weights = &filter->weights[static_cast<size_t>(i) * filter->taps];
        for (int k = 0; k < count; ++k)
            weights[k] = static_cast<float>(folded[static_cast<size_t>(k)] / total);
    }
    return filter;
}

// This runs when the output image closes and frees the filter that was handed over to it.
void freeFilter(VipsImage*, gpointer filter)
{
    delete static_cast<AxisFilter*>(filter);
}

// Sums in float, except for the formats whose values float cannot hold to the unit.
template <typename In>
using Accumulator
    = std::conditional_t<(sizeof(In) >= 4 && !std::is_same_v<In, float>), double, float>;

template <typename Out, typename Acc> Out store(Acc value)
{
    // Integer outputs are rounded with rint and then clamped to the type's range. For example,
    // −3.2 stored into uchar gives 0, and 300.6 gives 255.
    if constexpr (std::is_integral_v<Out>) {
        const double rounded = std::rint(static_cast<double>(value));
        return static_cast<Out>(
            std::clamp(rounded, static_cast<double>(std::numeric_limits<Out>::lowest()),
                static_cast<double>(std::numeric_limits<Out>::max())));
    } else {
        return static_cast<Out>(value);
    }
}

// The first and the end of the input run that the outputs from `from` to `to` (exclusive) read.
std::pair<int, int> inputSpan(const AxisFilter& filter, int from, int to)
{
    // The span is the union of every output's run, from the lowest first pixel to the highest end,
    // so one region prepare covers the whole tile.
    int begin = filter.first[static_cast<size_t>(from)];
    int end = begin;
    for (int i = from; i < to; ++i) {
        begin = std::min(begin, filter.first[static_cast<size_t>(i)]);
        end = std::max(
            end, filter.first[static_cast<size_t>(i)] + filter.count[static_cast<size_t>(i)]);
    }
    return { begin, end };
}

template <typename In, typename Out>
int generateColumns(VipsRegion* out, void* sequence, void*, void* data, gboolean*)
{
    auto* input = static_cast<VipsRegion*>(sequence);
    const auto& filter = *static_cast<const AxisFilter*>(data);
    const VipsRect& r = out->valid;
    const int bands = out->im->Bands;
    const auto [begin, end] = inputSpan(filter, r.left, r.left + r.width);
    // Only the input columns that this tile's outputs read are prepared, over the tile's own rows.
    VipsRect need = { begin, r.top, end - begin, r.height };
    if (vips_region_prepare(input, &need))
        return -1;
    for (int y = r.top; y < r.top + r.height; ++y) {
        auto* q = reinterpret_cast<Out*>(VIPS_REGION_ADDR(out, r.left, y));
        for (int x = r.left; x < r.left + r.width; ++x) {
            // Pixels are stored with their bands interleaved, so tap k of band b is at p[k * bands
            // + b], starting from the run's first pixel.
            const auto* p = reinterpret_cast<const In*>(
                VIPS_REGION_ADDR(input, filter.first[static_cast<size_t>(x)], y));
            const float* weights = &filter.weights[static_cast<size_t>(x) * filter.taps];
            const int count = filter.count[static_cast<size_t>(x)];
            for (int b = 0; b < bands; ++b) {
                Accumulator<In> sum = 0;
                for (int k = 0; k < count; ++k)
                    sum += weights[k] * p[k * bands + b];
                *q++ = store<Out>(sum);
            }
        }
    }
    return 0;
}

template <typename In, typename Out>
int generateRows(VipsRegion* out, void* sequence, void*, void* data, gboolean*)
{
    auto* input = static_cast<VipsRegion*>(sequence);
    const auto& filter = *static_cast<const AxisFilter*>(data);
    const VipsRect& r = out->valid;
    const auto [begin, end] = inputSpan(filter, r.top, r.top + r.height);
    VipsRect need = { r.left, begin, r.width, end - begin };
    if (vips_region_prepare(input, &need))
        return -1;
    // Each input row is weighted and added across the whole width at once, so the inner loop walks
    // contiguous memory instead of striding down columns.
    const size_t values = static_cast<size_t>(r.width) * out->im->Bands;
    std::vector<Accumulator<In>> sums(values);
    for (int y = r.top; y < r.top + r.height; ++y) {
        // The sums are reset for each output row, because the vector is reused across rows.
        std::fill(sums.begin(), sums.end(), 0);
        const float* weights = &filter.weights[static_cast<size_t>(y) * filter.taps];
        const int first = filter.first[static_cast<size_t>(y)];
        for (int k = 0; k < filter.count[static_cast<size_t>(y)]; ++k) {
            const auto* p = reinterpret_cast<const In*>(VIPS_REGION_ADDR(input, r.left, first + k));
            const Accumulator<In> weight = weights[k];
            for (size_t j = 0; j < values; ++j)
                sums[j] += weight * p[j];
        }
        auto* q = reinterpret_cast<Out*>(VIPS_REGION_ADDR(out, r.left, y));
        for (size_t j = 0; j < values; ++j)
            q[j] = store<Out>(sums[j]);
    }
    return 0;
}

// `make` called with a zero of the C type of `format`; null for complex formats.
template <typename Make> VipsGenerateFn byFormat(VipsBandFormat format, Make&& make)
{
    switch (format) {
    case VIPS_FORMAT_UCHAR:
        return make(uint8_t {});
    case VIPS_FORMAT_CHAR:
        return make(int8_t {});
    case VIPS_FORMAT_USHORT:
        return make(uint16_t {});
    case VIPS_FORMAT_SHORT:
        return make(int16_t {});
    case VIPS_FORMAT_UINT:
        return make(uint32_t {});
    case VIPS_FORMAT_INT:
        return make(int32_t {});
    case VIPS_FORMAT_FLOAT:
        return make(float {});
    case VIPS_FORMAT_DOUBLE:
        return make(double {});
    default:
        return nullptr;
    }
}

// The nested dispatch instantiates one generator for each pair of the 8 input and 8 output types.
// If either format is not listed in byFormat, the result is null.
VipsGenerateFn generator(VipsBandFormat from, VipsBandFormat to, bool vertical)
{
    return byFormat(from, [&](auto in) {
        return byFormat(to, [&](auto out) -> VipsGenerateFn {
            using In = decltype(in);
            using Out = decltype(out);
            return vertical ? generateRows<In, Out> : generateColumns<In, Out>;
        });
    });
}

} // namespace

vips::VImage LanczosResampleAxis(
    const vips::VImage& image, bool vertical, int size, double extent, VipsBandFormat format)
{
    const int inputSize = vertical ? image.height() : image.width();
    // The extent may exceed the input by up to one pixel, to allow for a partial last block; the
    // kernel folding treats that excess as repeated edge pixels.
    if (size < 1 || !(extent > 0.0) || extent > inputSize + 1.0)
        throw vips::VError("a resampling size is out of range");
    const VipsGenerateFn generate = generator(image.format(), format, vertical);
    if (!generate)
        throw vips::VError("complex images cannot be resampled");
    std::unique_ptr<AxisFilter> filter = makeFilter(inputSize, size, extent);

    VipsImage* in = image.get_image();
    VipsImage* out = vips_image_new();
    // Columns are made along whole rows; rows from strips of rows, which a source read once from
    // top to bottom can deliver.
    if (vips_image_pipelinev(out,
            vertical ? VIPS_DEMAND_STYLE_FATSTRIP : VIPS_DEMAND_STYLE_THINSTRIP, in, nullptr)) {
        g_object_unref(out);
        throw vips::VError();
    }
    if (vertical)
        out->Ysize = size;
    else
        out->Xsize = size;
    out->BandFmt = format;
    // The output reads the input and the filter for as long as it lives.
    g_object_ref(in);
    vips_object_local(out, in);
    // From here on, the close handler owns the filter; the unique_ptr no longer frees it.
    AxisFilter* data = filter.release();
    g_signal_connect(out, "close", G_CALLBACK(freeFilter), data);
    // vips_start_one gives each worker thread its own region on `in` as its sequence, and
    // vips_stop_one releases it.
    if (vips_image_generate(out, vips_start_one, generate, vips_stop_one, in, data)) {
        g_object_unref(out);
        throw vips::VError();
    }
    // The VImage takes over the reference that vips_image_new created.
    return vips::VImage(out);
}
