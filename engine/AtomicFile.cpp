// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void setReason(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
}

bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool CreateFileAtomically(const std::filesystem::path& destination,
    const std::vector<uint8_t>& bytes, const FileAttributes* attributes, std::string* reason)
{
    std::error_code ec;
    const std::filesystem::path folder = destination.parent_path().empty()
        ? std::filesystem::path(".")
        : destination.parent_path();
    if (!std::filesystem::is_directory(folder, ec)) {
        setReason(reason, "the destination folder does not exist: " + folder.string());
        return false;
    }
    if (std::filesystem::is_directory(destination, ec)) {
        setReason(reason, "a folder is in the way: " + destination.string());
        return false;
    }

    // A hidden name in the same folder, so that the rename is atomic and a crash leaves only a
    // dot-file that no image list picks up.
    std::string pattern = (folder / ("." + destination.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        setReason(
            reason, "cannot create a file in " + folder.string() + ": " + std::strerror(errno));
        return false;
    }
    const std::filesystem::path temporary = pattern;

    // mkstemp creates 0600; give the output the permissions a new file normally gets.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);

    bool ok = writeAll(fd, bytes.data(), bytes.size());
    int savedErrno = errno;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        std::filesystem::remove(temporary, ec);
        setReason(
            reason, "cannot write " + destination.string() + ": " + std::strerror(savedErrno));
        return false;
    }

    if (attributes && attributes->hasModificationTime)
        std::filesystem::last_write_time(temporary, attributes->modificationTime, ec);

    if (::rename(temporary.c_str(), destination.c_str()) != 0) {
        savedErrno = errno;
        std::filesystem::remove(temporary, ec);
        setReason(
            reason, "cannot create " + destination.string() + ": " + std::strerror(savedErrno));
        return false;
    }
    return true;
}
