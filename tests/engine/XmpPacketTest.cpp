// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmpPacket.h"

#include "PhotoshopResources.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Wraps an rdf:Description fragment in the xpacket processing instructions, the x:xmpmeta element
// and the rdf:RDF element, so each case below differs only in its description.
std::string packet(const std::string& description)
{
    return R"(<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>)"
           R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF )"
           R"(xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
        + description + R"(</rdf:RDF></x:xmpmeta><?xpacket end="w"?>)";
}

// Attributes for an rdf:Description start tag: an empty rdf:about and the prefixes the cases use.
// Callers write "<rdf:Description " before it and append property attributes after it.
constexpr char kNamespaces[] = R"(rdf:about="" xmlns:tiff="http://ns.adobe.com/tiff/1.0/")"
                               R"( xmlns:exif="http://ns.adobe.com/exif/1.0/")"
                               R"( xmlns:xmp="http://ns.adobe.com/xap/1.0/")"
                               R"( xmlns:xmpGImg="http://ns.adobe.com/xap/1.0/g/img/")"
                               R"( xmlns:dc="http://purl.org/dc/elements/1.1/")";

// A thumbnails property whose image value is only a short stub. The tests check only that the word
// "Thumbnails" disappears, so the image does not need to be real.
constexpr char kThumbnails[]
    = R"(<xmp:Thumbnails><rdf:Alt><rdf:li rdf:parseType="Resource"><xmpGImg:image>/9j/)"
      R"(</xmpGImg:image></rdf:li></rdf:Alt></xmp:Thumbnails>)";

TEST(UpdateXmpPacket, StatesTheOutputAndDropsThumbnails)
{
    // Every property that depends on the output image holds a value for the 4000 by 3000 input,
    // with Orientation 6 and unit 3, so each one must be rewritten for the checks below to pass.
    std::string xmp = packet(std::string("<rdf:Description ") + kNamespaces
        + R"( tiff:Orientation="6" tiff:ImageWidth="4000" tiff:ImageLength="3000")"
          R"( exif:PixelXDimension="4000" exif:PixelYDimension="3000" tiff:XResolution="72/1")"
          R"( tiff:YResolution="72/1" tiff:ResolutionUnit="3" dc:format="image/jpeg">)"
        + kThumbnails + "</rdf:Description>");
    std::string reason;
    // After the packet come the output width 300, the height 400 and the resolutions 150.5 and
    // 300. The reason string is printed only if the update fails.
    ASSERT_TRUE(UpdateXmpPacket(xmp, 300, 400, 150.5, 300, &reason)) << reason;
    // 150.5 is written as the fraction 301/2 and the whole 300 as 300/1. Orientation becomes 1 and
    // the unit 2, while dc:format, which the output does not change, is kept as it was.
    for (const char* expected :
        { R"(tiff:Orientation="1")", R"(tiff:ImageWidth="300")", R"(tiff:ImageLength="400")",
            R"(exif:PixelXDimension="300")", R"(exif:PixelYDimension="400")",
            R"(tiff:XResolution="301/2")", R"(tiff:YResolution="300/1")",
            R"(tiff:ResolutionUnit="2")", R"(dc:format="image/jpeg")" })
        EXPECT_NE(xmp.find(expected), std::string::npos) << expected << "\n" << xmp;
    // The whole thumbnails property goes, not just its image, since the name no longer appears
    // anywhere in the packet.
    EXPECT_EQ(xmp.find("Thumbnails"), std::string::npos) << xmp;
}

TEST(UpdateXmpPacket, AddsNothingAndKeepsWhatNeedsNoChange)
{
    // This packet has only dc:format and no size, resolution or orientation property. The update
    // has nothing to rewrite, and it must not add any of the properties that are missing.
    const std::string original
        = packet(std::string("<rdf:Description ") + kNamespaces + R"( dc:format="image/png"/>)");
    std::string xmp = original;
    ASSERT_TRUE(UpdateXmpPacket(xmp, 300, 400, 72, 72, nullptr));
    // Equality is byte for byte, so formatting and attribute order must survive when nothing
    // changes.
    EXPECT_EQ(xmp, original);

    // Only a thumbnail: nothing is left.
    xmp = packet(
        std::string("<rdf:Description ") + kNamespaces + ">" + kThumbnails + "</rdf:Description>");
    // Once the thumbnail goes, the description holds nothing, and the whole packet becomes the
    // empty string rather than an empty wrapper.
    ASSERT_TRUE(UpdateXmpPacket(xmp, 300, 400, 72, 72, nullptr));
    EXPECT_EQ(xmp, "");
}

TEST(UpdateXmpPacket, RefusesWhatItCannotParse)
{
    // 300 nested struct elements in a private namespace. This depth must be refused.
    std::string deep = std::string("<rdf:Description ") + kNamespaces + " xmlns:a=\"urn:a\">";
    for (int i = 0; i < 300; ++i)
        deep += R"(<a:b rdf:parseType="Resource">)";
    for (int i = 0; i < 300; ++i)
        deep += "</a:b>";
    deep += "</rdf:Description>";
    // Each case must fail, leave the input untouched and give a reason. The cases are text that is
    // not XML, a start tag cut off at the end, the deep nesting, and the deep nesting after a
    // comment and a CDATA section. Each of those two holds a closing tag that would lower the
    // counted depth if it were counted.
    const std::string cases[] = {
        "not xml at all",
        packet("<rdf:Description"),
        packet(deep),
        // Nesting counted outside quotes, comments and CDATA only: still too deep.
        packet(std::string(R"(<!-- </a> --><![CDATA[</a>]]>)") + deep),
    };
    for (const std::string& c : cases) {
        // Only the first 200 characters go into the trace, so the deep cases do not flood the
        // failure output.
        SCOPED_TRACE(c.substr(0, 200));
        std::string xmp = c;
        std::string reason;
        EXPECT_FALSE(UpdateXmpPacket(xmp, 300, 400, 72, 72, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(xmp, c);
    }
}

// Builds one Photoshop image resource: the 8BIM signature, then a big-endian 16-bit id, a name
// with a length byte padded so that the length byte plus the name is even, a big-endian 32-bit
// data size, and the data padded to an even count. For example, the name "abc" takes 1+3=4 bytes
// with no pad, the empty name takes 1 byte plus one pad byte, and three data bytes get one pad
// byte while the size field still says 3.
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

// Prefixes the resources with the NUL-terminated "Photoshop 3.0" header and adds no framing
// between resources.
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
    // The IPTC resource has a three-letter name and an odd-sized body, so both kinds of padding
    // are in a resource that must come back byte for byte.
    const std::vector<uint8_t> iptc = resource(1028, "abc", { 0x1c, 2, 0 });
    std::vector<uint8_t> block = resourceBlock({ resource(1005, "", resolution),
        resource(1036, "", { 0xff, 0xd8, 0xff, 0xd9, 1 }), iptc, resource(1033, "t", { 1, 2 }) });
    // 300 and 150.5 are the horizontal and vertical resolutions the output should state.
    ASSERT_TRUE(UpdatePhotoshopResources(block, 300, 150.5));
    // 300 is 1*256+44 in the first two bytes, followed by a zero fraction. 150.5 is 0,150 followed
    // by 128 in the first fraction byte, 128/256 being the half. Both unit fields change from 2 to
    // 1, and the remaining bytes are kept.
    const std::vector<uint8_t> updated { 1, 44, 0, 0, 0, 1, 0, 2, 0, 150, 128, 0, 0, 1, 0, 2 };
    // Both thumbnail resources are dropped, the IPTC resource stays unchanged, and the remaining
    // resources keep their order.
    EXPECT_EQ(block, resourceBlock({ resource(1005, "", updated), iptc }));

    // Damaged lists and blocks of another kind.
    std::vector<uint8_t> cut = resourceBlock({ resource(1005, "", resolution) });
    // Removing the last pad byte leaves a resource whose padded length runs past the end of the
    // block.
    cut.pop_back();
    std::vector<uint8_t> unchanged = cut;
    // A damaged list is refused and left exactly as it was.
    EXPECT_FALSE(UpdatePhotoshopResources(cut, 300, 300));
    EXPECT_EQ(cut, unchanged);
    // These bytes start with an IPTC record marker instead of the resource header. The call
    // reports success and changes nothing.
    std::vector<uint8_t> records { 0x1c, 2, 0, 0, 2, 0, 4 };
    unchanged = records;
    EXPECT_TRUE(UpdatePhotoshopResources(records, 300, 300));
    EXPECT_EQ(records, unchanged);
}

// Personal properties go whatever prefix the packet gives their namespace, at the top level and
// inside structures and arrays; copyright, dates, camera and the rest stay.
TEST(RemovePersonalXmp, RemovesPersonalPropertiesKeepsTheRest)
{
    // Personal values sit at several depths: top-level attributes, a struct (CreatorContactInfo),
    // a bag of structs (LocationCreated), a bag of strings, and region names three levels down.
    // Values that must stay, such as ExposureTime, Lens and Make, share namespaces with values
    // that must go.
    const std::string description
        = R"(<rdf:Description rdf:about="")"
          R"( xmlns:exif="http://ns.adobe.com/exif/1.0/")"
          R"( xmlns:ex="http://cipa.jp/exif/1.0/")"
          R"( xmlns:aux="http://ns.adobe.com/exif/1.0/aux/")"
          R"( xmlns:tiff="http://ns.adobe.com/tiff/1.0/")"
          R"( xmlns:ps="http://ns.adobe.com/photoshop/1.0/")"
          R"( xmlns:Iptc4xmpCore="http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/")"
          R"( xmlns:Iptc4xmpExt="http://iptc.org/std/Iptc4xmpExt/2008-02-29/")"
          R"( xmlns:dc="http://purl.org/dc/elements/1.1/")"
          R"( xmlns:xmpRights="http://ns.adobe.com/xap/1.0/rights/")"
          R"( xmlns:mwg-rs="http://www.metadataworkinggroup.com/schemas/regions/")"
          R"( xmlns:stArea="http://ns.adobe.com/xmp/sType/Area#")"
          R"( exif:GPSLatitude="48,51.504N" exif:GPSLongitude="2,17.67E")"
          R"( exif:DateTimeOriginal="2020-01-02T03:04:05" exif:ExposureTime="1/500")"
          R"( exif:ImageUniqueID="UNIQUEID1")"
          R"( ex:BodySerialNumber="SERIAL-EX" ex:LensSerialNumber="SERIAL-EXLENS")"
          R"( ex:CameraOwnerName="Owner-EX" ex:GPSHPositioningError="5")"
          R"( aux:SerialNumber="SERIAL-AUX" aux:LensSerialNumber="SERIAL-AUXLENS")"
          R"( aux:OwnerName="Owner-AUX" aux:Lens="Lens 50mm")"
          R"( tiff:Artist="Artist-TIFF" tiff:Make="Maker" tiff:Model="Model Z")"
          R"( ps:City="City-PS" ps:State="State-PS" ps:Country="Country-PS")"
          R"( ps:CaptionWriter="Writer-PS" ps:DateCreated="2020-01-02")"
          R"( Iptc4xmpCore:Location="Location-CORE" Iptc4xmpCore:CountryCode="FR">)"
          R"(<Iptc4xmpCore:CreatorContactInfo rdf:parseType="Resource">)"
          R"(<Iptc4xmpCore:CiAdrCity>City-CONTACT</Iptc4xmpCore:CiAdrCity>)"
          R"(</Iptc4xmpCore:CreatorContactInfo>)"
          R"(<Iptc4xmpExt:LocationCreated><rdf:Bag><rdf:li rdf:parseType="Resource">)"
          R"(<Iptc4xmpExt:City>City-EXT</Iptc4xmpExt:City></rdf:li></rdf:Bag>)"
          R"(</Iptc4xmpExt:LocationCreated>)"
          R"(<Iptc4xmpExt:PersonInImage><rdf:Bag><rdf:li>Person-SHOWN</rdf:li></rdf:Bag>)"
          R"(</Iptc4xmpExt:PersonInImage>)"
          R"(<dc:creator><rdf:Seq><rdf:li>Creator-DC</rdf:li></rdf:Seq></dc:creator>)"
          R"(<dc:rights><rdf:Alt><rdf:li xml:lang="x-default">Rights-DC</rdf:li></rdf:Alt>)"
          R"(</dc:rights>)"
          R"(<dc:title><rdf:Alt><rdf:li xml:lang="x-default">Title-DC</rdf:li></rdf:Alt>)"
          R"(</dc:title>)"
          R"(<xmpRights:Owner><rdf:Bag><rdf:li>Owner-RIGHTS</rdf:li></rdf:Bag></xmpRights:Owner>)"
          R"(<xmpRights:Marked>True</xmpRights:Marked>)"
          R"(<mwg-rs:Regions rdf:parseType="Resource"><mwg-rs:RegionList><rdf:Bag>)"
          R"(<rdf:li rdf:parseType="Resource"><mwg-rs:Name>Face-NAME</mwg-rs:Name></rdf:li>)"
          R"(</rdf:Bag></mwg-rs:RegionList></mwg-rs:Regions>)"
          R"(</rdf:Description>)";
    std::string xmp = packet(description);
    std::string reason;
    ASSERT_TRUE(RemovePersonalXmp(xmp, &reason)) << reason;
    // Each fragment matches only a personal value or property name. "GPS" also catches
    // ex:GPSHPositioningError, and "CountryCode" checks that the property name is gone, not only
    // its value.
    for (const char* gone : { "GPS", "UNIQUEID", "SERIAL", "Owner-", "Artist-", "City-", "State-",
             "Country-", "Writer-", "Location-", "CountryCode", "Person-", "Creator-", "Face-" })
        EXPECT_EQ(xmp.find(gone), std::string::npos) << gone;
    // ps:DateCreated and exif:DateTimeOriginal stay while other properties of the same namespaces
    // go, so removal works per property, not per namespace.
    for (const char* kept : { "2020-01-02T03:04:05", "1/500", "Lens 50mm", "Maker", "Model Z",
             "Rights-DC", "Title-DC", "Marked", "DateCreated" })
        EXPECT_NE(xmp.find(kept), std::string::npos) << kept;
    // Parsed and written again: the usual update still applies.
    EXPECT_TRUE(UpdateXmpPacket(xmp, 10, 10, 72, 72, &reason)) << reason;

    // Nothing personal: left byte for byte; nothing else: empty.
    std::string plain
        = packet(std::string("<rdf:Description ") + kNamespaces + R"( tiff:Make="Maker"/>)");
    const std::string before = plain;
    // A null reason pointer is accepted.
    ASSERT_TRUE(RemovePersonalXmp(plain, nullptr));
    EXPECT_EQ(plain, before);
    std::string onlyGps = packet(
        std::string("<rdf:Description ") + kNamespaces + R"( exif:GPSLatitude="48,51.504N"/>)");
    ASSERT_TRUE(RemovePersonalXmp(onlyGps, nullptr));
    EXPECT_EQ(onlyGps, "");
}

// What cannot be parsed is refused, unchanged, with a reason: the caller drops it.
TEST(RemovePersonalXmp, RefusesWhatItCannotParse)
{
    // The GPS property sits 300 levels down. The packet must be refused as a whole rather than
    // returned with that property left in place.
    std::string deep = std::string("<rdf:Description ") + kNamespaces + " xmlns:a=\"urn:a\">";
    for (int i = 0; i < 300; ++i)
        deep += R"(<a:b rdf:parseType="Resource">)";
    deep += R"(<exif:GPSLatitude>48,51.504N</exif:GPSLatitude>)";
    for (int i = 0; i < 300; ++i)
        deep += "</a:b>";
    deep += "</rdf:Description>";
    // The cases are plain text naming a GPS value, an unclosed start tag, the deep nesting, and a
    // close tag that does not match its open tag. Each must fail with a reason and leave the text
    // as given.
    const std::string cases[] = {
        "GPSLatitude 48,51.504N",
        packet(
            std::string("<rdf:Description ") + kNamespaces + R"( exif:GPSLatitude="48,51.504N")"),
        packet(deep),
        packet(std::string("<rdf:Description ") + kNamespaces
            + R"(><exif:GPSLatitude>48</exif:GPSLongitude></rdf:Description>)"),
    };
    for (const std::string& c : cases) {
        SCOPED_TRACE(c.substr(0, 200));
        std::string xmp = c;
        std::string reason;
        EXPECT_FALSE(RemovePersonalXmp(xmp, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(xmp, c);
    }
}

// Builds one IPTC dataset: marker 0x1c, then the record, the dataset number and the value length.
// Below 0x8000 the length is two big-endian bytes. Otherwise 0x80,4 announces four length bytes,
// the first of which is always 0 here, so values up to 2^24-1 bytes fit. For example, 40000 gives
// 0x80,4,0,0,0x9c,0x40.
std::vector<uint8_t> dataset(uint8_t record, uint8_t number, const std::string& value)
{
    std::vector<uint8_t> out { 0x1c, record, number };
    if (value.size() < 0x8000) {
        out.push_back(uint8_t(value.size() >> 8));
        out.push_back(uint8_t(value.size()));
    } else {
        // The extended form: four bytes of length follow.
        out.insert(out.end(),
            { 0x80, 4, 0, uint8_t(value.size() >> 16), uint8_t(value.size() >> 8),
                uint8_t(value.size()) });
    }
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

// Concatenates byte vectors in the order given.
std::vector<uint8_t> join(const std::vector<std::vector<uint8_t>>& parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The location and people's names go from the IPTC records, bare or among Photoshop
// resources; the digest of the old records and the resources' EXIF and XMP copies go with them;
// the rest stays byte for byte.
TEST(RemovePersonalIptc, RemovesLocationAndNames)
{
    const std::string caption(40000, 'c'); // needs the extended length form
    // kept is all with datasets 2:80, 2:90, 2:92, 2:95, 2:100, 2:101, 2:118, 2:122 and 2:85 taken
    // out; the others stay in their original order.
    const auto kept = join({ dataset(1, 90, "\x1b%G"), dataset(2, 0, std::string("\x00\x04", 2)),
        dataset(2, 116, "(c) Holder"), dataset(2, 55, "20200102"), dataset(2, 120, caption) });
    const auto all = join({ dataset(1, 90, "\x1b%G"), dataset(2, 0, std::string("\x00\x04", 2)),
        dataset(2, 80, "Byline"), dataset(2, 116, "(c) Holder"), dataset(2, 90, "Paris"),
        dataset(2, 55, "20200102"), dataset(2, 92, "Tower"), dataset(2, 95, "IDF"),
        dataset(2, 100, "FRA"), dataset(2, 101, "France"), dataset(2, 120, caption),
        dataset(2, 118, "Contact"), dataset(2, 122, "Writer"), dataset(2, 85, "Title") });

    std::vector<uint8_t> bare = all;
    // Bare records, not wrapped in a resource block, are edited in place.
    ASSERT_TRUE(RemovePersonalIptc(bare));
    EXPECT_EQ(bare, kept);

    const std::vector<uint8_t> resolution(16, 1);
    // Resources 1005 and 1035 must stay, while 1061, 1060 and 1058 must go. In the expected block,
    // resource 1028 holds kept instead of all, with its size field rewritten to match.
    std::vector<uint8_t> block
        = resourceBlock({ resource(1005, "", resolution), resource(1028, "", all),
            resource(1061, "", std::vector<uint8_t>(16, 7)), resource(1060, "", { '<', 'x', '>' }),
            resource(1058, "", { 'M', 'M', 0, 42 }), resource(1035, "", { 1 }) });
    ASSERT_TRUE(RemovePersonalIptc(block));
    EXPECT_EQ(block,
        resourceBlock({ resource(1005, "", resolution), resource(1028, "", kept),
            resource(1035, "", { 1 }) }));

    // Only personal records: nothing is left.
    std::vector<uint8_t> personal = join({ dataset(2, 80, "Byline"), dataset(2, 90, "Paris") });
    // When every dataset is personal the vector ends up empty, and the call still reports success.
    ASSERT_TRUE(RemovePersonalIptc(personal));
    EXPECT_TRUE(personal.empty());
    // Zero padding after the records is allowed.
    std::vector<uint8_t> padded = join({ dataset(2, 116, "(c)"), { 0, 0 } });
    ASSERT_TRUE(RemovePersonalIptc(padded));
    // The trailing zero bytes are not kept in the result.
    EXPECT_EQ(padded, dataset(2, 116, "(c)"));
}

// Damaged records or resource lists are refused, unchanged: the caller drops them.
TEST(RemovePersonalIptc, RefusesWhatItCannotParse)
{
    const auto byline = dataset(2, 80, "Byline");
    // The last byte of the value is missing, so the stated length runs past the end.
    std::vector<uint8_t> cutRecord(byline.begin(), byline.end() - 1);
    std::vector<uint8_t> overlong = byline;
    // Bytes 3 and 4 were 0 and 6 for the six-byte value. 0x80 switches the length to the extended
    // form, and 5 asks for five length bytes.
    overlong[3] = 0x80;
    overlong[4] = 5; // a length of five bytes
    // Three bytes short, which cuts into the data of the only resource.
    std::vector<uint8_t> cutList = resourceBlock({ resource(1028, "", byline) });
    cutList.resize(cutList.size() - 3);
    // The cases are empty input, a cut record, an extended length of five, a record after zero
    // padding, a byte that is not the 0x1c marker after a record, a resource block holding a
    // damaged IPTC record, a cut resource list, a wrong signature after the header, and three
    // letters that are neither records nor a block.
    const std::vector<uint8_t> cases[] = {
        {},
        cutRecord,
        overlong,
        join({ byline, { 0, 0x1c, 2, 80, 0, 0 } }), // data after the padding
        join({ byline, { 0x1d } }),
        resourceBlock({ resource(1028, "", cutRecord) }),
        cutList,
        join({ resourceBlock({}), { '8', 'B', 'I', 'X' } }),
        { 'G', 'P', 'S' },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size());
        std::vector<uint8_t> block = c;
        EXPECT_FALSE(RemovePersonalIptc(block));
        // Each refusal leaves the bytes as they came, so the caller can drop them unchanged.
        EXPECT_EQ(block, c);
    }
}
} // namespace
