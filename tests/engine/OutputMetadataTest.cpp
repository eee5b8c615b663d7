// SPDX-License-Identifier: GPL-3.0-or-later
// Real conversions into every format that carries EXIF and XMP, read back with exiv2: the
// metadata says what the written pixels are.

#include "FitRequest.h"
#include "ImageConversion.h"
#include "PlanarJpeg.h"
#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <exiv2/exiv2.hpp>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>
#include <vips/vips8>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

struct Metadata {
    std::map<std::string, std::string> exif; // key → value as exiv2 prints it
    std::map<std::string, std::string> xmp;
    size_t iptc = 0;
    Bytes thumbnail; // the EXIF thumbnail's picture
};

Metadata readMetadata(const std::filesystem::path& file)
{
    Metadata m;
    auto image = Exiv2::ImageFactory::open(file.string());
    image->readMetadata();
    for (const auto& datum : image->exifData())
        m.exif[datum.key()] = datum.toString();
    for (const auto& datum : image->xmpData())
        m.xmp[datum.key()] = datum.toString();
    m.iptc = image->iptcData().count();
    const Exiv2::DataBuf thumbnail = Exiv2::ExifThumbC(image->exifData()).copy();
    m.thumbnail.assign(thumbnail.pData_, thumbnail.pData_ + thumbnail.size_);
    return m;
}

std::map<std::string, std::string> withPrefix(
    const std::map<std::string, std::string>& all, const std::string& prefix)
{
    std::map<std::string, std::string> out;
    for (const auto& [key, value] : all)
        if (key.starts_with(prefix))
            out[key] = value;
    return out;
}

// "150/1", "1500/10" or "150" as a number; NaN when it is none.
double number(const std::string& text)
{
    const size_t slash = text.find('/');
    try {
        if (slash == std::string::npos)
            return std::stod(text);
        return std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
    } catch (const std::exception&) {
        return NAN;
    }
}

// The horizontal resolution that a Photoshop resolution resource (with an empty name) in the
// file states, in pixels per inch; 0 when there is none.
double photoshopResolution(const Bytes& file)
{
    const uint8_t tag[] = { '8', 'B', 'I', 'M', 0x03, 0xED, 0, 0 };
    const auto at = std::search(file.begin(), file.end(), std::begin(tag), std::end(tag));
    if (file.end() - at < 8 + 4 + 6)
        return 0;
    const uint8_t* p = &*at + 12;
    EXPECT_EQ(p[5], 1); // per inch
    return double((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (p[2] << 8) | p[3]) / 65536;
}

// Where the metadata holds the key: its value.
void expectIfPresent(const Metadata& m, const std::string& key, const std::string& expected)
{
    const auto& map = key.starts_with("Xmp.") ? m.xmp : m.exif;
    const auto it = map.find(key);
    if (it != map.end()) {
        EXPECT_EQ(it->second, expected) << key;
    }
}

void expectNumberIfPresent(const Metadata& m, const std::string& key, double expected)
{
    const auto& map = key.starts_with("Xmp.") ? m.xmp : m.exif;
    const auto it = map.find(key);
    if (it != map.end()) {
        EXPECT_NEAR(number(it->second), expected, 0.01) << key;
    }
}

// A copy of an oriented camera JPEG given what many cameras and editors add: an EXIF thumbnail of
// the picture as stored, and XMP that repeats the orientation, the stored size and resolution and
// holds a thumbnail of its own.
std::filesystem::path orientedSourceWithThumbnails(
    const ScratchFolder& folder, const std::string& name)
{
    const std::filesystem::path file = folder / ("source-" + name);
    std::filesystem::copy_file(testData("orientation/jpeg/" + name), file);
    const vips::VImage stored = vips::VImage::new_from_file(
        file.c_str(), vips::VImage::option()->set("autorotate", false));
    auto image = Exiv2::ImageFactory::open(file.string());
    image->readMetadata();
    const std::string orientation = image->exifData()["Exif.Image.Orientation"].toString();

    const vips::VImage small = stored.resize(160.0 / stored.width());
    void* data = nullptr;
    size_t size = 0;
    small.write_to_buffer(".jpg", &data, &size, vips::VImage::option()->set("strip", true));
    Exiv2::ExifThumb(image->exifData())
        .setJpegThumbnail(static_cast<Exiv2::byte*>(data), long(size));
    g_free(data);

    const std::string w = std::to_string(stored.width());
    const std::string h = std::to_string(stored.height());
    image->setXmpPacket(R"(<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about="" xmlns:tiff="http://ns.adobe.com/tiff/1.0/"
    xmlns:exif="http://ns.adobe.com/exif/1.0/" xmlns:xmp="http://ns.adobe.com/xap/1.0/"
    xmlns:xmpGImg="http://ns.adobe.com/xap/1.0/g/img/"
    tiff:Orientation=")"
        + orientation + R"(" tiff:ImageWidth=")" + w + R"(" tiff:ImageLength=")" + h
        + R"(" tiff:XResolution="72/1" tiff:YResolution="72/1" tiff:ResolutionUnit="2"
    exif:PixelXDimension=")"
        + w + R"(" exif:PixelYDimension=")" + h + R"(">
   <xmp:Thumbnails><rdf:Alt><rdf:li rdf:parseType="Resource"><xmpGImg:width>160</xmpGImg:width>
     <xmpGImg:format>JPEG</xmpGImg:format><xmpGImg:image>/9j/4AAQSkZJRgABAQ</xmpGImg:image>
   </rdf:li></rdf:Alt>
   </xmp:Thumbnails>
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>)");
    image->writeXmpFromPacket(true);
    image->writeMetadata();
    return file;
}

// The formats that carry EXIF and XMP, by the extension the tests give them.
struct OutputFormat {
    const char* extension;
    int32_t type;
};
constexpr OutputFormat kFormats[] = {
    { ".jpg", kImageTypeJPEG },
    { ".tif", kImageTypeTIFF },
    { ".png", kImageTypePNG },
    { ".psd", kImageTypePhotoshop },
    { ".webp", kImageTypeWebP },
};

class OutputMetadata : public ::testing::Test {
protected:
    void TearDown() override { SetPlanarJpegEnabled(true); }
};

// Orientation 1 in EXIF and XMP, no thumbnail left (neither linked nor its bytes), pixel sizes
// and resolutions that are the output's, in inches; maker notes and GPS as in the source.
TEST_F(OutputMetadata, SaysWhatThePixelsAre)
{
    ScratchFolder folder;
    struct Source {
        std::filesystem::path file;
        int requestDpi; // 0: the source's
        double dpi; // expected in the output
        bool xmpOrientation; // the XMP states an orientation, and must say 1
    };
    const Source sources[] = {
        { orientedSourceWithThumbnails(folder, "landscape-6.jpg"), 150, 150, true },
        { orientedSourceWithThumbnails(folder, "landscape-8.jpg"), 0, 72, true },
        { testData("metadata/jpeg-camera-makernote.jpg"), 0, 180, false },
        { testData("metadata/jpeg-exif-gps-iptc-xmp.jpg"), 300, 300, true },
        { testData("metadata/webp-exif-icc-xmp.webp"), 0, 72, false },
        { testData("metadata/dpi/psd-300dpi.psd"), 0, 300, false },
        { testData("metadata/png-exif-gps.png"), 0, 180, false },
        { testData("metadata/dpi/jpeg-200dpi-photoshop.jpg"), 300, 300, false },
        // Without EXIF.
        { testData("formats/jpeg/rgb-baseline.jpg"), 0, 96, false },
        { testData("metadata/dpi/tiff-100dpi.tif"), 0, 100, false },
        { testData("metadata/png-itxt-xmp.png"), 240, 240, false },
    };
    const uint64_t planarBefore = PlanarJpegWriteCount();
    int index = 0;
    for (const Source& source : sources) {
        const Metadata before = readMetadata(source.file);
        for (const auto& [extension, type] : kFormats) {
            // JPEG output on both routes: the planar one where it applies, and the normal one.
            for (const bool planar : { true, false }) {
                if (!planar && std::string(extension) != ".jpg")
                    continue;
                SetPlanarJpegEnabled(planar);
                const std::filesystem::path output
                    = folder / ("out-" + std::to_string(index++) + extension);
                SCOPED_TRACE(source.file.filename().string() + " → " + output.filename().string());
                ImageConversion request = fitRequest(200, 200);
                request.sourceURL = source.file;
                request.destinationURL = output;
                request.options.outputType = type;
                request.resize.resolution = source.requestDpi;
                std::string reason;
                ASSERT_TRUE(PerformImageConversion(&request, &reason)) << reason;

                const vips::VImage pixels = vips::VImage::new_from_file(output.c_str());
                const std::string width = std::to_string(pixels.width());
                const std::string height = std::to_string(pixels.height());
                const Metadata after = readMetadata(output);

                // (exiv2 shows a TIFF's own tags as EXIF: a TIFF source's need not be kept.)
                if (before.exif.contains("Exif.Image.Orientation") && !after.exif.empty()) {
                    EXPECT_EQ(after.exif.count("Exif.Image.Orientation"), 1u);
                }
                if (source.xmpOrientation) {
                    EXPECT_EQ(after.xmp.count("Xmp.tiff.Orientation"), 1u);
                }
                expectIfPresent(after, "Exif.Image.Orientation", "1");
                expectIfPresent(after, "Xmp.tiff.Orientation", "1");

                EXPECT_TRUE(withPrefix(after.exif, "Exif.Thumbnail.").empty());
                EXPECT_TRUE(after.thumbnail.empty());
                EXPECT_TRUE(withPrefix(after.xmp, "Xmp.xmp.Thumbnails").empty());
                const Bytes file = readBytes(output);
                if (const double dpi = photoshopResolution(file)) {
                    EXPECT_NEAR(dpi, source.dpi, 0.01);
                }
                if (before.thumbnail.size() > 600) {
                    // Not unlinked only: the old picture's bytes are gone from the file.
                    // Its last bytes: compressed data, unlike its tables, which any JPEG may share.
                    const auto middle = before.thumbnail.end() - 258;
                    EXPECT_EQ(
                        std::search(file.begin(), file.end(), middle, middle + 256), file.end());
                }

                for (const char* key : { "Exif.Photo.PixelXDimension", "Exif.Image.ImageWidth",
                         "Xmp.exif.PixelXDimension", "Xmp.tiff.ImageWidth" })
                    expectIfPresent(after, key, width);
                for (const char* key : { "Exif.Photo.PixelYDimension", "Exif.Image.ImageLength",
                         "Xmp.exif.PixelYDimension", "Xmp.tiff.ImageLength" })
                    expectIfPresent(after, key, height);

                // TIFF always states its resolution; the others where their EXIF does.
                if (std::string(extension) == ".tif") {
                    EXPECT_EQ(after.exif.count("Exif.Image.XResolution"), 1u);
                    EXPECT_EQ(after.exif.count("Exif.Image.ResolutionUnit"), 1u);
                }
                for (const char* key : { "Exif.Image.XResolution", "Exif.Image.YResolution",
                         "Xmp.tiff.XResolution", "Xmp.tiff.YResolution" })
                    expectNumberIfPresent(after, key, source.dpi);
                expectIfPresent(after, "Exif.Image.ResolutionUnit", "2");
                expectIfPresent(after, "Xmp.tiff.ResolutionUnit", "2");

                // Maker notes still read as the camera wrote them; GPS as it was.
                EXPECT_EQ(
                    withPrefix(after.exif, "Exif.Canon."), withPrefix(before.exif, "Exif.Canon."));
                EXPECT_EQ(withPrefix(after.exif, "Exif.GPSInfo."),
                    withPrefix(before.exif, "Exif.GPSInfo."));
            }
        }
    }
    EXPECT_GT(PlanarJpegWriteCount(), planarBefore);
}

// An image's IPTC datasets as exiv2 reads them, in order: record, dataset, value.
using Datasets = std::vector<std::tuple<int, int, std::string>>;

Datasets iptcDatasets(const std::filesystem::path& file)
{
    auto image = Exiv2::ImageFactory::open(file.string());
    image->readMetadata();
    Datasets out;
    for (const auto& datum : image->iptcData())
        out.emplace_back(datum.record(), datum.tag(), datum.toString());
    return out;
}

// The datasets that name a person or a place, which the personal-data mode removes.
bool isPersonalDataset(int record, int dataset)
{
    static const int kPersonal[] = { 80, 85, 90, 92, 95, 100, 101, 118, 122 };
    return record == 2
        && std::find(std::begin(kPersonal), std::end(kPersonal), dataset) != std::end(kPersonal);
}

// IPTC goes from each format that carries it to each other, dataset by dataset, whole: in JPEG
// an APP13 segment of Photoshop resources, in TIFF tag 33723 of bare records, in a Photoshop
// document its IPTC resource. The personal-data mode removes exactly the personal datasets and
// stripping removes all.
TEST_F(OutputMetadata, IptcTravelsBetweenFormatsDatasetByDataset)
{
    const char* sources[] = { "metadata/jpeg-exif-gps-iptc-xmp.jpg", "metadata/jpeg-iptc-app13.jpg",
        "metadata/tiff-iptc-icc-xmp.tif", "metadata/dpi/psd-300dpi.psd" };
    struct Output {
        const char* name;
        int32_t type;
        bool planar; // JPEG: the planar route where it applies
    };
    const Output outputs[] = {
        { "jpg", kImageTypeJPEG, true },
        { "jpg", kImageTypeJPEG, false },
        { "tif", kImageTypeTIFF, false },
        { "psd", kImageTypePhotoshop, false },
    };
    enum class Mode { Keep, RemovePersonal, Strip };
    ScratchFolder folder;
    bool sawPersonal = false;
    for (const char* source : sources) {
        const Datasets all = iptcDatasets(testData(source));
        ASSERT_GT(all.size(), 3u) << source;
        Datasets impersonal;
        for (const auto& d : all) {
            if (!isPersonalDataset(std::get<0>(d), std::get<1>(d)))
                impersonal.push_back(d);
        }
        sawPersonal = sawPersonal || impersonal.size() < all.size();
        for (const Output& output : outputs) {
            for (const Mode mode : { Mode::Keep, Mode::RemovePersonal, Mode::Strip }) {
                const std::filesystem::path file = folder / (std::string("out.") + output.name);
                SCOPED_TRACE(std::string(source) + " to " + output.name
                    + (output.planar ? " (planar)" : "") + ", mode " + std::to_string(int(mode)));
                SetPlanarJpegEnabled(output.planar);
                ImageConversion request = fitRequest(200, 200);
                request.options.outputType = output.type;
                request.options.preserveMetadata = mode != Mode::Strip;
                request.options.removePersonalData = mode == Mode::RemovePersonal;
                request.sourceURL = testData(source);
                request.destinationURL = file;
                std::string reason;
                ASSERT_TRUE(PerformImageConversion(&request, &reason)) << reason;
                const Datasets expected = mode == Mode::Keep ? all
                    : mode == Mode::RemovePersonal           ? impersonal
                                                             : Datasets {};
                EXPECT_EQ(iptcDatasets(file), expected);
                std::filesystem::remove(file);
            }
        }
    }
    EXPECT_TRUE(sawPersonal);
}

// Without keeping metadata, no format carries EXIF, GPS, IPTC or XMP.
TEST_F(OutputMetadata, StrippedOutputsCarryNone)
{
    ScratchFolder folder;
    for (const auto& [extension, type] : kFormats) {
        const std::filesystem::path output = folder / (std::string("out") + extension);
        SCOPED_TRACE(output.filename().string());
        ImageConversion request = fitRequest(200, 200);
        request.options.preserveMetadata = false;
        request.options.outputType = type;
        request.sourceURL = testData("metadata/jpeg-exif-gps-iptc-xmp.jpg");
        request.destinationURL = output;
        std::string reason;
        ASSERT_TRUE(PerformImageConversion(&request, &reason)) << reason;
        const Metadata after = readMetadata(output);
        // JPEG keeps a block of libvips' own for the resolution; none of the camera's.
        for (const char* key : { "Exif.Image.Make", "Exif.Image.Model", "Exif.Image.Copyright",
                 "Exif.Photo.DateTimeOriginal", "Exif.Photo.MakerNote" }) {
            EXPECT_EQ(after.exif.count(key), 0u) << key;
        }
        EXPECT_TRUE(withPrefix(after.exif, "Exif.GPSInfo.").empty());
        EXPECT_TRUE(withPrefix(after.exif, "Exif.Thumbnail.").empty());
        EXPECT_TRUE(after.xmp.empty());
        EXPECT_EQ(after.iptc, 0u);
    }
}

} // namespace
