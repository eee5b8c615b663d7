// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchRun.h"
#include "EntryFor.h"
#include "RecordingRunHost.h"
#include "RunPlan.h"
#include "TestSupport.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <mutex>
#include <vips/vips8>

namespace {

// A variant of `side` × `side` pixels (fit), into `subfolder` or with `suffix`.
SizeVariant variant(
    const std::string& name, int side, const std::string& subfolder, const std::string& suffix = {})
{
    SizeVariant v;
    v.name = name;
    // Fit mode with equal width and height keeps the larger side at most `side`, as the first test
    // checks against widthValue; text and numeric fields are both filled.
    v.controls.currentScaleOption = kScaleFitRectangle;
    v.controls.widthText = v.controls.heightText = std::to_string(side);
    v.controls.widthValue = v.controls.heightValue = side;
    v.subfolder = subfolder;
    v.suffix = suffix;
    return v;
}

// Writes "out" into each output, fails every output of a source named "bad*", and can ask for
// a cancel while a given source converts.
struct FakeSetConverter {
    // Read only when a cancel is asked for; it must then be set.
    RecordingRunHost* host = nullptr;
    // The 1-based call number that sets the cancel. The default 0 never matches, because the
    // counter is incremented before the comparison.
    int cancelDuringCall = 0;
    int calls = 0;
    // Guards `calls`, since several jobs can call the converter at the same time.
    std::mutex mutex;
    FileSetConverter function()
    {
        return [this](const std::filesystem::path& source, const ImageConversion& shared,
                   std::vector<ConversionOutput>& outputs) {
            // Every call in a run with size variants must arrive with fillDestination set.
            EXPECT_TRUE(shared.fillDestination);
            {
                std::lock_guard lock(mutex);
                if (++calls == cancelDuringCall)
                    host->cancelled = true;
            }
            // For a "bad*" source, each output gets a reason and none is written, and the call
            // returns false.
            const bool bad = source.filename().string().starts_with("bad");
            for (ConversionOutput& output : outputs) {
                if (bad) {
                    output.reason = "the file cannot be decoded";
                    continue;
                }
                // Writes the source's parent folder name and the output width, so a test can tell
                // who wrote a file. For example, /p/x/a.jpg at width 20 gives "x 20".
                std::ofstream(output.destinationURL)
                    << source.parent_path().filename().string() << " " << output.resize.width;
                output.written = true;
            }
            return !bad;
        };
    }
};

// Collects the paths of regular files below `folder`, relative to it, and sorts them so
// comparisons do not depend on the order of iteration. Empty folders do not appear.
std::vector<std::string> filesBelow(const std::filesystem::path& folder)
{
    std::vector<std::string> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        if (item.is_regular_file())
            files.push_back(item.path().lexically_relative(folder).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Casts both images to double, averages the squared difference over all pixels and bands, and
// returns the PSNR in dB for 8-bit peaks. Identical images give infinity, and an MSE of 1 gives
// 10·log10(65025) ≈ 48.1.
double psnr(const std::filesystem::path& a, const std::filesystem::path& b)
{
    const vips::VImage left = vips::VImage::new_from_file(a.c_str()).cast(VIPS_FORMAT_DOUBLE);
    const vips::VImage right = vips::VImage::new_from_file(b.c_str()).cast(VIPS_FORMAT_DOUBLE);
    const vips::VImage difference = left - right;
    const double mse = (difference * difference).avg();
    return mse == 0 ? std::numeric_limits<double>::infinity()
                    : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace

TEST(SizeVariants, OutputsEqualThoseOfSeparateRuns)
{
    // libvips must be initialised before any image is read below.
    ASSERT_EQ(VIPS_INIT("batch_tests"), 0);
    ScratchFolder folder;
    const auto source = folder / "in.png";
    std::filesystem::copy_file(testData("formats/png/rgb.png"), source);
    const std::vector<SizeVariant> variants
        = { variant("web", 40, "web"), variant("thumb", 12, "", "_thumb") };

    RecordingRunHost host;
    std::filesystem::create_directory(folder / "together");
    // The same source is given twice, with two variants and 2 jobs, so each variant's second
    // output has to take a numbered name.
    const RunReport together = ConvertImage({ entryFor(source), entryFor(source) },
        folder / "together", host, variants, nullptr, ConvertSetInProcess, 2);
    ASSERT_EQ(together.refusal, "");
    ASSERT_TRUE(together.failures.empty()) << together.failures[0].reason;
    // Each source's outputs, numbered by name when the names are taken; progress counts sources.
    EXPECT_EQ(filesBelow(folder / "together"),
        (std::vector<std::string> {
            "in_thumb 1.png", "in_thumb.png", "web/in 1.png", "web/in.png" }));
    // 2 sources × 2 variants gives 4 outputs.
    EXPECT_EQ(together.written, 4);
    EXPECT_EQ(host.progressFiles, 2);
    EXPECT_EQ(
        together.outputVariants, (std::vector<std::string> { "web", "thumb", "web", "thumb" }));
    EXPECT_EQ(together.outputSources.size(), 4u);
    EXPECT_EQ(together.outcomes.size(), 4u);

    for (const SizeVariant& v : variants) {
        SCOPED_TRACE(v.name);
        // A run with a single size, using that variant's controls on the host, serves as the
        // reference for the output of each variant.
        RecordingRunHost alone;
        alone.controls = v.controls;
        std::filesystem::create_directories(folder / v.name);
        const RunReport separate
            = ConvertImage({ entryFor(source) }, folder / v.name, alone, ConvertInProcess);
        ASSERT_EQ(separate.written, 1);
        // Subfolder and suffix build the combined run's first name: "web/in.png" for web and
        // "in_thumb.png" for thumb.
        const auto together1 = folder / "together" / v.subfolder / ("in" + v.suffix + ".png");
        const vips::VImage a = vips::VImage::new_from_file(together1.c_str());
        const vips::VImage b = vips::VImage::new_from_file(separate.outputs[0].c_str());
        EXPECT_EQ(a.width(), b.width());
        EXPECT_EQ(a.height(), b.height());
        EXPECT_LE(std::max(a.width(), a.height()), v.controls.widthValue);
        // The two outputs need not be byte-identical; they must agree in size and come within 40
        // dB PSNR.
        EXPECT_GE(psnr(together1, separate.outputs[0]), 40.0);
    }
}

TEST(SizeVariants, PlacesThatCollideAreRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* name;
        std::vector<SizeVariant> variants;
        // An empty string marks a case that CheckSizeVariants accepts.
        const char* refusalPart; // empty: accepted
    };
    // "x" and "x/" count as the same folder, and a variant without a folder or suffix is only
    // refused when another variant exists.
    const Case cases[] = {
        { "one without a place", { variant("a", 8, "") }, "" },
        { "distinct folders", { variant("a", 8, "a"), variant("b", 4, "b") }, "" },
        { "folder and suffix", { variant("a", 8, "a"), variant("b", 4, "", "_b") }, "" },
        { "same folder, other suffix", { variant("a", 8, "x"), variant("b", 4, "x", "_s") }, "" },
        { "no place of its own", { variant("a", 8, "a"), variant("b", 4, "") },
            "\"b\" needs a sub-folder or a name suffix" },
        { "same folder", { variant("a", 8, "x"), variant("b", 4, "x/") }, "\"b\" would write" },
        { "same suffix", { variant("a", 8, "", "_s"), variant("b", 4, "", "_s") },
            "\"b\" would write" },
        { "climbs out", { variant("a", 8, "../up") }, "\"a\" has a sub-folder" },
        { "absolute", { variant("a", 8, "/tmp") }, "\"a\" has a sub-folder" },
        { "separator in suffix", { variant("a", 8, "", "/x") }, "\"a\" has a name suffix" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string refusal = CheckSizeVariants(c.variants);
        // This tests for an empty C string.
        if (!*c.refusalPart) {
            EXPECT_EQ(refusal, "");
            continue;
        }
        EXPECT_NE(refusal.find(c.refusalPart), std::string::npos) << refusal;
        ScratchFolder out;
        RecordingRunHost host;
        FakeSetConverter converter;
        // A refused variant set must also stop ConvertImage: nothing starts, the converter is
        // never called, no file is written and the host gets no codes.
        const RunReport report = ConvertImage({ entryFor("/p/a.jpg"), entryFor("/p/b.jpg") },
            out.path(), host, c.variants, nullptr, converter.function());
        EXPECT_FALSE(report.started);
        EXPECT_EQ(report.refusal, refusal);
        EXPECT_EQ(converter.calls, 0);
        EXPECT_TRUE(filesBelow(out.path()).empty());
        EXPECT_TRUE(host.codes.empty());
    }
}

// Reads the whole file as text, returning empty when it cannot be opened.
std::string contents(const std::filesystem::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SizeVariants, EachOutputFollowsTheOverwriteAndFreeNameRules)
{
    struct Case {
        bool overwrite;
        std::map<std::string, std::string> files; // below the destination: contents
    };
    // Without overwrite, the existing web/a.jpg keeps "old", and x and y take "a 1" and "a 2" in
    // run order. Thumb has no existing file, so x gets a.jpg and y gets "a 1".
    const Case cases[] = {
        { false,
            { { "web/a.jpg", "old" }, { "web/a 1.jpg", "x 20" }, { "web/a 2.jpg", "y 20" },
                { "thumb/a.jpg", "x 8" }, { "thumb/a 1.jpg", "y 8" } } },
        // The later source in run order wins, whatever the number of jobs.
        { true, { { "web/a.jpg", "y 20" }, { "thumb/a.jpg", "y 8" } } },
    };
    for (const Case& c : cases) {
        // Names are reserved in run order before conversion starts, so 1 and 2 jobs must give the
        // same files.
        for (size_t jobs : { 1, 2 }) {
            SCOPED_TRACE(testing::Message() << "overwrite " << c.overwrite << ", jobs " << jobs);
            ScratchFolder out;
            std::filesystem::create_directories(out / "web");
            // A file already in place, for the overwrite and free-name rules to act on.
            std::ofstream(out / "web" / "a.jpg") << "old";
            RecordingRunHost host;
            host.overwrite = c.overwrite;
            FakeSetConverter converter;
            const RunReport report
                = ConvertImage({ entryFor("/p/x/a.jpg"), entryFor("/p/y/a.jpg") }, out.path(), host,
                    { variant("web", 20, "web"), variant("thumb", 8, "thumb") }, nullptr,
                    converter.function(), jobs);
            ASSERT_TRUE(report.failures.empty());
            // Replacing an existing file still counts as written.
            EXPECT_EQ(report.written, 4);
            std::map<std::string, std::string> found;
            for (const std::string& file : filesBelow(out.path()))
                found[file] = contents(out / file);
            EXPECT_EQ(found, c.files);
        }
    }
}

TEST(SizeVariants, FailuresAreReportedPerOutput)
{
    ScratchFolder out;
    // A "thumb" sub-folder that cannot be made (a file is in its place) fails that output
    // alone; a source that cannot be decoded fails every output with the reason.
    std::ofstream(out / "thumb") << "a file";
    RecordingRunHost host;
    FakeSetConverter converter;
    const RunReport report = ConvertImage({ entryFor("/p/a.jpg"), entryFor("/p/bad.jpg") },
        out.path(), host, { variant("web", 20, "web"), variant("thumb", 8, "thumb") }, nullptr,
        converter.function());
    // Only the good source's web output gets written.
    EXPECT_EQ(report.outputs, (std::vector<std::filesystem::path> { out / "web" / "a.jpg" }));
    // Failures are listed per output: a's thumb, then bad's web and thumb.
    ASSERT_EQ(report.failures.size(), 3u);
    EXPECT_EQ(report.failures[0].source, "/p/a.jpg");
    EXPECT_EQ(report.failures[0].variant, "thumb");
    EXPECT_EQ(report.failures[0].destination, out / "thumb" / "a.jpg");
    EXPECT_FALSE(report.failures[0].reason.empty());
    EXPECT_EQ(report.failures[1].source, "/p/bad.jpg");
    EXPECT_EQ(report.failures[1].reason, "the file is damaged or truncated");
    EXPECT_EQ(report.failures[2].source, "/p/bad.jpg");
    // bad's thumb output carries the same sub-folder reason as a's, not the decoding reason.
    EXPECT_EQ(report.failures[2].reason, report.failures[0].reason);
    EXPECT_EQ(report.failures[1].variant, "web");
    EXPECT_EQ(report.failures[2].variant, "thumb");
    EXPECT_EQ(filesBelow(out.path()), (std::vector<std::string> { "thumb", "web/a.jpg" }));
    // The failed count is per output, not per source: 3 here.
    EXPECT_EQ(CompletionMessageFor(report).failedCount, 3);
}

TEST(SizeVariants, ACancelLeavesEveryBegunSourceWholeAndNoTemporaryFile)
{
    for (size_t jobs : { 1, 3 }) {
        SCOPED_TRACE(jobs);
        ScratchFolder out;
        RecordingRunHost host;
        FakeSetConverter converter;
        converter.host = &host;
        // The cancel is raised during the second converter call.
        converter.cancelDuringCall = 2;
        std::vector<ImageListEntry> snapshot;
        for (int i = 0; i < 8; ++i)
            snapshot.push_back(entryFor("/p/f" + std::to_string(i) + ".jpg"));
        const RunReport report = ConvertImage(snapshot, out.path(), host,
            { variant("web", 20, "web"), variant("thumb", 8, "", "_t") }, nullptr,
            converter.function(), jobs);
        EXPECT_TRUE(report.cancelled);
        // Sources not listed in notBegun have begun, and each begun source must have both of its
        // outputs written.
        const size_t begun = snapshot.size() - report.notBegun.size();
        EXPECT_EQ(static_cast<size_t>(report.written), 2 * begun);
        std::vector<std::string> expected;
        // The expected names assume that begun sources are the first ones in run order.
        for (size_t i = 0; i < begun; ++i) {
            expected.push_back("f" + std::to_string(i) + "_t.jpg");
            expected.push_back("web/f" + std::to_string(i) + ".jpg");
        }
        std::sort(expected.begin(), expected.end());
        // No ".kst-" temporary file is left behind.
        EXPECT_EQ(filesBelow(out.path()), expected);
    }
}

TEST(SizeVariants, ThePlanHasOneOutputPerSourceAndVariant)
{
    const std::vector<ImageListEntry> snapshot
        = { entryFor("/p/x/a.jpg", "/p"), entryFor("/p/b.png", "/p") };
    std::vector<SizeVariant> variants
        = { variant("web", 20, "web"), variant("thumb", 8, "", "_t") };
    // Only thumb is forced to JPEG. With kImageTypeSameAsSource, web keeps b.png's type, while
    // thumb gives b_t.jpg.
    variants[1].outputType = kImageTypeJPEG;
    const auto plan = PlanRun(snapshot, "/out", {}, kImageTypeSameAsSource, true, true, variants);
    ASSERT_EQ(plan.size(), 4u);
    const std::filesystem::path expected[]
        = { "/out/x/web/a.jpg", "/out/x/a_t.jpg", "/out/web/b.png", "/out/b_t.jpg" };
    for (size_t k = 0; k < plan.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(plan[k].destination, expected[k]);
        // Plan entries run source by source, then variant by variant: k/2 is the input and k%2 the
        // variant.
        EXPECT_EQ(plan[k].input, k / 2);
        EXPECT_EQ(plan[k].variant, variants[k % 2].name);
        EXPECT_FALSE(plan[k].sameFileAs);
    }
    EXPECT_EQ(VariantsWritingSameFile(plan), "");

    // A source named as another's suffixed output: two sizes would write one file.
    const auto clash = PlanRun({ entryFor("/p/a.jpg"), entryFor("/p/a_t.jpg") }, "/out", {},
        kImageTypeSameAsSource, false, true,
        { variant("big", 20, "", "_t"), variant("small", 8, "", "_t_t") });
    const std::string message = VariantsWritingSameFile(clash);
    EXPECT_NE(message.find("\"small\" (of /p/a.jpg)"), std::string::npos) << message;
    EXPECT_NE(message.find("\"big\" (of /p/a_t.jpg)"), std::string::npos) << message;
    EXPECT_NE(message.find("/out/a_t_t.jpg"), std::string::npos) << message;
}
