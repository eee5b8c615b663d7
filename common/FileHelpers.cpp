// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileHelpers.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <limits>
#include <random>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace {

// Reads the leading decimal number of `text` from `pos` on, saturating; 0 when there is none.
int64_t readVersionPart(const char* text, size_t& pos)
{
    int64_t value = 0;
    while (text[pos] >= '0' && text[pos] <= '9') {
        value = std::min<int64_t>(
            value * 10 + (text[pos] - '0'), std::numeric_limits<int32_t>::max());
        ++pos;
    }
    return value;
}

int32_t clampToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(
        value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool fillFromUrandom(std::array<uint8_t, 16>& bytes)
{
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return done == bytes.size();
}

bool fillFromRandomDevice(std::array<uint8_t, 16>& bytes)
{
    try {
        std::random_device device;
        for (size_t i = 0; i < bytes.size(); i += 4) {
            const uint32_t word = device();
            for (size_t k = 0; k < 4; ++k)
                bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A random (version 4) UUID in its canonical lower-case form, or empty when no random source
// can be read.
std::string newUuidString()
{
    std::array<uint8_t, 16> bytes {};
    if (!fillFromUrandom(bytes) && !fillFromRandomDevice(bytes))
        return {};
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(hex[bytes[i] >> 4]);
        text.push_back(hex[bytes[i] & 0x0F]);
    }
    return text;
}

// The longest file name, in bytes, that the file system of `folder` takes; a folder not made yet
// is asked through the nearest one that exists.
size_t nameLimit(const std::filesystem::path& folder)
{
    std::filesystem::path existing = folder.empty() ? std::filesystem::path(".") : folder;
    for (;;) {
        const long limit = ::pathconf(existing.c_str(), _PC_NAME_MAX);
        if (limit > 0)
            return static_cast<size_t>(limit);
        if (!existing.has_relative_path())
            return NAME_MAX;
        existing = existing.parent_path();
    }
}

// The first `size` bytes of `text` or fewer, never ending inside a UTF-8 character.
std::string cutAtCharacter(const std::string& text, size_t size)
{
    if (text.size() <= size)
        return text;
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
        --size;
    return text.substr(0, size);
}

} // namespace

int32_t CompareSystemVersion(int32_t major, int32_t minor, int32_t patch)
{
    int64_t running[3] = { 0, 0, 0 };
    struct utsname info { };
    if (::uname(&info) == 0) {
        // "6.1.0-18-amd64": the numbers before the first character that is neither a digit
        // nor the dot between them; a missing part stays 0.
        const char* release = info.release;
        size_t pos = 0;
        for (int part = 0; part < 3; ++part) {
            running[part] = readVersionPart(release, pos);
            if (release[pos] != '.')
                break;
            ++pos;
        }
    }
    if (running[0] != major)
        return clampToInt32(running[0] - major);
    if (running[1] != minor)
        return clampToInt32(running[1] - minor);
    return clampToInt32(running[2] - patch);
}

std::optional<std::filesystem::path> GetTemporaryURL()
{
    const std::string uuid = newUuidString();
    if (uuid.empty())
        return std::nullopt;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec || folder.empty())
        return std::nullopt;
    return folder / uuid;
}

std::filesystem::path GetUniqueURLInDirectory(const std::filesystem::path& folder,
    const std::string& baseName, const std::string& extension,
    const std::set<std::filesystem::path>* reserved)
{
    const size_t limit = nameLimit(folder);
    const std::string dotExtension = extension.empty() ? std::string() : "." + extension;
    auto candidate = [&](long long n) {
        const std::string tail = (n > 0 ? " " + std::to_string(n) : std::string()) + dotExtension;
        // A name at the file system's limit makes room for the number: a name that cannot
        // exist is never free, and the search would not end.
        std::string stem = baseName;
        if (stem.size() + tail.size() > limit && tail.size() < limit)
            stem = cutAtCharacter(stem, limit - tail.size());
        return folder / (stem + tail);
    };
    const std::filesystem::path first = candidate(0);
    for (long long n = 0;; ++n) {
        const std::filesystem::path path = n == 0 ? first : candidate(n);
        std::error_code ec;
        // symlink_status, so that a dangling link counts as taken.
        const auto type = std::filesystem::symlink_status(path, ec).type();
        if (type == std::filesystem::file_type::not_found && !(reserved && reserved->count(path)))
            return path;
        if (type == std::filesystem::file_type::none)
            return first; // the folder cannot be examined
    }
}

bool ReadWholeFile(
    const std::filesystem::path& file, uint64_t maxBytes, std::vector<uint8_t>& bytes)
{
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info { };
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)
        || (info.st_size > 0 && static_cast<uint64_t>(info.st_size) > maxBytes)) {
        ::close(fd);
        return false;
    }
    bytes.clear();
    try {
        if (info.st_size > 0)
            bytes.reserve(static_cast<size_t>(info.st_size));
        std::array<uint8_t, 64 * 1024> chunk {};
        for (;;) {
            ssize_t n = ::read(fd, chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || bytes.size() + static_cast<size_t>(n) > maxBytes) {
                ::close(fd);
                return false;
            }
            if (n == 0)
                break;
            bytes.insert(bytes.end(), chunk.data(), chunk.data() + n);
        }
    } catch (const std::exception&) {
        ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
