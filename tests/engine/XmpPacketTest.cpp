// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmpPacket.h"

#include "PhotoshopResources.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string packet(const std::string& description)
{
    return R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>)"
           R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF )"
           R"(xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
        + description + R"(</rdf:RDF></x:xmpmeta><?xpacket end="w"?>)";
}

constexpr char kNamespaces[] = R"(rdf:about="" xmlns:tiff="http://ns.adobe.com/tiff/1.0/")"
                               R"( xmlns:exif="http://ns.adobe.com/exif/1.0/")"
                               R"( xmlns:xmp="http://ns.adobe.com/xap/1.0/")"
                               R"( xmlns:xmpGImg="http://ns.adobe.com/xap/1.0/g/img/")"
                               R"( xmlns:dc="http://purl.org/dc/elements/1.1/")";

constexpr char kThumbnails[]
    = R"(<xmp:Thumbnails><rdf:Alt><rdf:li rdf:parseType="Resource"><xmpGImg:image>/9j/)"
      R"(</xmpGImg:image></rdf:li></rdf:Alt></xmp:Thumbnails>)";

TEST(UpdateXmpPacket, StatesTheOutputAndDropsThumbnails)
{
    std::string xmp = packet(std::string("<rdf:Description ") + kNamespaces
        + R"( tiff:Orientation="6" tiff:ImageWidth="4000" tiff:ImageLength="3000")"
          R"( exif:PixelXDimension="4000" exif:PixelYDimension="3000" tiff:XResolution="72/1")"
          R"( tiff:YResolution="72/1" tiff:ResolutionUnit="3" dc:format="image/jpeg">)"
        + kThumbnails + "</rdf:Description>");
    std::string reason;
    ASSERT_TRUE(UpdateXmpPacket(xmp, 300, 400, 150.5, 300, &reason)) << reason;
    for (const char* expected :
        { R"(tiff:Orientation="1")", R"(tiff:ImageWidth="300")", R"(tiff:ImageLength="400")",
            R"(exif:PixelXDimension="300")", R"(exif:PixelYDimension="400")",
            R"(tiff:XResolution="301/2")", R"(tiff:YResolution="300/1")",
            R"(tiff:ResolutionUnit="2")", R"(dc:format="image/jpeg")" })
        EXPECT_NE(xmp.find(expected), std::string::npos) << expected << "\n" << xmp;
    EXPECT_EQ(xmp.find("Thumbnails"), std::string::npos) << xmp;
}

TEST(UpdateXmpPacket, AddsNothingAndKeepsWhatNeedsNoChange)
{
    const std::string original
        = packet(std::string("<rdf:Description ") + kNamespaces + R"( dc:format="image/png"/>)");
    std::string xmp = original;
    ASSERT_TRUE(UpdateXmpPacket(xmp, 300, 400, 72, 72, nullptr));
    EXPECT_EQ(xmp, original);

    // Only a thumbnail: nothing is left.
    xmp = packet(
        std::string("<rdf:Description ") + kNamespaces + ">" + kThumbnails + "</rdf:Description>");
    ASSERT_TRUE(UpdateXmpPacket(xmp, 300, 400, 72, 72, nullptr));
    EXPECT_EQ(xmp, "");
}

TEST(UpdateXmpPacket, RefusesWhatItCannotParse)
{
    std::string deep = std::string("<rdf:Description ") + kNamespaces + " xmlns:a=\"urn:a\">";
    for (int i = 0; i < 300; ++i)
        deep += R"(<a:b rdf:parseType="Resource">)";
    for (int i = 0; i < 300; ++i)
        deep += "</a:b>";
    deep += "</rdf:Description>";
    const std::string cases[] = {
        "not xml at all",
        packet("<rdf:Description"),
        packet(deep),
        // Nesting counted outside quotes, comments and CDATA only: still too deep.
        packet(std::string(R"(<!-- </a> --><![CDATA[</a>]]>)") + deep),
    };
    for (const std::string& c : cases) {
        SCOPED_TRACE(c.substr(0, 200));
        std::string xmp = c;
        std::string reason;
        EXPECT_FALSE(UpdateXmpPacket(xmp, 300, 400, 72, 72, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(xmp, c);
    }
}

std::vector<uint8_t> resource(
    uint16_t id, const std::string& name, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out { '8', 'B', 'I', 'M', uint8_t(id >> 8), uint8_t(id) };
    out.push_back(uint8_t(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    if ((name.size() + 1) % 2 != 0)
        out.push_back(0);
    const uint32_t size = uint32_t(data.size());
    out.insert(
        out.end(), { uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size) });
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 != 0)
        out.push_back(0);
    return out;
}

std::vector<uint8_t> resourceBlock(const std::vector<std::vector<uint8_t>>& resources)
{
    std::vector<uint8_t> out { 'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0 };
    for (const auto& r : resources)
        out.insert(out.end(), r.begin(), r.end());
    return out;
}

TEST(UpdatePhotoshopResources, DropsThumbnailsAndStatesTheResolution)
{
    // 200 dpi stored in centimetres' unit (2), then a thumbnail, an IPTC record and an old-style
    // thumbnail with a name.
    const std::vector<uint8_t> resolution { 0, 200, 0, 0, 0, 2, 0, 2, 0, 200, 0, 0, 0, 2, 0, 2 };
    const std::vector<uint8_t> iptc = resource(1028, "abc", { 0x1c, 2, 0 });
    std::vector<uint8_t> block = resourceBlock({ resource(1005, "", resolution),
        resource(1036, "", { 0xff, 0xd8, 0xff, 0xd9, 1 }), iptc, resource(1033, "t", { 1, 2 }) });
    ASSERT_TRUE(UpdatePhotoshopResources(block, 300, 150.5));
    const std::vector<uint8_t> updated { 1, 44, 0, 0, 0, 1, 0, 2, 0, 150, 128, 0, 0, 1, 0, 2 };
    EXPECT_EQ(block, resourceBlock({ resource(1005, "", updated), iptc }));

    // Damaged lists and blocks of another kind.
    std::vector<uint8_t> cut = resourceBlock({ resource(1005, "", resolution) });
    cut.pop_back();
    std::vector<uint8_t> unchanged = cut;
    EXPECT_FALSE(UpdatePhotoshopResources(cut, 300, 300));
    EXPECT_EQ(cut, unchanged);
    std::vector<uint8_t> records { 0x1c, 2, 0, 0, 2, 0, 4 };
    unchanged = records;
    EXPECT_TRUE(UpdatePhotoshopResources(records, 300, 300));
    EXPECT_EQ(records, unchanged);
}

} // namespace
