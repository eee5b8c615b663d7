// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Shared helpers of the test executables.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

// The bytes of a file; empty when it cannot be read.
inline std::string fileContents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// Replaces a file's bytes (or makes the file).
inline void writeContents(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

// A file of the shared test-image corpus, by its path relative to the corpus folder.
inline std::filesystem::path testData(const std::string& relative)
{
    return std::filesystem::path(KESTRANE_TESTDATA) / relative;
}

// A fresh, empty folder that is removed with the object.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path()
            / ("kestrane-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};
