// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include "FailureReason.h"
#include "PreferenceFile.h"
#include "RunJournal.h"
#include "ShellCommand.h"
#include "TestSupport.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vips/vips8>

// The process environment, read by BackgroundRun so that each spawned program inherits everything
// the test process has, after any extra variables a test adds.
extern char** environ;

namespace {

// One row of the parsing table: the arguments exactly as ParseCommandLine receives them, without
// the program name, and whether they must be accepted.
struct ParseCase {
    const char* name;
    std::vector<std::string> arguments;
    bool ok;
    const char* message; // part of the message when not ok
};

// Runs ParseCommandLine in this process, without starting the program, so each row checks only
// acceptance and the wording of a refusal. Every accepted row except "--help" and "--undo"
// supplies "-o" and at least one file.
TEST(CommandLine, ParsingAndValidation)
{
    // The rows show the bounds: --dpi refuses 0 and 3001, so its range starts above 0 and ends at
    // or below 3000; --quality refuses 101; a value may follow its option or come after "=";
    // "--undo" takes at most one journal and may take none.
    const ParseCase cases[] = {
        { "fit with both sizes", { "--width", "800", "--height", "600", "-o", "out", "a.jpg" },
            true, "" },
        { "values after =", { "--width=800", "--height=600", "--output=out", "a.jpg" }, true, "" },
        { "fit-width needs no height",
            { "--scale", "fit-width", "--width", "50", "--unit", "percent", "-o", "o", "a" }, true,
            "" },
        { "fit needs a height", { "--width", "800", "-o", "out", "a.jpg" }, false,
            "--height is missing" },
        { "zero width", { "--width", "0", "--height", "5", "-o", "out", "a.jpg" }, false,
            "above 0" },
        { "negative height", { "--width", "5", "--height", "-5", "-o", "out", "a.jpg" }, false,
            "above 0" },
        { "not a number", { "--width", "wide", "--height", "5", "-o", "o", "a" }, false,
            "needs a number" },
        { "resolution above 3000",
            { "--width", "5", "--height", "5", "--dpi", "3001", "-o", "o", "a" }, false, "--dpi" },
        { "resolution 0", { "--width", "5", "--height", "5", "--dpi", "0", "-o", "o", "a" }, false,
            "--dpi" },
        { "quality above 100",
            { "--width", "5", "--height", "5", "--quality", "101", "-o", "o", "a" }, false,
            "--quality" },
        { "unknown scale", { "--scale", "zoom", "--width", "5", "--height", "5", "-o", "o", "a" },
            false, "unknown --scale" },
        { "unknown unit", { "--unit", "furlong", "--width", "5", "--height", "5", "-o", "o", "a" },
            false, "unknown --unit" },
        { "unknown format", { "--format", "gif", "--width", "5", "--height", "5", "-o", "o", "a" },
            false, "unknown --format \"gif\" (use keep, jpeg, png, webp, avif, jxl or tiff)" },
        { "empty format", { "--format=", "--width", "5", "--height", "5", "-o", "o", "a" }, false,
            "unknown --format" },
        { "format without value", { "--width", "5", "--height", "5", "-o", "o", "a", "--format" },
            false, "--format needs a value" },
        { "unknown option", { "--frobnicate", "-o", "o", "a" }, false, "unknown option" },
        { "no output folder", { "--width", "5", "--height", "5", "a" }, false, "-o DIR" },
        { "no files", { "--width", "5", "--height", "5", "-o", "o" }, false, "no files" },
        { "option without value", { "--width" }, false, "needs a value" },
        { "help alone is enough", { "--help" }, true, "" },
        { "undo alone needs nothing else", { "--undo" }, true, "" },
        { "undo with a journal", { "--undo", "run.jsonl" }, true, "" },
        { "undo with a journal after =", { "--undo=run.jsonl" }, true, "" },
        { "undo with two journals", { "--undo", "a.jsonl", "b.jsonl" }, false,
            "one journal at most" },
    };
    // SCOPED_TRACE adds the row's name to any failure inside the loop, so a failed expectation
    // says which case broke.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CommandLineOptions options;
        std::string message;
        // The message is printed on a mismatch, so an unexpected refusal shows its own text.
        EXPECT_EQ(ParseCommandLine(c.arguments, options, message), c.ok) << message;
        if (!c.ok) {
            // A substring search, so a refusal can carry more words than the table lists. On
            // accepted rows the message is not checked at all.
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

// Checks how parsed options fill the ImageConversion request, including values that no option
// names directly.
TEST(CommandLine, OptionsBecomeTheRequest)
{
    CommandLineOptions options;
    std::string message;
    // The "--" before "-dash.jpg" ends the options, so a file whose name starts with a dash is not
    // taken for an option.
    ASSERT_TRUE(
        ParseCommandLine({ "--scale", "cover-crop", "--width", "15", "--height", "10", "--unit",
                             "cm", "--dpi", "300", "--quality", "75.5", "--sharpen", "--upscale",
                             "--strip", "-o", "out", "--", "-dash.jpg" },
            options, message))
        << message;
    const ImageConversion& r = options.request;
    EXPECT_EQ(r.resize.scaleOption, kScaleCoverCrop);
    // cover-crop keeps proportions even though no option asked for that.
    EXPECT_TRUE(r.resize.keepProportions);
    EXPECT_EQ(r.resize.sizeFormatType, kUnitCentimetres);
    EXPECT_EQ(r.resize.resolution, 300);
    // --quality is a percentage and the request holds a fraction: 75.5 / 100 = 0.755.
    EXPECT_DOUBLE_EQ(r.options.quality, 0.755);
    EXPECT_TRUE(r.resize.sharpen);
    EXPECT_TRUE(r.resize.upsample);
    // Resampling is on although the command line has no option for it; a given size turns it on.
    EXPECT_TRUE(r.resize.resample);
    // A bare --strip clears preserveMetadata. The StripTakesGpsOrAll test covers "--strip gps".
    EXPECT_FALSE(r.options.preserveMetadata);
    ASSERT_EQ(options.files.size(), 1u);
    // Only the word after "--" is a file, so exactly one file results.
    EXPECT_EQ(options.files[0], "-dash.jpg");

    // Stretch is never sharpened; fit-width ignores a height.
    ASSERT_TRUE(ParseCommandLine(
        { "--scale", "stretch", "--sharpen", "--width", "5", "--height", "5", "-o", "o", "a" },
        options, message));
    // The same options object is reused here. The next parse must replace the earlier values, not
    // add to them, or sharpen would still be set from the first call.
    EXPECT_FALSE(options.request.resize.sharpen);
    EXPECT_FALSE(options.request.resize.keepProportions);
    ASSERT_TRUE(ParseCommandLine(
        { "--scale", "fit-width", "--width", "5", "--height", "9", "-o", "o", "a" }, options,
        message));
    // fit-width drops the given height of 9 and stores 0, so only the width decides the size.
    EXPECT_EQ(options.request.resize.height, 0.0);
    // None of --strip, --quality or --format appear in this call, so these lines show the
    // defaults: metadata kept, quality 0.8, and the source's own format. They also show that the
    // first call's --strip and 75.5 did not carry over.
    EXPECT_TRUE(options.request.options.preserveMetadata);
    EXPECT_DOUBLE_EQ(options.request.options.quality, 0.8);
    EXPECT_EQ(options.request.options.outputType, kImageTypeSameAsSource);
}

// Runs the --format values through the parser and compares the resulting output type.
TEST(CommandLine, FormatOption)
{
    struct Case {
        std::vector<std::string> format;
        int32_t type;
    };
    // The "JXL" row shows that format names are matched without regard to case. The empty first
    // row shows the default when --format is absent.
    const Case cases[] = {
        { {}, kImageTypeSameAsSource }, { { "--format", "keep" }, kImageTypeSameAsSource },
        { { "--format", "jpeg" }, kImageTypeJPEG }, { { "--format=png" }, kImageTypePNG },
        { { "--format", "webp" }, kImageTypeWebP }, { { "--format", "avif" }, kImageTypeAVIF },
        { { "--format", "JXL" }, kImageTypeJPEGXL }, { { "--format", "tiff" }, kImageTypeTIFF },
        { { "--format", "avif", "--format", "keep" }, kImageTypeSameAsSource }, // the last counts
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments { "--width", "5", "--height", "5", "-o", "o", "a" };
        // The --format words are placed before the fixed size, output and file arguments, so each
        // row is a complete command line.
        arguments.insert(arguments.begin(), c.format.begin(), c.format.end());
        // The trace shows the first argument. For the row without --format that argument is
        // "--width".
        SCOPED_TRACE(arguments.front());
        CommandLineOptions options;
        std::string message;
        ASSERT_TRUE(ParseCommandLine(arguments, options, message)) << message;
        EXPECT_EQ(options.request.options.outputType, c.type);
    }
}

// "--strip" alone removes all metadata; "--strip gps" and "--strip=gps" only the location and
// personal data; any other word after "--strip" is still a path, and the last choice counts.
TEST(CommandLine, StripTakesGpsOrAll)
{
    // One row: the arguments after the fixed size and output, whether they parse, the two metadata
    // flags expected, and the files left over once "--strip" has taken or refused its word.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool ok;
        bool preserve;
        bool personal; // removePersonalData
        std::vector<std::string> files;
    };
    // "gps.jpg", "./gps" and "GPS" are files: only the exact word "gps" is taken by --strip, so
    // case matters here, unlike for --format. The last two rows show that "--strip=" with an empty
    // or unknown value is an error rather than a file.
    const Case cases[] = {
        { "default", { "a" }, true, true, false, { "a" } },
        { "strip", { "--strip", "a" }, true, false, false, { "a" } },
        { "strip gps", { "--strip", "gps", "a" }, true, true, true, { "a" } },
        { "strip=gps", { "--strip=gps", "a" }, true, true, true, { "a" } },
        { "strip=all", { "--strip=all", "a" }, true, false, false, { "a" } },
        { "strip gps at the end", { "a", "--strip", "gps" }, true, true, true, { "a" } },
        { "a file after strip", { "--strip", "gps.jpg", "a" }, true, false, false,
            { "gps.jpg", "a" } },
        { "./gps is a file", { "--strip", "./gps" }, true, false, false, { "./gps" } },
        { "GPS is a file", { "--strip", "GPS" }, true, false, false, { "GPS" } },
        { "after --", { "--strip", "--", "gps" }, true, false, false, { "gps" } },
        { "last wins: all", { "--strip", "gps", "--strip", "a" }, true, false, false, { "a" } },
        { "last wins: gps", { "--strip", "--strip=gps", "a" }, true, true, true, { "a" } },
        { "strip=", { "--strip=", "a" }, false, false, false, {} },
        { "strip=location", { "--strip=location", "a" }, false, false, false, {} },
    };
    // Each row is appended to the same fixed prefix, so a row can put "--strip" last, as in "strip
    // gps at the end".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size and -o come first, so a row's own arguments decide what follows --strip.
        std::vector<std::string> arguments { "--width", "10", "--height", "10", "-o", "out" };
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        CommandLineOptions options;
        std::string message;
        // ASSERT rather than EXPECT, so a wrong acceptance ends the test before the field checks
        // read options from a failed parse.
        ASSERT_EQ(ParseCommandLine(arguments, options, message), c.ok) << message;
        if (!c.ok) {
            // A refusal must name --strip. The continue skips the field checks, which have no
            // meaning after a failed parse.
            EXPECT_NE(message.find("--strip"), std::string::npos) << message;
            continue;
        }
        EXPECT_EQ(options.request.options.preserveMetadata, c.preserve);
        EXPECT_EQ(options.request.options.removePersonalData, c.personal);
        std::vector<std::string> files;
        // The paths are turned into strings so they compare directly with the table's expected
        // names.
        for (const auto& f : options.files)
            files.push_back(f.string());
        EXPECT_EQ(files, c.files);
    }
    // The usage text must mention the gps form, so the help stays in step with the parser.
    EXPECT_NE(CommandLineUsage().find("--strip gps"), std::string::npos);
}

// The outcome of one run of the program. status stays -1 when the shell could not be started or
// the program did not exit normally, for example when a signal ended it.
struct RunResult {
    int status = -1;
    std::string errors;
};

// Runs the program and collects one of its streams: stderr (`redirect` "2>&1 >/dev/null") or
// stdout ("2>/dev/null").
RunResult runCapturing(const std::string& arguments, const char* redirect, std::string& captured)
{
    // Starts as -1, so a popen failure returns a result that no expected exit status matches.
    RunResult result;
    // The command goes through the shell, so callers wrap paths in quoted(). The redirect comes
    // last, after every argument.
    const std::string command = std::string(KESTRANE_CLI) + " " + arguments + " " + redirect;
    // With "2>&1 >/dev/null" the order matters: stderr is joined to the pipe first, and only then
    // is stdout sent to /dev/null, so the pipe carries stderr alone.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 512> buffer {};
    // fgets reads at most 511 characters plus the terminator each time. A long line simply arrives
    // in several pieces, which are appended in order.
    while (fgets(buffer.data(), buffer.size(), pipe))
        captured += buffer.data();
    // pclose waits for the shell and returns its wait status, which WIFEXITED and WEXITSTATUS then
    // decode.
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Runs the program and keeps only its stderr, where errors, usage messages and per-file failures
// appear.
RunResult run(const std::string& arguments)
{
    std::string errors;
    RunResult result = runCapturing(arguments, "2>&1 >/dev/null", errors);
    result.errors = errors;
    return result;
}

std::string quoted(const std::filesystem::path& path)
{
    // Single quotes keep paths with spaces, such as "out dir", as one shell word.
    return "'" + path.string() + "'";
}

// Exit status 0 means every file was written, 1 means some files failed, and 2 means a usage error
// stopped the run before any work.
TEST(CommandLine, ExitStatusAndFreeNames)
{
    ScratchFolder folder;
    const std::string png = quoted(testData("formats/png/rgb.png"));
    const std::string out = quoted(folder / "out dir");

    // The same source is given twice into one output folder, which forces the second output to
    // take a new name.
    RunResult ok = run("--width 40 --height 40 -o " + out + " " + png + " " + png);
    EXPECT_EQ(ok.status, 0) << ok.errors;
    EXPECT_TRUE(ok.errors.empty());
    // The second copy takes the next free name, nothing is replaced.
    EXPECT_EQ(vips::VImage::new_from_file((folder / "out dir" / "rgb.png").c_str()).width(), 40);
    EXPECT_TRUE(std::filesystem::exists(folder / "out dir" / "rgb 1.png"));

    // This is the third output of rgb.png into the same folder: "rgb.png" and "rgb 1.png" already
    // exist, so the good file becomes "rgb 2.png". The damaged and missing files are reported
    // without stopping it.
    RunResult partly = run("--width 40 --height 40 -o " + out + " " + png + " "
        + quoted(testData("corrupt/png-broken.png")) + " " + quoted(folder / "missing.jpg"));
    // One good file and two failures give 1, not 2: per-file failures never count as usage errors.
    EXPECT_EQ(partly.status, 1);
    EXPECT_NE(partly.errors.find("png-broken.png: "), std::string::npos) << partly.errors;
    EXPECT_NE(partly.errors.find("missing.jpg: the file does not exist"), std::string::npos)
        << partly.errors;
    EXPECT_TRUE(std::filesystem::exists(folder / "out dir" / "rgb 2.png"));

    // Without --height the default fit scale refuses the command line, which exits with status 2.
    RunResult usage = run("--width 40 -o " + out + " " + png);
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.errors.find("--height is missing"), std::string::npos);

    EXPECT_EQ(run("--help").status, 0);
    EXPECT_EQ(run("--version").status, 0);
}

// The choice reaches the worker: the output of "--strip gps" keeps the camera's model and loses
// its GPS position, that of "--strip" loses both.
TEST(CommandLine, StripGpsReachesTheConversion)
{
    // The source carries an EXIF camera model and a GPS latitude, which the output is checked for.
    ScratchFolder folder;
    const std::filesystem::path source = testData("metadata/jpeg-exif-gps-iptc-xmp.jpg");
    // get_typeof returns 0 for a field the image lacks, so each part of the pair says whether that
    // tag survived.
    const auto tags = [](const std::filesystem::path& file) {
        const vips::VImage image = vips::VImage::new_from_file(file.c_str());
        return std::make_pair(image.get_typeof("exif-ifd0-Model") != 0,
            image.get_typeof("exif-ifd3-GPSLatitude") != 0);
    };
    // The source must have both tags, or the checks below would pass without showing that anything
    // was removed.
    ASSERT_EQ(tags(source), std::make_pair(true, true));
    struct Case {
        const char* option;
        bool model;
        bool gps;
    };
    const Case cases[] = { { "", true, true }, { "--strip gps", true, false },
        { "--strip=gps", true, false }, { "--strip", false, false } };
    // Each case writes into its own folder, out0 to out3, so no output overwrites or renames
    // another.
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const std::filesystem::path out = folder / ("out" + std::to_string(index++));
        const RunResult result = run(std::string("--width 100 --height 100 ") + c.option + " -o "
            + quoted(out) + " " + quoted(source));
        ASSERT_EQ(result.status, 0) << result.errors;
        // The output keeps the source's file name, so it is found from the source's filename.
        EXPECT_EQ(tags(out / source.filename()), std::make_pair(c.model, c.gps));
    }
}

// Runs the program and keeps only its stdout, where the JSON summary, the dry-run plan and the
// per-file notes appear; stderr is discarded.
RunResult runWithOutput(const std::string& arguments, std::string& output)
{
    return runCapturing(arguments, "2>/dev/null", output);
}

// A folder tree: a.png, notes.txt, broken.png (damaged) and sub/b.jpg.
struct Tree {
    // Declared before in, because in is computed from root's path and members are built in
    // declaration order.
    ScratchFolder root;
    std::filesystem::path in = root / "in";
    Tree()
    {
        // Creating in/sub also creates in, so the copies below have somewhere to go.
        std::filesystem::create_directories(in / "sub");
        std::filesystem::copy_file(testData("formats/png/rgb.png"), in / "a.png");
        std::filesystem::copy_file(testData("corrupt/png-broken.png"), in / "broken.png");
        std::filesystem::copy_file(testData("formats/jpeg/rgb-baseline.jpg"), in / "sub" / "b.jpg");
        // A file with an image-free text content, so the folder walk meets something it must not
        // convert.
        std::ofstream(in / "notes.txt") << "not an image";
    }
};

// Converts a whole folder with renaming and a JSON summary, then converts it again flat and with
// two jobs.
TEST(CommandLine, FoldersNamesAndTheJsonSummary)
{
    Tree tree;
    std::string json;
    // --name Trip with --number before and --zeros 1 gives names such as "01Trip.png". The folder
    // itself is the only source, so the program walks it.
    const RunResult result
        = runWithOutput("--width 40 --height 40 --name Trip --number before --zeros 1 --json -o "
                + quoted(tree.root / "out") + " " + quoted(tree.in),
            json);
    // Status 1 although a.png and sub/b.jpg were written, because one file in the walk failed.
    EXPECT_EQ(result.status, 1); // broken.png failed
    // Walk order a.png, broken.png, sub/b.jpg: numbers follow it, the tree is mirrored.
    EXPECT_TRUE(std::filesystem::exists(tree.root / "out" / "01Trip.png"));
    // b.jpg gets 02 and keeps its sub-folder, although broken.png came between it and a.png in the
    // walk.
    EXPECT_TRUE(std::filesystem::exists(tree.root / "out" / "sub" / "02Trip.jpg"));
    // These are plain text searches, so they depend on the exact spacing of the summary, such as a
    // space after each colon.
    EXPECT_NE(json.find("\"written\": ["), std::string::npos) << json;
    EXPECT_NE(json.find("broken.png\", \"reason\": "), std::string::npos) << json;
    EXPECT_NE(json.find("notes.txt\"}]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"cancelled\": false"), std::string::npos) << json;

    // Flat, not recursive, two jobs.
    const RunResult flat = run("--width 40 --height 40 --no-recursive --no-mirror --jobs 2 -o "
        + quoted(tree.root / "flat") + " " + quoted(tree.in));
    EXPECT_EQ(flat.status, 1);
    EXPECT_TRUE(std::filesystem::exists(tree.root / "flat" / "a.png"));
    // b.jpg is missing because sub/ was never walked. The status of 1 comes from broken.png, which
    // sits at the top level.
    EXPECT_FALSE(std::filesystem::exists(tree.root / "flat" / "b.jpg"));
}

// Checks that a dry run prints its plan and creates no file.
TEST(CommandLine, DryRunWritesNothingAndFlagsClashes)
{
    Tree tree;
    // Without the damaged file, the dry run below can end with status 0.
    std::filesystem::remove(tree.in / "broken.png");
    std::string plan;
    // --name same with --number none gives every output the base name "same"; the extension stays
    // with each source's format. --no-mirror puts both outputs in the same folder.
    const RunResult result
        = runWithOutput("--width 40 --height 40 --overwrite --no-mirror --name same --number none "
                        "--dry-run -o "
                + quoted(tree.in) + " " + quoted(tree.in / "a.png") + " "
                + quoted(tree.in / "sub" / "b.jpg"),
            plan);
    EXPECT_EQ(result.status, 0);
    // The plan prints one "source -> destination" line per output. The destination is the full
    // path.
    EXPECT_NE(plan.find("a.png -> " + (tree.in / "same.png").string()), std::string::npos) << plan;
    EXPECT_NE(plan.find("b.jpg -> " + (tree.in / "same.jpg").string()), std::string::npos) << plan;
    // Keeping names and overwriting in the source's own folder replaces the source.
    std::string own;
    // No naming options are given, so the output keeps the source's name in the source's own
    // folder. The status of this run is not checked, only its plan.
    runWithOutput("--width 40 --height 40 --overwrite --dry-run -o " + quoted(tree.in) + " "
            + quoted(tree.in / "a.png"),
        own);
    // The plan marks an output that would overwrite its own source.
    EXPECT_NE(own.find("(replaces its source)"), std::string::npos) << own;
    EXPECT_FALSE(std::filesystem::exists(tree.root / "out"));
}

// The chosen format reaches the files: their contents and their extensions, in a run and in a
// dry run; a bad value is a usage error.
TEST(CommandLine, FormatOptionWritesThatFormat)
{
    // Converts a PNG and a JPEG to AVIF, plans a JPEG XL conversion, and tries a format the parser
    // does not know.
    ScratchFolder folder;
    const std::string png = quoted(testData("formats/png/rgb.png"));
    const std::string jpeg = quoted(testData("formats/jpeg/rgb-baseline.jpg"));
    // Both sources get the .avif extension, whatever their own extension was.
    const RunResult written = run("--format avif --width 32 --height 32 -o "
        + quoted(folder / "out") + " " + png + " " + jpeg);
    ASSERT_EQ(written.status, 0) << written.errors;
    // The output names come from the source names with the extension replaced.
    for (const char* name : { "rgb.avif", "rgb-baseline.avif" }) {
        SCOPED_TRACE(name);
        std::ifstream file(folder / "out" / name, std::ios::binary);
        std::array<char, 12> start {};
        file.read(start.data(), start.size());
        // In an ISO base media file, bytes 0 to 3 hold the first box's size and bytes 4 to 11 hold
        // "ftyp" followed by the major brand, so this checks the content and not just the name.
        EXPECT_EQ(std::string(start.data() + 4, 8), "ftypavif");
    }
    std::string plan;
    // With --dry-run nothing is written, so only the planned name can show the jxl extension.
    EXPECT_EQ(runWithOutput("--format jxl --width 32 --height 32 --dry-run -o "
                      + quoted(folder / "plan") + " " + png,
                  plan)
                  .status,
        0);
    EXPECT_NE(plan.find("rgb.png -> " + (folder / "plan" / "rgb.jxl").string()), std::string::npos)
        << plan;
    // An unknown format is refused while parsing, before any file is read.
    const RunResult bad
        = run("--format heic --width 32 --height 32 -o " + quoted(folder / "bad") + " " + png);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.errors.find("unknown --format \"heic\""), std::string::npos) << bad.errors;
    // The refusal comes before the output folder is created.
    EXPECT_FALSE(std::filesystem::exists(folder / "bad"));
}

// Saves presets in the same format the window writes, then checks how --preset applies them and
// how other options override them.
TEST(CommandLine, PresetsOfTheWindow)
{
    ScratchFolder config;
    // The old value is kept so that the presets folder can be pointed back at the end of the test.
    const QByteArray previous = qgetenv("KESTRANE_CONFIG_DIR");
    qputenv("KESTRANE_CONFIG_DIR", QByteArray::fromStdString(config.path().string()));
    // The keys and words are those of the saved window settings. "fill and crop to rectangle"
    // becomes kScaleCoverCrop and "by max" becomes kScaleFitRectangle, as the checks below show.
    // PresetIndex sets the menu order, so "Web" (0) comes before "Print 15 x 10" (1).
    const QVariantMap print { { "PresetIndex", qlonglong(1) },
        { "ScaleOption", "fill and crop to rectangle" }, { "InputType", "cm" }, { "Width", "15" },
        { "Height", "10" }, { "Resample", true }, { "Sharpen", true }, { "ResolutionFlag", true },
        { "ResolutionValue", "300" }, { "OutputFormat", "tiff" } };
    const QVariantMap web { { "PresetIndex", qlonglong(0) }, { "ScaleOption", "by max" },
        { "InputType", "pixels" }, { "Width", "1920" }, { "Height", "1080" },
        { "Resample", true } };
    // Written into the folder named by KESTRANE_CONFIG_DIR, which was set just above.
    ASSERT_TRUE(
        SavePreferenceFile({ { "Print 15 x 10", print }, { "Web", web } }, kPresetsPreferenceFile));

    CommandLineOptions options;
    std::string message;
    // --preset may come after the files; its position does not matter.
    ASSERT_TRUE(
        ParseCommandLine({ "-o", "o", "a.jpg", "--preset", "Print 15 x 10" }, options, message))
        << message;
    const ImageResizeOptions& print15 = options.request.resize;
    EXPECT_EQ(print15.scaleOption, kScaleCoverCrop);
    EXPECT_EQ(print15.sizeFormatType, kUnitCentimetres);
    EXPECT_EQ(print15.width, 15.0);
    EXPECT_EQ(print15.height, 10.0);
    EXPECT_TRUE(print15.sharpen);
    EXPECT_EQ(print15.resolution, 300);
    EXPECT_EQ(options.request.options.outputType, kImageTypeTIFF);
    // --format wins over the preset's, before or after it.
    for (const std::vector<std::string>& arguments :
        { std::vector<std::string> {
              "--format", "webp", "--preset", "Print 15 x 10", "-o", "o", "a.jpg" },
            std::vector<std::string> {
                "--preset", "Print 15 x 10", "--format=webp", "-o", "o", "a.jpg" } }) {
        // Each parse refills options, so both argument orders must end with WebP.
        ASSERT_TRUE(ParseCommandLine(arguments, options, message)) << message;
        EXPECT_EQ(options.request.options.outputType, kImageTypeWebP);
    }

    // The other options override the preset, wherever they stand.
    ASSERT_TRUE(ParseCommandLine(
        { "--width", "800", "--preset=Web", "--dpi", "96", "-o", "o", "a.jpg" }, options, message))
        << message;
    // The scale comes from the Web preset and the width from --width 800, although --width came
    // before --preset.
    EXPECT_EQ(options.request.resize.scaleOption, kScaleFitRectangle);
    EXPECT_EQ(options.request.resize.width, 800.0);
    EXPECT_EQ(options.request.resize.height, 1080.0);
    EXPECT_EQ(options.request.resize.resolution, 96);
    // The Web preset saves no Sharpen, and the print preset parsed earlier does not leak into this
    // call.
    EXPECT_FALSE(options.request.resize.sharpen);
    // The Web preset has no OutputFormat entry, so the default applies.
    EXPECT_EQ(options.request.options.outputType, kImageTypeSameAsSource); // saved without one

    // Preset names are matched with case: "web" does not find "Web".
    EXPECT_FALSE(ParseCommandLine({ "--preset", "web", "-o", "o", "a.jpg" }, options, message));
    EXPECT_NE(message.find("no preset named \"web\""), std::string::npos) << message;

    std::string listed;
    // A separate program run. qputenv changed this process's environment, and the shell started by
    // popen inherits it, so the program reads the same presets.
    const RunResult list = runCapturing("--list-presets", "2>/dev/null", listed);
    EXPECT_EQ(list.status, 0);
    // Names are listed by PresetIndex, one per line.
    EXPECT_EQ(listed, "Web\nPrint 15 x 10\n"); // in menu order, not by name
    // Points the presets folder back so that later tests read their own.
    qputenv("KESTRANE_CONFIG_DIR", previous);
}

// Naming options that cannot be combined, and the defaults that a lone --suffix brings.
TEST(CommandLine, NamingOptionsThatClash)
{
    CommandLineOptions options;
    std::string message;
    // --name replaces the whole name, so it cannot be combined with --prefix.
    EXPECT_FALSE(ParseCommandLine(
        { "--width", "5", "--height", "5", "--name", "a", "--prefix", "b", "-o", "o", "x" },
        options, message));
    EXPECT_NE(message.find("--name cannot go with"), std::string::npos);
    // A --zeros value of 12 is out of range.
    EXPECT_FALSE(ParseCommandLine(
        { "--width", "5", "--height", "5", "--zeros", "12", "-o", "o", "x" }, options, message));
    // "middle" is not a --number position.
    EXPECT_FALSE(
        ParseCommandLine({ "--width", "5", "--height", "5", "--number", "middle", "-o", "o", "x" },
            options, message));
    ASSERT_TRUE(ParseCommandLine(
        { "--width", "5", "--height", "5", "--suffix", "_s", "-o", "o", "x" }, options, message));
    // A lone --suffix selects prefix-and-suffix naming, with the number after the name and
    // counting from 1.
    EXPECT_EQ(options.rename.nameType, NameTypePrefixSuffix);
    EXPECT_EQ(options.rename.numberType, NumberTypeAfter);
    EXPECT_EQ(options.rename.startNumber, 1);
}

// A run of the program in the background, with signals: its output goes to files.
class BackgroundRun {
public:
    // Builds argv and envp as C arrays that point into local strings, so those vectors must stay
    // alive until posix_spawn returns, which they do.
    BackgroundRun(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
        const std::vector<std::string>& environment)
        : m_out(folder / "stdout.txt")
        , m_err(folder / "stderr.txt")
    {
        // argv[0] is the program's path, as a shell would pass it.
        std::vector<std::string> argv = { KESTRANE_CLI };
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> args;
        // data() gives a writable char* for each string, as posix_spawn's argument type requires.
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        // The extra variables come first and the inherited environment follows, so a test can add
        // KESTRANE_WORKER and similar variables without losing PATH or HOME.
        std::vector<std::string> env = environment;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        // The file actions run in the child before the program starts, opening the two files in
        // place of its stdout and stderr.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // O_TRUNC empties any file left by an earlier run in the same folder, so output() reads
        // only this run.
        posix_spawn_file_actions_addopen(
            &actions, STDOUT_FILENO, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(
            &actions, STDERR_FILENO, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // posix_spawn takes the full path and does no PATH search. It returns 0 on success,
        // otherwise an error number.
        EXPECT_EQ(
            ::posix_spawn(&m_pid, KESTRANE_CLI, &actions, nullptr, args.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Once wait() has been called, m_pid is -1 and nothing is signalled. A test that ends early
    // still kills and reaps its program.
    ~BackgroundRun()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
    }

    // Uses kill, so any signal can be sent. SIGINT and SIGTERM let the program clean up; SIGKILL
    // does not.
    void signal(int number) const { ::kill(m_pid, number); }
    // The exit status, or -1 when the program did not exit normally.
    int wait()
    {
        // Reaps the program and sets m_pid to -1, so the destructor does not signal a reused
        // process id. It is meant to be called once.
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        // -1 covers a program ended by a signal, such as the SIGKILL in the journal test.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Reads the whole file on each call, so a test can poll it while the program is still running.
    std::string output() const { return read(m_out); }
    std::string errors() const { return read(m_err); }

private:
    // An unopened file gives an empty string, so polling before the program has written anything
    // is harmless.
    static std::string read(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path m_out;
    std::filesystem::path m_err;
    pid_t m_pid = -1;
};

// Waits until `ready` holds; false when it never did within a bound far past any load.
template <typename Condition> bool eventually(Condition ready)
{
    // At most 12,000 tries 10 ms apart, so a condition that never holds gives up after about 120
    // seconds.
    for (int i = 0; i < 12000; ++i) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The number of files in `folder` that hold at least `bytes`.
int filesOfAtLeast(const std::filesystem::path& folder, uintmax_t bytes)
{
    // Uses the error_code forms, so a missing folder counts 0 instead of throwing. This matters
    // while the output folder does not exist yet.
    int count = 0;
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(folder, ec))
        count += item.file_size(ec) >= bytes;
    return count;
}

// Lists the names in a folder sorted, so the comparison does not depend on directory order. It
// throws if the folder is missing.
std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Source files that the test worker converts slowly: each waits, half written, for "release".
std::vector<std::string> slowSources(const std::filesystem::path& in, int count)
{
    // Each slow source is a plain copy of the baseline JPEG, named slow1.jpg, slow2.jpg and so on.
    // The delay comes from the worker chosen by kTestWorker, and the sources are not changed.
    std::filesystem::create_directories(in);
    std::vector<std::string> paths;
    for (int i = 1; i <= count; ++i) {
        const auto path = in / ("slow" + std::to_string(i) + ".jpg");
        std::filesystem::copy_file(testData("formats/jpeg/rgb-baseline.jpg"), path);
        paths.push_back(path.string());
    }
    return paths;
}

// An environment entry that makes the program use the test worker named at build time.
// BackgroundRun places it before the inherited environment.
const std::string kTestWorker = std::string("KESTRANE_WORKER=") + KESTRANE_CRASHING_WORKER_PROGRAM;
// The first-interrupt notice on stderr. Tests wait for it so that a second SIGINT lands after the
// first has been handled.
constexpr const char* kFirstInterruptNotice = "Ctrl-C again to stop at once";

// Either stop must end the run at once: no output kept, no temporary file left, and a complete
// JSON summary.
TEST(CommandLine, ASecondCtrlCStopsAtOnceAndLeavesNoTemporaryFile)
{
    // Two Ctrl-C, or one termination signal.
    for (const bool terminate : { false, true }) {
        SCOPED_TRACE(terminate ? "SIGTERM" : "SIGINT twice");
        // A new scratch folder on each pass, so the SIGTERM pass does not see the first pass's
        // files.
        ScratchFolder folder;
        const auto out = folder / "out";
        // Two jobs and three slow files: two conversions start and the third waits for a free job.
        std::vector<std::string> arguments
            = { "--width", "40", "--height", "40", "--jobs", "2", "--json", "-o", out.string() };
        for (const auto& source : slowSources(folder / "in", 3))
            arguments.push_back(source);
        // The program's stdout and stderr go to files in the scratch folder.
        BackgroundRun run(arguments, folder.path(), { kTestWorker });
        // Two files half written into their temporary files.
        ASSERT_TRUE(eventually([&] { return filesOfAtLeast(out, 2u << 20) == 2; }));
        // 2u << 20 is 2,097,152 bytes. The loop above waited until exactly two files in out had
        // reached that size.
        if (terminate) {
            run.signal(SIGTERM);
        } else {
            run.signal(SIGINT);
            // Waits until the first SIGINT has been handled, or the next SIGINT could arrive while
            // the first is still being processed.
            ASSERT_TRUE(eventually([&] {
                return run.errors().find(kFirstInterruptNotice) != std::string::npos;
            })) << run.errors();
            run.signal(SIGINT);
        }
        // Both ways of stopping exit with 1, like a run with failed files.
        EXPECT_EQ(run.wait(), 1) << run.errors();
        // Nothing was finished, and the two half-written temporary files must have been removed.
        EXPECT_TRUE(namesIn(out).empty()) << ::testing::PrintToString(namesIn(out));
        // The summary still comes, whole.
        const QJsonDocument summary
            = QJsonDocument::fromJson(QByteArray::fromStdString(run.output()));
        // The whole stdout must parse as one JSON object, which shows that the summary was not cut
        // short.
        ASSERT_TRUE(summary.isObject()) << run.output();
        EXPECT_TRUE(summary["cancelled"].toBool());
        EXPECT_TRUE(summary["written"].toArray().isEmpty());
        // Two failures: the two files that had started. The third never started, so it appears
        // nowhere.
        EXPECT_EQ(summary["failed"].toArray().size(), 2) << run.output();
    }
}

// A run killed outright (no chance to clean up) still leaves the journal of the files it
// wrote, line by line as each was moved into place, and --undo takes them back.
TEST(CommandLine, AKilledRunLeavesAJournalThatUndoesWhatItWrote)
{
    // A plain jpeg and a slow one, one job, and --overwrite over existing files, so the journal
    // has a replaced file to undo.
    ScratchFolder folder;
    const auto out = folder / "out";
    // KESTRANE_STATE_DIR points here, so the run's journal lands in the scratch folder and is easy
    // to find.
    const auto journals = folder / "journals";
    std::filesystem::create_directories(out);
    std::filesystem::create_directories(folder / "in");
    std::filesystem::copy_file(testData("formats/jpeg/rgb-baseline.jpg"), folder / "in" / "a.jpg");
    // With one job, a.jpg is done and moved into place before the slow file starts.
    std::vector<std::string> arguments = { "--width", "40", "--height", "40", "--jobs", "1",
        "--overwrite", "-o", out.string(), (folder / "in" / "a.jpg").string() };
    for (const auto& source : slowSources(folder / "in", 1))
        arguments.push_back(source);
    // Earlier files with known text, which --overwrite replaces and --undo must bring back.
    for (const char* name : { "a.jpg", "slow1.jpg" })
        std::ofstream(out / name) << "older " << name;
    {
        // Inside its own block, so the BackgroundRun is gone before the release file is made.
        BackgroundRun run(
            arguments, folder.path(), { kTestWorker, "KESTRANE_STATE_DIR=" + journals.string() });
        // a.jpg is written; the slow file is half written into its temporary file.
        ASSERT_TRUE(eventually([&] { return filesOfAtLeast(out, 2u << 20) == 1; }));
        // SIGKILL cannot be caught, so the journal can only hold what the program had already
        // written to it.
        run.signal(SIGKILL);
        // Killed by a signal, so wait() reports -1.
        EXPECT_EQ(run.wait(), -1);
    }
    std::ofstream(folder / "in" / "release"); // lets the orphaned worker end

    // Exactly one journal in the state folder, the one from this run.
    ASSERT_EQ(ListJournals(journals).size(), 1u);
    const std::filesystem::path journal = ListJournals(journals).front();
    JournalContents contents;
    // The journal must read back even though the run ended without closing it.
    ASSERT_TRUE(ReadJournal(journal, contents, nullptr));
    // One record: only a.jpg had been moved into place. The slow file's temporary file never was.
    ASSERT_EQ(contents.records.size(), 1u);
    EXPECT_EQ(contents.records[0].output, out / "a.jpg");
    // --undo takes the journal path, as in the parsing table.
    const RunResult undo = run("--undo " + quoted(journal));
    EXPECT_EQ(undo.status, 0) << undo.errors;
    std::ifstream a(out / "a.jpg");
    // a.jpg has its earlier text back, so undo restored the replaced file and did not just delete
    // it.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), "older a.jpg");
    std::ifstream slow(out / "slow1.jpg");
    // slow1.jpg was never replaced, so it must still hold its earlier text.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(slow), {}), "older slow1.jpg");
}

// After one Ctrl-C the two files in progress are finished and kept, and none of the remaining
// three is started.
TEST(CommandLine, AFirstCtrlCFinishesTheFilesInProgressAndBeginsNoOther)
{
    ScratchFolder folder;
    const auto out = folder / "out";
    std::vector<std::string> arguments
        = { "--width", "40", "--height", "40", "--jobs", "2", "-o", out.string() };
    for (const auto& source : slowSources(folder / "in", 5))
        arguments.push_back(source);
    BackgroundRun run(arguments, folder.path(), { kTestWorker });
    // Two conversions are in progress and waiting for the release file.
    ASSERT_TRUE(eventually([&] { return filesOfAtLeast(out, 2u << 20) == 2; }));
    run.signal(SIGINT);
    ASSERT_TRUE(eventually([&] {
        return run.errors().find(kFirstInterruptNotice) != std::string::npos;
    })) << run.errors();
    // Lets the two waiting conversions finish after the interrupt has been noted.
    std::ofstream(folder / "in" / "release") << "";
    // Cancelled runs exit with 1, even though both started files were written.
    EXPECT_EQ(run.wait(), 1) << run.errors();
    // Only the two files in progress exist; slow3 to slow5 were never started.
    EXPECT_EQ(namesIn(out), (std::vector<std::string> { "slow1.jpg", "slow2.jpg" }));
    // The final stderr line counts what was written.
    EXPECT_NE(run.errors().find("cancelled; 2 written"), std::string::npos) << run.errors();
}

// A per-file time limit of 3 seconds from the environment. Because the test worker takes too long
// on hang.png, it is reported as too slow and the run goes on to the next file.
TEST(CommandLine, AFileThatHangsTheReaderIsReportedAsTakingTooLong)
{
    ScratchFolder folder;
    std::filesystem::copy_file(testData("formats/png/rgb.png"), folder / "hang.png");
    // The time limit comes from KESTRANE_FILE_TIME_LIMIT, set to 3 seconds.
    BackgroundRun run(
        { "--width", "40", "--height", "40", "-o", (folder / "out").string(),
            (folder / "hang.png").string(), testData("formats/png/rgb.png").string() },
        // A limit that a loaded machine still meets for the ordinary file.
        folder.path(), { kTestWorker, "KESTRANE_FILE_TIME_LIMIT=3" });
    // One file failed and one was written, so the status is 1.
    EXPECT_EQ(run.wait(), 1);
    // The reason names the reading step and the limit in seconds.
    EXPECT_NE(
        run.errors().find("hang.png: reading the file took too long (over 3 s)"), std::string::npos)
        << run.errors();
    // The slow file must not be reported as not being an image.
    EXPECT_EQ(run.errors().find("not an image"), std::string::npos) << run.errors();
    // The file after the slow one is still converted.
    EXPECT_TRUE(std::filesystem::exists(folder / "out" / "rgb.png"));
}

// Runs the program and collects both streams.
using FullRun = ShellRun;

FullRun runFull(const std::string& arguments, const std::string& prefix = {})
{
    // The optional prefix goes before the program path. The permissions test uses it to run the
    // program through setpriv.
    return RunShell((prefix.empty() ? "" : prefix + " ") + KESTRANE_CLI + " " + arguments);
}

// Names that would make an output hidden, empty, or leave its folder are refused; names that start
// with the number are accepted.
TEST(CommandLine, NamesThatWouldBeHiddenOrEmptyAreRefused)
{
    struct NameCase {
        std::vector<std::string> naming;
        bool ok;
    };
    // The accepted rows show that a name is judged together with its number. For example, ".."
    // with --number before gives "1..", which is neither hidden nor empty.
    const NameCase cases[] = {
        { { "--name", "", "--number", "none" }, false },
        { { "--name", ".", "--number", "none" }, false },
        { { "--name", "..", "--number", "none" }, false },
        { { "--name", "...", "--number", "none" }, false },
        { { "--name", ".trip", "--number", "none" }, false },
        { { "--name", ".." }, false }, // "..1.jpg" is hidden too
        { { "--name", ".", "--number", "after" }, false },
        { { "--prefix", ".", "--number", "none" }, false },
        { { "--prefix", ".x", "--suffix", "s" }, false },
        // Nor a name that leaves its folder or holds a control character, wherever the number is.
        { { "--name", "a/b", "--number", "before" }, false },
        { { "--name", "/" }, false },
        { { "--prefix", "../", "--number", "before" }, false },
        { { "--suffix", "/x" }, false },
        { { "--name", "a\nb" }, false },
        { { "--prefix", "\t", "--number", "before" }, false },
        { { "--suffix", "x\x1b" }, false },
        // A name that starts with its number is neither empty nor hidden.
        { { "--name", "", "--number", "before" }, true },
        { { "--name", "..", "--number", "before" }, true },
        { { "--prefix", ".", "--number", "before" }, true },
        { { "--name", "" }, true }, // "1.jpg"
        { { "--name", "trip.", "--number", "none" }, true },
        { { "--name", "a..b", "--number", "none" }, true },
        { { "--suffix", ".", "--number", "none" }, true }, // around the source's own name
        { { "--prefix", "", "--number", "none" }, true },
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = { "--width", "5", "--height", "5", "-o", "o", "x" };
        // The naming words go in front of a complete command line, so each row changes only the
        // naming.
        arguments.insert(arguments.begin(), c.naming.begin(), c.naming.end());
        std::string trace;
        for (const auto& a : c.naming)
            trace += "[" + a + "] ";
        // The trace brackets each word, so empty and whitespace names show up in a failure.
        SCOPED_TRACE(trace);
        CommandLineOptions options;
        std::string message;
        EXPECT_EQ(ParseCommandLine(arguments, options, message), c.ok) << message;
        if (!c.ok) {
            // The message must name the first naming option of the row, such as "--name",
            // "--prefix" or "--suffix".
            EXPECT_NE(message.find(c.naming[0]), std::string::npos) << message;
        }
    }

    ScratchFolder folder;
    // The same rule in the program itself: exit 2, and the reason mentions a hidden name.
    const RunResult refused = run("--width 40 --height 40 --name .. --number none -o "
        + quoted(folder / "out") + " " + quoted(testData("formats/png/rgb.png")));
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.errors.find("hidden"), std::string::npos) << refused.errors;
    // The names are checked before the destination folder is created.
    EXPECT_FALSE(std::filesystem::exists(folder / "out"));
    // The same words as the window's, after the option at fault.
    CommandLineOptions options;
    std::string message;
    ASSERT_FALSE(ParseCommandLine(
        { "--prefix", "a", "--suffix", "x/y", "--width", "5", "-o", "o", "x" }, options, message));
    // The whole message: the option at fault, then the reason in the window's own words. The
    // --suffix fails even though --width has no --height.
    EXPECT_EQ(message, "--suffix: the suffix holds a \"/\", which no file name can hold");
}

// A missing -o folder is made; a destination no file can be written into is refused with one
// message before anything is read, not once for each file.
TEST(CommandLine, AnUnusableDestinationIsRefusedOnce)
{
    // A destination that can be created is made; one that cannot be used is refused once.
    ScratchFolder folder;
    const std::string source = quoted(testData("formats/png/rgb.png"));
    // Both missing levels are created.
    const RunResult made
        = run("--width 20 --height 20 -o " + quoted(folder / "new" / "deeper") + " " + source);
    EXPECT_EQ(made.status, 0) << made.errors;
    EXPECT_TRUE(std::filesystem::exists(folder / "new" / "deeper" / "rgb.png"));

    // A plain file used as a destination, or as the parent of one.
    std::ofstream(folder / "a file") << "x";
    std::filesystem::create_directories(folder / "locked");
    // The owner can read and enter the folder but not write into it.
    std::filesystem::permissions(
        folder / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    struct Case {
        std::filesystem::path destination;
        std::string error;
        bool asRoot; // whether root is refused too
    };
    // 300 characters is longer than the 255-byte name limit of common Linux file systems, so the
    // folder cannot be created. Only the locked case depends on permissions, so only it is skipped
    // for root.
    const Case cases[] = {
        { folder / "a file", "the destination is not a folder: " + (folder / "a file").string(),
            true },
        { folder / "a file" / "below", "cannot create " + (folder / "a file" / "below").string(),
            true },
        { folder / std::string(300, 'x'),
            "cannot create " + (folder / std::string(300, 'x')).string(), true },
        { folder / "locked",
            "cannot use the destination folder " + (folder / "locked").string()
                + ": Permission denied",
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination.string().substr(0, 120));
        if (!c.asRoot && ::geteuid() == 0)
            continue; // root writes anywhere
        // The same source is given twice, so a check made per file would print two lines. The
        // single line below shows the refusal came once, before any file.
        const RunResult refused = run(
            "--width 20 --height 20 -o " + quoted(c.destination) + " " + source + " " + source);
        EXPECT_EQ(refused.status, 2);
        // Position 0: stderr begins with the program name and the message, with nothing printed
        // before it.
        EXPECT_EQ(refused.errors.find("kestrane-resize: " + c.error), 0u) << refused.errors;
        // One line, and no file named in it.
        EXPECT_EQ(std::count(refused.errors.begin(), refused.errors.end(), '\n'), 1)
            << refused.errors;
        // The refusal concerns the destination, so no source file is named in it.
        EXPECT_EQ(refused.errors.find("rgb.png"), std::string::npos) << refused.errors;
    }
    // Restores the owner's full permissions on the locked folder.
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_all);
}

// The bytes of a base64 text.
std::string fromBase64(const QString& text)
{
    // Base64 text is plain ASCII, so converting it through Latin-1 keeps every character as it is.
    return QByteArray::fromBase64(text.toLatin1()).toStdString();
}

// File names with control characters, quotes, backslashes, and bytes that are not UTF-8 must still
// produce valid JSON that names each file.
TEST(CommandLine, JsonIsValidWhateverTheFileNames)
{
    ScratchFolder folder;
    const std::filesystem::path in = folder / "in";
    std::filesystem::create_directories(in);
    const std::string latin1 = "caf\xe9.png"; // ISO 8859-1, not UTF-8
    // 0xFF and 0xFE never occur in UTF-8, so this name cannot be read as text either.
    const std::string broken = "bad\xff\xfe.png";
    // Five names are written successfully: the Latin-1 one, names with control characters or
    // escape characters, and a valid UTF-8 one that needs no byte form.
    for (const std::string& name :
        { latin1, std::string("tab\tnew\nline.png"), std::string("quote\"back\\slash.png"),
            std::string("\x01\x1f\x7f.png"), std::string("gr\xc3\xbc\xc3\x9f.png") })
        std::filesystem::copy_file(testData("formats/png/rgb.png"), in / name);
    // The failed file's name is not UTF-8 either, so the failures list also needs its byte form.
    std::filesystem::copy_file(testData("corrupt/png-broken.png"), in / broken);

    // The source is the folder, so the names come from walking it rather than from the shell.
    const FullRun result
        = runFull("--width 20 --height 20 --json -o " + quoted(folder / "out") + " " + quoted(in));
    EXPECT_EQ(result.status, 1);
    // Control characters never appear raw: the only line breaks are the summary's own.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 6) << result.out;
    // Checks that no control byte other than a line break appears raw in stdout.
    EXPECT_TRUE(std::none_of(result.out.begin(), result.out.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n'; }));
    QJsonParseError error;
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error);
    // The parser's error position and text, followed by the output, make a failure readable.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n"
                                                     << result.out;
    const QJsonObject summary = document.object();

    // Every written file is named; one that is not UTF-8 reads with U+FFFD, and its exact bytes
    // come back from "file_bytes".
    const QJsonArray written = summary.value("written").toArray();
    // Five written outputs; the damaged file is the only failure.
    ASSERT_EQ(written.size(), 5);
    std::set<std::string> writtenNames;
    for (const auto& value : written) {
        const QJsonObject entry = value.toObject();
        // When file_bytes is present it is decoded to the name's exact bytes; otherwise the UTF-8
        // "file" text is the name.
        const std::string file = entry.contains("file_bytes")
            ? fromBase64(entry.value("file_bytes").toString())
            : entry.value("file").toString().toStdString();
        // Only the Latin-1 output carries file_bytes. Names that are valid UTF-8, including those
        // with control characters, are given only through escaped text.
        EXPECT_EQ(entry.contains("file_bytes"), file == (folder / "out" / latin1).string()) << file;
        if (entry.contains("file_bytes")) {
            // The invalid byte is replaced by U+FFFD in the text form.
            EXPECT_EQ(entry.value("file").toString(),
                QString::fromStdString((folder / "out").string())
                    + QStringLiteral("/caf\uFFFD.png"));
        }
        // The name taken from the summary must be a file that exists, which shows the bytes came
        // back exactly.
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
        writtenNames.insert(std::filesystem::path(file).filename().string());
    }
    EXPECT_EQ(writtenNames,
        (std::set<std::string> { latin1, "tab\tnew\nline.png", "quote\"back\\slash.png",
            "\x01\x1f\x7f.png", "gr\xc3\xbc\xc3\x9f.png" }));

    const QJsonArray failed = summary.value("failed").toArray();
    ASSERT_EQ(failed.size(), 1);
    const QJsonObject failure = failed[0].toObject();
    // A failed source whose name is not UTF-8 has source_bytes, and the decoded bytes give back
    // the exact path.
    EXPECT_EQ(fromBase64(failure.value("source_bytes").toString()), (in / broken).string());
    // The reason is a fixed text, and the library's own words go into details.
    EXPECT_EQ(failure.value("reason").toString().toStdString(), kReasonDamaged);
    EXPECT_FALSE(failure.value("details").toString().isEmpty());
    // With --json, failures are on stderr as well.
    EXPECT_NE(result.errors.find((in / broken).string() + ": " + kReasonDamaged), std::string::npos)
        << result.errors;
}

// The run's temporary file ends with the output's extension, so that what the engine writes
// follows the output's name: JP2 data named .j2k comes out a bare codestream, a codestream named
// .jp2 a JP2 file.
TEST(CommandLine, OutputsFollowTheirExtensionThroughTheRunsTemporaryFile)
{
    ScratchFolder folder;
    // JP2 data saved under a .j2k name.
    std::filesystem::copy_file(testData("formats/jpeg2000/rgb-lossless.jp2"), folder / "x.j2k");
    const FullRun run = runFull(
        "--width 32 --height 32 -o " + quoted(folder / "out") + " " + quoted(folder / "x.j2k"));
    // No per-file failure, so the conversion kept both the name and the format family.
    ASSERT_EQ(run.status, 0) << run.errors;
    std::ifstream output(folder / "out" / "x.j2k", std::ios::binary);
    std::array<unsigned char, 4> start {};
    output.read(reinterpret_cast<char*>(start.data()), start.size());
    // Binary read of the output's first four bytes. They must be those a bare codestream opens
    // with, not the box header that starts a JP2 file.
    EXPECT_EQ(start, (std::array<unsigned char, 4> { 0xFF, 0x4F, 0xFF, 0x51 }));
}

// Each failure has a short reason, plus the library's message in details when the library produced
// one.
TEST(CommandLine, FailuresHavePlainReasonsAndTheLibrarysWordsBelow)
{
    ScratchFolder folder;
    // A file with a .webp name whose content does not read as WebP.
    std::filesystem::copy_file(testData("corrupt/not-really-webp.webp"), folder / "notes.webp");
    // Plain text with a .jpg name, which is reported as an unsupported kind of file rather than as
    // damaged.
    std::ofstream(folder / "text.jpg") << "just some words";
    struct Case {
        std::filesystem::path file;
        const char* reason;
    };
    // The 5000-character name fails at the system level, with the system's text, before any
    // library reads it.
    const Case cases[] = {
        { testData("corrupt/jpeg-truncated.jpg"), kReasonDamaged },
        { testData("corrupt/png-broken.png"), kReasonDamaged },
        { folder / "notes.webp", kReasonDamaged },
        { folder / "text.jpg", "this kind of file is not supported" },
        { folder / std::string(5000, 'n'), "could not be read: File name too long" },
    };
    // Each case is one source argument, quoted for the shell.
    std::string arguments = "--width 20 --height 20 --json -o " + quoted(folder / "out");
    for (const auto& c : cases)
        arguments += " " + quoted(c.file);
    const FullRun result = runFull(arguments);
    EXPECT_EQ(result.status, 1);
    const QJsonArray failed = QJsonDocument::fromJson(QByteArray::fromStdString(result.out))
                                  .object()
                                  .value("failed")
                                  .toArray();
    // Every case is a failure of its own; none is left out or merged.
    ASSERT_EQ(failed.size(), static_cast<qsizetype>(std::size(cases))) << result.out;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string().substr(0, 40));
        // The failure is found by its source path, so the order of the list does not matter.
        const auto match = std::find_if(failed.begin(), failed.end(), [&](const auto& value) {
            return value.toObject().value("source").toString().toStdString() == c.file.string();
        });
        ASSERT_NE(match, failed.end());
        const QJsonObject failure = match->toObject();
        EXPECT_EQ(failure.value("reason").toString().toStdString(), c.reason);
        // The library's words are details; a system message needs none.
        const std::string details = failure.value("details").toString().toStdString();
        // A reason that begins with "could not" comes from the system, and only those reasons have
        // empty details.
        const bool system = std::string(c.reason).rfind("could not", 0) == 0;
        // Library failures must carry details; system failures must not.
        EXPECT_EQ(details.empty(), system) << details;
        const std::string line = c.file.string() + ": " + c.reason + "\n";
        // On stderr the details go on the next line, indented four spaces, below "path: reason".
        EXPECT_NE(result.errors.find(details.empty() ? line : line + "    " + details + "\n"),
            std::string::npos)
            << result.errors;
    }
}

// A subfolder that cannot be read is one failure, and the rest of the walk is still converted.
TEST(CommandLine, FoldersThatCannotBeReadFailTheRun)
{
    ScratchFolder folder;
    const std::filesystem::path in = folder / "in";
    // The locked folder holds b.png, which must not be reported on its own.
    std::filesystem::create_directories(in / "locked");
    std::filesystem::copy_file(testData("formats/png/rgb.png"), in / "a.png");
    std::filesystem::copy_file(testData("formats/png/rgb.png"), in / "locked" / "b.png");
    // The output folder exists beforehand, with its permissions set so that an unprivileged user
    // can write into it.
    std::filesystem::create_directories(folder / "out");
    ::chmod((folder / "out").c_str(), 0777);
    ::chmod((in / "locked").c_str(), 0);
    // Root reads whatever the permission bits say: run as nobody then.
    const bool root = ::geteuid() == 0;
    // Checks that setpriv works before relying on it. If it does not, the locked folder is
    // reopened and the test is skipped.
    if (root && std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true") != 0) {
        ::chmod((in / "locked").c_str(), 0755);
        // The folder is reopened before the skip, so the scratch folder holds nothing unreadable
        // when the test ends.
        GTEST_SKIP() << "cannot run as an unprivileged user (setpriv) to check permissions";
    }
    // When running as root, the program runs as user and group 65534 with no extra groups, so the
    // permission bits apply to it.
    const FullRun result
        = runFull("--width 20 --height 20 --json -o " + quoted(folder / "out") + " " + quoted(in),
            root ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "");
    ::chmod((in / "locked").c_str(), 0755);
    // a.png is written and the folder fails, so the status is 1.
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "out" / "a.png"));
    // The folder itself is named, with the system's text for the refusal.
    EXPECT_NE(
        result.errors.find((in / "locked").string() + ": could not be read: Permission denied"),
        std::string::npos)
        << result.errors;
    const QJsonArray failed = QJsonDocument::fromJson(QByteArray::fromStdString(result.out))
                                  .object()
                                  .value("failed")
                                  .toArray();
    // Exactly one failure, for the folder; b.png inside it never appears.
    ASSERT_EQ(failed.size(), 1) << result.out;
    EXPECT_EQ(
        failed[0].toObject().value("source").toString().toStdString(), (in / "locked").string());
}

// A presets folder that does not exist is read as having no presets, and reading it creates
// nothing.
TEST(CommandLine, ReadingPresetsCreatesNothingAndPrintsNoWarning)
{
    ScratchFolder folder;
    // A path two levels below the scratch folder that does not exist. The check at the end shows
    // that nothing was created.
    const std::filesystem::path config = folder / "config" / "kestrane";
    const QByteArray previous = qgetenv("KESTRANE_CONFIG_DIR");
    qputenv("KESTRANE_CONFIG_DIR", QByteArray::fromStdString(config.string()));
    const std::string png = quoted(testData("formats/png/rgb.png"));

    // An empty listing with nothing on stderr: a missing presets file is not an error here.
    const FullRun list = runFull("--list-presets");
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.errors, "");
    // An unknown preset is a usage error, so the status is 2.
    const FullRun missing = runFull("--preset Web -o " + quoted(folder / "out") + " " + png);
    EXPECT_EQ(missing.status, 2);
    // No Qt warning text reaches stderr.
    EXPECT_EQ(missing.errors.find("QString"), std::string::npos) << missing.errors;
    // Reading and asking for presets created neither folder level.
    EXPECT_FALSE(std::filesystem::exists(folder / "config"));

    const QVariantMap web { { "PresetIndex", qlonglong(0) }, { "ScaleOption", "by max" },
        { "InputType", "pixels" }, { "Width", "30" }, { "Height", "30" }, { "Resample", true } };
    // This save creates the presets file that the run below uses.
    ASSERT_TRUE(SavePreferenceFile({ { "Web", web } }, kPresetsPreferenceFile));
    // The preset alone gives the size: 30 by 30 with "by max".
    const FullRun used = runFull("--preset Web -o " + quoted(folder / "out") + " " + png);
    EXPECT_EQ(used.status, 0);
    EXPECT_EQ(used.errors, "");
    // The output is 30 pixels wide, the preset's width.
    EXPECT_EQ(vips::VImage::new_from_file((folder / "out" / "rgb.png").c_str()).width(), 30);
    // Points the presets folder back for later tests.
    qputenv("KESTRANE_CONFIG_DIR", previous);
}

// Several --size options produce several outputs, each in its own sub-folder or with its own
// suffix. Each output matches a run with that size alone.
TEST(CommandLine, SeveralSizes)
{
    struct SizeCase {
        const char* name;
        std::vector<std::string> arguments; // before "-o o a.jpg"
        const char* message; // part of the message; empty when accepted
        std::vector<std::pair<std::string, std::string>> places; // sub-folder and suffix
    };
    // With more than one size and no place given, each output goes into a sub-folder named after
    // its size and unit, such as "2048px", "320x200px" or "25percent". A single size gets no
    // place.
    const SizeCase cases[] = {
        { "one size: one output, no place", { "--size", "2048" }, "", { { "", "" } } },
        { "two sizes: sub-folders after them", { "--size", "2048", "--size", "320x200" }, "",
            { { "2048px", "" }, { "320x200px", "" } } },
        { "suffix and folder", { "--size", "2048:folder=web", "--size", "320:suffix=_thumb" }, "",
            { { "web", "" }, { "", "_thumb" } } },
        { "named, in percent", { "--unit", "percent", "--size", "50:name=half", "--size", "25" },
            "", { { "half", "" }, { "25percent", "" } } },
        { "same size twice", { "--size", "320", "--size", "320" }, "would write the same files",
            {} },
        { "same folder", { "--size", "320:folder=x", "--size", "640:folder=x" },
            "would write the same files", {} },
        { "folder out of the destination", { "--size", "320:folder=../up" }, "sub-folder", {} },
        { "zero", { "--size", "0" }, "numbers above 0", {} },
        { "no number", { "--size", "big" }, "numbers above 0", {} },
        { "bad height", { "--size", "20x" }, "numbers above 0", {} },
        { "unknown key", { "--size", "20:colour=red" }, "is not folder=F", {} },
        { "empty value", { "--size", "20:suffix=" }, "is not folder=F", {} },
        { "no value", { "--size" }, "needs a value", {} },
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.arguments;
        // The "no value" row must end with --size. Appending "-o" would give it "-o" as its value.
        if (arguments.back() != "--size")
            arguments.insert(arguments.end(), { "-o", "o", "a.jpg" });
        CommandLineOptions options;
        std::string message;
        const bool ok = ParseCommandLine(arguments, options, message);
        // An empty expected message means the row must be accepted.
        EXPECT_EQ(ok, !*c.message) << message;
        if (!ok) {
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
            continue;
        }
        // One variant per size, in the order given.
        ASSERT_EQ(options.variants.size(), c.places.size());
        for (size_t k = 0; k < c.places.size(); ++k) {
            EXPECT_EQ(options.variants[k].subfolder, c.places[k].first);
            EXPECT_EQ(options.variants[k].suffix, c.places[k].second);
        }
    }
    // The scale option and unit of --scale and --unit; "W" alone is W x W.
    CommandLineOptions options;
    std::string message;
    ASSERT_TRUE(
        ParseCommandLine({ "--scale", "cover", "--unit", "cm", "--size", "10", "-o", "o", "a.jpg" },
            options, message));
    // The first variant's controls take the scale from --scale and the unit from --unit.
    const ConversionControlsSnapshot& size = options.variants.at(0).controls;
    EXPECT_EQ(size.currentScaleOption, kScaleCover);
    EXPECT_EQ(size.sizeFormatType, kUnitCentimetres);
    EXPECT_EQ(size.widthValue, 10.0);
    EXPECT_EQ(size.heightValue, 10.0);

    // A run: each output in its place, the same as a run of that size alone, and listed in the
    // JSON summary and the dry run.
    Tree tree;
    std::filesystem::remove(tree.in / "broken.png");
    // Size 40 goes into the "web" folder and size 12 gets the "_t" suffix, both inside the
    // mirrored tree.
    const std::string sizes = "--size 40:folder=web --size 12:suffix=_t ";
    std::string dry;
    runWithOutput(sizes + "--dry-run -o " + quoted(tree.root / "out") + " " + quoted(tree.in), dry);
    // Plan lines end with the size in brackets, after two spaces.
    EXPECT_NE(dry.find("a.png -> " + (tree.root / "out" / "web" / "a.png").string() + "  [40px]"),
        std::string::npos)
        << dry;
    // The suffix goes before the extension, and b.jpg stays in sub.
    EXPECT_NE(dry.find("b.jpg -> " + (tree.root / "out" / "sub" / "b_t.jpg").string() + "  [12px]"),
        std::string::npos)
        << dry;
    // The dry run created nothing.
    EXPECT_FALSE(std::filesystem::exists(tree.root / "out"));
    std::string json;
    const RunResult result = runWithOutput(
        sizes + "--json -o " + quoted(tree.root / "out") + " " + quoted(tree.in), json);
    EXPECT_EQ(result.status, 0);
    const QJsonObject summary = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    const QJsonArray written = summary["written"].toArray();
    // 2 sources × 2 sizes = 4 outputs.
    ASSERT_EQ(written.size(), 4) << json;
    // Index 1 is a.png at 12px, so both sizes of one source are listed before the next source.
    EXPECT_EQ(written[1].toObject()["size"].toString(), "12px");
    EXPECT_EQ(
        written[1].toObject()["source"].toString().toStdString(), (tree.in / "a.png").string());
    EXPECT_EQ(written[1].toObject()["file"].toString().toStdString(),
        (tree.root / "out" / "a_t.png").string());
    // For each size, a separate plain run into its own folder, alone40 or alone12, gives the files
    // to compare with.
    for (const char* side : { "40", "12" }) {
        SCOPED_TRACE(side);
        const std::filesystem::path alone = tree.root / (std::string("alone") + side);
        EXPECT_EQ(run(std::string("--width ") + side + " --height " + side + " -o " + quoted(alone)
                      + " " + quoted(tree.in))
                      .status,
            0);
        // With folder=web, b.jpg goes to sub/web: the size's sub-folder sits inside the mirrored
        // sub-folder.
        for (const auto& [together, separate] :
            { std::pair { std::string(side) == "40" ? "web/a.png" : "a_t.png", "a.png" },
                std::pair {
                    std::string(side) == "40" ? "sub/web/b.jpg" : "sub/b_t.jpg", "sub/b.jpg" } }) {
            const auto a = vips::VImage::new_from_file((tree.root / "out" / together).c_str());
            const auto b = vips::VImage::new_from_file((alone / separate).c_str());
            // The same size in both runs, so the pixels can be compared point by point.
            EXPECT_EQ(a.width(), b.width()) << together;
            EXPECT_EQ(a.height(), b.height()) << together;
            // Equal within a stated tolerance: a PSNR of 40 dB or more.
            const vips::VImage difference = a.cast(VIPS_FORMAT_DOUBLE) - b.cast(VIPS_FORMAT_DOUBLE);
            // The mean of the squared differences over all pixels and bands.
            const double mse = (difference * difference).avg();
            // A PSNR of 40 dB means 65025 / mse ≥ 10^4, so mse may be at most 6.5025. mse == 0
            // comes first, so identical images never divide by zero.
            EXPECT_TRUE(mse == 0 || 10 * std::log10(255.0 * 255.0 / mse) >= 40.0) << together;
        }
    }
}

// Each --preset given more than once becomes its own output, in a sub-folder named after the
// preset.
TEST(CommandLine, RepeatedPresetsAreOutputsEach)
{
    ScratchFolder config;
    const QByteArray previous = qgetenv("KESTRANE_CONFIG_DIR");
    // As in PresetsOfTheWindow, the presets live in a scratch folder for this test.
    qputenv("KESTRANE_CONFIG_DIR", QByteArray::fromStdString(config.path().string()));
    const QVariantMap web { { "PresetIndex", qlonglong(0) }, { "ScaleOption", "by max" },
        { "InputType", "pixels" }, { "Width", "40" }, { "Height", "40" }, { "Resample", true } };
    const QVariantMap thumb { { "PresetIndex", qlonglong(1) }, { "ScaleOption", "by max" },
        { "InputType", "pixels" }, { "Width", "12" }, { "Height", "12" }, { "Resample", true } };
    // A preset whose name holds a slash, used below as a sub-folder name.
    const QVariantMap slash { { "PresetIndex", qlonglong(2) }, { "Width", "5" },
        { "Height", "5" } };
    ASSERT_TRUE(SavePreferenceFile(
        { { "web", web }, { "thumb", thumb }, { "a/b", slash } }, kPresetsPreferenceFile));

    CommandLineOptions options;
    std::string message;
    ASSERT_TRUE(ParseCommandLine(
        { "--preset", "web", "--preset", "thumb", "-o", "o", "a.jpg" }, options, message))
        << message;
    // Two variants, in the order the presets were given.
    ASSERT_EQ(options.variants.size(), 2u);
    EXPECT_EQ(options.variants[0].subfolder, "web");
    EXPECT_EQ(options.variants[0].controls.widthValue, 40.0);
    EXPECT_EQ(options.variants[1].subfolder, "thumb");
    EXPECT_EQ(options.variants[1].controls.widthValue, 12.0);
    // A preset with a size beside it: both outputs.
    ASSERT_TRUE(ParseCommandLine(
        { "--preset", "web", "--preset", "thumb", "--size", "8", "-o", "o", "a.jpg" }, options,
        message))
        << message;
    // The size adds a third output next to the two presets.
    EXPECT_EQ(options.variants.size(), 3u);

    // The same preset twice collides, and an unknown name is refused. An empty expected part means
    // the row must be accepted.
    const std::pair<std::vector<std::string>, const char*> refused[] = {
        { { "--preset", "web", "--preset", "web" }, "would write the same files" },
        { { "--preset", "web", "--preset", "none" }, "no preset named \"none\"" },
        { { "--preset", "web", "--preset", "a/b" }, "" }, // a sub-folder "a/b" is fine
    };
    for (const auto& [arguments, part] : refused) {
        SCOPED_TRACE(arguments.back());
        std::vector<std::string> all = arguments;
        all.insert(all.end(), { "-o", "o", "a.jpg" });
        const bool ok = ParseCommandLine(all, options, message);
        // Accepted exactly when the expected part is empty.
        EXPECT_EQ(ok, !*part) << message;
        if (!ok) {
            EXPECT_NE(message.find(part), std::string::npos) << message;
        }
    }

    ScratchFolder folder;
    std::filesystem::copy_file(testData("formats/png/rgb.png"), folder / "in.png");
    // A real run with two presets into sub-folders named after them.
    EXPECT_EQ(run("--preset web --preset thumb -o " + quoted(folder / "out") + " "
                  + quoted(folder / "in.png"))
                  .status,
        0);
    // "by max" fits within 40, so the width is at most 40 rather than exactly 40.
    EXPECT_LE(vips::VImage::new_from_file((folder / "out" / "web" / "in.png").c_str()).width(), 40);
    EXPECT_LE(
        vips::VImage::new_from_file((folder / "out" / "thumb" / "in.png").c_str()).width(), 12);
    // Exit 2 when the sizes would collide, with nothing written.
    const RunResult clash = run("--preset web --preset web -o " + quoted(folder / "clash") + " "
        + quoted(folder / "in.png"));
    // A collision is a usage error, so the status is 2.
    EXPECT_EQ(clash.status, 2);
    // The collision is found before the destination folder is made.
    EXPECT_FALSE(std::filesystem::exists(folder / "clash"));
    // Points the presets folder back for later tests.
    qputenv("KESTRANE_CONFIG_DIR", previous);
}

} // namespace

namespace {

// The file size options: sizes in the units of the GNU tools, and what makes them unusable.
TEST(CommandLine, FileSizeOptions)
{
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        bool ok;
        uint64_t maxBytes;
    };
    // The multipliers: "k" is 1024 (500k = 512,000), "kB" is 1000, "MB" is 10^6 (1.5MB =
    // 1,500,000), and "MiB" is 2^20 (2 << 20 = 2,097,152). --shrink-to-fit is refused without
    // --max-size, and --never-larger takes no value.
    const Case cases[] = {
        { "plain bytes", { "--max-size", "200000" }, true, 200'000 },
        { "k is KiB", { "--max-size", "500k" }, true, 512'000 },
        { "kB is 1000", { "--max-size=500kB" }, true, 500'000 },
        { "decimal MB", { "--max-size", "1.5MB" }, true, 1'500'000 },
        { "MiB", { "--max-size", "2MiB" }, true, 2u << 20 },
        { "shrink with a size", { "--max-size", "2M", "--shrink-to-fit" }, true, 2u << 20 },
        { "zero", { "--max-size", "0" }, false, 0 },
        { "negative", { "--max-size", "-5k" }, false, 0 },
        { "unknown unit", { "--max-size", "5 parsecs" }, false, 0 },
        { "no number", { "--max-size", "k" }, false, 0 },
        { "no value", { "--max-size" }, false, 0 },
        { "shrink without a size", { "--shrink-to-fit" }, false, 0 },
        { "a flag with a value", { "--never-larger=yes" }, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = { "--width", "5", "--height", "5", "-o", "o", "a" };
        // The size words go in front of a complete command line.
        arguments.insert(arguments.begin(), c.extra.begin(), c.extra.end());
        CommandLineOptions options;
        std::string message;
        EXPECT_EQ(ParseCommandLine(arguments, options, message), c.ok) << message;
        if (c.ok) {
            // Refused rows are not checked, since their fields carry no meaning.
            EXPECT_EQ(options.request.options.maxFileBytes, c.maxBytes);
        }
    }
    CommandLineOptions options;
    std::string message;
    // Three flags and a size that only set switches in the request.
    ASSERT_TRUE(
        ParseCommandLine({ "--skip-unchanged", "--never-larger", "--max-size", "1k",
                             "--shrink-to-fit", "--width", "5", "--height", "5", "-o", "o", "a" },
            options, message));
    EXPECT_TRUE(options.request.options.copyUnchanged);
    EXPECT_TRUE(options.request.options.neverLarger);
    EXPECT_TRUE(options.request.options.shrinkToFitFileBytes);
    // A bad size unit is a usage error, so status 2 comes before the missing destination or
    // missing a.jpg could matter.
    EXPECT_EQ(run("--max-size 12q --width 5 --height 5 -o /nonexistent/x a.jpg").status, 2);
}

// The options reach the workers, and the summary says how each file came to be: the quality
// the target size chose, a copied source, and a source written in place of a larger output.
TEST(CommandLine, JsonShowsOriginAndQuality)
{
    ScratchFolder folder;
    // A copy saved at JPEG quality 5, so its bytes are far fewer than a quality 95 encoding of the
    // same picture.
    vips::VImage::new_from_file(testData("formats/jpeg/rgb-baseline.jpg").c_str())
        .jpegsave((folder / "squeezed.jpg").c_str(), vips::VImage::option()->set("Q", 5));
    std::string json;
    // --max-size 60k is 60 × 1024 = 61,440 bytes. The JPEG has to be encoded below --quality 95 to
    // fit, while the PNG, with --skip-unchanged, is expected to be copied.
    const RunResult result = runWithOutput(
        "--width 1000 --height 1000 --quality 95 --max-size 60k --skip-unchanged --json -o "
            + quoted(folder / "out") + " " + quoted(testData("orientation/jpeg/landscape-1.jpg"))
            + " " + quoted(testData("formats/png/rgb.png")),
        json);
    EXPECT_EQ(result.status, 0) << result.errors;
    const QJsonArray written
        = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object()["written"].toArray();
    ASSERT_EQ(written.size(), 2) << json;
    for (const auto& value : written) {
        const QJsonObject file = value.toObject();
        SCOPED_TRACE(file["file"].toString().toStdString());
        // The entries are told apart by extension, since the order of the list is not checked.
        if (file["file"].toString().endsWith(".jpg")) {
            EXPECT_EQ(file["origin"].toString(), "encoded");
            EXPECT_GE(file["quality"].toInt(), 1);
            EXPECT_LT(file["quality"].toInt(), 95);
            // The same 61,440 bytes as "60k".
            EXPECT_LE(file["bytes"].toInteger(), 60 * 1024);
        } else {
            // A copied source has no quality, because nothing was encoded.
            EXPECT_EQ(file["origin"].toString(), "source-unchanged");
            EXPECT_FALSE(file.contains("quality"));
        }
    }

    std::string text;
    // With --never-larger, a quality 95 encoding of the quality 5 source would be larger, so the
    // source itself is written.
    EXPECT_EQ(runWithOutput("--width 1000 --height 1000 --quality 95 --never-larger -o "
                      + quoted(folder / "small") + " " + quoted(folder / "squeezed.jpg"),
                  text)
                  .status,
        0);
    // The plain stdout report says the file was copied without resizing.
    EXPECT_NE(text.find("squeezed.jpg: copied from its source, unresized"), std::string::npos)
        << text;

    // The source is kept only at the resolution asked for: a copy cannot state another.
    for (const int dpi : { 96, 300 }) {
        SCOPED_TRACE(dpi);
        // Each resolution gets its own output folder.
        const std::filesystem::path out = folder / ("dpi" + std::to_string(dpi));
        text.clear();
        EXPECT_EQ(runWithOutput("--width 1000 --height 1000 --quality 95 --never-larger --dpi "
                          + std::to_string(dpi) + " -o " + quoted(out) + " "
                          + quoted(folder / "squeezed.jpg"),
                      text)
                      .status,
            0);
        // Only the 96 run copies the source. At 300 the file is encoded again so that it can state
        // the asked resolution.
        EXPECT_EQ(text.find("copied from its source") != std::string::npos, dpi == 96) << text;
        // xres is in pixels per millimetre, and 25.4 mm to the inch turns it into dots per inch.
        EXPECT_NEAR(
            vips::VImage::new_from_file((out / "squeezed.jpg").c_str()).xres() * 25.4, dpi, 0.05);
    }
}

} // namespace
