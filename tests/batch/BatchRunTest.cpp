// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchRun.h"

#include "EntryFor.h"
#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>

namespace {

class RecordingRunHost : public RunHost {
public:
    RecordingRunHost()
    {
        controls.currentScaleOption = kScaleFitRectangle;
        controls.widthText = controls.heightText = "32";
        controls.widthValue = controls.heightValue = 32;
    }
    int showAlertSheet(const OptionAlert&) override
    {
        ++alerts;
        return kAlertDefaultButton;
    }
    void clearField(OptionField) override { }
    void focusField(OptionField) override { }
    ConversionControlsSnapshot conversionControls() override { return controls; }
    RenameSettings renameSettings() override { return rename; }
    bool maintainDirectory() override { return maintain; }
    bool overwriteExisting() override { return overwrite; }
    bool preserveCreationDate() override { return creationDate; }
    bool preserveModificationDate() override { return modificationDate; }
    void beginProgress(int64_t files) override { progressFiles = files; }
    void changeProgressStatus(int code, int64_t, const std::string&) override
    {
        codes.push_back(code);
    }
    void endProgress() override { ended = true; }
    bool isCancelled() override { return cancelled; }
    void clearCancel() override { cancelled = false; }
    void runCompleted(const RunReport&) override { ++completions; }

    ConversionControlsSnapshot controls;
    RenameSettings rename;
    bool maintain = true;
    bool overwrite = false;
    bool creationDate = false;
    bool modificationDate = false;
    bool cancelled = false;
    int alerts = 0;
    int completions = 0;
    int64_t progressFiles = 0;
    bool ended = false;
    std::vector<int> codes;
};

// Writes a small file for each call, fails for sources named "bad*", and can ask for a cancel
// while a given file converts.
struct FakeConverter {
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
            destinations.push_back(destination);
            if (static_cast<int>(destinations.size()) == cancelDuringCall)
                host->cancelled = true;
            if (source.filename().string().starts_with("bad")) {
                *reason = "the file cannot be decoded";
                return false;
            }
            std::ofstream(destination) << "out";
            return true;
        };
    }
};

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
    EXPECT_EQ(host.codes, (std::vector<int> { 1, 3, 3, 3, 5 }));
    // Numbers follow the position in the run, not the row; extensions follow the source.
    EXPECT_EQ(converter.destinations,
        (std::vector<std::filesystem::path> {
            out / "Trip1.jpg", out / "Trip2.jpg", out / "Trip3.png" }));
    EXPECT_EQ(report.entries, 3);
    EXPECT_EQ(report.written, 2);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].source, "/p/bad-row7.jpg");
    EXPECT_EQ(report.failures[0].reason, "the file cannot be decoded");
    EXPECT_EQ(host.completions, 1);
    const CompletionMessage message = CompletionMessageFor(report);
    EXPECT_STREQ(message.key, "ResizeStatusMessage");
    EXPECT_EQ(message.count, 2);
    EXPECT_EQ(message.pluralEnding, "s");
    EXPECT_STREQ(message.failedKey, "ResizeFailedMessage");
    EXPECT_EQ(message.failedCount, 1);
    EXPECT_EQ(message.failedPluralEnding, "");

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
    for (size_t i = 2; i < snapshot.size(); ++i)
        notBegun.push_back(snapshot[i].imageURL);
    EXPECT_EQ(report.notBegun, notBegun);
    EXPECT_EQ(host.completions, 0);
    EXPECT_FALSE(host.cancelled); // cleared again
    EXPECT_TRUE(host.ended);
}

TEST(BatchRun, FoldersOfOneAndOfSeveralFiles)
{
    ScratchFolder out;
    RecordingRunHost host;
    FakeConverter converter(&host);
    // One file goes to the destination itself, even from a walked folder.
    ConvertImage(
        { entryFor("/Photos/2019/x.jpg", "/Photos") }, out.path(), host, converter.function());
    // Several are mirrored below it.
    ConvertImage(
        { entryFor("/Photos/2019/x.jpg", "/Photos"), entryFor("/Photos/y.jpg", "/Photos") },
        out.path(), host, converter.function());
    EXPECT_EQ(converter.destinations,
        (std::vector<std::filesystem::path> {
            out / "x.jpg", out / "2019" / "x.jpg", out / "y.jpg" }));
}

TEST(BatchRun, InvalidOptionsStartNothing)
{
    ScratchFolder out;
    RecordingRunHost host;
    host.controls.widthValue = 0;
    FakeConverter converter(&host);
    const RunReport report
        = ConvertImage({ entryFor("/p/a.jpg") }, out.path(), host, converter.function());
    EXPECT_FALSE(report.started);
    EXPECT_EQ(host.alerts, 1);
    EXPECT_TRUE(host.codes.empty());
    EXPECT_TRUE(converter.destinations.empty());
    EXPECT_FALSE(ConvertImage({}, out.path(), host, converter.function()).started);
}

TEST(BatchRun, RealConversionsCarryTheModificationTime)
{
    ScratchFolder folder;
    const auto source = folder / "in.png";
    std::filesystem::copy_file(testData("formats/png/rgb.png"), source);
    const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    std::filesystem::last_write_time(source, past);
    std::filesystem::create_directory(folder / "out");

    RecordingRunHost host;
    host.creationDate = host.modificationDate = true;
    const RunReport report
        = ConvertImage({ entryFor(source) }, folder / "out", host, ConvertInProcess);
    ASSERT_EQ(report.written, 1) << (report.failures.empty() ? "" : report.failures[0].reason);
    EXPECT_EQ(std::filesystem::last_write_time(folder / "out" / "in.png"), past);
    const CompletionMessage message = CompletionMessageFor(report);
    EXPECT_STREQ(message.key, "ResizeStatusMessage1");
    EXPECT_EQ(message.fileName, "in.png");
    EXPECT_EQ(message.failedKey, nullptr);

    // Only the creation-date setting: nothing can be carried.
    EXPECT_FALSE(GetFileAttributes(source, true, false));
    EXPECT_FALSE(GetFileAttributes(source, false, true));
    EXPECT_TRUE(GetFileAttributes(source, true, true));
    EXPECT_FALSE(GetFileAttributes(folder / "missing", true, true));
}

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
    for (size_t jobs : { 1, 2, 3 }) {
        SCOPED_TRACE(jobs);
        const auto out = folder / ("out" + std::to_string(jobs));
        std::filesystem::create_directories(out);
        RecordingRunHost host;
        host.maintain = false;
        const RunReport report = ConvertImage(snapshot, out, host, ConvertInProcess, jobs);
        EXPECT_EQ(host.codes, (std::vector<int> { 1, 3, 3, 3, 3, 3, 3, 5 }));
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

} // namespace
