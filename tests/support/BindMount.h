// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A folder mounted a second time in a folder of the test's (a bind mount), unmounted when this
// goes. Mounting needs root (as in CI) or a user namespace that may mount; where it cannot be
// done, `error()` says why, and the test skips with it.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>

class BindMount {
public:
    // Shows `shown` (made when missing) at `mountPoint` (made too).
    BindMount(const std::filesystem::path& shown, const std::filesystem::path& mountPoint)
        : m_point(mountPoint)
    {
        std::filesystem::create_directories(shown);
        std::filesystem::create_directories(mountPoint);
        if (::mount(shown.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0)
            m_error = "a folder cannot be bind-mounted here (" + std::string(std::strerror(errno))
                + "); this needs root or a user namespace that may mount";
    }
    ~BindMount()
    {
        if (m_error.empty())
            ::umount2(m_point.c_str(), MNT_DETACH);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;

    const std::string& error() const { return m_error; }

private:
    std::filesystem::path m_point;
    std::string m_error;
};
