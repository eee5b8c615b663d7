// SPDX-License-Identifier: GPL-3.0-or-later
// Helper for bench/run.sh: makes the synthetic camera-sized inputs and scores resized outputs by
// PSNR against a full-precision Lanczos 3 reference. Each command does its whole job in one vips
// pipeline, because one `vips` command line call per step costs a third of a second to start.
//
//   kestrane-bench gen KIND INDEX TESTDATA_DIR DEST
//   kestrane-bench gensmall TESTDATA_DIR DEST_DIR COUNT
//   kestrane-bench psnr KIND REF_DIR SOURCE OUTPUT [SOURCE OUTPUT]...
//   kestrane-bench ceiling jpeg REF_DIR QUALITY SOURCE WIDTH HEIGHT [SOURCE WIDTH HEIGHT]...
//
// KIND is jpeg, png, tiff, webp, heic, cmyk, large-jpeg, large-png, or SUB-SIZE for the
// subsampling suites: SUB one of 420, 422, 444 and SIZE 24 (6000x4000) or 12 (4000x3000), e.g.
// 422-12. gensmall writes COUNT JPEGs of about 1 MP named small-NNNN.jpg in one process.
// psnr prints one line per pair: "PSNR_DB WIDTH HEIGHT FORMAT BANDS" or "error MESSAGE"; for
// cmyk both sides are turned into sRGB first, so CMYK and RGB answers compare.
// ceiling prints, per source, the PSNR of the reference itself after a JPEG round trip at QUALITY:
// the most any resizer can score once its output is saved at that quality.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>
#include <vips/vips8>

// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

using vips::VImage;

namespace {

struct Photo {
    const char* path;
    bool convertIcc;
};

// Real photos the synthetic files are grown from. portrait-6 is stored landscape with EXIF
// orientation 6, like a camera held upright; the WebP is Adobe RGB and stored portrait.
constexpr Photo kPhotos[] = {
    { "orientation/jpeg/landscape-1.jpg", false },
    { "orientation/jpeg/portrait-6.jpg", false },
    { "metadata/dpi/jpeg-300dpi.jpg", false },
    { "color/icc/webp-adobe-rgb.webp", true },
    { "metadata/jpeg-exif-gps-iptc-xmp.jpg", false },
    { "metadata/jpeg-iptc-app13.jpg", false },
    { "metadata/jpeg-camera-makernote.jpg", false },
};
constexpr int kPhotoCount = sizeof(kPhotos) / sizeof(kPhotos[0]);

// Camera EXIF (with maker notes and a thumbnail) for generated files whose source has none.
constexpr const char* kExifDonor = "metadata/jpeg-camera-makernote.jpg";

// Alpha shapes for the PNG suite: soft dice, a cut-out figure, a hard-edged blob, steps.
constexpr const char* kAlphas[] = {
    "alpha/png-rgba8.png",
    "formats/webp/lossless-alpha.webp",
    "formats/webp/lossy-alpha.webp",
    "alpha/tiff-rgba.tif",
};
constexpr int kAlphaCount = sizeof(kAlphas) / sizeof(kAlphas[0]);

enum class Suite { Jpeg, Png, Tiff, Webp, Heic, Cmyk, Subsampled, LargeJpeg, LargePng };

// A generated input kind: the suite, and for the subsampling suites the chroma sampling
// (horizontal and vertical factor of the luma plane) and the size.
struct Kind {
    Suite suite;
    int hSample = 2;
    int vSample = 2;
    int width = 6000;
    int height = 4000;
};

Kind parseKind(const std::string& name)
{
    static const struct {
        const char* name;
        Suite suite;
    } plain[] = {
        { "jpeg", Suite::Jpeg },
        { "png", Suite::Png },
        { "tiff", Suite::Tiff },
        { "webp", Suite::Webp },
        { "heic", Suite::Heic },
        { "cmyk", Suite::Cmyk },
        { "large-jpeg", Suite::LargeJpeg },
        { "large-png", Suite::LargePng },
    };
    for (const auto& p : plain)
        if (name == p.name)
            return { p.suite };
    // SUB-SIZE: 420-24, 422-12, ...
    if (name.size() == 6 && name[3] == '-') {
        Kind kind { Suite::Subsampled };
        const std::string sub = name.substr(0, 3);
        const std::string size = name.substr(4);
        bool ok = true;
        if (sub == "420")
            kind.hSample = kind.vSample = 2;
        else if (sub == "422")
            kind.hSample = 2, kind.vSample = 1;
        else if (sub == "444")
            kind.hSample = kind.vSample = 1;
        else
            ok = false;
        if (size == "24")
            kind.width = 6000, kind.height = 4000;
        else if (size == "12")
            kind.width = 4000, kind.height = 3000;
        else
            ok = false;
        if (ok)
            return kind;
    }
    throw std::invalid_argument("unknown kind " + name);
}

// Gaussian noise of the given size, made from a small tile repeated. A full-size gaussnoise costs
// seconds per image; callers add two tiles of coprime sizes so the sum does not visibly repeat.
VImage tiledNoise(int width, int height, int tileWidth, int tileHeight, int bands, double sigma,
    int seed, double grain = 1.0)
{
    VImage tile = VImage::gaussnoise(tileWidth * bands, tileHeight,
        VImage::option()->set("sigma", sigma)->set("mean", 0.0)->set("seed", seed));
    if (bands > 1)
        tile = tile.bandfold(VImage::option()->set("factor", bands));
    if (grain > 1.0)
        tile = tile.resize(grain, VImage::option()->set("kernel", VIPS_KERNEL_LINEAR));
    tile = tile.copy_memory();
    int across = (width + tile.width() - 1) / tile.width();
    int down = (height + tile.height() - 1) / tile.height();
    return tile.replicate(across, down).crop(0, 0, width, height);
}

// A width x height float RGB photo with camera-like grain, different for every index. When
// keepShape is true and the photo is portrait, width and height swap.
VImage photoBase(
    const std::string& testData, int index, int width, int height, bool upright, bool keepShape)
{
    const Photo& photo = kPhotos[index % kPhotoCount];
    int variant = index / kPhotoCount;
    int seed = 1000 + 17 * index;
    VImage image = VImage::new_from_file((testData + "/" + photo.path).c_str());
    if (photo.convertIcc) {
        image = image.icc_transform("srgb", VImage::option()->set("embedded", true));
        // Converted pixels are sRGB now; no profile, like most camera files.
        image.remove("icc-profile-data");
    }
    if (upright)
        image = image.autorot();
    if (image.bands() > 3)
        image = image.extract_band(0, VImage::option()->set("n", 3));
    image = image.cast(VIPS_FORMAT_FLOAT);
    if (keepShape && image.height() > image.width())
        std::swap(width, height);
    double scale = std::max(double(width) / image.width(), double(height) / image.height()) * 1.001;
    image = image.resize(scale, VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
    // Later variants of the same photo take another crop and a mirror image.
    int left = (image.width() - width) / (variant % 2 == 0 ? 2 : 4);
    int top = (image.height() - height) / (variant % 3 == 0 ? 2 : 3);
    image = image.crop(left, top, width, height);
    if (variant % 2 == 1)
        image = image.flip(VIPS_DIRECTION_HORIZONTAL);
    // Grain at three scales: per-pixel luminance noise, weaker per-channel noise, and a
    // two-pixel grain, so there is detail at every frequency a downscale has to filter.
    VImage luma = tiledNoise(width, height, 1499, 997, 1, 3.0, seed)
        + tiledNoise(width, height, 1201, 1009, 1, 2.6, seed + 1);
    VImage chroma = tiledNoise(width, height, 1103, 1051, 3, 1.5, seed + 2);
    VImage coarse = tiledNoise(width, height, 653, 427, 1, 3.0, seed + 3, 2.0);
    // The photo is the first operand, so its metadata (EXIF, XMP, IPTC, orientation) carries on.
    return image + luma + chroma + coarse;
}

void setBlob(VImage& image, const char* field, const void* data, size_t length)
{
    void* copy = g_memdup2(data, length);
    image.set(field, reinterpret_cast<VipsCallbackFn>(reinterpret_cast<void (*)()>(g_free)), copy,
        length);
}

// Copies the camera EXIF of the donor onto image when it has none.
void addCameraExif(VImage& image, const std::string& testData)
{
    if (image.get_typeof("exif-data"))
        return;
    VImage donor = VImage::new_from_file((testData + "/" + kExifDonor).c_str());
    size_t length = 0;
    const void* exif = donor.get_blob("exif-data", &length);
    setBlob(image, "exif-data", exif, length);
}

// Writes an 8-bit RGB image as a baseline JPEG with libjpeg, at the given chroma sampling (libvips
// 8.14 writes only 4:2:0 and 4:4:4), with the image's EXIF block as APP1.
void saveJpegSampled(
    const VImage& rgb, const std::string& dest, int quality, int hSample, int vSample)
{
    size_t size = 0;
    VImage image = rgb.extract_band(0, VImage::option()->set("n", 3)).cast(VIPS_FORMAT_UCHAR);
    auto* pixels = static_cast<unsigned char*>(image.write_to_memory(&size));
    std::FILE* file = std::fopen(dest.c_str(), "wb");
    if (!file) {
        g_free(pixels);
        throw std::runtime_error("cannot write " + dest);
    }
    jpeg_compress_struct cinfo {};
    jpeg_error_mgr jerr {};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    cinfo.comp_info[0].h_samp_factor = hSample;
    cinfo.comp_info[0].v_samp_factor = vSample;
    for (int c = 1; c < 3; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    if (image.get_typeof("exif-data")) {
        size_t length = 0;
        const void* exif = image.get_blob("exif-data", &length);
        // libvips keeps the APP1 payload with its "Exif\0\0" header; a marker holds < 64 KiB.
        if (length > 6 && length < 65533)
            jpeg_write_marker(
                &cinfo, JPEG_APP0 + 1, static_cast<const JOCTET*>(exif), unsigned(length));
    }
    const size_t stride = size_t(image.width()) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = pixels + stride * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    g_free(pixels);
    if (std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + dest);
}

// A very large photo with bounded memory: one noisy tile of tileWidth x tileHeight is held in
// memory and mirrored across both axes, so the repeats meet without seams; the rest streams.
VImage mirroredTiles(
    const std::string& testData, int tileWidth, int tileHeight, int width, int height)
{
    VImage tile = photoBase(testData, 0, tileWidth, tileHeight, true, false)
                      .cast(VIPS_FORMAT_UCHAR)
                      .copy_memory();
    VImage pair = tile.join(tile.flip(VIPS_DIRECTION_HORIZONTAL), VIPS_DIRECTION_HORIZONTAL);
    VImage block = pair.join(pair.flip(VIPS_DIRECTION_VERTICAL), VIPS_DIRECTION_VERTICAL);
    int across = (width + block.width() - 1) / block.width();
    int down = (height + block.height() - 1) / block.height();
    VImage image = block.replicate(across, down).crop(0, 0, width, height);
    image.remove("exif-data");
    image.remove("orientation");
    return image.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

void generate(const Kind& kind, int index, const std::string& testData, const std::string& dest)
{
    switch (kind.suite) {
    case Suite::Jpeg: {
        VImage image = photoBase(testData, index, 6000, 4000, false, true).cast(VIPS_FORMAT_UCHAR);
        addCameraExif(image, testData);
        image.jpegsave(dest.c_str(),
            VImage::option()->set("Q", 92)->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON));
        break;
    }
    case Suite::Subsampled: {
        // A different photo offset per size, so the 12 MP and 24 MP files are not the same shots.
        int offset = kind.width == 6000 ? 0 : 3;
        VImage image = photoBase(testData, index + offset, kind.width, kind.height, false, true)
                           .cast(VIPS_FORMAT_UCHAR);
        addCameraExif(image, testData);
        saveJpegSampled(image, dest, 92, kind.hSample, kind.vSample);
        break;
    }
    case Suite::Webp: {
        VImage image
            = photoBase(testData, index + 1, 4000, 3000, true, true).cast(VIPS_FORMAT_UCHAR);
        image.webpsave(dest.c_str(), VImage::option()->set("Q", 90));
        break;
    }
    case Suite::Heic: {
        VImage image
            = photoBase(testData, index + 5, 4000, 3000, true, true).cast(VIPS_FORMAT_UCHAR);
        image.heifsave(dest.c_str(),
            VImage::option()->set("Q", 90)->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_HEVC));
        break;
    }
    case Suite::Cmyk: {
        VImage image
            = photoBase(testData, index + 2, 6000, 4000, true, true).cast(VIPS_FORMAT_UCHAR);
        image = image.icc_transform("cmyk", VImage::option()->set("input_profile", "srgb"));
        image.jpegsave(dest.c_str(), VImage::option()->set("Q", 92));
        break;
    }
    case Suite::LargeJpeg: {
        VImage image = mirroredTiles(testData, 3060, 2040, 12240, 8160);
        image.jpegsave(dest.c_str(),
            VImage::option()->set("Q", 92)->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON));
        break;
    }
    case Suite::LargePng: {
        VImage image = mirroredTiles(testData, 2500, 2500, 20000, 20000);
        image.pngsave(dest.c_str(), VImage::option()->set("compression", 1));
        break;
    }
    case Suite::Png: {
        // Offset the photo so RGB and alpha sources pair up differently.
        VImage rgb = photoBase(testData, index + 2, 5000, 4000, true, false);
        VImage alpha
            = VImage::new_from_file((testData + "/" + kAlphas[index % kAlphaCount]).c_str())
                  .extract_band(3)
                  .cast(VIPS_FORMAT_FLOAT);
        double scale = std::max(5000.0 / alpha.width(), 4000.0 / alpha.height()) * 1.001;
        alpha = alpha.resize(scale, VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
        alpha = alpha.crop((alpha.width() - 5000) / 2, (alpha.height() - 4000) / 2, 5000, 4000);
        if ((index / kAlphaCount) % 2 == 1)
            alpha = alpha.flip(VIPS_DIRECTION_VERTICAL);
        // The photo stays under fully transparent areas: a resizer that does not premultiply
        // bleeds those hidden colours into the edges, and the score shows it.
        VImage rgba = rgb.bandjoin(alpha)
                          .cast(VIPS_FORMAT_UCHAR)
                          .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        rgba.pngsave(dest.c_str(), VImage::option()->set("strip", true));
        break;
    }
    case Suite::Tiff: {
        VImage image = photoBase(testData, index + 4, 4000, 3000, true, true);
        image = (image * 257.0)
                    .cast(VIPS_FORMAT_USHORT)
                    .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
        image.tiffsave(dest.c_str(),
            VImage::option()
                ->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_NONE)
                ->set("strip", true));
        break;
    }
    }
}

// CMYK pixels as sRGB through the embedded profile (libvips' CMYK profile when there is none).
VImage toSrgb(const VImage& image)
{
    if (image.interpretation() != VIPS_INTERPRETATION_CMYK)
        return image;
    return image.icc_transform(
        "srgb", VImage::option()->set("embedded", true)->set("input_profile", "cmyk"));
}

// COUNT JPEGs of 1224x816 (every third one portrait) at q92, cropped at different places from
// one grainy 2448x1632 copy of each photo held in memory: a few hundred files a minute, where
// growing each file from its photo would cost a tenth of a second more apiece.
void generateSmall(const std::string& testData, const std::string& destDir, int count)
{
    namespace fs = std::filesystem;
    constexpr int kWidth = 1224, kHeight = 816;
    std::vector<VImage> bases;
    for (int p = 0; p < kPhotoCount; ++p) {
        VImage base = photoBase(testData, p, 2 * kWidth, 2 * kHeight, true, false)
                          .cast(VIPS_FORMAT_UCHAR)
                          .copy_memory();
        addCameraExif(base, testData);
        base.set("orientation", 1);
        bases.push_back(base);
    }
    fs::create_directories(destDir);
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "small-%04d.jpg", i);
        fs::path dest = fs::path(destDir) / name;
        if (fs::exists(dest))
            continue;
        VImage image = bases[size_t(i % kPhotoCount)];
        const int step = i / kPhotoCount;
        if (i % 3 == 2)
            image = image.rot90();
        const int w = image.width() == 2 * kWidth ? kWidth : kHeight;
        const int h = image.width() == 2 * kWidth ? kHeight : kWidth;
        const int left = (step * 37) % (image.width() - w);
        const int top = (step * 23) % (image.height() - h);
        image = image.crop(left, top, w, h);
        if (step % 2 == 1)
            image = image.flip(VIPS_DIRECTION_HORIZONTAL);
        fs::path part = dest;
        part += ".part.jpg";
        image.jpegsave(part.c_str(),
            VImage::option()->set("Q", 92)->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON));
        fs::rename(part, dest);
    }
}

bool hasAlpha(Suite suite)
{
    return suite == Suite::Png;
}

// The ideal result at width x height: float Lanczos 3 of the decoded, upright source, with no
// shrink-on-load and no box pre-shrink (gap 0); for alpha, resized premultiplied and kept as
// premultiplied RGB. Rounded and clamped to the suite's depth, cached in refDir.
VImage reference(
    Suite suite, const std::string& refDir, const std::string& source, int width, int height)
{
    namespace fs = std::filesystem;
    fs::path cached = fs::path(refDir)
        / (fs::path(source).stem().string() + "-" + std::to_string(width) + "x"
            + std::to_string(height) + ".v");
    if (fs::exists(cached))
        return VImage::new_from_file(cached.c_str());
    VImage image = VImage::new_from_file(source.c_str()).autorot();
    if (suite == Suite::Cmyk)
        image = toSrgb(image);
    image = image.cast(VIPS_FORMAT_FLOAT);
    if (hasAlpha(suite))
        image = image.premultiply();
    image = image.resize(double(width) / image.width(),
        VImage::option()
            ->set("vscale", double(height) / image.height())
            ->set("kernel", VIPS_KERNEL_LANCZOS3)
            ->set("gap", 0.0));
    if (image.width() != width || image.height() != height)
        throw std::runtime_error("reference came out " + std::to_string(image.width()) + "x"
            + std::to_string(image.height()));
    image = image.round(VIPS_OPERATION_ROUND_RINT)
                .cast(suite == Suite::Tiff ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR)
                .extract_band(0, VImage::option()->set("n", 3));
    fs::create_directories(refDir);
    fs::path part = cached;
    part += ".part.v";
    image.write_to_file(part.c_str());
    fs::rename(part, cached);
    return VImage::new_from_file(cached.c_str());
}

std::string scorePair(
    Suite suite, const std::string& refDir, const std::string& source, const std::string& output)
{
    VImage out = VImage::new_from_file(output.c_str()).autorot();
    // The line reports the file's own bands (4 for CMYK), though CMYK is scored as sRGB.
    const int fileBands = out.bands();
    if (suite == Suite::Cmyk)
        out = toSrgb(out);
    int bands = out.bands();
    VipsBandFormat format = out.format();
    if (bands < 3)
        throw std::runtime_error(std::to_string(bands) + " band output, expected RGB");
    if (hasAlpha(suite) && bands == 4)
        out = out.cast(VIPS_FORMAT_FLOAT)
                  .premultiply(VImage::option()->set(
                      "max_alpha", format == VIPS_FORMAT_USHORT ? 65535.0 : 255.0));
    out = out.extract_band(0, VImage::option()->set("n", 3)).cast(VIPS_FORMAT_DOUBLE);
    double peak = 255.0;
    if (suite == Suite::Tiff) {
        peak = 65535.0;
        // An 8-bit answer to a 16-bit input is scored on the 16-bit scale (255 -> 65535).
        if (format == VIPS_FORMAT_UCHAR)
            out = out * 257.0;
    } else if (format == VIPS_FORMAT_USHORT) {
        out = out / 257.0;
    }
    VImage ref = reference(suite, refDir, source, out.width(), out.height());
    VImage diff = out - ref.cast(VIPS_FORMAT_DOUBLE);
    double mse = (diff * diff).avg();
    double psnr = mse <= 0 ? 99.0 : 10.0 * std::log10(peak * peak / mse);
    char line[200];
    std::snprintf(line, sizeof line, "%.4f %d %d %s %d", psnr, out.width(), out.height(),
        vips_enum_nick(VIPS_TYPE_BAND_FORMAT, format), fileBands);
    return line;
}

std::string ceilingOf(Suite suite, const std::string& refDir, const std::string& source, int width,
    int height, int quality)
{
    VImage ref = reference(suite, refDir, source, width, height);
    void* buffer = nullptr;
    size_t length = 0;
    ref.write_to_buffer(".jpg", &buffer, &length, VImage::option()->set("Q", quality));
    double mse = 0;
    try {
        VImage back = VImage::new_from_buffer(buffer, length, "");
        VImage diff = back.cast(VIPS_FORMAT_DOUBLE) - ref.cast(VIPS_FORMAT_DOUBLE);
        mse = (diff * diff).avg();
    } catch (...) {
        g_free(buffer);
        throw;
    }
    g_free(buffer);
    char line[64];
    std::snprintf(
        line, sizeof line, "%.4f", mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse));
    return line;
}

// How much shrink-on-load costs: each JPEG fitted into target × target with libvips' Lanczos 3
// resize from the full decode, and from a decode shrunk by the factor the engine uses (a power of
// two that leaves at least a factor of two to the resampler), both scored against a float
// Lanczos 3 resize of the full decode without any pre-shrink.
void shrinkCheck(int target, char** files, int count)
{
    auto psnr = [](const vips::VImage& a, const vips::VImage& b) {
        const double mse = (a.cast(VIPS_FORMAT_DOUBLE) - b.cast(VIPS_FORMAT_DOUBLE)).pow(2).avg();
        return 10.0 * std::log10(255.0 * 255.0 / mse);
    };
    for (int i = 0; i < count; ++i) {
        const vips::VImage full = vips::VImage::new_from_file(files[i]);
        const int w = full.width();
        const int h = full.height();
        const double k = std::min(double(target) / w, double(target) / h);
        const int nw = int(std::lround(w * k));
        const int nh = int(std::lround(h * k));
        const double reduction = std::min(double(w) / nw, double(h) / nh);
        const int shrink = reduction >= 16 ? 8 : reduction >= 8 ? 4 : reduction >= 4 ? 2 : 1;
        const auto lanczos = [](const vips::VImage& in, int width, int height, bool exact) {
            vips::VOption* options = vips::VImage::option()
                                         ->set("vscale", double(height) / in.height())
                                         ->set("kernel", VIPS_KERNEL_LANCZOS3);
            if (exact)
                options->set("gap", 0.0);
            return in.resize(double(width) / in.width(), options);
        };
        const vips::VImage reference
            = lanczos(full.cast(VIPS_FORMAT_FLOAT), nw, nh, true).rint().cast(VIPS_FORMAT_UCHAR);
        const vips::VImage plain = lanczos(full, nw, nh, false);
        const vips::VImage shrunk = lanczos(
            vips::VImage::new_from_file(files[i], vips::VImage::option()->set("shrink", shrink)),
            nw, nh, false);
        std::printf("%s %dx%d shrink %d: full decode %.2f dB, shrink-on-load %.2f dB\n", files[i],
            nw, nh, shrink, psnr(plain, reference), psnr(shrunk, reference));
    }
}

int usage()
{
    std::fprintf(stderr,
        "usage: kestrane-bench gen KIND INDEX TESTDATA_DIR DEST\n"
        "       kestrane-bench gensmall TESTDATA_DIR DEST_DIR COUNT\n"
        "       kestrane-bench psnr KIND REF_DIR SOURCE OUTPUT [SOURCE OUTPUT]...\n"
        "       kestrane-bench ceiling KIND REF_DIR QUALITY SOURCE WIDTH HEIGHT [...]\n"
        "       kestrane-bench shrinkcheck TARGET JPEG...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]))
        vips_error_exit("cannot start libvips");
    if (argc < 3)
        return usage();
    if (argc >= 4 && std::string(argv[1]) == "shrinkcheck") {
        try {
            shrinkCheck(std::atoi(argv[2]), argv + 3, argc - 3);
        } catch (const vips::VError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    std::string command = argv[1];
    try {
        if (command == "gensmall" && argc == 5) {
            int count = std::atoi(argv[4]);
            if (count < 1 || count > 100000)
                return usage();
            generateSmall(argv[2], argv[3], count);
            return 0;
        }
        Kind kind = parseKind(argv[2]);
        Suite suite = kind.suite;
        if (command == "gen" && argc == 6) {
            int index = std::atoi(argv[3]);
            if (index < 0 || index > 100000)
                return usage();
            generate(kind, index, argv[4], argv[5]);
            return 0;
        }
        if (command == "psnr" && argc >= 6 && (argc - 4) % 2 == 0) {
            for (int i = 4; i + 1 < argc; i += 2) {
                std::string line;
                try {
                    line = scorePair(suite, argv[3], argv[i], argv[i + 1]);
                } catch (const vips::VError& e) {
                    line = std::string("error ") + e.what();
                } catch (const std::exception& e) {
                    line = std::string("error ") + e.what();
                }
                std::replace(line.begin(), line.end(), '\n', ' ');
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            }
            return 0;
        }
        if (command == "ceiling" && suite != Suite::Png && suite != Suite::Tiff && argc >= 8
            && (argc - 5) % 3 == 0) {
            int quality = std::atoi(argv[4]);
            for (int i = 5; i + 2 < argc; i += 3) {
                int width = std::atoi(argv[i + 1]);
                int height = std::atoi(argv[i + 2]);
                if (quality < 1 || quality > 100 || width < 1 || height < 1)
                    return usage();
                std::printf(
                    "%s\n", ceilingOf(suite, argv[3], argv[i], width, height, quality).c_str());
                std::fflush(stdout);
            }
            return 0;
        }
    } catch (const vips::VError& e) {
        std::fprintf(stderr, "kestrane-bench: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrane-bench: %s\n", e.what());
        return 1;
    }
    return usage();
}
