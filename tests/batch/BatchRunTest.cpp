// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchRun.h"

#include "EntryFor.h"
#include "RecordingRunHost.h"
#include "RunPlan.h"
#include "TestSupport.h"

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace {

// Writes a small file for each call, fails for sources named "bad*", and can ask for a cancel
// while a given file converts.
struct FakeConverter {
    // cancelDuring counts calls from 1; the default 0 never matches, because destinations already
    // holds at least one path when it is compared.
    explicit FakeConverter(RecordingRunHost* runHost, int cancelDuring = 0)
        : host(runHost)
        , cancelDuringCall(cancelDuring)
    {
    }
    RecordingRunHost* host;
    int cancelDuringCall;
    std::vector<std::filesystem::path> destinations;
    FileConverter function()
    {
        return [this](const std::filesystem::path& source, const std::filesystem::path& destination,
                   const ImageConversion&, const FileAttributes*, std::string* reason) {
            // The destination is recorded before the failure check, so tests can also see the name
            // handed over for a file that fails.
            destinations.push_back(destination);
            // With cancelDuring 2, the flag is set while the second file is inside the converter;
            // that file still goes on to be written.
            if (static_cast<int>(destinations.size()) == cancelDuringCall)
                host->cancelled = true;
            if (source.filename().string().starts_with("bad")) {
                *reason = "the file cannot be decoded";
                return false;
            }
            // This writes to the path the run hands over, which StatusCodesNumbersAndHonestCounts
            // shows is a temporary name, not the final output name.
            std::ofstream(destination) << "out";
            return true;
        };
    }
};

// Begun first and ended last; `files` files begun and as many ended, none before it began.
testing::AssertionResult progressIsWellFormed(const std::vector<int>& codes, size_t files)
{
    // A run of n files gives exactly 2n + 2 codes, one begun and one ended per file between the
    // run's first and last; 3 files give 8.
    if (codes.size() != 2 * files + 2 || codes.front() != kRunStatusBegun
        || codes.back() != kRunStatusEnded)
        return testing::AssertionFailure() << "codes: " << testing::PrintToString(codes);
    size_t begun = 0;
    size_t ended = 0;
    // Only the inner codes are walked; since begun + ended must equal i at every step, any other
    // code there fails, and ended may never overtake begun.
    for (size_t i = 1; i + 1 < codes.size(); ++i) {
        begun += codes[i] == kRunStatusFileBegun;
        ended += codes[i] == kRunStatusFileEnded;
        if (ended > begun || begun + ended != i)
            return testing::AssertionFailure() << "codes: " << testing::PrintToString(codes);
    }
    return testing::AssertionSuccess();
}

TEST(BatchRun, StatusCodesNumbersAndHonestCounts)
{
    ScratchFolder out;
    RecordingRunHost host;
    host.rename.nameType = NameTypeNew;
    host.rename.firstText = "Trip";
    host.rename.numberType = NumberTypeAfter;
    host.rename.startNumber = 1;
    FakeConverter converter(&host);
    const std::vector<ImageListEntry> snapshot
        = { entryFor("/p/row3.jpg"), entryFor("/p/bad-row7.jpg"), entryFor("/p/row9.png") };
    const RunReport report = ConvertImage(snapshot, out.path(), host, converter.function());
    // The failed second file gives the same pair of codes as the two written files around it.
    EXPECT_EQ(host.codes, (std::vector<int> { 1, 3, 4, 3, 4, 3, 4, 5 }));
    // Numbers follow the position in the run, not the row; extensions follow the source.
    EXPECT_EQ(report.outputs,
        (std::vector<std::filesystem::path> { out / "Trip1.jpg", out / "Trip3.png" }));
    // entries counts every row and written only the successes; the failure still used up the
    // number 2, as its destination below shows, which is why the third output is Trip3.
    EXPECT_EQ(report.entries, 3);
    EXPECT_EQ(report.written, 2);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].source, "/p/bad-row7.jpg");
    EXPECT_EQ(report.failures[0].destination, out / "Trip2.jpg");
    // The converter is given the run's own temporary file in the destination's folder, and the
    // failed file's is gone.
    for (const auto& output : converter.destinations) {
        EXPECT_EQ(output.parent_path(), out.path());
        EXPECT_TRUE(output.filename().string().starts_with(".kst-")) << output;
    }
    // Index 1 is the temporary path of the failed second file; nothing may be left under it.
    EXPECT_FALSE(std::filesystem::exists(converter.destinations[1]));
    // The converter's words are the details of a plain reason.
    EXPECT_EQ(report.failures[0].reason, "the file is damaged or truncated");
    EXPECT_EQ(report.failures[0].details, "the file cannot be decoded");
    EXPECT_EQ(host.completions, 1);
    const CompletionMessage message = CompletionMessageFor(report);
    EXPECT_STREQ(message.key, "ResizeStatusMessage");
    EXPECT_EQ(message.count, 2);
    // A count of 2 takes the ending "s" and the failed count of 1 takes none.
    EXPECT_EQ(message.pluralEnding, "s");
    EXPECT_STREQ(message.failedKey, "ResizeFailedMessage");
    EXPECT_EQ(message.failedCount, 1);
    EXPECT_EQ(message.failedPluralEnding, "");
    EXPECT_EQ(message.unchangedCount, 0);
    EXPECT_EQ(message.sourceSmallerCount, 0);
    // Outputs that are their source's own bytes are counted by why.
    RunReport copies = report;
    // The outcomes are counted by their first field alone: one unchanged and two smaller give the
    // counts 1 and 2.
    copies.outcomes = { { kOutputSourceUnchanged, 0, 10 }, { kOutputSourceSmaller, 0, 10 },
        { kOutputSourceSmaller, 0, 10 } };
    const CompletionMessage copiesMessage = CompletionMessageFor(copies);
    EXPECT_EQ(copiesMessage.unchangedCount, 1);
    EXPECT_EQ(copiesMessage.sourceSmallerCount, 2);

    // A run of one file that failed does not name it as written.
    const RunReport single
        = ConvertImage({ entryFor("/p/bad-only.jpg") }, out.path(), host, converter.function());
    const CompletionMessage singleMessage = CompletionMessageFor(single);
    EXPECT_STREQ(singleMessage.key, "ResizeStatusMessage");
    EXPECT_EQ(singleMessage.count, 0);
    EXPECT_STREQ(singleMessage.failedKey, "ResizeFailedMessage");
}

TEST(BatchRun, CancelFinishesTheCurrentFileOnly)
{
    ScratchFolder out;
    RecordingRunHost host;
    // Cancel is asked while the second of ten files converts.
    FakeConverter converter(&host, 2);
    std::vector<ImageListEntry> snapshot;
    for (int i = 0; i < 10; ++i)
        snapshot.push_back(entryFor("/p/f" + std::to_string(i) + ".jpg"));
    const RunReport report = ConvertImage(snapshot, out.path(), host, converter.function());
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(report.written, 2); // the file being converted when Cancel came is finished
    EXPECT_EQ(converter.destinations.size(), 2u);
    // The rest is named, in run order, for the window's message.
    std::vector<std::filesystem::path> notBegun;
    // Files 2 to 9 never reached the converter, so they are expected in snapshot order.
    for (size_t i = 2; i < snapshot.size(); ++i)
        notBegun.push_back(snapshot[i].imageURL);
    EXPECT_EQ(report.notBegun, notBegun);
    // A cancelled run counts no completion, whereas the finished run above counted one.
    EXPECT_EQ(host.completions, 0);
    EXPECT_FALSE(host.cancelled); // cleared again
    EXPECT_TRUE(host.ended);
}

TEST(BatchRun, FoldersOfOneAndOfSeveralFilesInRunsAndPlans)
{
    // The window writes a run of one row straight into the destination; the command line keeps
    // a folder's tree however many images it yields. The run and its plan always agree.
    struct Case {
        const char* name;
        std::vector<ImageListEntry> snapshot;
        bool singleIntoDestination;
        bool mirror;
        std::vector<std::filesystem::path> outputs; // below the destination
    };
    // The first case writes one row straight into the destination although its source lies two
    // folders deep; the last case shows that the window's flag changes nothing once there are two
    // rows.
    const Case cases[] = {
        { "window, one row from a folder", { entryFor("/Photos/2019/deep/x.jpg", "/Photos") }, true,
            true, { "x.jpg" } },
        { "command line, a folder of one image", { entryFor("/Photos/2019/deep/x.jpg", "/Photos") },
            false, true, { "2019/deep/x.jpg" } },
        { "command line, a folder given with a trailing slash",
            { entryFor("/Photos/2019/x.jpg", "/Photos/") }, false, true, { "2019/x.jpg" } },
        { "command line, one image at the folder's top", { entryFor("/Photos/x.jpg", "/Photos") },
            false, true, { "x.jpg" } },
        { "command line, a file given alone", { entryFor("/Photos/2019/x.jpg") }, false, true,
            { "x.jpg" } },
        { "command line, a folder of one image, --no-mirror",
            { entryFor("/Photos/2019/x.jpg", "/Photos") }, false, false, { "x.jpg" } },
        { "either, several images",
            { entryFor("/Photos/2019/x.jpg", "/Photos"), entryFor("/Photos/y.jpg", "/Photos") },
            true, true, { "2019/x.jpg", "y.jpg" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder out;
        RecordingRunHost host;
        host.singleIntoDestination = c.singleIntoDestination;
        host.maintain = c.mirror;
        FakeConverter converter(&host);
        std::vector<std::filesystem::path> expected;
        for (const auto& output : c.outputs)
            expected.push_back(out / output);
        // The plan first: the run's outputs would take its names.
        const auto plan = PlanRun(c.snapshot, out.path(), RenameSettings {}, 0, c.mirror, false, {},
            c.singleIntoDestination);
        std::vector<std::filesystem::path> planned;
        for (const PlannedOutput& output : plan)
            planned.push_back(output.destination);
        EXPECT_EQ(planned, expected);
        const RunReport report = ConvertImage(c.snapshot, out.path(), host, converter.function());
        EXPECT_EQ(report.outputs, expected);
    }
}

TEST(BatchRun, InvalidOptionsStartNothing)
{
    ScratchFolder out;
    RecordingRunHost host;
    // A width of 0 alone is enough to refuse the options: one alert, no status code and no
    // converter call.
    host.controls.widthValue = 0;
    FakeConverter converter(&host);
    const RunReport report
        = ConvertImage({ entryFor("/p/a.jpg") }, out.path(), host, converter.function());
    EXPECT_FALSE(report.started);
    EXPECT_EQ(host.alerts, 1);
    EXPECT_TRUE(host.codes.empty());
    EXPECT_TRUE(converter.destinations.empty());
    // An empty snapshot is refused as well, with the same converter.
    EXPECT_FALSE(ConvertImage({}, out.path(), host, converter.function()).started);
}

// Names no file can have and a folder no file can be written into are refused once, before
// anything starts, instead of failing once for each file.
TEST(BatchRun, UnusableNamesOrFolderStartNothing)
{
    ScratchFolder out;
    // This regular file serves the "not a folder" case; the count at the end checks that it is the
    // only entry left, so no refused case created anything.
    std::ofstream(out / "a file") << "x";
    struct Case {
        const char* what;
        int32_t nameType;
        std::string name;
        int32_t numberType;
        std::filesystem::path folder;
        const char* reasonStart;
    };
    // Names are refused even when a number would be added to them, as the "two dots" and "a slash"
    // cases show; the last case's 5000-character folder name is longer than a path component may
    // be.
    const Case cases[] = {
        { "empty name without a number", NameTypeNew, "", NumberTypeNone, out.path(),
            "the new name is empty" },
        { "two dots", NameTypeNew, "..", NumberTypeAfter, out.path(), "the new name \"..\"" },
        { "a slash", NameTypeNew, "a/b", NumberTypeBefore, out.path(),
            "the new name holds a \"/\"" },
        { "a folder that is gone", NameTypeKeep, "", NumberTypeAfter, out / "gone",
            "the destination folder does not exist: " },
        { "a file, not a folder", NameTypeKeep, "", NumberTypeAfter, out / "a file",
            "the destination is not a folder: " },
        { "a path too long to use", NameTypeKeep, "", NumberTypeAfter, out / std::string(5000, 'x'),
            "cannot use the destination folder " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingRunHost host;
        host.rename.nameType = c.nameType;
        host.rename.firstText = c.name;
        host.rename.numberType = c.numberType;
        FakeConverter converter(&host);
        const RunReport report = ConvertImage(
            { entryFor("/p/a.jpg"), entryFor("/p/b.jpg") }, c.folder, host, converter.function());
        EXPECT_FALSE(report.started);
        // rfind(prefix, 0) == 0 checks that the refusal starts with reasonStart; the folder cases
        // end in ": " or a space, because the folder's path follows.
        EXPECT_EQ(report.refusal.rfind(c.reasonStart, 0), 0u) << report.refusal;
        EXPECT_TRUE(report.failures.empty());
        EXPECT_TRUE(host.codes.empty());
        EXPECT_TRUE(converter.destinations.empty());
    }
    // Only "a file" is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path()),
                  std::filesystem::directory_iterator()),
        1);
}

TEST(BatchRun, RealConversionsCarryTheModificationTime)
{
    ScratchFolder folder;
    const auto source = folder / "in.png";
    std::filesystem::copy_file(testData("formats/png/rgb.png"), source);
    // About 400 days back, so the check below cannot pass because the file was just written.
    const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(source, past);
    std::filesystem::create_directory(folder / "out");

    RecordingRunHost host;
    host.creationDate = host.modificationDate = true;
    const RunReport report
        = ConvertImage({ entryFor(source) }, folder / "out", host, ConvertInProcess);
    ASSERT_EQ(report.written, 1) << (report.failures.empty() ? "" : report.failures[0].reason);
    // An exact match: the output carries the source's modification time, not the moment it was
    // written.
    EXPECT_EQ(std::filesystem::last_write_time(folder / "out" / "in.png"), past);
    const CompletionMessage message = CompletionMessageFor(report);
    // A run with one written file uses the single-file key and names the file; failedKey stays
    // null when nothing failed.
    EXPECT_STREQ(message.key, "ResizeStatusMessage1");
    EXPECT_EQ(message.fileName, "in.png");
    EXPECT_EQ(message.failedKey, nullptr);

    // Only the creation-date setting: nothing can be carried.
    EXPECT_FALSE(GetFileAttributes(source, true, false));
    EXPECT_FALSE(GetFileAttributes(source, false, true));
    EXPECT_TRUE(GetFileAttributes(source, true, true));
    // A missing source gives no attributes even with both settings on.
    EXPECT_FALSE(GetFileAttributes(folder / "missing", true, true));
}

// Maps each regular file's path relative to the folder to its bytes; directories are skipped, so
// two trees compare by their files alone.
std::map<std::string, std::string> folderContents(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        if (!item.is_regular_file())
            continue;
        std::ifstream in(item.path(), std::ios::binary);
        contents[item.path().lexically_relative(folder).string()]
            = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return contents;
}

TEST(BatchRun, ParallelRunsWriteTheSameFilesAsOneJob)
{
    ScratchFolder folder;
    // Two sources share a name: the second gets "rgb 1.png" in both runs.
    std::filesystem::create_directories(folder / "in" / "b");
    std::filesystem::copy_file(testData("formats/png/rgb.png"), folder / "in" / "b" / "rgb.png");
    const std::vector<ImageListEntry> snapshot = { entryFor(testData("formats/png/rgb.png")),
        entryFor(folder / "in" / "b" / "rgb.png"),
        entryFor(testData("formats/jpeg/rgb-progressive.jpg")),
        entryFor(testData("corrupt/png-broken.png")), entryFor(testData("formats/gif/static.gif")),
        entryFor(testData("alpha/tiff-rgba.tif")) };
    std::map<std::string, std::string> reference;
    // The single-job run gives the reference; the runs with 2 and 3 jobs must produce identical
    // names and bytes, though their files may finish in another order.
    for (size_t jobs : { 1, 2, 3 }) {
        SCOPED_TRACE(jobs);
        const auto out = folder / ("out" + std::to_string(jobs));
        std::filesystem::create_directories(out);
        RecordingRunHost host;
        host.maintain = false;
        const RunReport report = ConvertImage(snapshot, out, host, ConvertInProcess, jobs);
        // All six files, the broken one included, begin and end once.
        EXPECT_TRUE(progressIsWellFormed(host.codes, 6));
        EXPECT_EQ(report.written, 5);
        ASSERT_EQ(report.failures.size(), 1u);
        EXPECT_EQ(report.failures[0].source, testData("corrupt/png-broken.png"));
        const auto contents = folderContents(out);
        EXPECT_EQ(contents.count("rgb 1.png"), 1u);
        if (jobs == 1)
            reference = contents;
        else
            EXPECT_EQ(contents, reference);
    }
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes "from:" and the source's content into the output; a source whose content starts with
// "slow" takes a while, so that a later file would finish first if the run let it.
FileConverter markingConverter()
{
    // Each conversion prefixes "from:", so "from:from:slow a" shows an output converted from an
    // earlier output of the same run.
    return [](const std::filesystem::path& source, const std::filesystem::path& output,
               const ImageConversion&, const FileAttributes*, std::string*) {
        const std::string content = readFile(source);
        // The 150 ms pause lets a file later in the run finish first wherever the run allows it.
        if (content.starts_with("slow"))
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        std::ofstream(output, std::ios::binary) << "from:" << content;
        return true;
    };
}

struct CollisionCase {
    const char* name;
    // Sources, by path below the scratch folder ("{out}/" for the destination), with their
    // content; files already in the destination.
    std::vector<std::pair<std::string, std::string>> sources;
    std::vector<std::pair<std::string, std::string>> existing;
    bool overwrite;
    const char* newName; // every output named this, without a number; null: the source's name
    // The destination's files after the run.
    std::map<std::string, std::string> expected;
};

TEST(BatchRun, CollisionsEndTheSameWhateverTheNumberOfJobs)
{
    // In the "kept" cases the user's file stays and the numbers follow run order, so the slow
    // first source takes " 1" though it finishes last; with "overwrite" the last source in the run
    // wins; the two "{out}" cases need a source in the destination to be read before it is
    // replaced, or after an earlier output has replaced it.
    const CollisionCase cases[] = {
        { "two folders, one name, overwrite", { { "in/a/x.jpg", "slow a" }, { "in/b/x.jpg", "b" } },
            {}, true, nullptr, { { "x.jpg", "from:b" } } },
        { "two folders, one name, kept", { { "in/a/x.jpg", "slow a" }, { "in/b/x.jpg", "b" } },
            { { "x.jpg", "user's" } }, false, nullptr,
            { { "x.jpg", "user's" }, { "x 1.jpg", "from:slow a" }, { "x 2.jpg", "from:b" } } },
        { "a name for all, overwrite",
            { { "in/a/p.jpg", "slow p" }, { "in/a/q.jpg", "slow q" }, { "in/b/r.jpg", "r" },
                { "in/b/s.jpg", "s" } },
            { { "same.jpg", "user's" } }, true, "same", { { "same.jpg", "from:s" } } },
        { "a name for all, kept",
            { { "in/a/p.jpg", "slow p" }, { "in/b/r.jpg", "r" }, { "in/b/s.jpg", "s" } }, {}, false,
            "same",
            { { "same.jpg", "from:slow p" }, { "same 1.jpg", "from:r" },
                { "same 2.jpg", "from:s" } } },
        { "an earlier output is a later source",
            { { "in/a/x.jpg", "slow a" }, { "{out}/x.jpg", "" } }, { { "x.jpg", "old" } }, true,
            nullptr, { { "x.jpg", "from:from:slow a" } } },
        { "a later output replaces an earlier source",
            { { "{out}/x.jpg", "" }, { "in/b/x.jpg", "b" } }, { { "x.jpg", "slow old" } }, true,
            nullptr, { { "x.jpg", "from:b" } } },
    };
    for (const auto& c : cases) {
        for (const size_t jobs : { 1, 2, 4 }) {
            SCOPED_TRACE(std::string(c.name) + ", jobs " + std::to_string(jobs));
            ScratchFolder folder;
            const auto out = folder / "out";
            std::filesystem::create_directories(out);
            for (const auto& [name, content] : c.existing)
                std::ofstream(out / name) << content;
            std::vector<ImageListEntry> snapshot;
            for (const auto& [name, content] : c.sources) {
                // "{out}/" marks a source inside the destination; such a file is not created here
                // but comes from c.existing, and substr(6) drops the six-character prefix.
                const bool inOut = name.starts_with("{out}/");
                const auto path = inOut ? out / name.substr(6) : folder / name;
                if (!inOut) {
                    std::filesystem::create_directories(path.parent_path());
                    std::ofstream(path) << content;
                }
                snapshot.push_back(entryFor(path));
            }
            RecordingRunHost host;
            host.maintain = false;
            host.overwrite = c.overwrite;
            if (c.newName) {
                host.rename.nameType = NameTypeNew;
                host.rename.firstText = c.newName;
                host.rename.numberType = NumberTypeNone;
            }
            const RunReport report = ConvertImage(snapshot, out, host, markingConverter(), jobs);
            // Every source counts as written, even those whose output a later one replaced.
            EXPECT_EQ(report.written, static_cast<int64_t>(c.sources.size()));
            EXPECT_EQ(folderContents(out), c.expected);
            // The report names the files as they are on the disk.
            for (const auto& output : report.outputs)
                EXPECT_TRUE(c.expected.contains(output.filename().string())) << output;
        }
    }
}

TEST(BatchRun, TwoRunsAtOnceIntoOneFolderKeepEveryOutput)
{
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        ScratchFolder folder;
        // Each run converts the same source four times, so the two runs together need eight
        // distinct names in one folder.
        const std::vector<ImageListEntry> snapshot(4, entryFor(testData("formats/png/rgb.png")));
        RunReport reports[2];
        std::vector<std::thread> runs;
        for (RunReport& report : reports) {
            runs.emplace_back([&] {
                RecordingRunHost host;
                report = ConvertImage(snapshot, folder.path(), host, ConvertInProcess, 2);
                EngineThreadShutdown();
            });
        }
        for (auto& run : runs)
            run.join();
        std::set<std::filesystem::path> outputs;
        for (const RunReport& report : reports) {
            EXPECT_EQ(report.written, 4);
            outputs.insert(report.outputs.begin(), report.outputs.end());
        }
        EXPECT_EQ(outputs.size(), 8u); // no two outputs on one name
        size_t onDisk = 0;
        // Every entry in the folder must be a reported output and non-empty, so neither run left a
        // temporary or empty file behind.
        for (const auto& item : std::filesystem::directory_iterator(folder.path())) {
            EXPECT_TRUE(outputs.contains(item.path())) << item.path();
            EXPECT_GT(item.file_size(), 0u);
            ++onDisk;
        }
        EXPECT_EQ(onDisk, 8u);
    }
}

TEST(BatchRun, ReplacedFilesKeepTheirPermissionsAndLongNamesConvert)
{
    ScratchFolder folder;
    const auto out = folder / "out";
    std::filesystem::create_directories(out);
    std::filesystem::create_directories(folder / "in");
    // The longest name a file can have.
    const std::string longest = std::string(251, 'l') + ".png";
    std::filesystem::copy_file(testData("formats/png/rgb.png"), folder / "in" / longest);
    std::filesystem::copy_file(testData("formats/png/rgb.png"), folder / "in" / "private.png");
    std::ofstream(out / "private.png") << "a private file";
    // The existing file is set to owner read and write only; after it is overwritten, the output
    // must keep these bits.
    std::filesystem::permissions(
        out / "private.png", std::filesystem::perms(0600), std::filesystem::perm_options::replace);

    RecordingRunHost host;
    host.overwrite = true;
    const RunReport report = ConvertImage(
        { entryFor(folder / "in" / longest), entryFor(folder / "in" / "private.png") }, out, host,
        ConvertInProcess, 2);
    ASSERT_EQ(report.written, 2) << (report.failures.empty() ? "" : report.failures[0].reason);
    struct stat info { };
    ASSERT_EQ(::stat((out / "private.png").c_str(), &info), 0);
    // Masking with 0777 compares only the permission bits, not the file type.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_NE(readFile(out / "private.png"), "a private file");
    EXPECT_TRUE(std::filesystem::exists(out / longest));
}

TEST(BatchRun, AfterACancelNoFileIsBegunWhateverTheNumberOfJobs)
{
    for (const size_t jobs : { 1, 2, 3 }) {
        SCOPED_TRACE(jobs);
        ScratchFolder out;
        RecordingRunHost host;
        std::mutex mutex;
        std::vector<std::string> begun;
        std::atomic<bool> cancelAsked { false };
        // The last file of the first `jobs` asks for the cancel; the others wait for it, so that
        // the run is waiting for a free place when the cancel comes.
        FileConverter convert
            = [&](const std::filesystem::path& source, const std::filesystem::path& output,
                  const ImageConversion&, const FileAttributes*, std::string*) {
                  size_t index = 0;
                  {
                      std::lock_guard lock(mutex);
                      begun.push_back(source.filename().string());
                      index = begun.size();
                  }
                  // index is 1-based, taken right after this call's own push_back under the lock.
                  if (index == jobs) {
                      host.cancelled = true;
                      cancelAsked = true;
                  }
                  // The other calls in flight spin here until the cancel is set, then finish and
                  // write.
                  while (!cancelAsked)
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  std::ofstream(output) << "out";
                  return true;
              };
        std::vector<ImageListEntry> snapshot;
        for (int i = 0; i < 8; ++i)
            snapshot.push_back(entryFor("/p/f" + std::to_string(i) + ".jpg"));
        const RunReport report = ConvertImage(snapshot, out.path(), host, convert, jobs);
        EXPECT_TRUE(report.cancelled);
        // Exactly `jobs` files began, and every one of them was written.
        EXPECT_EQ(begun.size(), jobs);
        EXPECT_EQ(report.written, static_cast<int64_t>(jobs));
        EXPECT_TRUE(progressIsWellFormed(host.codes, jobs)); // the files begun all end
    }
}

// The progress counts the files that have ended (written or failed), not those begun: with
// files held in the converter, nothing is counted; each one released is counted once, with the
// number ended so far, also while the run waits for a free place or for the last files.
TEST(BatchRun, FilesAreCountedWhenTheyEnd)
{
    struct Event {
        int code;
        int64_t index;
        std::string name;
    };
    class CountingHost : public RecordingRunHost {
    public:
        void changeProgressStatus(int code, int64_t index, const std::string& name) override
        {
            std::lock_guard lock(mutex);
            // Every progress call is recorded under the mutex, and waiters are woken so the test
            // thread can wait for a given event.
            events.push_back({ code, index, name });
            changed.notify_all();
        }
        // Waits for the `count`th event and returns it.
        Event waitForEvent(size_t count)
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return events.size() >= count; });
            // count is 1-based: waiting for 3 returns events[2].
            return events[count - 1];
        }
        size_t eventCount()
        {
            std::lock_guard lock(mutex);
            return events.size();
        }
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Event> events;
    };

    // Each file is held until the test releases it; "bad" files then fail.
    struct Gates {
        std::mutex mutex;
        std::condition_variable changed;
        std::set<std::string> begun;
        std::set<std::string> released;
        void release(const std::string& name)
        {
            std::lock_guard lock(mutex);
            released.insert(name);
            changed.notify_all();
        }
        void waitBegun(const std::string& name)
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return begun.contains(name); });
        }
    } gates;
    const FileConverter convert
        = [&](const std::filesystem::path& source, const std::filesystem::path& output,
              const ImageConversion&, const FileAttributes*, std::string* reason) {
              const std::string name = source.filename().string();
              {
                  std::unique_lock lock(gates.mutex);
                  gates.begun.insert(name);
                  gates.changed.notify_all();
                  // The wait releases gates.mutex, so other calls can register and the test can
                  // release files while this one is held.
                  gates.changed.wait(lock, [&] { return gates.released.contains(name); });
              }
              if (name.starts_with("bad")) {
                  *reason = "the file cannot be decoded";
                  return false;
              }
              std::ofstream(output) << "out";
              return true;
          };

    ScratchFolder out;
    CountingHost host;
    const std::vector<ImageListEntry> snapshot
        = { entryFor("/p/a.jpg"), entryFor("/p/bad-b.jpg"), entryFor("/p/c.jpg") };
    std::thread run([&] { ConvertImage(snapshot, out.path(), host, convert, 2); });

    gates.waitBegun("a.jpg");
    gates.waitBegun("bad-b.jpg");
    // Run begun, two files begun, none ended: the third waits for a free place.
    const Event secondBegun = host.waitForEvent(3);
    EXPECT_EQ(secondBegun.code, kRunStatusFileBegun);
    EXPECT_EQ(host.eventCount(), 3u);

    // The failed file ends first: one file done, while "a" still converts.
    gates.release("bad-b.jpg");
    const Event first = host.waitForEvent(4);
    EXPECT_EQ(first.code, kRunStatusFileEnded);
    // The index is the number of files ended so far, 1, not the file's row, which is 2.
    EXPECT_EQ(first.index, 1);
    EXPECT_EQ(first.name, "bad-b.jpg");
    const Event third = host.waitForEvent(5);
    EXPECT_EQ(third.code, kRunStatusFileBegun);
    // c begins only once bad-b has ended and freed a place.
    EXPECT_EQ(third.index, 3);

    gates.release("c.jpg");
    // c is released before a, but either may end first; the checks below accept both orders and
    // only require the indexes 2 and 3.
    gates.release("a.jpg");
    run.join();
    ASSERT_EQ(host.events.size(), 8u);
    std::multiset<std::string> endedNames;
    for (size_t i = 5; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.events[i].code, kRunStatusFileEnded);
        // Events 5 and 6 carry the indexes 2 and 3 whichever name comes first.
        EXPECT_EQ(host.events[i].index, static_cast<int64_t>(i) - 3);
        endedNames.insert(host.events[i].name);
    }
    EXPECT_EQ(endedNames, (std::multiset<std::string> { "a.jpg", "c.jpg" }));
    EXPECT_EQ(host.events.back().code, kRunStatusEnded);
}

// The address space the process has reserved, in KiB: every thread's stack is in it until the
// thread is joined.
int64_t reservedKiB()
{
    // Linux only; without a VmSize line this returns 0, which the ASSERT_GT below reports.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoll(line.substr(7));
    }
    return 0;
}

TEST(BatchRun, ALongRunHoldsNoThreadOfAnEndedFile)
{
    // Each file converts on a thread of its own; one that has ended must not keep its stack
    // (megabytes each) until the run is over, or a run of thousands of files fills the memory.
    constexpr size_t kFiles = 240;
    std::vector<ImageListEntry> snapshot;
    for (size_t i = 0; i < kFiles; ++i)
        snapshot.push_back(entryFor("/p/photo" + std::to_string(i) + ".jpg"));
    std::atomic<size_t> converted { 0 };
    std::atomic<int64_t> early { 0 };
    std::atomic<int64_t> late { 0 };
    const FileConverter convert
        = [&](const std::filesystem::path&, const std::filesystem::path& output,
              const ImageConversion&, const FileAttributes*, std::string*) {
              const size_t n = ++converted;
              // The samples are taken inside the converter at the 20th and 235th call, so the
              // threads of the files converting at that moment exist at both points.
              if (n == 20)
                  early = reservedKiB();
              if (n == kFiles - 5)
                  late = reservedKiB();
              std::ofstream(output) << "out";
              return true;
          };
    ScratchFolder out;
    RecordingRunHost host;
    const RunReport report = ConvertImage(snapshot, out.path(), host, convert, 2);
    EXPECT_EQ(report.written, static_cast<int64_t>(kFiles));
    ASSERT_GT(early.load(), 0);
    // Two hundred stacks held would be well over a gigabyte.
    EXPECT_LT(late.load() - early.load(), 256 * 1024);
}

} // namespace
