// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExrReader.h"

#include <Imath/ImathBox.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <algorithm>
#include <array>
#include <exception>
#include <fstream>
#include <new>
#include <stdexcept>

namespace {

// Decoded images up to this size stay in memory; larger ones go to a temporary file.
constexpr uint64_t kInMemoryBytes = 256u << 20;
// Samples decoded at a time.
constexpr size_t kStripSamples = size_t { 4 } << 20;

// Stores the text only when the caller passed somewhere to put it; a null `reason` makes every
// failure silent.
void setReason(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
}

// How the file's channels are read: one by one at their own precision, or through OpenEXR's
// RGBA interface, which turns luminance and subsampled chroma into RGB half floats.
struct ReadPlan {
    ExrLayout layout;
    // When true, every band is a half float converted by the RGBA interface, and `layout` always
    // reads R, G, B with an optional A.
    bool throughRgba = false;
};

// R, G and B win over Y; Y with RY or BY, or any subsampled colour or alpha channel, forces the
// RGBA path. For example, whole Y and A give {"Y", "A"} at their own types, while Y, RY, BY and A
// give {"R", "G", "B", "A"}, all HALF. On false, `plan` is left reset.
bool planRead(const Imf::Header& header, ReadPlan& plan)
{
    const Imf::ChannelList& list = header.channels();
    const auto whole
        = [](const Imf::Channel* c) { return c && c->xSampling == 1 && c->ySampling == 1; };
    const Imf::Channel* alpha = list.findChannel("A");
    plan = ReadPlan {};
    std::vector<const Imf::Channel*> colour;
    if (list.findChannel("R") && list.findChannel("G") && list.findChannel("B")) {
        plan.layout.channels = { "R", "G", "B" };
        colour = { list.findChannel("R"), list.findChannel("G"), list.findChannel("B") };
    } else if (const Imf::Channel* y = list.findChannel("Y")) {
        if (list.findChannel("RY") || list.findChannel("BY")) {
            plan.layout.channels = { "R", "G", "B" };
            plan.throughRgba = true;
        } else {
            plan.layout.channels = { "Y" };
            colour = { y };
        }
    } else {
        return false;
    }
    // With Y plus chroma `colour` is empty, so only the alpha check below can still matter there.
    for (const Imf::Channel* c : colour)
        plan.throughRgba = plan.throughRgba || !whole(c);
    if (alpha) {
        plan.layout.channels.push_back("A");
        plan.throughRgba = plan.throughRgba || !whole(alpha);
    }
    if (plan.throughRgba) {
        // The RGBA interface gives half floats, and RGB for luminance.
        plan.layout.channels = { "R", "G", "B" };
        if (alpha)
            plan.layout.channels.push_back("A");
        plan.layout.pixelTypes.assign(plan.layout.channels.size(), Imf::HALF);
    } else {
        for (const Imf::Channel* c : colour)
            plan.layout.pixelTypes.push_back(c->type);
        if (alpha)
            plan.layout.pixelTypes.push_back(alpha->type);
    }
    return true;
}

struct Window {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

Window dataWindow(const Imf::Header& header)
{
    const Imath::Box2i& box = header.dataWindow();
    // Computed in 64 bits so that extreme corners such as INT_MIN and INT_MAX cannot overflow; a
    // window from 0 to 1919 gives 1920.
    const int64_t width = int64_t(box.max.x) - box.min.x + 1;
    const int64_t height = int64_t(box.max.y) - box.min.y + 1;
    if (width <= 0 || height <= 0 || width > VIPS_MAX_COORD || height > VIPS_MAX_COORD)
        throw std::runtime_error("the OpenEXR data window is empty or too large");
    return { box.min.x, box.min.y, static_cast<int>(width), static_cast<int>(height) };
}

// Reads rows [top, top + rows) of the data window into `strip`, interleaved floats.
class StripReader {
public:
    // Opens the file a second time for pixel reading. `plan` is held by reference and must outlive
    // the reader.
    StripReader(const char* file, const ReadPlan& plan, const Window& window)
        : m_plan(plan)
        , m_window(window)
    {
        if (plan.throughRgba)
            m_rgbaFile = std::make_unique<Imf::RgbaInputFile>(file);
        else
            m_file = std::make_unique<Imf::InputFile>(file);
    }

    // `strip` must hold at least width × rows × bands floats. The rows are relative to the data
    // window, and the caller reads them top to bottom.
    void read(int top, int rows, std::vector<float>& strip)
    {
        const size_t bands = m_plan.layout.channels.size();
        const size_t width = static_cast<size_t>(m_window.width);
        const int fileTop = m_window.top + top;
        if (m_file) {
            Imf::FrameBuffer frameBuffer;
            // Each pixel takes `bands` floats and each row takes `width` pixels. The FLOAT slices
            // make OpenEXR convert half or uint samples to float as it fills them.
            const size_t xStride = bands * sizeof(float);
            for (size_t c = 0; c < bands; ++c)
                frameBuffer.insert(m_plan.layout.channels[c],
                    Imf::Slice::Make(Imf::FLOAT, strip.data() + c,
                        Imath::V2i(m_window.left, fileTop), m_window.width, rows, xStride,
                        xStride * width));
            m_file->setFrameBuffer(frameBuffer);
            m_file->readPixels(fileTop, fileTop + rows - 1);
        } else {
            m_rgba.resize(width * static_cast<size_t>(rows));
            // The interface addresses pixel (0, 0); the buffer holds the strip only.
            const ptrdiff_t origin
                = ptrdiff_t(m_window.left) + ptrdiff_t(fileTop) * ptrdiff_t(width);
            m_rgbaFile->setFrameBuffer(m_rgba.data() - origin, 1, width);
            m_rgbaFile->readPixels(fileTop, fileTop + rows - 1);
            for (size_t i = 0; i < m_rgba.size(); ++i) {
                float* out = strip.data() + i * bands;
                out[0] = m_rgba[i].r;
                out[1] = m_rgba[i].g;
                out[2] = m_rgba[i].b;
                // On this path `bands` is 3, or 4 when the file has alpha.
                if (bands == 4)
                    out[3] = m_rgba[i].a;
            }
        }
        // libvips' convention for float alpha, which the rest of the pipeline follows.
        if (m_plan.layout.channels.back() == "A") {
            // Only the rows just read are scaled, because a short last strip leaves stale data
            // after them; 0.5 becomes 127.5.
            for (size_t i = bands - 1; i < width * static_cast<size_t>(rows) * bands; i += bands)
                strip[i] = static_cast<float>(double(strip[i]) * 255.0);
        }
    }

private:
    const ReadPlan& m_plan;
    Window m_window;
    std::unique_ptr<Imf::InputFile> m_file;
    std::unique_ptr<Imf::RgbaInputFile> m_rgbaFile;
    std::vector<Imf::Rgba> m_rgba;
};

// Throws on any failure; DecodeOpenEXR turns the exception into false and a reason.
vips::VImage decode(const std::filesystem::path& file, uint64_t maxPixels)
{
    ReadPlan plan;
    Window window;
    {
        // The probe is closed at the end of this scope, before the reader opens the file again.
        Imf::InputFile probe(file.c_str());
        if (!planRead(probe.header(), plan))
            throw std::runtime_error("the OpenEXR file has no R, G, B or Y channel");
        window = dataWindow(probe.header());
    }
    const uint64_t pixels = uint64_t(window.width) * uint64_t(window.height);
    if (pixels > maxPixels)
        throw std::runtime_error("the image is too large (" + std::to_string(window.width) + " × "
            + std::to_string(window.height) + " pixels; the limit is "
            + std::to_string(maxPixels / 1'000'000) + " megapixels)");

    const size_t bands = plan.layout.channels.size();
    const bool gray = plan.layout.channels.front() == "Y";
    // The output goes to disk above 256 MiB of floats. An 8000 × 6000 RGBA image needs 768 MB, so
    // it goes to a temporary file.
    VipsImage* target = pixels * bands * sizeof(float) > kInMemoryBytes
        ? vips_image_new_temp_file("%s.v")
        : vips_image_new_memory();
    if (!target)
        throw vips::VError();
    // The image is wrapped at once so that it is released if any later step throws.
    vips::VImage image(target);
    vips_image_init_fields(target, window.width, window.height, static_cast<int>(bands),
        VIPS_FORMAT_FLOAT, VIPS_CODING_NONE,
        gray ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_scRGB, 1.0, 1.0);

    StripReader reader(file.c_str(), plan, window);
    const size_t rowSamples = static_cast<size_t>(window.width) * bands;
    // Each strip holds about 4M samples, never fewer than one row nor more than the whole image. A
    // width of 4096 with 4 bands gives 16384 samples per row and 256-row strips.
    const int stripRows = static_cast<int>(
        std::clamp<size_t>(kStripSamples / rowSamples, 1, static_cast<size_t>(window.height)));
    std::vector<float> strip(rowSamples * static_cast<size_t>(stripRows));
    for (int top = 0; top < window.height; top += stripRows) {
        const int rows = std::min(stripRows, window.height - top);
        reader.read(top, rows, strip);
        for (int row = 0; row < rows; ++row) {
            auto* line = reinterpret_cast<VipsPel*>(strip.data() + size_t(row) * rowSamples);
            // Lines must be written in order from the top, which is why the strips are read in
            // order.
            if (vips_image_write_line(target, top + row, line) != 0)
                throw vips::VError();
        }
    }
    // A temporary file is reopened for reading; an image in memory is ready as it is.
    if (vips_image_pio_input(target) != 0)
        throw vips::VError();
    return image;
}

} // namespace

bool IsOpenEXRFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 4> magic {};
    in.read(reinterpret_cast<char*>(magic.data()), magic.size());
    // A file shorter than four bytes, or one that cannot be opened, gives a short read and so
    // false.
    return in.gcount() == 4 && magic == std::array<unsigned char, 4> { 0x76, 0x2f, 0x31, 0x01 };
}

// The output parameters are set only on success; errors thrown by OpenEXR or by dataWindow become
// false with a reason.
bool ReadOpenEXRLayout(const std::filesystem::path& file, ExrLayout& layout, int& width,
    int& height, std::string* reason)
{
    try {
        Imf::InputFile probe(file.c_str());
        ReadPlan plan;
        if (!planRead(probe.header(), plan)) {
            setReason(reason, "the OpenEXR file has no R, G, B or Y channel");
            return false;
        }
        const Window window = dataWindow(probe.header());
        layout = plan.layout;
        width = window.width;
        height = window.height;
        return true;
    } catch (const std::exception& error) {
        setReason(reason, std::string("cannot read the OpenEXR header: ") + error.what());
        return false;
    }
}

bool DecodeOpenEXR(
    const std::filesystem::path& file, uint64_t maxPixels, vips::VImage& out, std::string* reason)
{
    try {
        out = decode(file, maxPixels);
        return true;
    } catch (const vips::VError& error) {
        setReason(reason, std::string("cannot decode the OpenEXR file: ") + error.what());
    } catch (const std::bad_alloc&) {
        setReason(reason, "out of memory");
    } catch (const std::exception& error) {
        setReason(reason, std::string("cannot decode the OpenEXR file: ") + error.what());
    }
    // Clears the messages libvips collected for the failed decode so that they do not build up
    // across calls; `out` keeps its earlier value.
    vips_error_clear();
    return false;
}
