// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The lock that says a temporary file of ours is in use: an flock on the file, taken before the
// file has its name and held by its maker until the file is moved into place or removed. The
// kernel drops it with its process however that ends (SIGKILL too), so a temporary file that no
// one holds was left by a run that is gone, and a later run may remove it (see
// RemoveLeftoverTemporaryFiles in AtomicFile.h). Move-only; any thread.

#include <filesystem>
#include <string>

class TemporaryFileLock {
public:
    TemporaryFileLock() = default;
    ~TemporaryFileLock();
    TemporaryFileLock(TemporaryFileLock&& other) noexcept;
    TemporaryFileLock& operator=(TemporaryFileLock&& other) noexcept;
    TemporaryFileLock(const TemporaryFileLock&) = delete;
    TemporaryFileLock& operator=(const TemporaryFileLock&) = delete;

    // Makes the new, empty file `file` (mode 0600), locked before it has its name where the file
    // system can make a file without a name first (O_TMPFILE), else locked at once after it is
    // made. Fails, with the error in `error`, when the name is taken (EEXIST) or the file cannot
    // be made; never replaces anything.
    bool create(const std::filesystem::path& file, int& error);

    bool isHeld() const { return m_fd >= 0; }
    void release();

private:
    int m_fd = -1;
};

// Removes `file` when it is a regular file (not a link) that no one holds: the lock is tried, and
// the name must still be the file locked. True when it was removed.
bool RemoveUnheldTemporaryFile(const std::filesystem::path& file);
