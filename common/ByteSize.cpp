// SPDX-License-Identifier: GPL-3.0-or-later
#include "ByteSize.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kLargestSize = 4611686018427387904.0; // 2^62

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The power of the suffix's letter (k 1, m 2, g 3, t 4), or -1.
int letterPower(char letter)
{
    switch (letter) {
    case 'k':
        return 1;
    case 'm':
        return 2;
    case 'g':
        return 3;
    case 't':
        return 4;
    default:
        return -1;
    }
}

} // namespace

std::optional<uint64_t> ParseByteSize(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    // The number: digits with at most one decimal point (no sign, no exponent, no "inf").
    size_t i = begin;
    bool digits = false;
    bool point = false;
    for (; i < end; ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return std::nullopt;
    // Read in the C locale whatever the process's locale: strtod would stop at the point where
    // the decimal separator is a comma.
    double number = 0;
    std::from_chars(text.data() + begin, text.data() + i, number);
    while (i < end && text[i] == ' ')
        ++i;
    const std::string suffix = lower(text.substr(i, end - i));

    double unit = 1.0;
    if (suffix.empty() || suffix == "b") {
        unit = 1.0;
    } else {
        const int power = letterPower(suffix[0]);
        if (power < 0)
            return std::nullopt;
        const std::string rest = suffix.substr(1);
        if (rest.empty() || rest == "ib")
            unit = std::pow(1024.0, power);
        else if (rest == "b")
            unit = std::pow(1000.0, power);
        else
            return std::nullopt;
    }
    const double bytes = std::floor(number * unit);
    if (!(bytes >= 1.0) || bytes > kLargestSize)
        return std::nullopt;
    return static_cast<uint64_t>(bytes);
}

std::string FormatByteSize(uint64_t bytes, bool binary)
{
    if (bytes < 1000)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    static const char* const kBinary[] = { "KiB", "MiB", "GiB", "TiB" };
    static const char* const kDecimal[] = { "kB", "MB", "GB", "TB" };
    const double base = binary ? 1024.0 : 1000.0;
    double value = static_cast<double>(bytes) / base;
    int index = 0;
    while (value >= 1000.0 && index < 3) {
        value /= base;
        ++index;
    }
    // Whole values read without a decimal; others keep one, never rounded up to the next whole
    // number, so that a size just over a limit never reads as the limit.
    char text[64];
    const double tenths = std::floor(value * 10.0) / 10.0;
    if (value == std::floor(value))
        std::snprintf(
            text, sizeof text, "%.0f %s", value, binary ? kBinary[index] : kDecimal[index]);
    else
        std::snprintf(
            text, sizeof text, "%.1f %s", tenths, binary ? kBinary[index] : kDecimal[index]);
    return text;
}

bool ByteSizeReadsBinary(uint64_t bytes)
{
    return bytes % 1024 == 0;
}

std::string FormatByteLimit(uint64_t bytes)
{
    return FormatByteSize(bytes, ByteSizeReadsBinary(bytes));
}
