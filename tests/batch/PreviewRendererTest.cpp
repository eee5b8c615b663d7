// SPDX-License-Identifier: GPL-3.0-or-later
// The preview of the reference row against what runs really do: the measured size of its output
// against the file a run writes with the same settings, and the planned output paths and
// conflicts against the files that a Resize of the selection and a Resize All write.

#include "PreviewRenderer.h"

#include "BatchRun.h"
#include "EntryFor.h"
#include "ImageSource.h"
#include "RecordingRunHost.h"
#include "TestSupport.h"
#include "WorkerPool.h"
#include "WorkerProtocol.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vips/vips8>

using namespace std::string_literals;

namespace {

// Builds controls with the given scale option and sides, setting both the numeric values and their
// text forms so they agree. Every other setting keeps the snapshot's defaults.
ConversionControlsSnapshot controlsFor(int32_t option, double width, double height)
{
    ConversionControlsSnapshot controls;
    controls.currentScaleOption = option;
    controls.widthValue = width;
    controls.heightValue = height;
    // std::to_string of a double keeps six decimals, so 200 becomes "200.000000". It is the same
    // number as widthValue.
    controls.widthText = std::to_string(width);
    controls.heightText = std::to_string(height);
    return controls;
}

// Collects what a renderer delivers.
struct Deliveries {
    // The renderer may call the sink from a thread other than the test's. So every access to `all`
    // takes this lock, including the tests that read `all` directly.
    std::mutex mutex;
    std::vector<PreviewRendering> all;

    // The callback captures this, so the Deliveries must outlive every renderer it is handed to.
    // The tests destroy the renderer first, either in an inner scope or by declaring it later.
    PreviewRenderer::Delivery sink()
    {
        return [this](PreviewRendering rendering) {
            std::lock_guard lock(mutex);
            all.push_back(std::move(rendering));
        };
    }
    // Walks from newest to oldest and returns a copy of the latest Picture delivery. Returns
    // nullopt when nothing, or nothing of that kind, was delivered.
    std::optional<PreviewRendering> lastPicture()
    {
        std::lock_guard lock(mutex);
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (it->kind == PreviewRendering::Picture)
                return *it;
        }
        return std::nullopt;
    }
};

// For each case, renders a preview and then converts the same source with the same controls
// through a real run. The size, pixel dimensions and dpi the preview reports must match the
// written file.
TEST(PreviewRenderer, MeasuredSizeIsTheSizeARunWrites)
{
    struct Case {
        const char* name;
        const char* source;
        ConversionControlsSnapshot controls;
    };
    // Takes the controls by value, applies the change and returns the copy. Each case therefore
    // starts from plain controlsFor settings plus only its own changes.
    auto with = [](ConversionControlsSnapshot controls, auto change) {
        change(controls);
        return controls;
    };
    const Case cases[] = {
        { "JPEG at low quality", "formats/jpeg/rgb-progressive.jpg",
            with(controlsFor(kScaleFitRectangle, 200, 200),
                [](auto& c) { c.qualitySliderValue = 0.3; }) },
        { "JPEG at high quality, sharpened, metadata kept", "formats/jpeg/rgb-sample-a98-icc.jpg",
            with(controlsFor(kScaleFitWidth, 150, 0),
                [](auto& c) {
                    c.qualitySliderValue = 0.95;
                    c.sharpen = true;
                    c.preserveMetadata = true;
                }) },
        { "PNG at half size", "formats/png/rgb.png",
            with(controlsFor(kScaleFitRectangle, 50, 50),
                [](auto& c) { c.sizeFormatType = kUnitPercent; }) },
        { "centre crop of a TIFF at 300 dpi", "formats/tiff/rgb-lzw.tif",
            with(controlsFor(kScaleCrop, 60, 40),
                [](auto& c) {
                    c.resolutionEnabled = c.resolutionOn = true;
                    c.resolutionValue = 300;
                }) },
        { "cover and crop of a GIF", "formats/gif/static.gif",
            controlsFor(kScaleCoverCrop, 90, 30) },
    };
    // A single worker, created once, serves the runs of all the cases.
    WorkerPool pool(1, std::chrono::minutes(5), KESTRANE_WORKER_PROGRAM);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PreviewRequestFor refuses invalid controls, and every case here must be valid.
        const auto request = PreviewRequestFor(c.controls);
        ASSERT_TRUE(request);
        Deliveries deliveries;
        {
            // The inner scope destroys the renderer before deliveries are read, so nothing can
            // arrive while the results are checked.
            PreviewRenderer renderer(deliveries.sink(), KESTRANE_WORKER_PROGRAM);
            // The 120 by 90 view bounds the shown picture, which is checked below.
            renderer.render({ testData(c.source), *request, 120, 90, true, true, std::nullopt });
            ASSERT_TRUE(renderer.waitUntilIdle(std::chrono::minutes(5)));
        }
        const auto picture = deliveries.lastPicture();
        ASSERT_TRUE(picture);
        ASSERT_TRUE(picture->ok) << picture->reason << " " << picture->details;

        ScratchFolder folder;
        RecordingRunHost host;
        host.controls = c.controls;
        const RunReport report
            = ConvertImage({ entryFor(testData(c.source)) }, folder.path(), host, pool.converter());
        ASSERT_EQ(report.outputs.size(), 1u);
        // The reported size must equal the bytes on disk of the file the run wrote.
        EXPECT_EQ(picture->result.fileSize, std::filesystem::file_size(report.outputs[0]));
        ImageSourceInfo written;
        ASSERT_TRUE(OpenImageSourceInfo(written, report.outputs[0]));
        EXPECT_EQ(picture->result.pixelsWide, written.pixelsWide);
        EXPECT_EQ(picture->result.pixelsHigh, written.pixelsHigh);
        // The preview's dpi is compared with the written file's horizontal resolution, which the
        // TIFF case sets to 300.
        EXPECT_DOUBLE_EQ(picture->result.dpi, ResolutionX(written));

        // Both pictures fit the view and keep the output's and the source's proportions.
        const PreviewPixels& shown = picture->result.output;
        EXPECT_TRUE(shown.width <= 120 && shown.height <= 90 && shown.width > 0);
        // Four bytes per pixel: a 120 by 80 picture needs exactly 38400 bytes.
        EXPECT_EQ(shown.rgba.size(), size_t(shown.width) * size_t(shown.height) * 4);
        // The 0.1 tolerance allows for rounding when the picture is scaled to fit the view.
        EXPECT_NEAR(double(shown.width) / shown.height,
            double(written.pixelsWide) / written.pixelsHigh, 0.1);
        EXPECT_GT(picture->result.original.width, 0);
        EXPECT_TRUE(picture->result.viewError.empty()) << picture->result.viewError;
    }
}

// A source that cannot be decoded must produce a failed Picture with a reason and no size.
// PreviewRequestFor must also report which option field it rejected.
TEST(PreviewRenderer, FailureCarriesTheReasonAndInvalidOptionsNameTheirField)
{
    ScratchFolder folder;
    const auto broken = folder / "broken.jpg";
    {
        std::ofstream out(broken, std::ios::binary);
        // A few header bytes followed by text give a .jpg file that no decoder can read to the
        // end.
        out << "\xff\xd8\xff\xe0 this is not the rest of a JPEG";
    }
    Deliveries deliveries;
    {
        PreviewRenderer renderer(deliveries.sink(), KESTRANE_WORKER_PROGRAM);
        renderer.render({ broken, *PreviewRequestFor(controlsFor(kScaleFitRectangle, 10, 10)), 64,
            64, true, true, std::nullopt });
        ASSERT_TRUE(renderer.waitUntilIdle(std::chrono::minutes(5)));
    }
    const auto picture = deliveries.lastPicture();
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->ok);
    EXPECT_FALSE(picture->reason.empty());
    // A failed render reports zero bytes rather than a stale size.
    EXPECT_EQ(picture->result.fileSize, 0u);

    // Starting at Width means the change to Height proves that PreviewRequestFor wrote the field.
    // Here a zero height under fit-rectangle is the refused value.
    OptionField field = OptionField::Width;
    EXPECT_FALSE(PreviewRequestFor(controlsFor(kScaleFitRectangle, 100, 0), &field));
    EXPECT_EQ(field, OptionField::Height);
}

// The answer comes from a process that reads hostile files: whatever it says, the pictures the
// window builds from it have exactly the bytes their size needs.
TEST(PreviewProtocol, AnswersAreCheckedBeforeUse)
{
    // The output is 2 by 1 pixels, so its 8 bytes are exactly 2 × 1 × 4.
    PreviewResult result;
    result.fileSize = 123456;
    result.pixelsWide = 640;
    result.pixelsHigh = 480;
    result.dpi = 299.5;
    result.output = { 2, 1, std::string(8, '\x7f') };
    // The s suffix keeps the trailing NUL in the string. Together with the newline, this checks
    // that arbitrary bytes survive encoding and decoding.
    result.viewError = "odd\nbytes\0"s;
    const WorkerMessage good = EncodePreviewResult(true, "", result);
    bool ok = false;
    std::string reason;
    PreviewResult decoded;
    ASSERT_TRUE(DecodePreviewResult(good, ok, reason, decoded));
    EXPECT_TRUE(ok);
    EXPECT_EQ(decoded.fileSize, 123456u);
    EXPECT_DOUBLE_EQ(decoded.dpi, 299.5);
    EXPECT_EQ(decoded.output.rgba, result.output.rgba);
    EXPECT_EQ(decoded.viewError, result.viewError);

    // Each case copies the good message and replaces the single field at the given index. One bad
    // field must make the whole message refused. The overflow case uses 4294967296, one more than
    // the largest 32-bit unsigned value.
    const struct {
        const char* name;
        size_t field;
        std::string value;
    } bad[] = {
        { "bytes short of the size", 9, std::string(7, 'x') },
        { "bytes beyond the size", 9, std::string(9, 'x') },
        { "a side above the limit", 7, std::to_string(kMaxPreviewSide + 1) },
        { "a negative side", 8, "-1" },
        { "a size that overflows", 10, "4294967296" },
        { "a negative file size", 2, "-5" },
        { "not a number", 3, "12a" },
        { "an unknown status", 0, "fine" },
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        WorkerMessage message = good;
        message[c.field] = c.value;
        // ok, reason and decoded are reused across cases; only the return value is checked here.
        EXPECT_FALSE(DecodePreviewResult(message, ok, reason, decoded));
    }
    // A message missing its last field is refused just as a malformed one is.
    WorkerMessage shorter = good;
    shorter.pop_back();
    EXPECT_FALSE(DecodePreviewResult(shorter, ok, reason, decoded));

    // A job survives the trip, and one whose parts disagree is refused.
    PreviewJob job;
    // A path containing a space checks that paths come back unchanged.
    job.source = "/photos/a b.jpg";
    job.extension = "jpg";
    job.folder = "/tmp/kestrane-preview-x";
    job.viewWidth = 300;
    job.viewHeight = 200;
    job.withOriginal = true;
    job.request.options.quality = 0.42;
    PreviewJob back;
    ASSERT_TRUE(DecodePreviewJob(EncodePreviewJob(job), back));
    EXPECT_EQ(back.source, job.source);
    EXPECT_EQ(back.folder, job.folder);
    EXPECT_EQ(back.viewWidth, 300);
    EXPECT_TRUE(back.withOriginal);
    EXPECT_DOUBLE_EQ(back.request.options.quality, 0.42);
    // Replacing the second field with another path makes the encoded job inconsistent, and
    // decoding refuses it.
    WorkerMessage mismatched = EncodePreviewJob(job);
    mismatched[1] = "/photos/other.jpg";
    EXPECT_FALSE(DecodePreviewJob(mismatched, back));
    // A zero view width is refused even when everything else in the job is consistent.
    job.viewWidth = 0;
    EXPECT_FALSE(DecodePreviewJob(EncodePreviewJob(job), back));
}

// A worker lost in the middle of a preview: the reason is told, and no temporary file stays.
TEST(PreviewRenderer, ALostWorkerIsToldAndLeavesNothingBehind)
{
    // Two scratch folders are used. `temporary` becomes TMPDIR, so any temporary file the worker
    // leaves behind is visible, and `folder` holds the source.
    ScratchFolder temporary;
    ScratchFolder folder;
    std::filesystem::copy_file(testData("formats/jpeg/rgb-baseline.jpg"), folder / "crash.jpg");
    // The value is copied before setenv, because setenv may invalidate the pointer getenv
    // returned.
    const char* saved = std::getenv("TMPDIR");
    const std::string restore = saved ? saved : "";
    ::setenv("TMPDIR", temporary.path().c_str(), 1);
    Deliveries deliveries;
    {
        // This worker program is used so that the worker is lost during the render.
        PreviewRenderer renderer(deliveries.sink(), KESTRANE_CRASHING_WORKER_PROGRAM);
        renderer.render(
            { folder / "crash.jpg", *PreviewRequestFor(controlsFor(kScaleFitRectangle, 10, 10)), 64,
                64, true, true, std::nullopt });
        ASSERT_TRUE(renderer.waitUntilIdle(std::chrono::minutes(5)));
    }
    // Puts TMPDIR back, or removes it if it was absent, so later tests see the original
    // environment.
    if (saved)
        ::setenv("TMPDIR", restore.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    const auto picture = deliveries.lastPicture();
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->ok);
    EXPECT_FALSE(picture->reason.empty());
    // An empty temporary folder shows that the lost render left no file behind.
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
}

// Four orders are made back to back without waiting, and only the last one's answer may be the
// final picture.
TEST(PreviewRenderer, OnlyTheNewestOrderIsAnswered)
{
    Deliveries deliveries;
    PreviewRenderer renderer(deliveries.sink(), KESTRANE_WORKER_PROGRAM);
    const auto source = testData("formats/jpeg/rgb-progressive.jpg");
    std::vector<uint64_t> generations;
    // Widths 40 to 70 give each order a distinct output width, so the final picture can be matched
    // to its order.
    for (double width : { 40.0, 50.0, 60.0, 70.0 }) {
        generations.push_back(
            renderer.render({ source, *PreviewRequestFor(controlsFor(kScaleFitWidth, width, 0)),
                100, 100, false, true, std::nullopt }));
    }
    ASSERT_TRUE(renderer.waitUntilIdle(std::chrono::minutes(5)));
    const auto picture = deliveries.lastPicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->generation, generations.back());
    // A width of 70 confirms that the final picture comes from the last order, not just its
    // generation number.
    EXPECT_EQ(picture->result.pixelsWide, 70);
    // Orders made while another waited replaced it: at most the first one ran before the last.
    std::lock_guard lock(deliveries.mutex);
    EXPECT_LE(deliveries.all.size(), 2u);
    for (const auto& rendering : deliveries.all)
        EXPECT_TRUE(rendering.generation == generations.front()
            || rendering.generation == generations.back());
}

// A render already running is stopped when a newer order arrives. The stopped order is never
// delivered, and the newer render completes.
TEST(PreviewRenderer, ANewerOrderStopsALongRender)
{
    // A large noisy PNG written as a PNG takes seconds; a newer order stops that render instead
    // of waiting for an answer that would be dropped, and the next render is not stopped too.
    ScratchFolder folder;
    const std::filesystem::path large = folder.path() / "large.png";
    // Three bands of 8-bit noise, each 5000 by 4000, make a 60-million-byte RGB image. Noise
    // barely compresses, and compression level 1 keeps the file large.
    vips::VImage::gaussnoise(5000, 4000)
        .cast(VIPS_FORMAT_UCHAR)
        .bandjoin({ vips::VImage::gaussnoise(5000, 4000).cast(VIPS_FORMAT_UCHAR),
            vips::VImage::gaussnoise(5000, 4000).cast(VIPS_FORMAT_UCHAR) })
        .pngsave(large.c_str(), vips::VImage::option()->set("compression", 1));
    Deliveries deliveries;
    PreviewRenderer renderer(deliveries.sink(), KESTRANE_WORKER_PROGRAM);
    const auto largeOrder = [&](double width) {
        return PreviewOrder { large, *PreviewRequestFor(controlsFor(kScaleFitWidth, width, 0)), 100,
            100, false, true, std::nullopt };
    };
    // The first render tells the renderer how long such a render takes.
    renderer.render(largeOrder(4900));
    ASSERT_TRUE(renderer.waitUntilIdle(std::chrono::minutes(5)));
    // lastPicture takes the lock on each call, so calling it twice here is fine.
    ASSERT_TRUE(deliveries.lastPicture() && deliveries.lastPicture()->ok);

    // The generation is kept so the test can show it was never delivered.
    const uint64_t stopped = renderer.render(largeOrder(4800));
    // Polls until the render has actually started, so the next order arrives in the middle of it.
    while (!renderer.isRenderingPicture())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A small JPEG order, which must complete rather than be stopped as well.
    const uint64_t newest = renderer.render({ testData("formats/jpeg/rgb-progressive.jpg"),
        *PreviewRequestFor(controlsFor(kScaleFitWidth, 50, 0)), 100, 100, false, true,
        std::nullopt });
    ASSERT_TRUE(renderer.waitUntilIdle(std::chrono::minutes(5)));
    // Exactly one render was stopped: the large one, not the newest.
    EXPECT_EQ(renderer.stoppedRenders(), 1u);
    const auto picture = deliveries.lastPicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->generation, newest);
    EXPECT_TRUE(picture->ok) << picture->reason;
    EXPECT_EQ(picture->result.pixelsWide, 50);
    std::lock_guard lock(deliveries.mutex);
    // No delivery of any kind, picture or otherwise, carries the stopped generation.
    for (const auto& rendering : deliveries.all)
        EXPECT_NE(rendering.generation, stopped);
}

// The plan shown for the reference row against the files that runs write.
TEST(PreviewDestinations, AreWhereRunsWrite)
{
    // sameFile and replacesSource are the flags the plan is expected to show. The other fields
    // drive both the plan and the runs.
    struct Case {
        const char* name;
        std::vector<int64_t> selection;
        int64_t reference;
        RenameSettings rename;
        bool maintain;
        bool overwrite;
        bool destinationIsSourceFolder;
        bool sameFile; // expected flags, both runs
        bool replacesSource; // in the Resize of the selection
    };
    // Default settings keep each file's own name.
    RenameSettings keep;
    RenameSettings numbered;
    numbered.nameType = NameTypeNew;
    numbered.firstText = "trip";
    numbered.numberType = NumberTypeAfter;
    numbered.leadingZeros = 2;
    numbered.startNumber = 7;
    // Without a number, every input gets the same new name. With overwrite on, the "two inputs
    // write one file" case expects sameFileSources to be filled.
    RenameSettings oneName = numbered;
    oneName.numberType = NumberTypeNone;
    const Case cases[] = {
        { "numbered by position in the selection", { 1, 3 }, 3, numbered, true, false, false, false,
            false },
        { "one selected file goes to the destination itself", { 2 }, 2, keep, true, false, false,
            false, false },
        { "a taken name gets the next free one", { 0, 1 }, 0, keep, false, false, false, false,
            false },
        { "two inputs write one file", { 0, 1, 2 }, 1, oneName, false, true, false, true, false },
        { "an output replaces its source", { 0 }, 0, keep, false, true, true, false, true },
        { "the reference row is not selected", { 0 }, 3, numbered, true, false, false, false,
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const auto added = scratch / "added";
        std::filesystem::create_directories(added / "sub");
        const auto sample = testData("formats/jpeg/rgb-baseline.jpg");
        std::vector<ImageListEntry> list;
        // Four copies are made, two of them under sub. Giving `added` as the root lets
        // maintainDirectory keep sub in the output path.
        for (const char* name : { "a.jpg", "b.jpg", "sub/c.jpg", "sub/d.jpg" }) {
            std::filesystem::copy_file(sample, added / name);
            list.push_back(entryFor(added / name, added));
        }
        const auto destination = c.destinationIsSourceFolder ? added : scratch / "out";
        std::filesystem::create_directories(destination);
        // A b.jpg already in the destination makes that name taken. skip_existing avoids an error
        // when the destination is `added` itself.
        std::filesystem::copy_file(
            sample, destination / "b.jpg", std::filesystem::copy_options::skip_existing);

        PreviewPlanOrder order;
        order.list = list;
        order.selectedRows = c.selection;
        order.referenceRow = c.reference;
        order.destination = destination;
        order.rename = c.rename;
        order.maintainDirectory = c.maintain;
        order.overwrite = c.overwrite;
        const PreviewPlan plan = PlanPreviewDestinations(order);
        // A plan for the selection exists only when the reference row is among the selected rows.
        const auto inSelection = std::find(c.selection.begin(), c.selection.end(), c.reference);
        ASSERT_EQ(plan.selection.has_value(), inSelection != c.selection.end());
        ASSERT_TRUE(plan.all);

        RecordingRunHost host;
        host.controls = controlsFor(kScaleFitRectangle, 50, 50);
        host.rename = c.rename;
        host.maintain = c.maintain;
        host.overwrite = c.overwrite;
        auto runAndCompare = [&](const std::vector<int64_t>& rows,
                                 const PlannedDestination& shown) {
            // Takes the entries of the given rows, as a run would.
            const auto snapshot = GetItemsForIndexSet(list, rows);
            ASSERT_TRUE(snapshot);
            // What a run does is planned before it: the plan of the moment it starts.
            std::vector<std::filesystem::path> before;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(destination))
                before.push_back(entry.path());
            // Converts in this process, with no worker pool.
            const RunReport report = ConvertImage(*snapshot, destination, host, ConvertInProcess);
            ASSERT_TRUE(report.failures.empty());
            ASSERT_EQ(report.outputs.size(), snapshot->size());
            EXPECT_EQ(shown.runSize, snapshot->size());
            // shown.position indexes the reference row's output within the run's outputs, in run
            // order.
            EXPECT_EQ(shown.destination, report.outputs[shown.position]);
            EXPECT_EQ(!shown.sameFileSources.empty(), c.sameFile);
            // Back to the state before the run, for the other run.
            for (const auto& output : report.outputs) {
                if (std::find(before.begin(), before.end(), output) == before.end())
                    std::filesystem::remove(output);
            }
        };
        // The selection is run before all rows, and each run is undone before the next.
        if (plan.selection) {
            EXPECT_EQ(plan.selection->replacesSource, c.replacesSource);
            runAndCompare(c.selection, *plan.selection);
        }
        runAndCompare({ 0, 1, 2, 3 }, *plan.all);
    }
}

// With no destination chosen, the plan is a path relative to the folder still to be picked.
TEST(PreviewDestinations, WithoutAFolderYetShowTheNameBelowTheOneToBeChosen)
{
    PreviewPlanOrder order;
    // The first entry lies under a subfolder of its root; the second has no root.
    order.list = { entryFor("/photos/2026/x.CR2", "/photos"), entryFor("/photos/y.png") };
    order.selectedRows = { 0, 1 };
    order.referenceRow = 0;
    order.maintainDirectory = true;
    const PreviewPlan plan = PlanPreviewDestinations(order);
    ASSERT_TRUE(plan.selection && plan.all);
    EXPECT_TRUE(plan.all->folderChosenAtRun);
    // The subfolder below the root is kept, because maintainDirectory is on, and the output takes
    // a .jpg extension.
    EXPECT_EQ(plan.all->destination, std::filesystem::path("2026/x.jpg"));
    EXPECT_FALSE(plan.all->replacesSource);
    // Row 5 is outside the two-entry list, so no plan for all rows can be made.
    order.referenceRow = 5;
    EXPECT_FALSE(PlanPreviewDestinations(order).all);
}

} // namespace
