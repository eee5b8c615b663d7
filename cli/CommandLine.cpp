// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "QelUtil.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>

namespace {

constexpr int64_t kMaxResolution = 3000;

constexpr std::array<std::pair<std::string_view, int32_t>, 7> kScaleNames = { {
    { "fit-width", kScaleFitWidth },
    { "fit-height", kScaleFitHeight },
    { "fit", kScaleFitRectangle },
    { "crop", kScaleCrop },
    { "stretch", kScaleStretch },
    { "cover", kScaleCover },
    { "cover-crop", kScaleCoverCrop },
} };

constexpr std::array<std::pair<std::string_view, int32_t>, 6> kUnitNames = { {
    { "percent", kUnitPercent },
    { "px", kUnitPixels },
    { "in", kUnitInches },
    { "cm", kUnitCentimetres },
    { "mm", kUnitMillimetres },
    { "pt", kUnitPoints },
} };

template <size_t N>
std::optional<int32_t> lookUp(
    const std::array<std::pair<std::string_view, int32_t>, N>& table, std::string_view name)
{
    for (const auto& [key, value] : table) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

std::optional<double> parseNumber(const std::string& text)
{
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int64_t> parseInteger(const std::string& text)
{
    int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

bool usesWidth(int32_t option)
{
    return option != kScaleFitHeight;
}

bool usesHeight(int32_t option)
{
    return option != kScaleFitWidth;
}

} // namespace

std::string CommandLineUsage()
{
    return R"(Usage: kestrane-resize [OPTIONS] -o DIR FILE...

Resizes each FILE into the folder DIR, keeping its name and format. A name that is
taken gets a number ("photo 1.jpg"); no existing file is ever replaced.

Size:
  --scale MODE       fit-width, fit-height, fit (default), crop, stretch, cover,
                     cover-crop
  --width W          target width, in the unit (not used by fit-height)
  --height H         target height, in the unit (not used by fit-width)
  --unit UNIT        percent, px (default), in, cm, mm, pt
  --no-resample      keep the pixels; change only the resolution so that they
                     span the requested size
  --upscale          allow enlarging beyond the source size
  --sharpen          sharpen after resizing (not with stretch)
Output:
  --dpi N            output resolution, 1 to 3000 (default: the source's)
  --quality Q        quality of lossy formats, 0 to 100 (default 80)
  --strip            drop EXIF, GPS, IPTC and XMP metadata (kept by default;
                     the colour profile is always kept)
  -o, --output DIR   the folder to write into (created when missing)
  -h, --help         show this help
  --version          show the version

Exit status: 0 when every file was written, 1 when any failed (each failure is
reported on stderr with its reason), 2 when the options are not usable.

Examples:
  kestrane-resize --width 1920 --height 1920 -o small/ *.jpg
  kestrane-resize --scale fit-width --width 50 --unit percent -o half/ scan.tif
  kestrane-resize --scale cover-crop --width 10 --height 15 --unit cm --dpi 300 \
      --sharpen -o prints/ IMG_0001.JPG
)";
}

bool ParseCommandLine(
    const std::vector<std::string>& arguments, CommandLineOptions& options, std::string& message)
{
    options = CommandLineOptions {};
    ImageConversion& request = options.request;
    ImageResizeOptions& resize = request.resize;
    request.options.quality = 0.8;
    request.options.preserveMetadata = true;
    resize.resample = true;
    resize.scaleOption = kScaleFitRectangle;
    resize.sizeFormatType = kUnitPixels;

    bool widthGiven = false;
    bool heightGiven = false;
    bool sharpen = false;
    bool optionsEnded = false;

    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options.files.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string> inlineValue;
        if (argument.rfind("--", 0) == 0) {
            const size_t equals = argument.find('=');
            if (equals != std::string::npos) {
                inlineValue = argument.substr(equals + 1);
                argument.resize(equals);
            }
        }
        auto value = [&](std::string& out) {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= arguments.size()) {
                message = argument + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        auto flag = [&]() {
            if (inlineValue) {
                message = argument + " takes no value";
                return false;
            }
            return true;
        };

        std::string text;
        if (argument == "-h" || argument == "--help") {
            if (!flag())
                return false;
            options.showHelp = true;
        } else if (argument == "--version") {
            if (!flag())
                return false;
            options.showVersion = true;
        } else if (argument == "-o" || argument == "--output") {
            if (!value(text))
                return false;
            options.outputFolder = text;
        } else if (argument == "--scale") {
            if (!value(text))
                return false;
            const auto option = lookUp(kScaleNames, text);
            if (!option) {
                message = "unknown --scale \"" + text
                    + "\" (use fit-width, fit-height, fit, crop, stretch, cover or cover-crop)";
                return false;
            }
            resize.scaleOption = *option;
        } else if (argument == "--unit") {
            if (!value(text))
                return false;
            const auto unit = lookUp(kUnitNames, text);
            if (!unit) {
                message = "unknown --unit \"" + text + "\" (use percent, px, in, cm, mm or pt)";
                return false;
            }
            resize.sizeFormatType = *unit;
        } else if (argument == "--width" || argument == "--height") {
            if (!value(text))
                return false;
            const auto number = parseNumber(text);
            if (!number) {
                message = argument + " needs a number, not \"" + text + "\"";
                return false;
            }
            (argument == "--width" ? resize.width : resize.height) = *number;
            (argument == "--width" ? widthGiven : heightGiven) = true;
        } else if (argument == "--dpi") {
            if (!value(text))
                return false;
            const auto number = parseInteger(text);
            if (!number || *number < 1 || *number > kMaxResolution) {
                message = "--dpi must be a whole number from 1 to 3000, not \"" + text + "\"";
                return false;
            }
            resize.resolution = *number;
        } else if (argument == "--quality") {
            if (!value(text))
                return false;
            const auto number = parseNumber(text);
            if (!number || *number < 0.0 || *number > 100.0) {
                message = "--quality must be a number from 0 to 100, not \"" + text + "\"";
                return false;
            }
            request.options.quality = *number / 100.0;
        } else if (argument == "--no-resample") {
            if (!flag())
                return false;
            resize.resample = false;
        } else if (argument == "--upscale") {
            if (!flag())
                return false;
            resize.upsample = true;
        } else if (argument == "--sharpen") {
            if (!flag())
                return false;
            sharpen = true;
        } else if (argument == "--strip") {
            if (!flag())
                return false;
            request.options.preserveMetadata = false;
        } else {
            message = "unknown option " + argument;
            return false;
        }
    }

    if (options.showHelp || options.showVersion)
        return true;

    const int32_t option = resize.scaleOption;
    resize.keepProportions = option != kScaleCrop && option != kScaleStretch;
    // Stretching distorts; sharpening it would only exaggerate the distortion.
    resize.sharpen = sharpen && option != kScaleStretch;
    if (!usesWidth(option))
        resize.width = 0.0;
    if (!usesHeight(option))
        resize.height = 0.0;

    if (usesWidth(option) && (!widthGiven || !(resize.width > 0.0))) {
        message = widthGiven ? "the width must be above 0" : "--width is missing";
        return false;
    }
    if (usesHeight(option) && (!heightGiven || !(resize.height > 0.0))) {
        message = heightGiven ? "the height must be above 0" : "--height is missing";
        return false;
    }
    if (options.outputFolder.empty()) {
        message = "-o DIR is missing: name the folder to write into";
        return false;
    }
    if (options.files.empty()) {
        message = "no files to convert";
        return false;
    }
    return true;
}

int RunCommandLine(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    CommandLineOptions options;
    std::string message;
    if (!ParseCommandLine(arguments, options, message)) {
        std::cerr << "kestrane-resize: " << message << "\nTry 'kestrane-resize --help'.\n";
        return kExitUsage;
    }
    if (options.showHelp) {
        std::cout << CommandLineUsage();
        return kExitAllWritten;
    }
    if (options.showVersion) {
        std::cout << "kestrane-resize " KESTRANE_VERSION "\n";
        return kExitAllWritten;
    }

    std::error_code ec;
    std::filesystem::create_directories(options.outputFolder, ec);
    if (!std::filesystem::is_directory(options.outputFolder, ec)) {
        std::cerr << "kestrane-resize: cannot use the folder " << options.outputFolder.string()
                  << "\n";
        return kExitUsage;
    }
    if (!EngineInitialize(argv[0])) {
        std::cerr << "kestrane-resize: the image library cannot start\n";
        return kExitSomeFailed;
    }

    int failures = 0;
    for (const std::filesystem::path& file : options.files) {
        ImageConversion request = options.request;
        request.sourceURL = file;
        std::string extension = file.extension().string();
        if (!extension.empty())
            extension.erase(0, 1);
        request.destinationURL
            = GetUniqueURLInDirectory(options.outputFolder, file.stem().string(), extension);
        std::string reason;
        if (!PerformImageConversion(&request, &reason)) {
            ++failures;
            std::cerr << file.string() << ": " << reason << "\n";
        }
    }
    return failures == 0 ? kExitAllWritten : kExitSomeFailed;
}
