// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// File sizes as people type and read them. Pure functions; any thread.
//
// The suffixes follow the convention of the GNU tools (du, ls, df): a bare letter or the letter
// with "iB" counts in powers of 1024, the letter with "B" in powers of 1000. "500k", "500K" and
// "500KiB" are 512,000 bytes; "500kB" and "500KB" are 500,000; "1.5MB" is 1,500,000 and "2M"
// 2,097,152; a plain number, or one followed by "B", is bytes. Letters K, M, G and T in either
// case; spaces between the number and the suffix are allowed.

#include <cstdint>
#include <optional>
#include <string>

// The number of bytes `text` says (rounded down to a whole byte), or nothing when it is not a
// size, is below one byte, or is beyond 2^62 bytes.
std::optional<uint64_t> ParseByteSize(const std::string& text);

// A size for messages: bytes below 1000 ("812 bytes"); otherwise in kB and MB (powers of 1000)
// or, when `binary`, in KiB and MiB (powers of 1024), with one decimal where it is not whole
// ("812 kB", "1.5 MiB").
std::string FormatByteSize(uint64_t bytes, bool binary);

// The family a limit the user gave reads best in: binary when it is a whole number of KiB.
bool ByteSizeReadsBinary(uint64_t bytes);

// A limit in the words it was probably typed in: "500 KiB", "1.5 MB".
std::string FormatByteLimit(uint64_t bytes);
