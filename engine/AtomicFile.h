// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Creating an output file without ever leaving a partial one. Any thread.

#include "ImageConversion.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Writes `bytes` to a new temporary file in the destination's folder, flushes it, applies the
// attributes and renames it over `destination`. On failure nothing is left behind and an
// existing file at `destination` is untouched.
bool CreateFileAtomically(const std::filesystem::path& destination,
    const std::vector<uint8_t>& bytes, const FileAttributes* attributes, std::string* reason);
