// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "BatchRun.h"
#include "ByteSize.h"
#include "DestinationNaming.h"
#include "FailureReason.h"
#include "FileHelpers.h"
#include "ImageListModel.h"
#include "ImageSource.h"
#include "ImageTypes.h"
#include "JsonNames.h"
#include "Localization.h"
#include "PlanExecution.h"
#include "ProbeAhead.h"
#include "ReasonTexts.h"
#include "ResizePresets.h"
#include "RunJournal.h"
#include "RunPlan.h"
#include "RunUndo.h"
#include "WorkerPool.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

constexpr int64_t kMaxResolution = 3000;

// A translated text for the standard streams, with %1, %2... filled in with `values` as bytes
// (see FilledIn()).
std::string fillIn(const QString& text, std::initializer_list<std::string> values)
{
    return FilledIn(text, std::vector<std::string>(values));
}

std::string localNumber(int64_t number)
{
    return QLocale().toString(static_cast<qlonglong>(number)).toStdString();
}

// The values of the --preset options, in the order given.
std::vector<std::string> presetArguments(const std::vector<std::string>& arguments)
{
    std::vector<std::string> names;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--")
            break;
        if (argument == "--preset" && i + 1 < arguments.size())
            names.push_back(arguments[++i]);
        else if (argument.rfind("--preset=", 0) == 0)
            names.push_back(argument.substr(9));
    }
    return names;
}

// The resize options and output format of the preset `name`, read as the window reads its
// controls once the preset is chosen in its size menu.
bool applyPreset(
    const std::string& name, ImageResizeOptions& resize, int32_t& outputType, std::string& message)
{
    ResizeControls controls;
    if (!ApplyResizePreset(controls, QString::fromStdString(name))) {
        //% "there is no preset named \"%1\" (see --list-presets)"
        message = fillIn(qtTrId("CliNoSuchPreset"), { name });
        return false;
    }
    ConversionControlsSnapshot snapshot;
    controls.captureResizeOptions(&snapshot);
    ImageConversion captured {};
    SilentOptionsHost host;
    if (!IsConversionOptionsValid(&captured, snapshot, host)) {
        if (host.field == OptionField::Width)
            //% "the preset \"%1\" holds an unusable width"
            message = fillIn(qtTrId("CliPresetUnusableWidth"), { name });
        else if (host.field == OptionField::Height)
            //% "the preset \"%1\" holds an unusable height"
            message = fillIn(qtTrId("CliPresetUnusableHeight"), { name });
        else
            //% "the preset \"%1\" holds an unusable resolution"
            message = fillIn(qtTrId("CliPresetUnusableResolution"), { name });
        return false;
    }
    resize = captured.resize;
    outputType = captured.options.outputType;
    return true;
}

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

constexpr std::array<std::pair<std::string_view, int32_t>, 3> kNumberPositions = { {
    { "before", NumberTypeBefore },
    { "after", NumberTypeAfter },
    { "none", NumberTypeNone },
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

// A number as scripts write it ("12.5"), or, where the user's language writes a decimal comma,
// as the user does ("12,5"), with a point. A text with a point, or with several commas, is left
// as it is.
std::string withDecimalPoint(std::string text)
{
    if (QLocale().decimalPoint() == QStringLiteral(",") && text.find('.') == std::string::npos
        && std::count(text.begin(), text.end(), ',') == 1)
        std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

// A number in either way withDecimalPoint() reads; never through the C library's locale.
std::optional<double> parseNumber(const std::string& given)
{
    const std::string text = withDecimalPoint(given);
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

// The size controls that give `resize` back when captured.
ConversionControlsSnapshot sizeControls(const ImageResizeOptions& resize)
{
    ConversionControlsSnapshot c;
    c.currentScaleOption = resize.scaleOption;
    c.widthValue = resize.width;
    c.heightValue = resize.height;
    c.resample = resize.resample;
    c.upsample = resize.upsample;
    c.sizeFormatType = resize.sizeFormatType;
    c.sharpen = resize.sharpen;
    c.resolutionEnabled = c.resolutionOn = resize.resolution > 0;
    c.resolutionValue = resize.resolution;
    return c;
}

// One --size: "W" (W × W), or "WxH", in the unit of --unit and with the scale option of
// --scale, then ":folder=F", ":suffix=S" and ":name=N" in any order. `base` gives the rest of the
// resize options. The variant is named after its size ("2048px") unless named.
bool parseSize(const std::string& spec, const ImageResizeOptions& base, SizeVariant& variant,
    std::string& message)
{
    const size_t colon = spec.find(':');
    const std::string size = spec.substr(0, colon);
    const size_t times = size.find('x');
    const auto width = parseNumber(size.substr(0, times));
    const auto height = times == std::string::npos ? width : parseNumber(size.substr(times + 1));
    if (!width || !height || !(*width > 0.0) || !(*height > 0.0)) {
        //% "--size \"%1\": the size must be W or WxH, numbers above 0"
        message = fillIn(qtTrId("CliSizeNotASize"), { spec });
        return false;
    }
    ImageResizeOptions resize = base;
    resize.width = usesWidth(resize.scaleOption) ? *width : 0.0;
    resize.height = usesHeight(resize.scaleOption) ? *height : 0.0;
    std::string unit;
    for (const auto& [key, value] : kUnitNames) {
        if (value == resize.sizeFormatType)
            unit = key;
    }
    variant = SizeVariant {};
    variant.name = size + unit;
    variant.controls = sizeControls(resize);
    size_t at = colon;
    while (at != std::string::npos) {
        const size_t next = spec.find(':', at + 1);
        const std::string field
            = spec.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        const size_t equals = field.find('=');
        const std::string key = field.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : field.substr(equals + 1);
        if (equals == std::string::npos || (key != "folder" && key != "suffix" && key != "name")
            || value.empty()) {
            //% "--size \"%1\": \"%2\" is not folder=F, suffix=S or name=N"
            message = fillIn(qtTrId("CliSizeBadField"), { spec, field });
            return false;
        }
        if (key == "folder")
            variant.subfolder = value;
        else if (key == "suffix")
            variant.suffix = value;
        else
            variant.name = value;
        at = next;
    }
    ImageConversion captured {};
    SilentOptionsHost host;
    if (!IsConversionOptionsValid(&captured, variant.controls, host)) {
        if (host.field == OptionField::Width)
            //% "--size \"%1\": the width is not usable in this unit"
            message = fillIn(qtTrId("CliSizeUnusableWidth"), { spec });
        else if (host.field == OptionField::Height)
            //% "--size \"%1\": the height is not usable in this unit"
            message = fillIn(qtTrId("CliSizeUnusableHeight"), { spec });
        else
            //% "--size \"%1\": the resolution is not usable in this unit"
            message = fillIn(qtTrId("CliSizeUnusableResolution"), { spec });
        return false;
    }
    return true;
}

} // namespace

namespace {

// One option of the help: its syntax (more than one line where it has several forms) and the id
// of its description, which the help wraps into the description column.
struct HelpOption {
    const char* syntax;
    const char* description;
};

// The descriptions start in this column; lines end by column 80, whatever the language.
constexpr int kHelpColumn = 21;
constexpr int kHelpWidth = 80;

const HelpOption kSizeOptions[] = {
    //% "start from the resize preset NAME saved in the window (the options below override its "
    //% "values); given more than once, each preset is one output, into a sub-folder NAME"
    { "--preset NAME", QT_TRID_NOOP("CliHelpPreset") },
    //% "one output of each source (repeat for several sizes): W (W x W) or WxH, in the "
    //% "--unit and --scale mode, then any of :folder=F :suffix=S :name=N. With two or more "
    //% "outputs each goes to a sub-folder named after it (\"2048px\") unless given a "
    //% "folder or suffix; two outputs in one place are refused"
    { "--size SPEC", QT_TRID_NOOP("CliHelpSize") },
    //% "list the saved presets, in the window's menu order"
    { "--list-presets", QT_TRID_NOOP("CliHelpListPresets") },
    //% "fit-width, fit-height, fit (default), crop, stretch, cover, cover-crop"
    { "--scale MODE", QT_TRID_NOOP("CliHelpScale") },
    //% "target width, in the unit (not used by fit-height)"
    { "--width W", QT_TRID_NOOP("CliHelpWidth") },
    //% "target height, in the unit (not used by fit-width)"
    { "--height H", QT_TRID_NOOP("CliHelpHeight") },
    //% "percent, px (default), in, cm, mm, pt"
    { "--unit UNIT", QT_TRID_NOOP("CliHelpUnit") },
    //% "keep the pixels; change only the resolution so that they span the requested size"
    { "--no-resample", QT_TRID_NOOP("CliHelpNoResample") },
    //% "allow enlarging beyond the source size"
    { "--upscale", QT_TRID_NOOP("CliHelpUpscale") },
    //% "sharpen after resizing (not with stretch)"
    { "--sharpen", QT_TRID_NOOP("CliHelpSharpen") },
};

const HelpOption kOutputOptions[] = {
    //% "output resolution, 1 to 3000 (default: the source's)"
    { "--dpi N", QT_TRID_NOOP("CliHelpDpi") },
    //% "keep (default: each source's own format, or JPEG for those not written), jpeg, png, "
    //% "webp, avif, jxl or tiff"
    { "--format FORMAT", QT_TRID_NOOP("CliHelpFormat") },
    //% "quality of lossy formats, 0 to 100 (default 80)"
    { "--quality Q", QT_TRID_NOOP("CliHelpQuality") },
    //% "drop EXIF, GPS, IPTC and XMP metadata (kept by default; the colour profile is always "
    //% "kept)"
    { "--strip", QT_TRID_NOOP("CliHelpStrip") },
    //% "keep the metadata but remove the location and personal data: GPS, serial numbers, "
    //% "camera maker notes, owner, artist and creator names, XMP and IPTC places; dates, "
    //% "exposure, camera and lens model and copyright stay (a file named \"gps\" right after "
    //% "--strip is written ./gps)"
    { "--strip gps\n--strip=gps", QT_TRID_NOOP("CliHelpStripGps") },
    //% "the largest file to write: the highest quality (up to --quality) whose output fits; "
    //% "500k and 2M count in KiB and MiB (1024), 500kB and 1.5MB in kB and MB (1000), a plain "
    //% "number in bytes. A file that does not fit even at the lowest quality fails, as does one "
    //% "in a format without a quality setting (PNG, TIFF...) that comes out larger"
    { "--max-size SIZE", QT_TRID_NOOP("CliHelpMaxSize") },
    //% "with --max-size: reduce a file that does not fit at the lowest quality further, by "
    //% "steps, until it fits"
    { "--shrink-to-fit", QT_TRID_NOOP("CliHelpShrinkToFit") },
    //% "copy a source as it is when it already is what would be written: same size, format and "
    //% "resolution, upright, and no metadata to remove"
    { "--skip-unchanged", QT_TRID_NOOP("CliHelpSkipUnchanged") },
    //% "when an output would be larger than its source of the same format, write the source "
    //% "itself instead: such an output is the source's file, unresized"
    { "--never-larger", QT_TRID_NOOP("CliHelpNeverLarger") },
    //% "the folder to write into (created when missing)"
    { "-o, --output DIR", QT_TRID_NOOP("CliHelpOutput") },
};

const HelpOption kNamingOptions[] = {
    //% "take only the images directly in each folder"
    { "--no-recursive", QT_TRID_NOOP("CliHelpNoRecursive") },
    //% "put everything into DIR instead of repeating each folder's sub-folders below it"
    { "--no-mirror", QT_TRID_NOOP("CliHelpNoMirror") },
    //% "replace existing files of the same name (the replaced files go to the Trash)"
    { "--overwrite", QT_TRID_NOOP("CliHelpOverwrite") },
    //% "name every output TEXT (with a number)"
    { "--name TEXT", QT_TRID_NOOP("CliHelpName") },
    //% "put TEXT before each source's name"
    { "--prefix TEXT", QT_TRID_NOOP("CliHelpPrefix") },
    //% "put TEXT after each source's name"
    { "--suffix TEXT", QT_TRID_NOOP("CliHelpSuffix") },
    //% "before, after or none: where the running number goes (default after when --name, "
    //% "--prefix or --suffix is given)"
    { "--number POS", QT_TRID_NOOP("CliHelpNumber") },
    //% "pad numbers with zeros to N + 1 digits (0 to 9)"
    { "--zeros N", QT_TRID_NOOP("CliHelpZeros") },
    //% "first number (default 1)"
    { "--start N", QT_TRID_NOOP("CliHelpStart") },
    //% "give each output its source's modification time"
    { "--keep-dates", QT_TRID_NOOP("CliHelpKeepDates") },
};

const HelpOption kRunOptions[] = {
    //% "convert N files at once (default: one a core)"
    { "--jobs N", QT_TRID_NOOP("CliHelpJobs") },
    //% "print where each file would go, and write nothing"
    { "--dry-run", QT_TRID_NOOP("CliHelpDryRun") },
    //% "print one JSON summary of what was written, failed and skipped (in English, for "
    //% "programs)"
    { "--json", QT_TRID_NOOP("CliHelpJson") },
    //% "also convert the files and folders named in FILE, one a line (- reads them from the "
    //% "standard input), in its place among the PATHs"
    { "--files-from FILE", QT_TRID_NOOP("CliHelpFilesFrom") },
    //% "the names of --files-from end with a NUL byte (as find -print0 writes them)"
    { "--null", QT_TRID_NOOP("CliHelpNull") },
    //% "decide the whole run (order, folders, final names and numbers) and write it to PLAN, "
    //% "one JSON line a source; convert nothing"
    { "--plan-out PLAN", QT_TRID_NOOP("CliHelpPlanOut") },
    //% "convert the sources of PLAN exactly as planned (with no -o, size or name options); "
    //% "outputs written by an earlier attempt, as recorded in PLAN.done/, are not done again"
    { "--plan PLAN", QT_TRID_NOOP("CliHelpPlan") },
    //% "convert only the sources at positions K, K+N, K+2N... (1 <= K <= N <= 1000000) of the "
    //% "plan, or of the run when there is no plan"
    { "--shard K/N", QT_TRID_NOOP("CliHelpShard") },
    //% "print the totals and every failure of the --json summaries REPORT..., of several tasks"
    { "--merge-reports", QT_TRID_NOOP("CliHelpMergeReports") },
    //% "undo the last run (or the run of JOURNAL): remove the files it wrote that are unchanged "
    //% "since, and put back from the Trash the files they replaced"
    { "--undo [JOURNAL]", QT_TRID_NOOP("CliHelpUndo") },
    //% "show this help"
    { "-h, --help", QT_TRID_NOOP("CliHelpHelp") },
    //% "show the version"
    { "--version", QT_TRID_NOOP("CliHelpVersion") },
};

// `text` in lines of at most `width` characters, broken at spaces (a longer word alone on its
// line); a line break in the text starts a new line. A no-break space holds its words together.
QStringList wrapped(const QString& text, int width)
{
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
                lines << line;
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        lines << line;
    }
    return lines;
}

QString paragraph(const QString& text)
{
    return wrapped(text, kHelpWidth).join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// A heading and its options: the syntax in the first column, the description wrapped beside it.
QString optionBlock(const QString& heading, const HelpOption* begin, const HelpOption* end)
{
    QString out = heading + QLatin1Char('\n');
    for (const HelpOption* option = begin; option != end; ++option) {
        const QStringList syntax = QString::fromLatin1(option->syntax).split(QLatin1Char('\n'));
        const QStringList description
            = wrapped(qtTrId(option->description), kHelpWidth - kHelpColumn);
        for (qsizetype i = 0; i < std::max(syntax.size(), description.size()); ++i) {
            const QString left = QStringLiteral("  ") + (i < syntax.size() ? syntax[i] : QString());
            const QString right = i < description.size() ? description[i] : QString();
            out += (right.isEmpty()
                           ? left
                           : left.leftJustified(kHelpColumn - 1) + QLatin1Char(' ') + right)
                + QLatin1Char('\n');
        }
    }
    return out;
}

template <size_t N> QString optionBlock(const QString& heading, const HelpOption (&options)[N])
{
    return optionBlock(heading, options, options + N);
}

} // namespace

std::string CommandLineUsage()
{
    //% "Usage:"
    const QString usage = qtTrId("CliHelpUsage");
    QString out = usage + QStringLiteral(" kestrane-resize [OPTIONS] -o DIR PATH...\n")
        + QString(usage.size() + 1, QLatin1Char(' '))
        + QStringLiteral("kestrane-resize --undo [JOURNAL]\n")
        + QString(usage.size() + 1, QLatin1Char(' '))
        + QStringLiteral("kestrane-resize [OPTIONS] -o DIR --plan-out PLAN PATH...\n")
        + QString(usage.size() + 1, QLatin1Char(' '))
        + QStringLiteral("kestrane-resize --plan PLAN [--shard K/N] [--jobs N] [--json]\n")
        + QString(usage.size() + 1, QLatin1Char(' '))
        + QStringLiteral("kestrane-resize --merge-reports [--json] REPORT...\n\n");
    //% "Resizes each image file, and the images in each folder PATH, into the folder DIR. "
    //% "Outputs keep their format and name unless the naming options say otherwise; an output "
    //% "written in another format gets that format's extension. A name that is taken gets a "
    //% "number (\"photo 1.jpg\"); nothing is replaced unless --overwrite."
    out += paragraph(qtTrId("CliHelpIntro")) + QLatin1Char('\n');
    //% "Size:"
    out += optionBlock(qtTrId("CliHelpSizeHeading"), kSizeOptions);
    //% "Output:"
    out += optionBlock(qtTrId("CliHelpOutputHeading"), kOutputOptions);
    //% "Folders and names:"
    out += optionBlock(qtTrId("CliHelpNamingHeading"), kNamingOptions);
    //% "Run:"
    out += optionBlock(qtTrId("CliHelpRunHeading"), kRunOptions);
    //% "Ctrl-C stops after the files in progress; a second Ctrl-C stops at once. No partial "
    //% "file is ever left behind."
    out += QLatin1Char('\n') + paragraph(qtTrId("CliHelpInterrupt")) + QLatin1Char('\n');
    //% "Exit status: 0 when every file was written, 1 when any failed (each failure is reported "
    //% "on stderr with its reason), 2 when the options are not usable. With --undo: 0 when "
    //% "everything was undone, 1 otherwise (each reason on stderr)."
    out += paragraph(qtTrId("CliHelpExitStatus")) + QLatin1Char('\n');
    //% "Examples:"
    out += qtTrId("CliHelpExamples") + QLatin1Char('\n');
    out += QStringLiteral(
        "  kestrane-resize --width 1920 --height 1920 -o small/ *.jpg\n"
        "  kestrane-resize --scale fit-width --width 50 --unit percent -o half/ scan.tif\n"
        "  kestrane-resize --width 2048 --height 2048 --prefix web_ -o web/ ~/Pictures/2026\n"
        "  kestrane-resize --scale cover-crop --width 10 --height 15 --unit cm --dpi 300 \\\n"
        "      --sharpen -o prints/ IMG_0001.JPG\n"
        "  kestrane-resize --size 2048:folder=web --size 320:suffix=_thumb -o out/ *.jpg\n");
    // No-break spaces keep words together on a line; on the terminal they are spaces.
    return out.replace(QChar(0x00A0), QLatin1Char(' ')).toStdString();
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

    options.rename.startNumber = 1;
    std::optional<std::string> name;
    std::optional<std::string> prefix;
    std::optional<std::string> suffix;
    std::optional<int32_t> numberPosition;
    bool widthGiven = false;
    bool heightGiven = false;
    bool sharpen = false;
    bool optionsEnded = false;
    bool shardGiven = false;
    std::vector<std::string> writingOptions; // every option but those a plan's run takes

    // A preset sets the resize options first, whatever its place among the arguments, so that
    // every other option overrides it. Several presets are several outputs, each the preset's
    // own size, into a sub-folder named after it unless --size outputs need no place.
    const std::vector<std::string> presets = presetArguments(arguments);
    std::vector<std::string> sizes;
    if (presets.size() > 1) {
        for (const std::string& preset : presets) {
            ImageResizeOptions presetResize;
            int32_t presetType = kImageTypeSameAsSource;
            if (!applyPreset(preset, presetResize, presetType, message))
                return false;
            SizeVariant variant;
            variant.name = preset;
            variant.controls = sizeControls(presetResize);
            variant.subfolder = preset;
            // The preset's format, unless --format says otherwise.
            if (presetType != kImageTypeSameAsSource)
                variant.outputType = presetType;
            options.variants.push_back(std::move(variant));
        }
    } else if (presets.size() == 1) {
        if (!applyPreset(presets.front(), resize, request.options.outputType, message))
            return false;
        widthGiven = resize.width > 0.0;
        heightGiven = resize.height > 0.0;
        sharpen = resize.sharpen;
    }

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
                //% "%1 needs a value"
                message = fillIn(qtTrId("CliNeedsValue"), { argument });
                return false;
            }
            out = arguments[++i];
            return true;
        };
        auto flag = [&]() {
            if (inlineValue) {
                //% "%1 takes no value"
                message = fillIn(qtTrId("CliTakesNoValue"), { argument });
                return false;
            }
            return true;
        };

        // What a plan holds may not be given again when it is carried out.
        if (argument != "--plan" && argument != "--shard" && argument != "--jobs"
            && argument != "--json")
            writingOptions.push_back(argument);

        std::string text;
        if (argument == "-h" || argument == "--help") {
            if (!flag())
                return false;
            options.showHelp = true;
        } else if (argument == "--version") {
            if (!flag())
                return false;
            options.showVersion = true;
        } else if (argument == "--list-presets") {
            if (!flag())
                return false;
            options.listPresets = true;
        } else if (argument == "--undo") {
            // The journal, when given, is the one path that follows (or --undo=JOURNAL).
            options.undo = true;
            if (inlineValue)
                options.files.emplace_back(*inlineValue);
        } else if (argument == "--files-from" || argument == "--plan-out" || argument == "--plan") {
            if (!value(text))
                return false;
            if (text.empty()) {
                message = fillIn(qtTrId("CliNeedsValue"), { argument });
                return false;
            }
            if (argument == "--files-from")
                options.nameLists.push_back({ options.files.size(), text });
            else
                (argument == "--plan" ? options.plan : options.planOut) = text;
        } else if (argument == "--shard") {
            if (!value(text))
                return false;
            const auto shard = ParseShard(text);
            if (!shard) {
                //% "--shard must be K/N, whole numbers with 1 <= K <= N <= 1000000, not \"%1\""
                message = fillIn(qtTrId("CliShardValue"), { text });
                return false;
            }
            options.shard = *shard;
            options.sharded = shardGiven = true;
        } else if (argument == "--null" || argument == "--merge-reports") {
            if (!flag())
                return false;
            (argument == "--null" ? options.nullSeparated : options.mergeReports) = true;
        } else if (argument == "--preset") {
            if (!value(text)) // applied before the loop
                return false;
        } else if (argument == "--size") {
            if (!value(text)) // read after the loop, with the final --scale and --unit
                return false;
            sizes.push_back(text);
        } else if (argument == "-o" || argument == "--output") {
            if (!value(text))
                return false;
            options.outputFolder = text;
        } else if (argument == "--scale") {
            if (!value(text))
                return false;
            const auto option = lookUp(kScaleNames, text);
            if (!option) {
                //% "unknown --scale \"%1\" (use fit-width, fit-height, fit, crop, stretch, "
                //% "cover or cover-crop)"
                message = fillIn(qtTrId("CliUnknownScale"), { text });
                return false;
            }
            resize.scaleOption = *option;
        } else if (argument == "--unit") {
            if (!value(text))
                return false;
            const auto unit = lookUp(kUnitNames, text);
            if (!unit) {
                //% "unknown --unit \"%1\" (use percent, px, in, cm, mm or pt)"
                message = fillIn(qtTrId("CliUnknownUnit"), { text });
                return false;
            }
            resize.sizeFormatType = *unit;
        } else if (argument == "--width" || argument == "--height") {
            if (!value(text))
                return false;
            const auto number = parseNumber(text);
            if (!number) {
                //% "%1 needs a number, not \"%2\""
                message = fillIn(qtTrId("CliNeedsNumber"), { argument, text });
                return false;
            }
            (argument == "--width" ? resize.width : resize.height) = *number;
            (argument == "--width" ? widthGiven : heightGiven) = true;
        } else if (argument == "--dpi") {
            if (!value(text))
                return false;
            const auto number = parseInteger(text);
            if (!number || *number < 1 || *number > kMaxResolution) {
                //% "%1 must be a whole number from %2 to %3, not \"%4\""
                message = fillIn(qtTrId("CliNeedsWholeNumber"),
                    { "--dpi", localNumber(1), localNumber(kMaxResolution), text });
                return false;
            }
            resize.resolution = *number;
        } else if (argument == "--format") {
            if (!value(text))
                return false;
            const auto type = OutputTypeForFormatName(text);
            if (!type) {
                //% "unknown --format \"%1\" (use keep, jpeg, png, webp, avif, jxl or tiff)"
                message = fillIn(qtTrId("CliUnknownFormat"), { text });
                return false;
            }
            request.options.outputType = *type;
            for (SizeVariant& variant : options.variants)
                variant.outputType.reset();
        } else if (argument == "--quality") {
            if (!value(text))
                return false;
            const auto number = parseNumber(text);
            if (!number || *number < 0.0 || *number > 100.0) {
                //% "%1 must be a number from %2 to %3, not \"%4\""
                message = fillIn(qtTrId("CliNeedsNumberInRange"),
                    { "--quality", localNumber(0), localNumber(100), text });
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
            // "--strip" alone drops all metadata; "--strip gps" only what is personal. A
            // following word other than exactly "gps" is a path, as it always was.
            std::string what = "all";
            if (inlineValue)
                what = *inlineValue;
            else if (i + 1 < arguments.size() && arguments[i + 1] == "gps")
                what = arguments[++i];
            if (what == "all") {
                request.options.preserveMetadata = false;
                request.options.removePersonalData = false;
            } else if (what == "gps") {
                request.options.preserveMetadata = true;
                request.options.removePersonalData = true;
            } else {
                //% "--strip takes gps or all, not \"%1\""
                message = fillIn(qtTrId("CliStripValue"), { what });
                return false;
            }
        } else if (argument == "--max-size") {
            if (!value(text))
                return false;
            const auto bytes = ParseByteSize(withDecimalPoint(text));
            if (!bytes) {
                //% "--max-size must be a file size such as 500k, 2M, 1.5MB or 200000, not \"%1\""
                message = fillIn(qtTrId("CliMaxSizeValue"), { text });
                return false;
            }
            request.options.maxFileBytes = *bytes;
        } else if (argument == "--shrink-to-fit" || argument == "--skip-unchanged"
            || argument == "--never-larger") {
            if (!flag())
                return false;
            if (argument == "--shrink-to-fit")
                request.options.shrinkToFitFileBytes = true;
            else if (argument == "--skip-unchanged")
                request.options.copyUnchanged = true;
            else
                request.options.neverLarger = true;
        } else if (argument == "--no-recursive" || argument == "--no-mirror"
            || argument == "--overwrite" || argument == "--keep-dates" || argument == "--dry-run"
            || argument == "--json") {
            if (!flag())
                return false;
            if (argument == "--no-recursive")
                options.recursive = false;
            else if (argument == "--no-mirror")
                options.mirror = false;
            else if (argument == "--overwrite")
                options.overwrite = true;
            else if (argument == "--keep-dates")
                options.keepDates = true;
            else if (argument == "--dry-run")
                options.dryRun = true;
            else
                options.json = true;
        } else if (argument == "--name" || argument == "--prefix" || argument == "--suffix") {
            if (!value(text))
                return false;
            if (argument == "--name") {
                name = text;
            } else if (argument == "--prefix") {
                prefix = text;
            } else {
                suffix = text;
            }
        } else if (argument == "--number") {
            if (!value(text))
                return false;
            const auto position = lookUp(kNumberPositions, text);
            if (!position) {
                //% "unknown --number \"%1\" (use before, after or none)"
                message = fillIn(qtTrId("CliUnknownNumber"), { text });
                return false;
            }
            numberPosition = *position;
        } else if (argument == "--zeros" || argument == "--start" || argument == "--jobs") {
            if (!value(text))
                return false;
            const auto number = parseInteger(text);
            const int64_t low = argument == "--jobs" ? 1 : 0;
            const int64_t high = argument == "--zeros" ? 9 : argument == "--jobs" ? 64 : 2147483647;
            if (!number || *number < low || *number > high) {
                message = fillIn(qtTrId("CliNeedsWholeNumber"),
                    { argument, localNumber(low), localNumber(high), text });
                return false;
            }
            if (argument == "--zeros")
                options.rename.leadingZeros = *number;
            else if (argument == "--start")
                options.rename.startNumber = *number;
            else
                options.jobs = static_cast<size_t>(*number);
        } else {
            //% "unknown option %1"
            message = fillIn(qtTrId("CliUnknownOption"), { argument });
            return false;
        }
    }

    if (options.showHelp || options.showVersion || options.listPresets)
        return true;
    if (options.mergeReports) {
        const bool alone = options.plan.empty() && !shardGiven && !options.jobs
            && std::all_of(writingOptions.begin(), writingOptions.end(),
                [](const std::string& other) { return other == "--merge-reports"; });
        if (!alone) {
            //% "--merge-reports takes only --json and the reports"
            message = fillIn(qtTrId("CliMergeAlone"), {});
            return false;
        }
        if (options.files.empty()) {
            //% "--merge-reports needs one report at least"
            message = fillIn(qtTrId("CliMergeNoReports"), {});
            return false;
        }
        return true;
    }
    if (!options.plan.empty()) {
        if (!writingOptions.empty() || !options.files.empty()) {
            //% "%1 cannot go with --plan: the plan says what to write (only --shard, --jobs "
            //% "and --json may be given)"
            message = fillIn(qtTrId("CliPlanHoldsOptions"),
                { writingOptions.empty() ? options.files.front().string()
                                         : writingOptions.front() });
            return false;
        }
        return true;
    }
    if (options.nullSeparated && options.nameLists.empty()) {
        //% "--null goes with --files-from"
        message = fillIn(qtTrId("CliNullNeedsFilesFrom"), {});
        return false;
    }
    if (!options.planOut.empty() && (shardGiven || options.dryRun || options.undo)) {
        //% "--plan-out cannot go with --shard, --dry-run or --undo"
        message = fillIn(qtTrId("CliPlanOutAlone"), {});
        return false;
    }
    if (options.undo) {
        if (options.files.size() > 1) {
            //% "--undo takes one journal at most"
            message = fillIn(qtTrId("CliUndoOneJournal"), {});
            return false;
        }
        if (!options.files.empty()) {
            options.undoJournal = options.files.front();
            options.files.clear();
        }
        return true;
    }

    if (request.options.shrinkToFitFileBytes && request.options.maxFileBytes == 0) {
        //% "--shrink-to-fit needs --max-size"
        message = fillIn(qtTrId("CliShrinkNeedsMaxSize"), {});
        return false;
    }

    // Naming: a new name, or a prefix and suffix around the source's name, each numbered after
    // it unless told otherwise; neither keeps the source's name.
    if (name && (prefix || suffix)) {
        //% "--name cannot go with --prefix or --suffix"
        message = fillIn(qtTrId("CliNameWithPrefix"), {});
        return false;
    }
    if (name) {
        options.rename.nameType = NameTypeNew;
        options.rename.firstText = *name;
    } else if (prefix || suffix) {
        options.rename.nameType = NameTypePrefixSuffix;
        options.rename.firstText = prefix.value_or("");
        options.rename.suffix = suffix.value_or("");
    } else if (numberPosition && *numberPosition != NumberTypeNone) {
        // Numbers alone: around the source's own name.
        options.rename.nameType = NameTypePrefixSuffix;
    }
    options.rename.numberType = numberPosition.value_or(NumberTypeAfter);
    // The window makes the same check, with the same reasons.
    if (const auto problem = CheckRenameSettings(options.rename)) {
        const char* option = problem->text == RenameText::Name ? "--name"
            : problem->text == RenameText::Prefix              ? "--prefix"
                                                               : "--suffix";
        //% "%1: %2"
        message = fillIn(qtTrId("CliRenameRefused"), { option, ReasonBytes(problem->reason) });
        return false;
    }

    int32_t option = resize.scaleOption;
    resize.keepProportions = option != kScaleCrop && option != kScaleStretch;
    // Stretching distorts; sharpening it would only exaggerate the distortion.
    resize.sharpen = sharpen && option != kScaleStretch;
    if (!usesWidth(option))
        resize.width = 0.0;
    if (!usesHeight(option))
        resize.height = 0.0;

    // Several sizes: each --size after the presets. With two or more outputs each goes to a
    // place of its own, by default a sub-folder named after it.
    for (const std::string& spec : sizes) {
        SizeVariant variant;
        if (!parseSize(spec, resize, variant, message))
            return false;
        options.variants.push_back(std::move(variant));
    }
    if (options.variants.size() > 1) {
        for (SizeVariant& variant : options.variants) {
            if (variant.subfolder.empty() && variant.suffix.empty())
                variant.subfolder = variant.name;
        }
    }
    if (const std::string refusal = CheckSizeVariants(options.variants); !refusal.empty()) {
        message = ReasonBytes(refusal);
        return false;
    }
    if (!options.variants.empty()) {
        // The run's own size is the first output's, so that the shared options are checked.
        ImageConversion first {};
        SilentOptionsHost silent;
        IsConversionOptionsValid(&first, options.variants.front().controls, silent);
        resize = first.resize;
        option = resize.scaleOption;
        widthGiven = heightGiven = true;
    }

    if (usesWidth(option) && (!widthGiven || !(resize.width > 0.0))) {
        if (widthGiven)
            //% "the width must be above 0"
            message = fillIn(qtTrId("CliWidthNotAboveZero"), {});
        else
            //% "--width is missing"
            message = fillIn(qtTrId("CliWidthMissing"), {});
        return false;
    }
    if (usesHeight(option) && (!heightGiven || !(resize.height > 0.0))) {
        if (heightGiven)
            //% "the height must be above 0"
            message = fillIn(qtTrId("CliHeightNotAboveZero"), {});
        else
            //% "--height is missing"
            message = fillIn(qtTrId("CliHeightMissing"), {});
        return false;
    }
    if (options.outputFolder.empty()) {
        //% "-o DIR is missing: name the folder to write into"
        message = fillIn(qtTrId("CliOutputMissing"), {});
        return false;
    }
    if (options.files.empty() && options.nameLists.empty()) {
        //% "no files to convert"
        message = fillIn(qtTrId("CliNoFiles"), {});
        return false;
    }
    return true;
}

namespace {

// Ctrl-C: the first asks the run to stop after the files in progress (workers ignore it and
// finish the file they hold); the second stops at once: the pool kills the workers, the files in
// progress fail, and their temporary files are removed before the summary and the exit. A
// termination or hang-up signal stops at once too.
std::atomic<int> g_interrupts { 0 };
std::atomic<WorkerPool*> g_pool { nullptr };
std::atomic<int> g_stops { 0 };

// The notice of the first Ctrl-C, in the user's language: made before the handler is installed,
// as a signal handler may not translate or allocate.
std::string g_interruptNotice;

void onInterrupt(int signal)
{
    const int earlier = signal == SIGINT ? g_interrupts.fetch_add(1) : g_interrupts.fetch_add(2);
    if (signal == SIGINT && earlier == 0) {
        [[maybe_unused]] const ssize_t written
            = ::write(STDERR_FILENO, g_interruptNotice.data(), g_interruptNotice.size());
        return;
    }
    // A main thread held elsewhere (a folder on a dead network mount) never sees the stop: when
    // it was asked for twice already, the next signal ends the process.
    if (g_stops.fetch_add(1) >= 2)
        ::_exit(1);
    if (WorkerPool* pool = g_pool.load())
        pool->stopNow();
}

// Clears g_pool before the pool it names is destroyed.
struct PoolForSignals {
    explicit PoolForSignals(WorkerPool& pool) { g_pool.store(&pool); }
    ~PoolForSignals() { g_pool.store(nullptr); }
    PoolForSignals(const PoolForSignals&) = delete;
    PoolForSignals& operator=(const PoolForSignals&) = delete;
};

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0 when it is not one
// (a stray byte, an overlong form, a surrogate, a value past U+10FFFF, a cut sequence).
size_t utf8Sequence(std::string_view text)
{
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        low = first == 0xE0 ? 0xA0 : 0x80;
        high = first == 0xED ? 0x9F : 0xBF;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    }
    return length;
}

bool isUtf8(std::string_view text)
{
    while (!text.empty()) {
        const size_t length = utf8Sequence(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string base64(std::string_view bytes)
{
    static constexpr char kDigits[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            group |= static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    }
    return out;
}

// A JSON string of any bytes: valid UTF-8 as it is, every byte of an ill-formed sequence as
// U+FFFD, control characters escaped.
std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    while (!text.empty()) {
        const size_t length = utf8Sequence(text);
        if (length == 0) {
            out += "\\uFFFD";
            text.remove_prefix(1);
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[0]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out.append(text.data(), length);
        }
        text.remove_prefix(length);
    }
    return out + "\"";
}

// `"key": "name"`, followed by `"key_bytes": "<base64>"` when the name is not UTF-8, so that
// its exact bytes can be recovered.
// The members that say how a written file came to be: its size, its origin, and the quality a
// target file size chose.
std::string jsonOutcome(const ConversionOutcome& outcome)
{
    const char* origin = outcome.origin == kOutputSourceUnchanged ? "source-unchanged"
        : outcome.origin == kOutputSourceSmaller                  ? "source-smaller"
                                                                  : "encoded";
    std::string out
        = ", \"bytes\": " + std::to_string(outcome.bytes) + ", \"origin\": \"" + origin + "\"";
    if (outcome.quality > 0)
        out += ", \"quality\": " + std::to_string(outcome.quality);
    return out;
}

std::string jsonName(const std::string& key, const std::filesystem::path& path)
{
    const std::string& name = path.native();
    std::string out = jsonString(key) + ": " + jsonString(name);
    if (!isUtf8(name))
        out += ", " + jsonString(key + "_bytes") + ": " + jsonString(base64(name));
    return out;
}

// A failure as the user reads it: `FILE: reason`, and the library's words indented below.
void printFailure(const FileFailure& failure)
{
    const std::string reason = ReasonBytes(failure.reason);
    if (failure.variant.empty())
        //% "%1: %2"
        std::cerr << fillIn(qtTrId("CliFailureLine"), { failure.source.string(), reason }) << "\n";
    else
        //% "%1 [%2]: %3"
        std::cerr << fillIn(
            qtTrId("CliFailureLineOfSize"), { failure.source.string(), failure.variant, reason })
                  << "\n";
    if (!failure.details.empty())
        std::cerr << "    " << failure.details << "\n";
}

// The command line's side of adding and converting: a progress bar on a terminal, Ctrl-C as
// Cancel, the settings from the options.
class CommandLineHost : public AddHost, public RunHost {
public:
    explicit CommandLineHost(const CommandLineOptions& options)
        : m_options(options)
        , m_bar(!options.json && ::isatty(STDERR_FILENO))
    {
    }

    // Adding. Both the walk and the run stop on Ctrl-C (isCancelled below).
    void beginAdding(int64_t) override { }
    void itemFound() override { }
    void imageAdded() override { }
    void endAdding() override { }
    void itemSkipped(const std::filesystem::path& file) override { skipped.push_back(file); }
    void itemFailed(const std::filesystem::path& item, const std::string& reason) override
    {
        failed.push_back(MakeFileFailure(item, {}, reason));
    }

    // Options: already checked when the arguments were read.
    int showAlertSheet(const OptionAlert&) override { return kAlertDefaultButton; }
    void clearField(OptionField) override { }
    void focusField(OptionField) override { }
    ConversionControlsSnapshot conversionControls() override
    {
        const ImageConversion& r = m_options.request;
        ConversionControlsSnapshot c;
        c.outputType = r.options.outputType;
        c.qualitySliderValue = r.options.quality;
        c.qualitySliderMaximum = 1.0;
        c.preserveMetadata = r.options.preserveMetadata;
        c.removePersonalData = r.options.removePersonalData;
        c.maxFileBytes = r.options.maxFileBytes;
        c.shrinkToFitFileBytes = r.options.shrinkToFitFileBytes;
        c.copyUnchanged = r.options.copyUnchanged;
        c.neverLarger = r.options.neverLarger;
        c.currentScaleOption = r.resize.scaleOption;
        c.widthValue = r.resize.width;
        c.heightValue = r.resize.height;
        c.resample = r.resize.resample;
        c.upsample = r.resize.upsample;
        c.sizeFormatType = r.resize.sizeFormatType;
        c.sharpen = r.resize.sharpen;
        c.resolutionEnabled = c.resolutionOn = r.resize.resolution > 0;
        c.resolutionValue = r.resize.resolution;
        return c;
    }
    RenameSettings renameSettings() override { return m_options.rename; }
    bool maintainDirectory() override { return m_options.mirror; }
    // A folder given here keeps its tree even when it holds one image; a file given alone has no
    // folder to keep and goes straight into the destination anyway.
    bool singleImageIntoDestination() override { return false; }
    bool overwriteExisting() override { return m_options.overwrite; }
    bool preserveCreationDate() override { return m_options.keepDates; }
    bool preserveModificationDate() override { return m_options.keepDates; }

    // Progress.
    void beginProgress(int64_t files) override { m_total = files; }
    void changeProgressStatus(int code, int64_t index, const std::string& fileName) override
    {
        if (!m_bar || code == kRunStatusFileEnded)
            return;
        if (code == kRunStatusEnded) {
            std::fprintf(stderr, "\r\033[K");
            return;
        }
        constexpr int kWidth = 30;
        const int filled
            = m_total > 0 ? static_cast<int>(kWidth * (index > 0 ? index - 1 : 0) / m_total) : 0;
        std::fprintf(stderr, "\r\033[K[%s%s] %lld/%lld %s", std::string(filled, '#').c_str(),
            std::string(kWidth - filled, ' ').c_str(), static_cast<long long>(index),
            static_cast<long long>(m_total), fileName.c_str());
        std::fflush(stderr);
    }
    void endProgress() override { }
    bool isCancelled() override { return g_interrupts.load() > 0; }
    void clearCancel() override { }
    void runCompleted(const RunReport&) override { }
    std::filesystem::path journalFolder() override { return RunJournal::defaultFolder(); }

    std::vector<std::filesystem::path> skipped;
    std::vector<FileFailure> failed; // files and folders that could not be read while adding

private:
    const CommandLineOptions& m_options;
    bool m_bar;
    int64_t m_total = 0;
};

} // namespace

namespace {

// --undo: the run of the journal given, else of the newest one.
int undoRun(std::filesystem::path journal)
{
    if (journal.empty()) {
        const std::filesystem::path folder = RunJournal::defaultFolder();
        journal = NewestJournal(folder);
        if (journal.empty()) {
            //% "kestrane-resize: there is no run to undo (no journal in %1)"
            std::cerr << fillIn(qtTrId("CliNoRunToUndo"), { folder.string() }) << "\n";
            return kExitSomeFailed;
        }
    }
    const UndoSummary summary = UndoRun(journal);
    //% "Undoing %1"
    std::cout << fillIn(qtTrId("CliUndoing"), { journal.string() }) << "\n";
    const std::vector<std::string> lines = UndoLines(summary);
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        std::cerr << lines[i] << "\n";
    if (summary.complete())
        std::cout << lines.back() << "\n";
    else if (!lines.empty())
        //% "kestrane-resize: %1"
        std::cerr << fillIn(qtTrId("CliProgramMessage"), { lines.back() }) << "\n";
    return summary.complete() ? kExitAllWritten : kExitSomeFailed;
}

// The end of a run: every failure on stderr, the outputs copied from their sources, the JSON
// summary when asked for, and the exit status. `share`: the report of a plan's share, whose
// outputs written by an earlier attempt are listed, and whose failures name their output.
int finishRun(const CommandLineOptions& options, const RunReport& report,
    const std::vector<FileFailure>& refused, const std::vector<std::filesystem::path>& skipped,
    const PlanRunReport* share)
{
    const bool withSources = !options.variants.empty() || share;
    const bool interrupted = g_interrupts.load() > 0;
    std::vector<FileFailure> allFailures = refused;
    allFailures.insert(allFailures.end(), report.failures.begin(), report.failures.end());
    // Failures go to stderr in every case; the JSON summary repeats them.
    for (const auto& failure : allFailures)
        printFailure(failure);
    // Outputs that are their source's own bytes say so: they were not resized.
    for (size_t i = 0; !options.json && i < report.outcomes.size() && i < report.outputs.size();
         ++i) {
        const int32_t origin = report.outcomes[i].origin;
        if (origin == kOutputSourceUnchanged)
            //% "%1: copied from its source, which already was what was asked for"
            std::cout << fillIn(qtTrId("CliCopiedUnchanged"), { report.outputs[i].string() })
                      << "\n";
        else if (origin == kOutputSourceSmaller)
            //% "%1: copied from its source, unresized: the resized output was larger"
            std::cout << fillIn(qtTrId("CliCopiedSmaller"), { report.outputs[i].string() }) << "\n";
    }
    if (options.json) {
        std::cout << "{\n  \"written\": [";
        for (size_t i = 0; i < report.outputs.size(); ++i) {
            std::cout << (i ? ", " : "") << "{" << jsonName("file", report.outputs[i]);
            if (i < report.outcomes.size())
                std::cout << jsonOutcome(report.outcomes[i]);
            if (withSources && i < report.outputSources.size()) {
                std::cout << ", " << jsonName("source", report.outputSources[i]);
                if (!options.variants.empty() || !report.outputVariants[i].empty())
                    std::cout << ", \"size\": " << jsonString(report.outputVariants[i]);
            }
            std::cout << "}";
        }
        std::cout << "],\n  \"failed\": [";
        for (size_t i = 0; i < allFailures.size(); ++i) {
            std::cout << (i ? ", " : "") << "{" << jsonName("source", allFailures[i].source)
                      << ", \"reason\": " << jsonString(allFailures[i].reason)
                      << ", \"details\": " << jsonString(allFailures[i].details);
            if (!allFailures[i].variant.empty())
                std::cout << ", \"size\": " << jsonString(allFailures[i].variant);
            if (share && !allFailures[i].destination.empty())
                std::cout << ", " << jsonName("file", allFailures[i].destination);
            std::cout << "}";
        }
        std::cout << "],\n  \"skipped\": [";
        for (size_t i = 0; i < skipped.size(); ++i)
            std::cout << (i ? ", " : "") << "{" << jsonName("file", skipped[i]) << "}";
        if (share) {
            std::cout << "],\n  \"done_before\": [";
            for (size_t i = 0; i < share->doneBefore.size(); ++i) {
                std::cout << (i ? ", " : "") << "{" << jsonName("file", share->doneBefore[i])
                          << ", " << jsonName("source", share->doneBeforeSources[i]);
                if (!share->doneBeforeVariants[i].empty())
                    std::cout << ", \"size\": " << jsonString(share->doneBeforeVariants[i]);
                std::cout << "}";
            }
        }
        std::cout << "],\n  \"cancelled\": "
                  << (report.cancelled || interrupted ? "true" : "false");
        if (share) {
            std::cout << ",\n  \"shard\": \"" << options.shard.index << "/" << options.shard.count
                      << "\",\n  \"started_ns\": " << share->startedNs;
        }
        std::cout << "\n}\n";
    }
    // The run went on without a way to undo it; what it replaced is in the Trash all the same.
    if (!report.journalError.empty())
        //% "kestrane-resize: warning: %1"
        std::cerr << fillIn(qtTrId("CliWarning"), { ReasonBytes(report.journalError) }) << "\n";
    if (report.cancelled || interrupted)
        //% "kestrane-resize: cancelled; %1 written"
        std::cerr << fillIn(qtTrId("CliCancelled"), { localNumber(report.written) }) << "\n";
    return allFailures.empty() && !report.cancelled && !interrupted ? kExitAllWritten
                                                                    : kExitSomeFailed;
}

size_t jobCount(const CommandLineOptions& options)
{
    return options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
}

void installInterruptHandlers()
{
    struct sigaction action { };
    action.sa_handler = onInterrupt;
    // Calls in progress go on (reading a folder, waiting for a worker); the flags say the rest.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    //% "kestrane-resize: stopping after the files in progress (Ctrl-C again to stop at once)"
    g_interruptNotice = "\n" + fillIn(qtTrId("CliStopping"), {}) + "\n";
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
        ::sigaction(signal, &action, nullptr);
}

// The names of the --files-from lists, each in place of its option among the paths.
bool readNameLists(CommandLineOptions& options)
{
    for (auto list = options.nameLists.rbegin(); list != options.nameLists.rend(); ++list) {
        std::vector<std::filesystem::path> names;
        std::string reason;
        bool ok = false;
        if (list->list == "-") {
            ok = ReadNameList(std::cin, options.nullSeparated, names, reason);
        } else {
            std::error_code ec;
            std::ifstream in(list->list, std::ios::binary);
            if (!in)
                reason = CouldNotBeRead(errno);
            else if (std::filesystem::is_directory(list->list, ec))
                reason = CouldNotBeRead(EISDIR);
            else
                ok = ReadNameList(in, options.nullSeparated, names, reason);
        }
        if (!ok) {
            //% "kestrane-resize: cannot read the list of files %1: %2"
            std::cerr << fillIn(
                qtTrId("CliCannotReadList"), { list->list.string(), ReasonBytes(reason) })
                      << "\n";
            return false;
        }
        const auto at = options.files.begin()
            + static_cast<std::ptrdiff_t>(std::min(list->at, options.files.size()));
        options.files.insert(at, names.begin(), names.end());
    }
    if (options.files.empty()) {
        std::cerr << fillIn(qtTrId("CliProgramMessage"), { fillIn(qtTrId("CliNoFiles"), {}) })
                  << "\n";
        return false;
    }
    return true;
}

// --plan-out: the plan written, nothing converted.
int writePlan(const std::filesystem::path& file, const PlanHeader& header,
    const std::vector<PlanEntry>& entries, const std::vector<FileFailure>& refused)
{
    std::string reason;
    if (!WritePlan(file, header, entries, &reason)) {
        //% "kestrane-resize: cannot write the plan %1: %2"
        std::cerr << fillIn(qtTrId("CliCannotWritePlan"), { file.string(), ReasonBytes(reason) })
                  << "\n";
        return kExitSomeFailed;
    }
    for (const auto& failure : refused)
        printFailure(failure);
    size_t outputs = 0;
    for (const PlanEntry& entry : entries)
        outputs += entry.outputs.size();
    //% "%1: %2 sources, %3 outputs planned"
    std::cout << fillIn(qtTrId("CliPlanWritten"),
        { file.string(), localNumber(static_cast<int64_t>(entries.size())),
            localNumber(static_cast<int64_t>(outputs)) })
              << "\n";
    return refused.empty() ? kExitAllWritten : kExitSomeFailed;
}

// The entries of a share converted as planned; `planFile` (absolute) keeps the records of what
// was written, when there is one.
int runShare(const CommandLineOptions& options, const PlanHeader& header,
    const std::vector<PlanEntry>& share, const std::filesystem::path& planFile, WorkerPool& pool,
    CommandLineHost& host, const std::vector<FileFailure>& refused)
{
    PlanRunHooks hooks;
    hooks.isCancelled = [&host] { return host.isCancelled(); };
    hooks.progress = [&host](int code, int64_t index, const std::string& name) {
        host.changeProgressStatus(code, index, name);
    };
    host.beginProgress(static_cast<int64_t>(share.size()));
    PlanRunReport report;
    std::string reason;
    if (g_interrupts.load() == 0
        && !ExecutePlan(header, share, planFile, options.shard, pool.converter(),
            pool.setConverter(), jobCount(options), hooks, report, &reason)) {
        std::cerr << fillIn(qtTrId("CliProgramMessage"), { ReasonBytes(reason) }) << "\n";
        return kExitSomeFailed;
    }
    return finishRun(options, report.run, refused, {}, &report);
}

// --plan: this task's share of a plan.
int runPlan(const CommandLineOptions& options)
{
    PlanHeader header;
    std::vector<PlanEntry> share;
    std::string reason;
    if (!ReadPlan(options.plan, options.shard, header, share, &reason)) {
        std::cerr << fillIn(qtTrId("CliProgramMessage"), { ReasonBytes(reason) }) << "\n";
        return kExitUsage;
    }
    std::error_code ec;
    const std::filesystem::path planFile = std::filesystem::absolute(options.plan, ec);
    // The destination comes from the plan, a file that may have been passed around: the task
    // says where it writes.
    //% "kestrane-resize: share %1 of %2, into %3"
    std::cerr << fillIn(qtTrId("CliPlanShareInto"),
        { std::to_string(options.shard.index) + "/" + std::to_string(options.shard.count),
            planFile.string(), header.destination.string() })
              << "\n";
    WorkerPool pool(jobCount(options), FileTimeLimit());
    const PoolForSignals poolForSignals(pool);
    installInterruptHandlers();
    CommandLineHost host(options);
    return runShare(options, header, share, planFile, pool, host, {});
}

// The JSON summary of a run, read whole; a file above 1 GiB is refused.
bool readReport(const std::filesystem::path& file, QJsonObject& report, std::string& reason)
{
    constexpr qint64 kMaxReport = qint64(1) << 30;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        reason = CouldNotBeRead(errno);
        return false;
    }
    QByteArray bytes;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, in.gcount());
        if (bytes.size() > kMaxReport) {
            reason = "it is larger than 1 GiB";
            return false;
        }
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject object = document.object();
    if (error.error != QJsonParseError::NoError || !document.isObject()
        || !object.value("written").isArray() || !object.value("failed").isArray()
        || !object.value("skipped").isArray() || !object.value("cancelled").isBool()
        || (object.contains("done_before") && !object.value("done_before").isArray())) {
        reason = "it is not a --json summary of kestrane-resize";
        return false;
    }
    // A share's summary names its share; one that cannot be read would be taken for a run of
    // its own, and the run called complete without the share's others.
    if (const QJsonValue shard = object.value("shard"); !shard.isUndefined()
        && (!shard.isString() || !ParseShard(shard.toString().toStdString()))) {
        reason = "its shard " + JsonText(shard)
            + " is not K/N, whole numbers with 1 <= K <= N <= " + std::to_string(kMaxShards);
        return false;
    }
    report = object;
    return true;
}

// A name of a summary: its exact bytes when they were given in base64.
std::string reportName(const QJsonObject& object, const QString& key)
{
    std::filesystem::path name;
    if (GetJsonName(object, key, name))
        return name.string();
    return object.value(key).toString().toStdString();
}

// --merge-reports: the totals of several runs' summaries, and every failure.
int mergeReports(const CommandLineOptions& options)
{
    QJsonArray written;
    QJsonArray failed;
    QJsonArray skipped;
    QJsonArray doneBefore;
    int64_t cancelledTasks = 0;
    std::vector<QJsonObject> reports;
    for (const std::filesystem::path& file : options.files) {
        QJsonObject report;
        std::string reason;
        if (!readReport(file, report, reason)) {
            //% "kestrane-resize: cannot read the report %1: %2"
            std::cerr << fillIn(
                qtTrId("CliCannotReadReport"), { file.string(), ReasonBytes(reason) })
                      << "\n";
            return kExitUsage;
        }
        for (const QJsonValue& value : report.value("written").toArray())
            written.append(value);
        for (const QJsonValue& value : report.value("failed").toArray())
            failed.append(value);
        for (const QJsonValue& value : report.value("skipped").toArray())
            skipped.append(value);
        for (const QJsonValue& value : report.value("done_before").toArray())
            doneBefore.append(value);
        cancelledTasks += report.value("cancelled").toBool();
        reports.push_back(report);
    }
    // A task that failed an output, or was stopped in the middle of it, and was run again: when
    // a report of a later attempt has that output as written or written before, the failure is
    // not one of the run's. Shares' reports say when they began (attempts of a share follow one
    // another, far apart next to the clocks' differences); of a report that does not, any other
    // report's success counts. Failures of plan shares name their output; other runs' are
    // matched by source and size.
    struct Made {
        int64_t latest = INT64_MIN; // the latest start of a report with the output done
        bool undated = false; // a report without a start has it done
    };
    std::map<std::string, Made> outputsMade;
    std::map<std::pair<std::string, QString>, Made> sourcesMade;
    const auto started = [](const QJsonObject& report) -> std::optional<int64_t> {
        if (!report.value("started_ns").isDouble())
            return std::nullopt;
        return report.value("started_ns").toInteger();
    };
    const auto note = [](Made& made, std::optional<int64_t> when) {
        if (when)
            made.latest = std::max(made.latest, *when);
        else
            made.undated = true;
    };
    for (const QJsonObject& report : reports) {
        for (const char* list : { "written", "done_before" }) {
            for (const QJsonValue& value : report.value(list).toArray()) {
                const QJsonObject made = value.toObject();
                note(outputsMade[reportName(made, "file")], started(report));
                if (made.contains("source"))
                    note(sourcesMade[{ reportName(made, "source"), made.value("size").toString() }],
                        started(report));
            }
        }
    }
    QJsonArray retried;
    QJsonArray stillFailed;
    for (const QJsonObject& report : reports) {
        const std::optional<int64_t> when = started(report);
        for (const QJsonValue& value : report.value("failed").toArray()) {
            const QJsonObject failure = value.toObject();
            std::optional<Made> made;
            if (failure.contains("file")) {
                if (const auto found = outputsMade.find(reportName(failure, "file"));
                    found != outputsMade.end())
                    made = found->second;
            } else if (const auto found = sourcesMade.find(
                           { reportName(failure, "source"), failure.value("size").toString() });
                       found != sourcesMade.end()) {
                made = found->second;
            }
            const bool madeLater = made && (made->undated || !when || made->latest > *when);
            (madeLater ? retried : stillFailed).append(value);
        }
    }
    failed = stillFailed;
    for (const QJsonValue& value : failed) {
        const QJsonObject failure = value.toObject();
        std::cerr << fillIn(qtTrId("CliFailureLine"),
            { reportName(failure, "source"),
                ReasonBytes(failure.value("reason").toString().toStdString()) })
                  << "\n";
    }
    // Whether every share ran to its end: a share cancelled and never run again, or one with no
    // report, leaves the run unfinished though nothing failed.
    std::vector<TaskAttempt> attempts;
    for (size_t r = 0; r < reports.size(); ++r) {
        TaskAttempt attempt;
        attempt.shard = ParseShard(reports[r].value("shard").toString().toStdString());
        attempt.startedNs = started(reports[r]);
        attempt.cancelled = reports[r].value("cancelled").toBool();
        attempt.name = options.files[r].string();
        attempts.push_back(std::move(attempt));
    }
    constexpr size_t kNamedUnfinished = 20;
    const std::vector<std::string> unfinished = UnfinishedShares(attempts, kNamedUnfinished + 1);
    if (!unfinished.empty()) {
        std::string list;
        for (size_t i = 0; i < std::min(unfinished.size(), kNamedUnfinished); ++i)
            list += (i ? ", " : "") + unfinished[i];
        if (unfinished.size() > kNamedUnfinished)
            list += ", ...";
        //% "kestrane-resize: the run is not complete; not finished: %1"
        std::cerr << fillIn(qtTrId("CliMergedUnfinished"), { list }) << "\n";
    }
    if (options.json) {
        QJsonObject merged;
        merged.insert("written", written);
        merged.insert("failed", failed);
        merged.insert("skipped", skipped);
        merged.insert("done_before", doneBefore);
        merged.insert("retried", retried);
        merged.insert("cancelled", cancelledTasks > 0);
        merged.insert("cancelled_tasks", static_cast<qint64>(cancelledTasks));
        merged.insert("complete", unfinished.empty());
        QJsonArray notFinished;
        for (size_t i = 0; i < std::min(unfinished.size(), kNamedUnfinished); ++i)
            notFinished.append(QString::fromStdString(unfinished[i]));
        merged.insert("unfinished", notFinished);
        std::cout << QJsonDocument(merged).toJson(QJsonDocument::Indented).toStdString();
    } else {
        //% "%1 reports: %2 written, %3 written before, %4 skipped, %5 failed, %6 failed and "
        //% "written when run again, %7 cancelled tasks"
        std::cout << fillIn(qtTrId("CliMergedTotals"),
            { localNumber(static_cast<int64_t>(options.files.size())), localNumber(written.size()),
                localNumber(doneBefore.size()), localNumber(skipped.size()),
                localNumber(failed.size()), localNumber(retried.size()),
                localNumber(cancelledTasks) })
                  << "\n";
    }
    return failed.isEmpty() && unfinished.empty() ? kExitAllWritten : kExitSomeFailed;
}
} // namespace

bool ReadNameList(std::istream& in, bool nullSeparated, std::vector<std::filesystem::path>& names,
    std::string& reason)
{
    // A name longer than this cannot be a path on Linux (PATH_MAX is 4096 bytes).
    constexpr size_t kMaxName = 65536;
    const char end = nullSeparated ? '\0' : '\n';
    std::string name;
    // A list written on Windows ends its lines with CR LF: the CR is no part of the name.
    const auto takeName = [&] {
        if (!nullSeparated && !name.empty() && name.back() == '\r')
            name.pop_back();
        if (!name.empty())
            names.emplace_back(std::move(name));
        name.clear();
    };
    // The stream buffer's iterators report a read error by throwing.
    try {
        std::istreambuf_iterator<char> it(in);
        const std::istreambuf_iterator<char> last;
        for (; it != last; ++it) {
            const char c = *it;
            if (c == end) {
                takeName();
                continue;
            }
            if (c == '\0') {
                reason = "a name holds a NUL byte (use --null for names ended by NUL bytes)";
                return false;
            }
            if (name.size() >= kMaxName) {
                reason = "a name is longer than " + std::to_string(kMaxName) + " bytes";
                return false;
            }
            name += c;
        }
    } catch (const std::exception& error) {
        reason = std::string("the list cannot be read to its end: ") + error.what();
        return false;
    }
    if (in.bad()) {
        reason = "the list cannot be read to its end";
        return false;
    }
    takeName();
    return true;
}

int RunCommandLine(int argc, char** argv)
{
    // The settings' texts (a preset's quality title, say) come from the program's translation,
    // which needs an application object.
    int qtArgc = 1;
    const QCoreApplication application(qtArgc, argv);
    InstallTranslations();

    std::vector<std::string> arguments(argv + 1, argv + argc);
    CommandLineOptions options;
    std::string message;
    if (!ParseCommandLine(arguments, options, message)) {
        std::cerr << fillIn(qtTrId("CliProgramMessage"), { message })
                  << "\n"
                  //% "Try 'kestrane-resize --help'."
                  << fillIn(qtTrId("CliTryHelp"), {}) << "\n";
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
    if (options.listPresets) {
        for (const QString& name : ResizePresetNames())
            std::cout << name.toStdString() << "\n";
        return kExitAllWritten;
    }

    if (options.undo)
        return undoRun(options.undoJournal);
    if (options.mergeReports)
        return mergeReports(options);
    if (!options.plan.empty())
        return runPlan(options);
    if (!readNameLists(options))
        return kExitUsage;

    // Before the planning, which can take hours, not after it.
    if (std::string refusal; !options.planOut.empty() && !CanWritePlan(options.planOut, &refusal)) {
        std::cerr << fillIn(
            qtTrId("CliCannotWritePlan"), { options.planOut.string(), ReasonBytes(refusal) })
                  << "\n";
        return kExitUsage;
    }

    std::error_code ec;
    // A plan is written anywhere: its destination is made by the tasks that carry it out.
    const bool writes = !options.dryRun && options.planOut.empty();
    if (writes) {
        // A missing destination is made; one that cannot be made or written in is told once,
        // before anything is read, and not once for each file.
        std::filesystem::create_directories(options.outputFolder, ec);
        std::string problem = DestinationFolderProblem(options.outputFolder);
        std::error_code lookError;
        if (!problem.empty() && ec && !std::filesystem::exists(options.outputFolder, lookError))
            problem = "cannot create " + options.outputFolder.string() + ": " + ec.message();
        if (!problem.empty()) {
            std::cerr << fillIn(qtTrId("CliProgramMessage"), { ReasonBytes(problem) }) << "\n";
            return kExitUsage;
        }
    }
    const std::filesystem::path destination = std::filesystem::absolute(options.outputFolder, ec);
    // A plan into a folder of the system would be refused by every task.
    if (std::string refusal; !options.planOut.empty()
        && !(refusal = PlanDestinationRefusal(destination.lexically_normal())).empty()) {
        std::cerr << fillIn(
            qtTrId("CliCannotWritePlan"), { options.planOut.string(), ReasonBytes(refusal) })
                  << "\n";
        return kExitUsage;
    }

    const size_t jobs = jobCount(options);
    WorkerPool pool(jobs, FileTimeLimit());
    const PoolForSignals poolForSignals(pool);
    installInterruptHandlers();
    CommandLineHost host(options);

    // Files named on the command line must be images; what a folder holds besides images is
    // skipped quietly.
    std::vector<FileFailure> refused;
    std::vector<std::filesystem::path> paths;
    for (const auto& path : options.files) {
        const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
        const std::filesystem::file_status status = std::filesystem::status(absolute, ec);
        if (status.type() == std::filesystem::file_type::not_found) {
            refused.push_back(MakeFileFailure(path, {}, "the file does not exist"));
            continue;
        }
        // A path that cannot be looked at (no permission on a folder above it, longer than the
        // system allows) is a failure with the system's reason.
        if (ec) {
            refused.push_back(MakeFileFailure(path, {}, CouldNotBeRead(ec.value())));
            continue;
        }
        paths.push_back(absolute);
    }
    bool byWidth = true;
    std::vector<ImageListEntry> entries;
    {
        // One probe a worker at a time, ahead of the listing.
        ProbeAhead ahead(paths, options.recursive, pool.prober(), jobs);
        entries = CollectEntries(paths, options.recursive, std::nullopt, byWidth, host,
            [&ahead](const std::filesystem::path& file, ImageSourceInfo& info) {
                return ahead.probe(file, info);
            });
    }
    // A file named on the command line, or one whose name says it is an image, that cannot be
    // read is a failure with its reason; other files in the folders are skipped. Folders and files
    // that could not be read at all are failures too.
    refused.insert(refused.end(), host.failed.begin(), host.failed.end());
    std::vector<std::filesystem::path> skipped;
    for (const auto& file : host.skipped) {
        std::string extension = file.extension().string();
        if (!extension.empty())
            extension.erase(0, 1);
        const bool named = std::find(paths.begin(), paths.end(), file) != paths.end();
        const auto& imageTypes = ImageTypes();
        std::error_code sizeError;
        const bool looksLikeImage
            = std::find(imageTypes.begin(), imageTypes.end(), extension) != imageTypes.end()
            && std::filesystem::file_size(file, sizeError) > 0;
        if (!named && !looksLikeImage) {
            skipped.push_back(file);
            continue;
        }
        ImageSourceInfo info;
        pool.probe(file, info);
        refused.push_back(
            MakeFileFailure(file, {}, info.error.empty() ? "not an image file" : info.error));
    }
    host.skipped = std::move(skipped);

    // Two sizes that would write one file (a source named like another's suffixed output) are
    // refused before anything is written.
    auto plan = PlanRun(entries, destination, options.rename, options.request.options.outputType,
        options.mirror, options.overwrite, options.variants, host.singleImageIntoDestination());
    if (const std::string clash = VariantsWritingSameFile(plan); !clash.empty()) {
        //% "kestrane-resize: %1; give the sizes other folders or suffixes"
        std::cerr << fillIn(qtTrId("CliSizesClash"), { ReasonBytes(clash) }) << "\n";
        return kExitUsage;
    }
    if (!options.planOut.empty() || (options.sharded && !options.dryRun)) {
        PlanHeader header;
        header.destination = destination;
        header.controls = host.conversionControls();
        header.variants = options.variants;
        header.overwrite = options.overwrite;
        header.keepDates = options.keepDates;
        // The list and the run's plan are handed over to the plan's entries, so that a plan of
        // millions of sources holds each name once.
        entries = {};
        const std::vector<PlanEntry> planned
            = MakePlanEntries(std::move(plan), options.variants.size(), refused);
        if (!options.planOut.empty())
            return writePlan(options.planOut, header, planned, refused);
        // A share without a plan file: the run is planned here as it would be in one, and
        // this share of it converted.
        std::vector<PlanEntry> share;
        for (const PlanEntry& entry : planned) {
            if (options.shard.holds(entry.position))
                share.push_back(entry);
        }
        return runShare(options, header, share, {}, pool, host, refused);
    }
    if (options.dryRun) {
        for (size_t i = 0; i < plan.size(); ++i) {
            // With --shard, only the share's sources.
            if (!options.shard.holds(plan[i].input + 1))
                continue;
            std::cout << WithControlsShown(plan[i].source.native()) << " -> "
                      << WithControlsShown(plan[i].destination.native());
            if (!plan[i].variant.empty())
                std::cout << "  [" << WithControlsShown(plan[i].variant) << "]";
            if (plan[i].sameFileAs)
                //% "(same output as %1)"
                std::cout << "  "
                          << fillIn(qtTrId("CliPlanSameOutput"),
                                 { plan[*plan[i].sameFileAs].source.string() });
            if (plan[i].replacesSource)
                //% "(replaces its source)"
                std::cout << "  " << fillIn(qtTrId("CliPlanReplacesSource"), {});
            std::cout << "\n";
        }
        for (const auto& failure : refused)
            printFailure(failure);
        return refused.empty() ? kExitAllWritten : kExitSomeFailed;
    }

    RunReport report;
    // After a Ctrl-C no file is begun, not even a single one.
    if (!entries.empty() && g_interrupts.load() == 0)
        report = options.variants.empty()
            ? ConvertImage(entries, destination, host, pool.converter(), jobs)
            : ConvertImage(entries, destination, host, options.variants, pool.converter(),
                pool.setConverter(), jobs);
    return finishRun(options, report, refused, host.skipped, nullptr);
}
