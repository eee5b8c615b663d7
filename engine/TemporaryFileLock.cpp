// SPDX-License-Identifier: GPL-3.0-or-later
#include "TemporaryFileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

TemporaryFileLock::~TemporaryFileLock()
{
    release();
}

TemporaryFileLock::TemporaryFileLock(TemporaryFileLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

TemporaryFileLock& TemporaryFileLock::operator=(TemporaryFileLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void TemporaryFileLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd); // and with it the lock
    m_fd = -1;
}

bool TemporaryFileLock::create(const std::filesystem::path& file, int& error)
{
    release();
    const std::filesystem::path folder
        = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    // A file without a name, locked, then given its name: no other run ever sees it unlocked.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (::flock(fd, LOCK_EX) == 0
            && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_fd = fd;
            return true;
        }
        error = errno;
        ::close(fd);
        // Taken, or no /proc to name the file by: the second is made as below.
        if (error == EEXIST)
            return false;
    }
    // Where there is no O_TMPFILE (NFS, FAT...): made, then locked at once. A later run that
    // looked in that very instant would take it for a leftover; the output then fails, with
    // its reason, and nothing else is lost.
    fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
        return false;
    }
    ::flock(fd, LOCK_EX);
    m_fd = fd;
    return true;
}

bool RemoveUnheldTemporaryFile(const std::filesystem::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat held { };
    struct stat named { };
    // Unlocked means that its maker is gone; while we hold the lock, no run of ours moves it.
    const bool removed = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(file.c_str(), &named) == 0
        && named.st_dev == held.st_dev && named.st_ino == held.st_ino
        && ::unlink(file.c_str()) == 0;
    ::close(fd);
    return removed;
}
