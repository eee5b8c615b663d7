// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhotoshopResources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr char kHeader[] = "Photoshop 3.0"; // followed by its NUL
constexpr size_t kHeaderSize = sizeof kHeader;
constexpr uint16_t kResolutionInfo = 1005;
constexpr uint16_t kThumbnailOld = 1033;
constexpr uint16_t kThumbnail = 1036;

uint32_t get32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (24 - 8 * i));
}

bool isSignature(const uint8_t* p)
{
    for (const char* s : { "8BIM", "MeSa", "PHUT", "AgHg", "DCSR" })
        if (std::memcmp(p, s, 4) == 0)
            return true;
    return false;
}

// A resolution as Photoshop stores it: 16.16 fixed point; 0 when it cannot be.
uint32_t fixedPoint(double dpi)
{
    if (!std::isfinite(dpi) || dpi <= 0 || dpi >= 32768)
        return 0;
    return static_cast<uint32_t>(std::lround(dpi * 65536.0));
}

constexpr uint16_t kIptcRecords = 1028;
constexpr uint16_t kExifCopy = 1058;
constexpr uint16_t kExifCopy3 = 1059;
constexpr uint16_t kXmpCopy = 1060;
constexpr uint16_t kIptcDigest = 1061;

// The IPTC application record's datasets that name a person or say where a picture was taken.
constexpr uint8_t kPersonalDatasets[] = { 80, 85, 90, 92, 95, 100, 101, 118, 122 };

// The records without the personal datasets; nullopt when they cannot be parsed to their end
// (zero bytes after the last record, padding, are allowed and dropped).
std::optional<std::vector<uint8_t>> impersonalRecords(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out;
    size_t at = 0;
    while (at < size) {
        if (data[at] == 0) {
            if (std::any_of(data + at, data + size, [](uint8_t b) { return b != 0; }))
                return std::nullopt;
            break;
        }
        // Tag marker, record, dataset, then a 16-bit length, or (high bit set) the number of
        // bytes of a longer length that follows.
        if (data[at] != 0x1c || size - at < 5)
            return std::nullopt;
        const uint8_t record = data[at + 1];
        const uint8_t dataset = data[at + 2];
        const unsigned lengthField = (unsigned(data[at + 3]) << 8) | data[at + 4];
        size_t header = 5;
        uint64_t length = lengthField;
        if (lengthField & 0x8000) {
            const size_t bytes = lengthField & 0x7fff;
            if (bytes == 0 || bytes > 4 || size - at - 5 < bytes)
                return std::nullopt;
            length = 0;
            for (size_t i = 0; i < bytes; ++i)
                length = (length << 8) | data[at + 5 + i];
            header += bytes;
        }
        if (size - at - header < length)
            return std::nullopt;
        const size_t end = at + header + size_t(length);
        const bool personal = record == 2
            && std::find(std::begin(kPersonalDatasets), std::end(kPersonalDatasets), dataset)
                != std::end(kPersonalDatasets);
        if (!personal)
            out.insert(out.end(), data + at, data + end);
        at = end;
    }
    return out;
}

// One resource of a block (signature, identifier, name as a Pascal string padded to an even
// size, data size, data padded to an even size): where it starts, its identifier, where its data
// size is, the data size, and where the next one starts (the last may lack its padding byte).
struct Resource {
    size_t at = 0;
    uint16_t id = 0;
    size_t sizeAt = 0;
    uint64_t size = 0;
    size_t end = 0;
};

// Calls `visit` with each resource after the header, in order. False when the block is
// malformed.
template <typename Visit> bool forEachResource(const std::vector<uint8_t>& block, Visit visit)
{
    size_t at = kHeaderSize;
    while (at < block.size()) {
        if (block.size() - at < 4 + 2 + 2 + 4 || !isSignature(&block[at]))
            return false;
        Resource resource;
        resource.at = at;
        resource.id = uint16_t((block[at + 4] << 8) | block[at + 5]);
        size_t name = 1 + size_t(block[at + 6]);
        name += name % 2;
        if (block.size() - at - 6 < name + 4)
            return false;
        resource.sizeAt = at + 6 + name;
        resource.size = get32(&block[resource.sizeAt]);
        if (block.size() - resource.sizeAt - 4 < resource.size)
            return false;
        resource.end = size_t(std::min<uint64_t>(
            resource.sizeAt + 4 + resource.size + resource.size % 2, block.size()));
        if (!visit(resource))
            return false;
        at = resource.end;
    }
    return true;
}

} // namespace

bool UpdatePhotoshopResources(std::vector<uint8_t>& block, double dpiX, double dpiY)
{
    if (block.size() < kHeaderSize || std::memcmp(block.data(), kHeader, kHeaderSize) != 0)
        return true;
    std::vector<uint8_t> out(block.begin(), block.begin() + kHeaderSize);
    const bool read = forEachResource(block, [&](const Resource& r) {
        if (r.id == kThumbnail || r.id == kThumbnailOld)
            return true;
        const size_t start = out.size();
        out.insert(
            out.end(), block.begin() + std::ptrdiff_t(r.at), block.begin() + std::ptrdiff_t(r.end));
        uint8_t* data = &out[start + (r.sizeAt + 4 - r.at)];
        if (r.id == kResolutionInfo && r.size >= 16) {
            // Horizontal fixed-point resolution and its unit (1: per inch), its width unit, then
            // the same vertically.
            if (const uint32_t x = fixedPoint(dpiX)) {
                put32(data, x);
                data[4] = 0;
                data[5] = 1;
            }
            if (const uint32_t y = fixedPoint(dpiY)) {
                put32(data + 8, y);
                data[12] = 0;
                data[13] = 1;
            }
        }
        return true;
    });
    if (!read)
        return false;
    block.swap(out);
    return true;
}

bool RemovePersonalIptc(std::vector<uint8_t>& block)
{
    if (block.size() < kHeaderSize || std::memcmp(block.data(), kHeader, kHeaderSize) != 0) {
        if (block.empty() || block[0] != 0x1c)
            return false;
        auto records = impersonalRecords(block.data(), block.size());
        if (!records)
            return false;
        block.swap(*records);
        return true;
    }
    std::vector<uint8_t> out(block.begin(), block.begin() + kHeaderSize);
    bool kept = false;
    const bool read = forEachResource(block, [&](const Resource& r) {
        const auto from
            = [&block](size_t offset) { return block.begin() + std::ptrdiff_t(offset); };
        if (r.id == kIptcRecords) {
            const auto records = impersonalRecords(block.data() + r.sizeAt + 4, size_t(r.size));
            if (!records)
                return false;
            if (!records->empty()) {
                out.insert(out.end(), from(r.at), from(r.sizeAt));
                const size_t sizeField = out.size();
                out.resize(out.size() + 4);
                put32(&out[sizeField], uint32_t(records->size()));
                out.insert(out.end(), records->begin(), records->end());
                if (out.size() % 2 != 0)
                    out.push_back(0);
                kept = true;
            }
        } else if (r.id != kIptcDigest && r.id != kXmpCopy && r.id != kExifCopy
            && r.id != kExifCopy3) {
            out.insert(out.end(), from(r.at), from(r.end));
            kept = true;
        }
        return true;
    });
    if (!read)
        return false;
    if (!kept)
        out.clear();
    block.swap(out);
    return true;
}

std::vector<uint8_t> IptcRecordsOf(const std::vector<uint8_t>& block)
{
    if (!block.empty() && block[0] == 0x1c)
        return block;
    if (block.size() < kHeaderSize || std::memcmp(block.data(), kHeader, kHeaderSize) != 0)
        return {};
    std::vector<uint8_t> records;
    const bool read = forEachResource(block, [&](const Resource& r) {
        if (r.id == kIptcRecords && records.empty()) {
            const auto data = block.begin() + std::ptrdiff_t(r.sizeAt + 4);
            records.assign(data, data + std::ptrdiff_t(r.size));
        }
        return true;
    });
    if (!read)
        records.clear();
    return records;
}

std::vector<uint8_t> PhotoshopIptcBlock(const std::vector<uint8_t>& block)
{
    if (block.size() >= kHeaderSize && std::memcmp(block.data(), kHeader, kHeaderSize) == 0)
        return block;
    if (block.empty() || block[0] != 0x1c || block.size() > 0xffffffffu)
        return {};
    std::vector<uint8_t> out(kHeader, kHeader + kHeaderSize);
    // Signature, identifier, an empty name padded to two bytes, the size, the data.
    static const uint8_t kResourceHead[]
        = { '8', 'B', 'I', 'M', kIptcRecords >> 8, kIptcRecords & 0xff, 0, 0 };
    out.insert(out.end(), std::begin(kResourceHead), std::end(kResourceHead));
    out.resize(out.size() + 4);
    put32(&out[out.size() - 4], uint32_t(block.size()));
    out.insert(out.end(), block.begin(), block.end());
    if (out.size() % 2 != 0)
        out.push_back(0);
    return out;
}
