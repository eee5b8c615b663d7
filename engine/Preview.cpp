// SPDX-License-Identifier: GPL-3.0-or-later
#include "Preview.h"

#include "AtomicFile.h"
#include "ColourModel.h"
#include "ImageSource.h"
#include "VipsErrorText.h"

#include <algorithm>
#include <cstdlib>
#include <glib.h>
#include <system_error>
#include <vector>
#include <vips/vips8>

namespace {

// A private folder (mode 0700) removed with everything in it
// (or, in a folder given, the files made in it) when the preview is done, however it ends.
class PrivateFolder {
public:
    explicit PrivateFolder(const std::filesystem::path& given)
        : m_given(!given.empty())
    {
        if (m_given) {
            m_path = given;
            return;
        }
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        std::string pattern = (base / "kestrane-preview-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~PrivateFolder()
    {
        std::error_code ec;
        if (m_path.empty())
            return;
        if (!m_given) {
            std::filesystem::remove_all(m_path, ec);
            return;
        }
        for (const auto& file : m_made)
            std::filesystem::remove(file, ec);
    }
    // A file made in a folder given, to be removed with the preview.
    std::filesystem::path made(const std::filesystem::path& file)
    {
        m_made.push_back(file);
        return file;
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    bool m_given = false;
    std::vector<std::filesystem::path> m_made;
};

// `file` reduced to fit `width` × `height` by the engine itself, so that every format it reads
// (and every one it writes) can be shown, with its orientation applied, as a plain PNG.
bool reduceToPng(const std::filesystem::path& file, const std::filesystem::path& png, int width,
    int height, uint64_t maxPixels, std::string& error)
{
    ImageConversion view {};
    view.options.outputType = kImageTypePNG;
    view.resize.keepProportions = true;
    view.resize.resample = true;
    view.resize.width = width;
    view.resize.height = height;
    view.resize.sizeFormatType = kUnitPixels;
    view.resize.scaleOption = kScaleFitRectangle;
    view.sourceURL = file;
    view.destinationURL = png;
    view.maxSourcePixels = maxPixels;
    return PerformImageConversion(&view, &error);
}

// The PNG as 8-bit sRGB with alpha.
bool readPixels(const std::filesystem::path& png, PreviewPixels& pixels, std::string& error)
{
    try {
        vips::VImage image = vips::VImage::new_from_file(
            png.c_str(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        // A profile that cannot be used: its numbers are shown as they are.
        image = throughProfileToSRGB(image);
        if (image.interpretation() != VIPS_INTERPRETATION_sRGB)
            image = image.colourspace(VIPS_INTERPRETATION_sRGB);
        if (image.format() != VIPS_FORMAT_UCHAR)
            image = image.cast(VIPS_FORMAT_UCHAR);
        if (image.bands() == 3)
            image = image.bandjoin_const({ 255.0 });
        else if (image.bands() > 4)
            image = image.extract_band(0, vips::VImage::option()->set("n", 4));
        if (image.bands() != 4) {
            error = "the picture has no colour channels to show";
            return false;
        }
        size_t size = 0;
        void* data = image.write_to_memory(&size);
        if (!data)
            throw vips::VError();
        pixels.width = image.width();
        pixels.height = image.height();
        pixels.rgba.assign(static_cast<const char*>(data), size);
        g_free(data);
        if (pixels.rgba.size() != size_t(pixels.width) * size_t(pixels.height) * 4) {
            pixels = {};
            error = "the picture could not be read back";
            return false;
        }
        return true;
    } catch (const vips::VError& e) {
        pixels = {};
        error = VipsErrorText(e);
        return false;
    }
}

bool showFile(const std::filesystem::path& file, const std::filesystem::path& png, int width,
    int height, uint64_t maxPixels, PreviewPixels& pixels, std::string& error)
{
    return reduceToPng(file, png, width, height, maxPixels, error)
        && readPixels(png, pixels, error);
}

} // namespace

bool RenderConversionPreview(const ImageConversion& request, const std::string& extension,
    const std::filesystem::path& privateFolder, int viewWidth, int viewHeight, bool withOriginal,
    PreviewResult& result, std::string* reason)
{
    result = {};
    auto fail = [reason](const std::string& why) {
        if (reason)
            *reason = why;
        return false;
    };
    PrivateFolder folder(privateFolder);
    if (folder.path().empty())
        return fail("could not make a temporary folder for the preview");
    const int width = std::clamp(viewWidth, 1, kMaxPreviewSide);
    const int height = std::clamp(viewHeight, 1, kMaxPreviewSide);

    // The output exactly as a run makes it: an empty temporary file named with the output's
    // extension, filled by the engine with the run's request.
    std::filesystem::path output;
    std::string why;
    if (!CreateTemporaryFile(
            folder.path(), output, &why, extension.empty() ? std::string() : "." + extension))
        return fail(why);
    folder.made(output);
    ImageConversion job = request;
    job.returnImage = false;
    job.fillDestination = true;
    job.destinationURL = output;
    job.fileAttributes = nullptr;
    job.outputImage.reset();
    if (!PerformImageConversion(&job, &why))
        return fail(why);

    std::error_code ec;
    result.fileSize = std::filesystem::file_size(output, ec);
    if (ec)
        return fail("the output could not be measured: " + ec.message());
    ImageSourceInfo info;
    if (OpenImageSourceInfo(info, output)) {
        result.pixelsWide = info.pixelsWide;
        result.pixelsHigh = info.pixelsHigh;
        result.dpi = ResolutionX(info);
    }
    ReleaseImageSourceInfo(info);

    std::string viewError;
    if (!showFile(output, folder.made(folder.path() / "output.png"), width, height, 0,
            result.output, viewError))
        result.viewError = viewError;
    if (withOriginal
        && !showFile(request.sourceURL, folder.made(folder.path() / "original.png"), width, height,
            request.maxSourcePixels, result.original, viewError)
        && result.viewError.empty())
        result.viewError = viewError;
    if (reason)
        reason->clear();
    return true;
}
