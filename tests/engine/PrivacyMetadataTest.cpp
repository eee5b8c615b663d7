// SPDX-License-Identifier: GPL-3.0-or-later
// The three metadata choices (keep all, remove location and personal data, remove all) through
// real conversions into every format that carries metadata, read back field by field with
// exiftool, which also writes the personal fields into the source at test time. And hostile
// EXIF, XMP and IPTC blocks in a source: in the personal-data mode they never reach the output.

#include "FitRequest.h"
#include "ImageConversion.h"
#include "PlanarJpeg.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <vector>
#include <vips/vips8>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void writeBytes(const std::filesystem::path& file, const Bytes& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool contains(const Bytes& bytes, const std::string& text)
{
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

bool haveExiftool()
{
    return run("exiftool -ver 2>/dev/null").size() > 0;
}

// Every tag exiftool finds, as "Group:Tag" (family 1 groups: IFD0, ExifIFD, GPS, Canon,
// XMP-photoshop, IPTC...) → value. File-system and composite tags are left out.
std::map<std::string, std::string> tagsOf(const std::filesystem::path& file)
{
    std::map<std::string, std::string> tags;
    const std::string text
        = run("exiftool -args -G1 -a -x File:all -x System:all -x Composite:all -x ExifTool:all '"
            + file.string() + "' 2>/dev/null");
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t equals = line.find('=');
        if (line.size() < 2 || line[0] != '-' || equals == std::string::npos)
            continue;
        tags[line.substr(1, equals - 1)] = line.substr(equals + 1);
    }
    return tags;
}

std::string tagName(const std::string& key)
{
    return key.substr(key.find(':') + 1);
}

std::string groupName(const std::string& key)
{
    return key.substr(0, key.find(':'));
}

// A camera JPEG with a Canon maker note, given by exiftool what many cameras, phones and
// photo managers add.
std::filesystem::path personalSource(const ScratchFolder& folder)
{
    const std::filesystem::path file = folder / "personal.jpg";
    std::filesystem::copy_file(testData("metadata/jpeg-camera-makernote.jpg"), file);
    const char* assignments[] = {
        "-IFD0:Artist=Jane Artist",
        "-IFD0:XPAuthor=XP Author",
        "-IFD0:Copyright=(c) Copyright Holder",
        "-ExifIFD:OwnerName=Owner Person",
        "-ExifIFD:SerialNumber=BODY12345",
        "-ExifIFD:LensSerialNumber=LENS67890",
        "-ExifIFD:ImageUniqueID=UNIQ0001UNIQ0001UNIQ0001UNIQ0001",
        "-ExifIFD:LensModel=Lens Model 50mm",
        "-GPS:GPSLatitude=48.8584",
        "-GPS:GPSLatitudeRef=N",
        "-GPS:GPSLongitude=2.2945",
        "-GPS:GPSLongitudeRef=E",
        "-GPS:GPSAltitude=35",
        "-XMP-photoshop:City=Paris",
        "-XMP-photoshop:State=Ile-de-France",
        "-XMP-photoshop:Country=France",
        "-XMP-photoshop:CaptionWriter=Caption Writer",
        "-XMP-iptcCore:Location=Champ de Mars",
        "-XMP-iptcCore:CountryCode=FR",
        "-XMP-iptcCore:CreatorCity=Lyon",
        "-XMP-iptcExt:LocationCreatedCity=Paris",
        "-XMP-iptcExt:LocationShownSublocation=Tower",
        "-XMP-iptcExt:PersonInImage=Person Shown",
        "-XMP-dc:Creator=DC Creator",
        "-XMP-dc:Rights=DC Rights",
        "-XMP-dc:Title=A Title",
        "-XMP-xmpRights:Owner=Rights Owner",
        "-XMP-aux:SerialNumber=AUX123",
        "-XMP-aux:LensSerialNumber=AUXLENS",
        "-XMP-aux:OwnerName=Aux Owner",
        "-XMP-exifEX:SerialNumber=EXB1",
        "-XMP-exifEX:LensSerialNumber=EXL1",
        "-XMP-exifEX:OwnerName=EX Owner",
        "-XMP-exif:GPSLatitude=48.8584",
        "-XMP-exif:GPSLongitude=2.2945",
        "-XMP-exif:DateTimeOriginal=2003:12:14 12:01:44",
        "-XMP-tiff:Artist=Tiff Artist",
        "-XMP-mwg-rs:RegionName=Face Name",
        "-XMP-mwg-rs:RegionType=Face",
        "-IPTC:City=Paris",
        "-IPTC:By-line=IPTC Byline",
        "-IPTC:Province-State=IDF",
        "-IPTC:Country-PrimaryLocationName=France",
        "-IPTC:Sub-location=Tower",
        "-IPTC:CopyrightNotice=IPTC Copyright",
        "-IPTC:Caption-Abstract=Caption",
    };
    std::string command = "exiftool -q -overwrite_original";
    for (const char* a : assignments)
        command += std::string(" '") + a + "'";
    run(command + " '" + file.string() + "' 2>&1");
    return file;
}

// Tag names that the personal-data mode removes, in any group; and groups it removes whole.
bool isPersonal(const std::string& key)
{
    static const char* const names[] = { "Artist", "XPAuthor", "OwnerName", "SerialNumber",
        "LensSerialNumber", "ImageUniqueID", "City", "State", "Country", "CaptionWriter",
        "Location", "CountryCode", "CreatorCity", "LocationCreatedCity", "LocationShownSublocation",
        "PersonInImage", "Creator", "Owner", "RegionName", "RegionType", "By-line",
        "Province-State", "Country-PrimaryLocationName", "Sub-location" };
    const std::string name = tagName(key);
    const std::string group = groupName(key);
    return name.starts_with("GPS") || group == "GPS" || group == "Canon" || group == "MakerNotes"
        || std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// What the personal-data mode must keep wherever the format carries it; each format must carry
// those marked `always`.
struct KeptTag {
    const char* key;
    bool always;
};
constexpr KeptTag kKeptTags[] = {
    { "IFD0:Make", true },
    { "IFD0:Model", true },
    { "IFD0:Copyright", true },
    { "ExifIFD:DateTimeOriginal", true },
    { "ExifIFD:ExposureTime", true },
    { "ExifIFD:FNumber", true },
    { "ExifIFD:LensModel", true },
    { "ExifIFD:FocalLength", true },
    { "XMP-dc:Rights", true },
    { "XMP-dc:Title", true },
    { "XMP-exif:DateTimeOriginal", true },
    { "IPTC:CopyrightNotice", false },
    { "IPTC:Caption-Abstract", false },
};

// Fields of the keep-all output that must be there for the comparison to show anything.
constexpr const char* kPersonalInKeepAll[] = { "GPS:GPSLatitude", "IFD0:Artist",
    "ExifIFD:SerialNumber", "XMP-photoshop:City", "XMP-dc:Creator", "XMP-exif:GPSLatitude" };

struct Format {
    const char* name;
    int32_t type;
    bool planar; // JPEG only: the planar route where it applies
    bool iptc; // the format carries IPTC records
};
constexpr Format kFormats[] = {
    { "jpg", kImageTypeJPEG, true, true },
    { "jpg", kImageTypeJPEG, false, true },
    { "png", kImageTypePNG, false, false },
    { "webp", kImageTypeWebP, false, false },
    { "tif", kImageTypeTIFF, false, true },
    { "psd", kImageTypePhotoshop, false, true },
    { "avif", kImageTypeAVIF, false, false },
    { "jxl", kImageTypeJPEGXL, false, false },
};

enum class Mode { KeepAll, RemovePersonal, RemoveAll };

class PrivacyMetadata : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveExiftool())
            GTEST_FAIL() << "exiftool is needed (scripts/install-deps.sh installs it)";
    }
    void TearDown() override { SetPlanarJpegEnabled(true); }

    std::filesystem::path convert(const std::filesystem::path& source, const Format& format,
        Mode mode, const std::string& name)
    {
        SetPlanarJpegEnabled(format.planar);
        const std::filesystem::path output = m_folder / (name + "." + format.name);
        ImageConversion request = fitRequest(200, 200);
        request.sourceURL = source;
        request.destinationURL = output;
        request.options.outputType = format.type;
        request.options.preserveMetadata = mode != Mode::RemoveAll;
        request.options.removePersonalData = mode == Mode::RemovePersonal;
        std::string reason;
        EXPECT_TRUE(PerformImageConversion(&request, &reason)) << reason;
        return output;
    }

    ScratchFolder m_folder;
};

TEST_F(PrivacyMetadata, EachModeKeepsAndRemovesFieldByField)
{
    const std::filesystem::path source = personalSource(m_folder);
    const auto sourceTags = tagsOf(source);
    for (const char* key : kPersonalInKeepAll)
        ASSERT_TRUE(sourceTags.contains(key)) << key << ": exiftool did not write the source";

    const uint64_t planarBefore = PlanarJpegWriteCount();
    int index = 0;
    for (const Format& format : kFormats) {
        SCOPED_TRACE(std::string(format.name) + (format.planar ? " (planar)" : ""));
        const std::string base = "out" + std::to_string(index++);
        const auto keepAll = tagsOf(convert(source, format, Mode::KeepAll, base + "-keep"));
        const std::filesystem::path privateFile
            = convert(source, format, Mode::RemovePersonal, base + "-private");
        const auto personal = tagsOf(privateFile);
        const auto none = tagsOf(convert(source, format, Mode::RemoveAll, base + "-none"));

        // The keep-all output carries the personal fields: their absence below means something.
        for (const char* key : kPersonalInKeepAll)
            EXPECT_TRUE(keepAll.contains(key)) << "keep all lost " << key;
        if (format.iptc) {
            EXPECT_TRUE(keepAll.contains("IPTC:City"));
        }

        // Personal data: nothing personal in any group; everything else as in keep-all.
        for (const auto& [key, value] : personal)
            EXPECT_FALSE(isPersonal(key)) << key << "=" << value;
        for (const auto& [key, value] : keepAll) {
            // The thumbnail directory, the XMP writer's name, and the sizes of an AVIF's boxes
            // (its "QuickTime" group) change with the metadata removed.
            if (isPersonal(key) || groupName(key).starts_with("IFD1") || key == "XMP-x:XMPToolkit"
                || groupName(key) == "QuickTime")
                continue;
            const auto it = personal.find(key);
            EXPECT_TRUE(it != personal.end() && it->second == value) << key << "=" << value;
        }
        for (const KeptTag& tag : kKeptTags) {
            if (tag.always || format.iptc) {
                EXPECT_TRUE(personal.contains(tag.key)) << tag.key;
            }
        }
        // Not even the bytes: a removed value left in some unparsed corner would show here.
        const Bytes bytes = readBytes(privateFile);
        for (const char* text : { "Jane Artist", "BODY12345", "LENS67890", "Owner Person",
                 "UNIQ0001", "Champ de Mars", "Face Name", "IPTC Byline", "Ile-de-France" })
            EXPECT_FALSE(contains(bytes, text)) << text;

        // Remove all: none of the source's fields at all.
        for (const auto& [key, value] : none)
            EXPECT_FALSE(isPersonal(key) || key == "IFD0:Make" || key == "ExifIFD:DateTimeOriginal"
                || groupName(key).starts_with("XMP") || groupName(key) == "IPTC")
                << key << "=" << value;
    }
    EXPECT_GT(PlanarJpegWriteCount(), planarBefore);
}

// A JPEG with `segments` (marker, payload) inserted after its start marker.
Bytes jpegWithSegments(const std::vector<std::pair<uint8_t, Bytes>>& segments)
{
    void* data = nullptr;
    size_t size = 0;
    vips::VImage::black(64, 48, vips::VImage::option()->set("bands", 3))
        .write_to_buffer(".jpg", &data, &size, vips::VImage::option()->set("strip", true));
    Bytes jpeg(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    g_free(data);
    Bytes inserted;
    for (const auto& [marker, payload] : segments) {
        const size_t length = payload.size() + 2;
        inserted.insert(
            inserted.end(), { 0xff, marker, uint8_t(length >> 8), uint8_t(length & 0xff) });
        inserted.insert(inserted.end(), payload.begin(), payload.end());
    }
    jpeg.insert(jpeg.begin() + 2, inserted.begin(), inserted.end());
    return jpeg;
}

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Blocks that cannot be parsed safely are dropped in the personal-data mode, in every format,
// and the conversion still succeeds; the personal text they hold never reaches the output.
TEST_F(PrivacyMetadata, UnparsableBlocksAreDropped)
{
    // EXIF whose first IFD lies beyond the block; text that looks like a location after it.
    const Bytes brokenExif = bytesOf(
        std::string("Exif\0\0MM\0\x2a\x7f\xff\xff\xf0", 14) + "SECRET-GPS 48.85N Jane Artist");
    // XMP that is not well-formed.
    const Bytes brokenXmp = bytesOf(std::string("http://ns.adobe.com/xap/1.0/\0", 29)
        + R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF )"
          R"(xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
          R"(<rdf:Description xmlns:photoshop="http://ns.adobe.com/photoshop/1.0/">)"
          R"(<photoshop:City>SECRET-CITY</photoshop:Country></rdf:RDF>)");
    // A Photoshop resource list whose IPTC records are cut short.
    Bytes brokenIptc = bytesOf(std::string("Photoshop 3.0\0008BIM\x04\x04\0\0\0\0\0\x20", 26));
    for (const uint8_t b : bytesOf(std::string("\x1c\x02\x50\x00\x40SECRET-BYLINE", 18)))
        brokenIptc.push_back(b);
    while (brokenIptc.size() < 26 + 0x20)
        brokenIptc.push_back('x');

    const std::filesystem::path source = m_folder / "hostile.jpg";
    writeBytes(source,
        jpegWithSegments({ { 0xe1, brokenExif }, { 0xe1, brokenXmp }, { 0xed, brokenIptc } }));
    int index = 0;
    for (const Format& format : kFormats) {
        SCOPED_TRACE(std::string(format.name) + (format.planar ? " (planar)" : ""));
        const std::filesystem::path output
            = convert(source, format, Mode::RemovePersonal, "hostile" + std::to_string(index++));
        const Bytes bytes = readBytes(output);
        ASSERT_FALSE(bytes.empty());
        for (const char* text : { "SECRET", "Jane Artist" })
            EXPECT_FALSE(contains(bytes, text)) << text;
        const vips::VImage image = vips::VImage::new_from_file(output.c_str());
        EXPECT_LE(image.width(), 200);
    }
}

} // namespace
