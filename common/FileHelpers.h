// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small stateless file and path helpers shared by the engine, the batch and the settings.
// Plain C++ on purpose: the engine, which has no Qt, uses them too. Every function may be
// called from any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Compares the running system's version (the kernel release here) with major.minor.patch:
// negative when the running one is older, 0 when equal, positive when newer. A part that cannot
// be read counts as 0.
int32_t CompareSystemVersion(int32_t major, int32_t minor, int32_t patch);

// A new, not yet existing path in the temporary folder: the folder followed by a new UUID
// string, no extension. Nothing is created. Empty when no identifier can be made.
std::optional<std::filesystem::path> GetTemporaryURL();

// A path inside `folder` at which nothing exists at the time of the call: "base.ext", then
// "base 1.ext", "base 2.ext"... (without ".ext" when the extension is empty). Paths in `reserved`
// (names already promised to files not yet written) count as taken too. A name longer than the
// folder's file system takes (255 bytes on most) has its base cut short, between two UTF-8
// characters, to make room for the number and the extension.
std::filesystem::path GetUniqueURLInDirectory(const std::filesystem::path& folder,
    const std::string& baseName, const std::string& extension,
    const std::set<std::filesystem::path>* reserved = nullptr);

// Writes all `size` bytes to the file descriptor, going on after interruptions. False on an
// error (errno says which) or when nothing more can be written.
bool WriteAll(int fd, const void* data, size_t size);

// Reads a whole file (a regular or a special one) into `bytes`. False when it cannot be read,
// is a folder, or holds more than `maxBytes`.
bool ReadWholeFile(
    const std::filesystem::path& file, uint64_t maxBytes, std::vector<uint8_t>& bytes);
