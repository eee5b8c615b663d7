// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/random.h>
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

// The process's umask, read without changing it: umask() can only be read by setting it, which
// would give files that other threads create meanwhile the wrong permissions.
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    // Kernels before 4.7 do not show it: read it once, early, the only way there is.
    static const mode_t once = [] {
        const mode_t mask = ::umask(022);
        ::umask(mask);
        return mask;
    }();
    return once;
}

mode_t newFileMode()
{
    return 0666 & ~currentUmask();
}

bool unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP
        || error == EPERM;
}

enum class Placed {
    Done,
    Taken, // the name exists
    Unsupported, // this way of placing is not available here
    Failed,
};

Placed renameNoReplace(const char* from, const char* to, int& error)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return Placed::Done;
    error = errno;
    if (error == EEXIST)
        return Placed::Taken;
    // EPERM is a refusal here, not a missing feature.
    return error != EPERM && unsupported(error) ? Placed::Unsupported : Placed::Failed;
}

Placed linkNoReplace(const char* from, const char* to, int& error)
{
    if (::link(from, to) == 0) {
        if (::unlink(from) == 0)
            return Placed::Done;
        // The temporary name cannot go: take the output back rather than leave two names.
        error = errno;
        ::unlink(to);
        return Placed::Failed;
    }
    error = errno;
    if (error == EEXIST)
        return Placed::Taken;
    return unsupported(error) ? Placed::Unsupported : Placed::Failed;
}

Placed claimAndRename(const char* from, const char* to, int& error)
{
    const int fd = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
        return error == EEXIST ? Placed::Taken : Placed::Failed;
    }
    ::close(fd);
    if (::rename(from, to) == 0)
        return Placed::Done;
    error = errno;
    ::unlink(to);
    return Placed::Failed;
}

} // namespace

bool CreateTemporaryFile(const std::filesystem::path& folder, std::filesystem::path& temporary,
    std::string* reason, const std::string& extension, TemporaryFileLock* lock)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    const std::string suffix
        = extension.size() <= 16 && extension.find('/') == std::string::npos ? extension : "";
    TemporaryFileLock own;
    TemporaryFileLock& held = lock ? *lock : own;
    int error = EEXIST;
    for (int attempt = 0; attempt < 1000 && error == EEXIST; ++attempt) {
        unsigned char random[6] = {};
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            error = errno;
            break;
        }
        std::string name = ".kst-";
        for (const unsigned char byte : random)
            name += kLetters[byte % (sizeof kLetters - 1)];
        const std::filesystem::path candidate = where / (name + suffix);
        if (held.create(candidate, error)) {
            temporary = candidate;
            return true;
        }
    }
    setReason(reason, "cannot create a file in " + where.string() + ": " + std::strerror(error));
    return false;
}

namespace {

// ".kst-", six letters or digits, and nothing or a dot and one to fifteen letters or digits.
bool isTemporaryName(const std::string& name)
{
    const auto alphanumeric = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    if (name.size() < 11 || name.compare(0, 5, ".kst-") != 0
        || !std::all_of(name.begin() + 5, name.begin() + 11, alphanumeric))
        return false;
    if (name.size() == 11)
        return true;
    return name[11] == '.' && name.size() >= 13 && name.size() <= 27
        && std::all_of(name.begin() + 12, name.end(), alphanumeric);
}

} // namespace

size_t RemoveLeftoverTemporaryFiles(const std::filesystem::path& folder)
{
    size_t removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path& file = it->path();
        struct stat info { };
        if (!isTemporaryName(file.filename().string()) || ::lstat(file.c_str(), &info) != 0
            || !S_ISREG(info.st_mode) || (info.st_mode & 07777) != 0600
            || info.st_uid != ::geteuid())
            continue;
        removed += RemoveUnheldTemporaryFile(file) ? 1 : 0;
    }
    return removed;
}

bool FillFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes,
    const FileAttributes* attributes, std::string* reason)
{
    // Never created here, and never through a link: only the file made for this output.
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        setReason(reason, std::string("cannot write the output: ") + std::strerror(errno));
        return false;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        setReason(reason, "cannot write the output: its temporary file is not a regular file");
        return false;
    }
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
        setReason(reason, std::string("cannot write the output: ") + std::strerror(savedErrno));
        return false;
    }
    if (attributes && attributes->hasModificationTime) {
        std::error_code ec;
        std::filesystem::last_write_time(file, attributes->modificationTime, ec);
    }
    return true;
}

bool ReplaceWithTemporaryFile(const std::filesystem::path& temporary,
    const std::filesystem::path& destination, std::string* reason)
{
    struct stat existing { };
    mode_t mode = newFileMode();
    if (::lstat(destination.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            setReason(reason, "a folder is in the way: " + destination.string());
            return false;
        }
        // A private file stays private when it is replaced.
        if (S_ISREG(existing.st_mode))
            mode = existing.st_mode & 0777;
    }
    ::chmod(temporary.c_str(), mode);
    if (::rename(temporary.c_str(), destination.c_str()) != 0) {
        setReason(reason, "cannot create " + destination.string() + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

bool MoveTemporaryFileToFreeName(const std::filesystem::path& temporary,
    const std::filesystem::path& destination,
    const std::function<std::filesystem::path()>& nextFreeName, std::filesystem::path& written,
    std::string* reason, const std::function<void(const std::filesystem::path& target)>& beforeTry)
{
    std::filesystem::path target = destination;
    // Each way is tried until the file system says it does not have it; the first that it has
    // is kept for the following names.
    int way = 0;
    // A name taken again and again (another program racing for the same names, or a folder that
    // cannot be listed) ends the attempts instead of looping.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        int error = 0;
        Placed placed = Placed::Unsupported;
        if (beforeTry)
            beforeTry(target);
        // Its mode as an output's only now: until the move it is a temporary file of ours, mode
        // 0600, which is what tells a leftover of a killed run from a file of the user's.
        ::chmod(temporary.c_str(), newFileMode());
        while (placed == Placed::Unsupported && way < 3) {
            placed = way == 0 ? renameNoReplace(temporary.c_str(), target.c_str(), error)
                : way == 1    ? linkNoReplace(temporary.c_str(), target.c_str(), error)
                              : claimAndRename(temporary.c_str(), target.c_str(), error);
            if (placed == Placed::Unsupported)
                ++way;
        }
        if (placed == Placed::Done) {
            written = target;
            return true;
        }
        if (placed != Placed::Taken) {
            setReason(reason, "cannot create " + target.string() + ": " + std::strerror(error));
            return false;
        }
        const std::filesystem::path next = nextFreeName ? nextFreeName() : std::filesystem::path();
        if (next.empty()) {
            setReason(reason, "the name " + target.string() + " was taken meanwhile");
            return false;
        }
        target = next;
    }
    setReason(reason, "no free name for " + destination.string());
    return false;
}

bool CreateFileAtomically(const std::filesystem::path& destination,
    const std::vector<uint8_t>& bytes, const FileAttributes* attributes, std::string* reason,
    bool fillDestination)
{
    if (fillDestination)
        return FillFile(destination, bytes, attributes, reason);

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
    std::filesystem::path temporary;
    TemporaryFileLock lock;
    if (!CreateTemporaryFile(folder, temporary, reason, destination.extension().string(), &lock))
        return false;
    if (!FillFile(temporary, bytes, attributes, reason)
        || !ReplaceWithTemporaryFile(temporary, destination, reason)) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}
