// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkerPool.h"

#include "BatchRun.h"
#include "ImageSource.h"
#include "TestSupport.h"
#include "WorkerProtocol.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <unistd.h>

namespace {

TEST(WorkerProtocol, MessagesCarryAnyBytes)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ImageConversion request {};
    request.options.quality = 0.755;
    request.resize.width = 649.606;
    request.resize.scaleOption = kScaleCoverCrop;
    request.resize.resolution = 300;
    request.maxSourcePixels = 12345;
    FileAttributes attributes;
    attributes.hasModificationTime = true;
    attributes.modificationTime
        = std::filesystem::file_time_type(std::filesystem::file_time_type::duration(987654321));
    const std::string odd("a\nb\tc\0d\xff.jpg", 12);
    ASSERT_TRUE(
        WriteWorkerMessage(fds[1], EncodeConvertJob(odd, "/out/x y.jpg", request, &attributes)));
    const auto message = ReadWorkerMessage(fds[0]);
    ASSERT_TRUE(message);
    std::string source;
    std::string destination;
    ImageConversion decoded {};
    std::optional<FileAttributes> decodedAttributes;
    ASSERT_TRUE(DecodeConvertJob(*message, source, destination, decoded, decodedAttributes));
    EXPECT_EQ(source, odd);
    EXPECT_EQ(destination, "/out/x y.jpg");
    EXPECT_DOUBLE_EQ(decoded.options.quality, 0.755);
    EXPECT_DOUBLE_EQ(decoded.resize.width, 649.606);
    EXPECT_EQ(decoded.resize.scaleOption, kScaleCoverCrop);
    EXPECT_EQ(decoded.resize.resolution, 300);
    EXPECT_EQ(decoded.maxSourcePixels, 12345u);
    ASSERT_TRUE(decodedAttributes);
    EXPECT_EQ(decodedAttributes->modificationTime, attributes.modificationTime);

    // A frame that lies about its length, and the end of the stream.
    const char lie[] = { 0x7f, 0, 0, 0, 1 };
    ASSERT_EQ(::write(fds[1], lie, sizeof lie), static_cast<ssize_t>(sizeof lie));
    ::close(fds[1]);
    EXPECT_FALSE(ReadWorkerMessage(fds[0]));
    ::close(fds[0]);
}

ImageConversion fit(double side)
{
    ImageConversion request {};
    request.options.quality = 0.8;
    request.resize.resample = true;
    request.resize.keepProportions = true;
    request.resize.scaleOption = kScaleFitRectangle;
    request.resize.sizeFormatType = kUnitPixels;
    request.resize.width = request.resize.height = side;
    return request;
}

TEST(WorkerPool, ConvertsAndProbesInAWorker)
{
    ScratchFolder folder;
    WorkerPool pool(2, std::chrono::seconds(60), KESTRANE_WORKER_PROGRAM);
    std::string reason;
    EXPECT_TRUE(pool.convert(
        testData("formats/png/rgb.png"), folder / "out.png", fit(32), nullptr, &reason))
        << reason;
    EXPECT_TRUE(std::filesystem::exists(folder / "out.png"));
    EXPECT_FALSE(pool.convert(folder / "missing.png", folder / "x.png", fit(32), nullptr, &reason));
    EXPECT_EQ(reason, "the file does not exist");

    ImageSourceInfo info;
    ASSERT_TRUE(pool.probe(testData("orientation/jpeg/landscape-6.jpg"), info)) << info.error;
    EXPECT_EQ(DisplayedWidth(info), 1800.0);
    EXPECT_EQ(info.orientation, 6);
    EXPECT_FALSE(pool.probe(testData("corrupt/not-really-webp.webp"), info));
}

// A job that keeps a worker busy for seconds: a large upscale.
ImageConversion slowJob()
{
    ImageConversion request = fit(12000);
    request.resize.upsample = true;
    return request;
}

TEST(WorkerPool, ALostWorkerFailsItsFileAndIsReplaced)
{
    ScratchFolder folder;
    WorkerProcess worker(KESTRANE_WORKER_PROGRAM);
    std::string failure;
    // Started, and answering.
    ASSERT_TRUE(worker.request(
        EncodeProbeJob(testData("formats/png/rgb.png")), std::chrono::seconds(60), failure))
        << failure;

    // Killed in the middle of a file: as a decoder crash would.
    const pid_t pid = worker.pid();
    std::thread killer([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(pid, SIGKILL);
    });
    const auto lost = worker.request(EncodeConvertJob(testData("formats/png/rgb.png"),
                                         (folder / "big.png").string(), slowJob(), nullptr),
        std::chrono::seconds(60), failure);
    killer.join();
    EXPECT_FALSE(lost);
    EXPECT_NE(failure.find("crashed"), std::string::npos) << failure;
    EXPECT_FALSE(std::filesystem::exists(folder / "big.png"));

    // Too slow: stopped after the limit.
    failure.clear();
    EXPECT_FALSE(worker.request(EncodeConvertJob(testData("formats/png/rgb.png"),
                                    (folder / "big.png").string(), slowJob(), nullptr),
        std::chrono::milliseconds(300), failure));
    EXPECT_NE(failure.find("took too long"), std::string::npos) << failure;

    // The next file gets a fresh worker.
    const auto answer = worker.request(EncodeConvertJob(testData("formats/png/rgb.png"),
                                           (folder / "small.png").string(), fit(16), nullptr),
        std::chrono::seconds(60), failure);
    ASSERT_TRUE(answer) << failure;
    bool ok = false;
    std::string reason;
    ASSERT_TRUE(DecodeConvertResult(*answer, ok, reason));
    EXPECT_TRUE(ok) << reason;
    EXPECT_NE(worker.pid(), pid);
}

TEST(WorkerPool, ALostFileLeavesNoTemporaryOutput)
{
    ScratchFolder folder;
    {
        std::ofstream(folder / ".big.png.Xy12ab") << "half written";
        std::ofstream(folder / ".big.png.keep-me-too-long") << "not ours";
    }
    WorkerPool pool(1, std::chrono::milliseconds(300), KESTRANE_WORKER_PROGRAM);
    std::string reason;
    EXPECT_FALSE(pool.convert(
        testData("formats/png/rgb.png"), folder / "big.png", slowJob(), nullptr, &reason));
    EXPECT_NE(reason.find("took too long"), std::string::npos) << reason;
    EXPECT_FALSE(std::filesystem::exists(folder / ".big.png.Xy12ab"));
    EXPECT_TRUE(std::filesystem::exists(folder / ".big.png.keep-me-too-long"));
}

TEST(WorkerPool, AMissingWorkerProgramFailsCleanly)
{
    WorkerPool pool(1, std::chrono::seconds(5), "/nonexistent/kestrane-worker");
    std::string reason;
    EXPECT_FALSE(
        pool.convert(testData("formats/png/rgb.png"), "/tmp/never.png", fit(8), nullptr, &reason));
    EXPECT_NE(reason.find("cannot start"), std::string::npos) << reason;
}

// A host that records the status codes and nothing else.
class QuietRunHost : public RunHost {
public:
    int showAlertSheet(const OptionAlert&) override { return kAlertDefaultButton; }
    void clearField(OptionField) override { }
    void focusField(OptionField) override { }
    ConversionControlsSnapshot conversionControls() override
    {
        ConversionControlsSnapshot controls;
        controls.currentScaleOption = kScaleFitRectangle;
        controls.widthText = controls.heightText = "48";
        controls.widthValue = controls.heightValue = 48;
        return controls;
    }
    RenameSettings renameSettings() override { return {}; }
    bool maintainDirectory() override { return true; }
    bool overwriteExisting() override { return false; }
    bool preserveCreationDate() override { return false; }
    bool preserveModificationDate() override { return false; }
    void beginProgress(int64_t) override { }
    void changeProgressStatus(int code, int64_t, const std::string&) override
    {
        codes.push_back(code);
    }
    void endProgress() override { }
    bool isCancelled() override { return false; }
    void clearCancel() override { }
    void runCompleted(const RunReport&) override { }
    std::vector<int> codes;
};

TEST(WorkerPool, ABatchWithCrashingAndCorruptFilesFinishes)
{
    ScratchFolder folder;
    const auto in = folder / "in";
    std::filesystem::create_directories(in);
    std::filesystem::create_directories(folder / "out");
    const std::vector<std::pair<std::string, std::string>> files = {
        { "formats/png/rgb.png", "a-good.png" },
        { "formats/jpeg/rgb-baseline.jpg", "crash-one.jpg" },
        { "formats/jpeg/rgb-baseline.jpg", "b-good.jpg" },
        { "corrupt/psd-bomb.psd", "c-bomb.psd" },
        { "corrupt/jpeg-truncated.jpg", "d-truncated.jpg" },
        { "corrupt/png-broken.png", "e-broken.png" },
        { "corrupt/jpeg-huge-dimensions.jpg", "f-huge.jpg" },
        { "formats/jpeg/rgb-baseline.jpg", "crash-two.jpg" },
        { "formats/jpeg2000/codestream.j2k", "g-codestream.j2k" },
        { "formats/png/rgb.png", "h-good.png" },
    };
    std::vector<ImageListEntry> snapshot;
    for (const auto& [data, name] : files) {
        std::filesystem::copy_file(testData(data), in / name);
        ImageListEntry entry;
        entry.imageURL = in / name;
        snapshot.push_back(entry);
    }

    WorkerPool pool(2, std::chrono::seconds(120), KESTRANE_CRASHING_WORKER_PROGRAM);
    QuietRunHost host;
    const RunReport report = ConvertImage(snapshot, folder / "out", host, pool.converter(), 2);

    std::vector<int> expectedCodes(files.size() + 2, kRunStatusFileBegun);
    expectedCodes.front() = kRunStatusBegun;
    expectedCodes.back() = kRunStatusEnded;
    EXPECT_EQ(host.codes, expectedCodes);

    std::map<std::string, std::string> failed;
    for (const auto& failure : report.failures)
        failed[failure.source.filename().string()] = failure.reason;
    for (const char* name : { "crash-one.jpg", "crash-two.jpg" })
        EXPECT_NE(failed[name].find("crashed"), std::string::npos) << name << ": " << failed[name];
    for (const char* name : { "c-bomb.psd", "d-truncated.jpg", "e-broken.png", "f-huge.jpg" }) {
        EXPECT_TRUE(failed.contains(name)) << name;
        EXPECT_FALSE(failed[name].empty()) << name;
    }
    // The files around the crashes are written, and the report counts exactly what exists.
    for (const char* name : { "a-good.png", "b-good.jpg", "h-good.png" })
        EXPECT_TRUE(std::filesystem::exists(folder / "out" / name)) << name;
    EXPECT_EQ(report.written + static_cast<int64_t>(report.failures.size()),
        static_cast<int64_t>(files.size()));
    int64_t onDisk = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder / "out")) {
        EXPECT_NE(item.path().filename().string().front(), '.') << item.path(); // no leftovers
        ++onDisk;
    }
    EXPECT_EQ(onDisk, report.written);
}

} // namespace
