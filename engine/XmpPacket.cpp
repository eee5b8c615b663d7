// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmpPacket.h"

#include <cctype>
#include <cmath>
#include <exiv2/exiv2.hpp>
#include <functional>
#include <mutex>
#include <numeric>
#include <optional>
#include <string_view>

namespace {

constexpr int kMaxDepth = 200;

void lockToolkit(void* data, bool lock)
{
    auto* mutex = static_cast<std::mutex*>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

// exiv2 sets its XMP toolkit up on first use, which is not safe from two threads at once; given
// a lock here, it takes it around every later use of the toolkit as well.
bool initializeToolkit()
{
    static std::mutex mutex;
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        // Failures reach the caller as a reason, never on standard error.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        ok = Exiv2::XmpParser::initialize(lockToolkit, &mutex);
    });
    return ok;
}

// The deepest nesting of elements in an XML text; kMaxDepth + 1 as soon as it goes past
// kMaxDepth. Comments, CDATA sections, declarations and quoted attribute values are skipped.
int nestingDepth(std::string_view xml)
{
    int depth = 0;
    int deepest = 0;
    size_t i = 0;
    const auto skipPast = [&xml, &i](std::string_view end) {
        const size_t at = xml.find(end, i);
        i = at == std::string_view::npos ? xml.size() : at + end.size();
    };
    while ((i = xml.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = xml.substr(i);
        if (rest.starts_with("<!--")) {
            skipPast("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skipPast("]]>");
        } else if (rest.starts_with("<?")) {
            skipPast("?>");
        } else if (rest.starts_with("<!")) {
            skipPast(">");
        } else if (rest.starts_with("</")) {
            --depth;
            skipPast(">");
        } else {
            char quote = 0;
            char last = 0;
            for (++i; i < xml.size(); ++i) {
                const char c = xml[i];
                if (quote != 0) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
                if (!std::isspace(static_cast<unsigned char>(c)))
                    last = c;
            }
            ++i;
            if (last != '/' && ++depth > deepest) {
                deepest = depth;
                if (deepest > kMaxDepth)
                    return deepest;
            }
        }
    }
    return deepest;
}

// A rational near value with a denominator of 1000 or less, as XMP writes it; empty for a value
// that is not positive and finite or does not fit.
std::string rationalText(double value)
{
    if (!std::isfinite(value) || value <= 0 || value * 1000 > 4294967295.0)
        return {};
    const auto numerator = static_cast<uint32_t>(std::llround(value * 1000));
    if (numerator == 0)
        return {};
    const uint32_t divisor = std::gcd(numerator, 1000u);
    return std::to_string(numerator / divisor) + "/" + std::to_string(1000u / divisor);
}

// Sets a property the data has; true when its value changed.
bool setExisting(Exiv2::XmpData& data, const char* key, const std::string& value)
{
    if (value.empty())
        return false;
    const auto it = data.findKey(Exiv2::XmpKey(key));
    if (it == data.end() || it->toString() == value)
        return false;
    it->setValue(value);
    return true;
}

// A property that names a person, says where a picture was taken or identifies a device. An
// empty name with a prefix stands for every property whose name starts with the prefix.
struct PersonalProperty {
    const char* ns;
    const char* name;
    bool isPrefix = false;
};

constexpr char kExifNs[] = "http://ns.adobe.com/exif/1.0/";
constexpr char kExifExNs[] = "http://cipa.jp/exif/1.0/";
constexpr char kAuxNs[] = "http://ns.adobe.com/exif/1.0/aux/";
constexpr char kPhotoshopNs[] = "http://ns.adobe.com/photoshop/1.0/";
constexpr char kIptcCoreNs[] = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";
constexpr char kIptcExtNs[] = "http://iptc.org/std/Iptc4xmpExt/2008-02-29/";

constexpr PersonalProperty kPersonalProperties[] = {
    { kExifNs, "GPS", true },
    { kExifNs, "ImageUniqueID" },
    { kExifExNs, "GPS", true },
    { kExifExNs, "BodySerialNumber" },
    { kExifExNs, "LensSerialNumber" },
    { kExifExNs, "CameraOwnerName" },
    { kExifExNs, "Photographer" },
    { kExifExNs, "ImageEditor" },
    { kExifExNs, "ImageUniqueID" },
    { kAuxNs, "SerialNumber" },
    { kAuxNs, "LensSerialNumber" },
    { kAuxNs, "OwnerName" },
    { "http://ns.adobe.com/tiff/1.0/", "Artist" },
    { kPhotoshopNs, "City" },
    { kPhotoshopNs, "State" },
    { kPhotoshopNs, "Country" },
    { kPhotoshopNs, "CaptionWriter" },
    { kPhotoshopNs, "AuthorsPosition" },
    { kIptcCoreNs, "Location" },
    { kIptcCoreNs, "CountryCode" },
    { kIptcCoreNs, "CreatorContactInfo" },
    { kIptcExtNs, "LocationCreated" },
    { kIptcExtNs, "LocationShown" },
    { kIptcExtNs, "PersonInImage" },
    { kIptcExtNs, "PersonInImageWDetails" },
    { "http://purl.org/dc/elements/1.1/", "creator" },
    { "http://purl.org/dc/elements/1.1/", "contributor" },
    { "http://ns.adobe.com/xap/1.0/rights/", "Owner" },
    { "http://ns.useplus.org/ldf/xmp/1.0/", "ImageCreator" },
    { "http://www.metadataworkinggroup.com/schemas/regions/", "Regions" },
    { "http://ns.microsoft.com/photo/1.2/", "RegionInfo" },
};

bool isPersonalProperty(std::string_view ns, std::string_view name)
{
    for (const PersonalProperty& p : kPersonalProperties) {
        if (ns != p.ns)
            continue;
        if (p.isPrefix ? name.starts_with(p.name) : name == p.name)
            return true;
    }
    return false;
}

// The namespace of a registered prefix; empty when the prefix is unknown.
std::string namespaceOf(const std::string& prefix)
{
    try {
        return Exiv2::XmpProperties::ns(prefix);
    } catch (const std::exception&) {
        return {};
    }
}

// Whether a property path ("Name[1]/prefix:Field/prefix:Inner...", after the top-level
// property's prefix) names a personal property at any level.
bool isPersonalPath(const std::string& topNs, std::string_view path)
{
    std::string ns = topNs;
    bool first = true;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Array items ("[1]") and qualifiers ("?xml:lang") are not properties of their own.
        if (const size_t bracket = step.find('['); bracket != std::string_view::npos)
            step = step.substr(0, bracket);
        if (step.empty() || step.front() == '?')
            continue;
        if (!first) {
            const size_t colon = step.find(':');
            if (colon == std::string_view::npos)
                continue;
            ns = namespaceOf(std::string(step.substr(0, colon)));
            step = step.substr(colon + 1);
        }
        first = false;
        if (isPersonalProperty(ns, step))
            return true;
    }
    return false;
}

// The packet's text without the NULs libvips may keep after it; empty with a reason when it
// nests too deeply to be parsed safely.
std::optional<std::string_view> parsableText(const std::string& packet, std::string* reason)
{
    std::string_view text(packet);
    while (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    if (nestingDepth(text) > kMaxDepth) {
        if (reason)
            *reason = "the XMP packet nests too deeply";
        return std::nullopt;
    }
    return text;
}

// Parses the packet, lets `change` edit its properties (true when it changed any), and writes
// the packet again when it did. False, with the reason, when the packet cannot be parsed or
// written.
bool editPacket(
    std::string& packet, std::string* reason, const std::function<bool(Exiv2::XmpData&)>& change)
{
    const auto fail = [reason](const std::string& why) {
        if (reason)
            *reason = why;
        return false;
    };
    const auto text = parsableText(packet, reason);
    if (!text)
        return false;
    try {
        if (!initializeToolkit())
            return fail("the XMP toolkit could not be set up");
        Exiv2::XmpData data;
        if (Exiv2::XmpParser::decode(data, std::string(*text)) != 0)
            return fail("the XMP packet cannot be parsed");
        if (!change(data))
            return true;
        std::string out;
        if (!data.empty() && Exiv2::XmpParser::encode(out, data) != 0)
            return fail("the XMP packet cannot be written");
        packet.swap(out);
        return true;
    } catch (const std::exception& error) {
        return fail(std::string("XMP: ") + error.what());
    }
}

// Removes the properties `remove` says; true when it removed any.
bool eraseWhere(Exiv2::XmpData& data, const std::function<bool(const Exiv2::Xmpdatum&)>& remove)
{
    bool changed = false;
    for (auto it = data.begin(); it != data.end();) {
        if (remove(*it)) {
            it = data.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    return changed;
}

} // namespace

bool RemovePersonalXmp(std::string& packet, std::string* reason)
{
    return editPacket(packet, reason, [](Exiv2::XmpData& data) {
        return eraseWhere(data, [](const Exiv2::Xmpdatum& datum) {
            return isPersonalPath(namespaceOf(datum.groupName()), datum.tagName());
        });
    });
}

bool UpdateXmpPacket(
    std::string& packet, int width, int height, double dpiX, double dpiY, std::string* reason)
{
    return editPacket(packet, reason, [&](Exiv2::XmpData& data) {
        bool changed = setExisting(data, "Xmp.tiff.Orientation", "1");
        const std::string w = width > 0 ? std::to_string(width) : std::string();
        const std::string h = height > 0 ? std::to_string(height) : std::string();
        changed |= setExisting(data, "Xmp.exif.PixelXDimension", w);
        changed |= setExisting(data, "Xmp.exif.PixelYDimension", h);
        changed |= setExisting(data, "Xmp.tiff.ImageWidth", w);
        changed |= setExisting(data, "Xmp.tiff.ImageLength", h);
        const std::string x = rationalText(dpiX);
        const std::string y = rationalText(dpiY);
        changed |= setExisting(data, "Xmp.tiff.XResolution", x);
        changed |= setExisting(data, "Xmp.tiff.YResolution", y);
        if (!x.empty() || !y.empty())
            changed |= setExisting(data, "Xmp.tiff.ResolutionUnit", "2");
        changed |= eraseWhere(data, [](const Exiv2::Xmpdatum& datum) {
            return datum.key().starts_with("Xmp.xmp.Thumbnails");
        });
        return changed;
    });
}
