// SPDX-License-Identifier: GPL-3.0-or-later
// Helper for bench/run.sh: makes the synthetic camera-sized inputs and scores resized outputs by
// PSNR against a full-precision Lanczos 3 reference. Each command does its whole job in one vips
// pipeline, because one `vips` command line call per step costs a third of a second to start.
//
//   kestrane-bench gen jpeg|png|tiff INDEX TESTDATA_DIR DEST
//   kestrane-bench psnr jpeg|png|tiff REF_DIR SOURCE OUTPUT [SOURCE OUTPUT]...
//   kestrane-bench ceiling jpeg REF_DIR QUALITY SOURCE WIDTH HEIGHT [SOURCE WIDTH HEIGHT]...
//
// psnr prints one line per pair: "PSNR_DB WIDTH HEIGHT FORMAT BANDS" or "error MESSAGE".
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
#include <vips/vips8>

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

enum class Suite { Jpeg, Png, Tiff };

Suite parseSuite(const std::string& name)
{
    if (name == "jpeg")
        return Suite::Jpeg;
    if (name == "png")
        return Suite::Png;
    if (name == "tiff")
        return Suite::Tiff;
    throw std::invalid_argument("unknown suite " + name);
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

void generate(Suite suite, int index, const std::string& testData, const std::string& dest)
{
    switch (suite) {
    case Suite::Jpeg: {
        VImage image = photoBase(testData, index, 6000, 4000, false, true).cast(VIPS_FORMAT_UCHAR);
        if (!image.get_typeof("exif-data")) {
            VImage donor = VImage::new_from_file((testData + "/" + kExifDonor).c_str());
            size_t length = 0;
            const void* exif = donor.get_blob("exif-data", &length);
            setBlob(image, "exif-data", exif, length);
        }
        image.jpegsave(dest.c_str(),
            VImage::option()->set("Q", 92)->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON));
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
    VImage image = VImage::new_from_file(source.c_str()).autorot().cast(VIPS_FORMAT_FLOAT);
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
        vips_enum_nick(VIPS_TYPE_BAND_FORMAT, format), bands);
    return line;
}

std::string ceilingOf(
    const std::string& refDir, const std::string& source, int width, int height, int quality)
{
    VImage ref = reference(Suite::Jpeg, refDir, source, width, height);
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
        "usage: kestrane-bench gen jpeg|png|tiff INDEX TESTDATA_DIR DEST\n"
        "       kestrane-bench psnr jpeg|png|tiff REF_DIR SOURCE OUTPUT [SOURCE OUTPUT]...\n"
        "       kestrane-bench ceiling jpeg REF_DIR QUALITY SOURCE WIDTH HEIGHT [...]\n"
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
        Suite suite = parseSuite(argv[2]);
        if (command == "gen" && argc == 6) {
            int index = std::atoi(argv[3]);
            if (index < 0 || index > 100000)
                return usage();
            generate(suite, index, argv[4], argv[5]);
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
        if (command == "ceiling" && suite == Suite::Jpeg && argc >= 8 && (argc - 5) % 3 == 0) {
            int quality = std::atoi(argv[4]);
            for (int i = 5; i + 2 < argc; i += 3) {
                int width = std::atoi(argv[i + 1]);
                int height = std::atoi(argv[i + 2]);
                if (quality < 1 || quality > 100 || width < 1 || height < 1)
                    return usage();
                std::printf("%s\n", ceilingOf(argv[3], argv[i], width, height, quality).c_str());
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
