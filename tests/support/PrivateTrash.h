// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Gives the whole test program a Trash and a journal folder of its own, so that runs that replace
// files never fill the Trash or the journals of the user running the tests. Include it in one
// file of a test program: the folder is made before main and removed after it.

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

class PrivateTrash {
public:
    PrivateTrash()
    {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path()
            / ("kestrane-trash-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
        ::setenv("XDG_DATA_HOME", (m_path / "data").c_str(), 1);
        ::setenv("KESTRANE_STATE_DIR", (m_path / "journals").c_str(), 1);
    }
    ~PrivateTrash()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    PrivateTrash(const PrivateTrash&) = delete;
    PrivateTrash& operator=(const PrivateTrash&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path homeTrash() const { return m_path / "data" / "Trash"; }
    std::filesystem::path journals() const { return m_path / "journals"; }

    static const PrivateTrash& instance()
    {
        static const PrivateTrash trash;
        return trash;
    }

private:
    std::filesystem::path m_path;
};

// Made before main, so that every test of the program sees the private folders.
inline const PrivateTrash& g_privateTrash = PrivateTrash::instance();
