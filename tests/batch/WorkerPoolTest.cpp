// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkerPool.h"

#include "BatchRun.h"
#include "EntryFor.h"
#include "ImageSource.h"
#include "TestSupport.h"
#include "WorkerProtocol.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <thread>
#include <unistd.h>
#include <vips/vips8>

namespace {

TEST(WorkerProtocol, MessagesCarryAnyBytes)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The pipe stands in for a worker's stdin or stdout, so one framed message can be written and
    // then read back in the same process.
    ImageConversion request {};
    request.options.quality = 0.755;
    request.resize.width = 649.606;
    request.resize.scaleOption = kScaleCoverCrop;
    request.resize.resolution = 300;
    request.maxSourcePixels = 12345;
    request.options.removePersonalData = true;
    request.options.maxFileBytes = 500'000;
    request.options.neverLarger = true;
    FileAttributes attributes;
    attributes.hasModificationTime = true;
    attributes.modificationTime
        = std::filesystem::file_time_type(std::filesystem::file_time_type::duration(987654321));
    // Twelve bytes holding a newline, a tab, an embedded NUL and a 0xff byte; the length is passed
    // explicitly so the NUL does not end the string, and the round trip must keep all twelve.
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
    EXPECT_TRUE(decoded.options.removePersonalData);
    EXPECT_EQ(decoded.options.maxFileBytes, 500'000u);
    // Fields the request never set stay false after decoding, so the encoding does not turn
    // defaults into true values.
    EXPECT_FALSE(decoded.options.shrinkToFitFileBytes);
    EXPECT_FALSE(decoded.options.copyUnchanged);
    EXPECT_TRUE(decoded.options.neverLarger);
    ASSERT_TRUE(decodedAttributes);
    // The modification time is built from a raw tick count, so equality here means every tick
    // survived the encoding.
    EXPECT_EQ(decodedAttributes->modificationTime, attributes.modificationTime);

    // A frame that lies about its length, and the end of the stream.
    const char lie[] = { 0x7f, 0, 0, 0, 1 };
    ASSERT_EQ(::write(fds[1], lie, sizeof lie), static_cast<ssize_t>(sizeof lie));
    ::close(fds[1]);
    // The frame's header promises more bytes than follow, and the write end is closed, so the read
    // reaches end of stream mid-frame and must give no message rather than block or return a short
    // one.
    EXPECT_FALSE(ReadWorkerMessage(fds[0]));
    ::close(fds[0]);
}

// A request that resamples to fit inside a side × side square of pixels, keeping proportions, at
// quality 0.8; the other tests vary only the side.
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
    // Two workers, a 60-second limit for each job, and the worker program whose path the build
    // supplies.
    WorkerPool pool(2, std::chrono::seconds(60), KESTRANE_WORKER_PROGRAM);
    std::string reason;
    EXPECT_TRUE(pool.convert(
        testData("formats/png/rgb.png"), folder / "out.png", fit(32), nullptr, &reason))
        << reason;
    EXPECT_TRUE(std::filesystem::exists(folder / "out.png"));
    EXPECT_FALSE(pool.convert(folder / "missing.png", folder / "x.png", fit(32), nullptr, &reason));
    // A missing source is answered by the worker with a reason, not treated as a lost worker.
    EXPECT_EQ(reason, "the file does not exist");

    ImageSourceInfo info;
    ASSERT_TRUE(pool.probe(testData("orientation/jpeg/landscape-6.jpg"), info)) << info.error;
    // Orientation 6 turns the picture a quarter turn, so the displayed width is the stored height,
    // not the stored width.
    EXPECT_EQ(DisplayedWidth(info), 1800.0);
    EXPECT_EQ(info.orientation, 6);
    EXPECT_FALSE(pool.probe(testData("corrupt/not-really-webp.webp"), info));
}

// Several outputs of one source in one job: each written or failed on its own, and a set whose
// outputs name different sources is no job at all.
TEST(WorkerPool, ConvertsSeveralOutputsOfOneSourceInOneJob)
{
    // The test opens the results with vips directly, so the engine must be started in this process
    // as well as in the worker.
    ASSERT_TRUE(EngineInitialize());
    ScratchFolder folder;
    WorkerPool pool(1, std::chrono::seconds(60), KESTRANE_WORKER_PROGRAM);
    ImageConversion shared {};
    shared.fillDestination = true;
    std::vector<ConversionOutput> outputs(3);
    const double sides[] = { 40, 12, 20 };
    for (size_t i = 0; i < outputs.size(); ++i) {
        outputs[i].options = fit(sides[i]).options;
        outputs[i].resize = fit(sides[i]).resize;
        outputs[i].destinationURL = folder / ("out" + std::to_string(i) + ".png");
        // Each destination exists, empty, before the job runs; the shared request asks for
        // fillDestination for every output.
        std::ofstream(outputs[i].destinationURL).flush();
    }
    // The last one's folder is gone: it fails alone.
    outputs[2].destinationURL = folder / "missing" / "out.png";
    // The set reports false as soon as one output fails, yet the other outputs are still written.
    EXPECT_FALSE(pool.convertSet(testData("formats/png/rgb.png"), shared, outputs));
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(outputs[i].written) << outputs[i].reason;
        const vips::VImage image = vips::VImage::new_from_file(outputs[i].destinationURL.c_str());
        // Fitting a square keeps proportions, so the longer side of each result equals the
        // requested side: 40 and 12.
        EXPECT_EQ(std::max(image.width(), image.height()), sides[i]);
        // The byte count the worker reports must match the size of the file actually on disk.
        EXPECT_EQ(outputs[i].outcome.bytes, std::filesystem::file_size(outputs[i].destinationURL));
    }
    EXPECT_FALSE(outputs[2].written);
    EXPECT_FALSE(outputs[2].reason.empty());

    WorkerMessage mixed = EncodeConvertSetJob("a.png", shared, outputs, nullptr);
    // Changing one output's source field in the encoded message makes the outputs name two
    // different sources, which the worker must refuse.
    mixed[2 + 24 + 1] = "b.png"; // the second output's source
    EXPECT_FALSE(AnswerWorkerJob(mixed));
    std::vector<ConversionOutput> none;
    // An empty output list is refused too, not answered as a job with nothing to do.
    EXPECT_FALSE(AnswerWorkerJob(EncodeConvertSetJob("a.png", shared, none, nullptr)));
}

// A job that keeps a worker busy for seconds: a large upscale.
ImageConversion slowJob()
{
    // Upsampling a small PNG to fit 12000 × 12000 keeps the worker busy long enough for the 300 ms
    // kill and the 300 ms limit below to land mid-job.
    ImageConversion request = fit(12000);
    request.resize.upsample = true;
    return request;
}

// A host that records the status codes and nothing else.
class QuietRunHost : public RunHost {
public:
    // Every question the run asks gets a fixed answer: the default alert button, a 48 × 48
    // fit-rectangle size, keep folders, never overwrite, never cancelled.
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
        // Only the status codes are kept, in order; the batch test counts them.
        codes.push_back(code);
    }
    void endProgress() override { }
    bool isCancelled() override { return false; }
    void clearCancel() override { }
    void runCompleted(const RunReport&) override { }
    std::vector<int> codes;
};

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
    // The killer waits 300 ms so that the signal arrives after the slow conversion has begun, not
    // before the request is sent.
    std::thread killer([pid] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(pid, SIGKILL);
    });
    const auto lost = worker.request(EncodeConvertJob(testData("formats/png/rgb.png"),
                                         (folder / "big.png").string(), slowJob(), nullptr),
        std::chrono::seconds(60), failure);
    // Joined before the checks, so the kill has certainly happened when the result is examined.
    killer.join();
    EXPECT_FALSE(lost);
    EXPECT_NE(failure.find("crashed"), std::string::npos) << failure;
    // A worker killed mid-file leaves no partial output at the destination.
    EXPECT_FALSE(std::filesystem::exists(folder / "big.png"));

    // Too slow: stopped after the limit.
    failure.clear();
    // The same slow job, this time with a 300 ms limit, so the process takes the time-out path
    // instead of the crash path.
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
    ConversionOutcome outcome;
    // The answer is a normal convert result, decoded into the ok flag, the reason and the outcome.
    ASSERT_TRUE(DecodeConvertResult(*answer, ok, reason, &outcome));
    EXPECT_TRUE(ok) << reason;
    EXPECT_EQ(outcome.origin, kOutputEncoded);
    EXPECT_EQ(outcome.bytes, std::filesystem::file_size(folder / "small.png"));
    // A different process id shows the lost worker was replaced rather than reused.
    EXPECT_NE(worker.pid(), pid);
}

// The names in a folder.
std::set<std::string> names(const std::filesystem::path& folder)
{
    // Only the file names are collected, so the set can be compared directly with the names the
    // test created.
    std::set<std::string> found;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        found.insert(item.path().filename().string());
    return found;
}

TEST(WorkerPool, ALostWorkerRemovesItsOwnTemporaryFileAndNothingElse)
{
    ScratchFolder folder;
    const auto in = folder / "in";
    const auto out = folder / "out";
    std::filesystem::create_directories(in);
    std::filesystem::create_directories(out);
    // A user's hidden files, named like the temporary files of other programs and of this one.
    const std::set<std::string> users
        = { ".cam1.jpg.QWERTY", ".big.png.Xy12ab", ".kst-AbCdEf", ".crash-cam1.jpg.123456" };
    // These look-alike names must survive: cleanup after a lost worker may remove only the
    // temporary file that worker itself created.
    for (const auto& name : users)
        std::ofstream(out / name) << "the user's";
    std::filesystem::copy_file(testData("formats/jpeg/rgb-baseline.jpg"), in / "crash-cam1.jpg");
    std::filesystem::copy_file(testData("formats/png/rgb.png"), in / "hang.png");

    // Lost directly: a time-out, and a crash. (The limit covers the worker's start too.)
    WorkerPool pool(1, std::chrono::seconds(2), KESTRANE_CRASHING_WORKER_PROGRAM);
    std::string reason;
    // The crashing worker program hangs on this file, so the 2-second limit ends it.
    EXPECT_FALSE(pool.convert(in / "hang.png", out / "big.png", fit(8), nullptr, &reason));
    EXPECT_NE(reason.find("took too long"), std::string::npos) << reason;
    // The crashing worker program is expected to crash on this file; the reason must say so.
    EXPECT_FALSE(pool.convert(in / "crash-cam1.jpg", out / "cam1.jpg", fit(8), nullptr, &reason));
    EXPECT_NE(reason.find("crashed"), std::string::npos) << reason;
    // Lost in a run, which made the temporary files.
    QuietRunHost host;
    // The same two files again, this time through a full run, whose temporary files are what a
    // lost worker leaves behind.
    const RunReport report
        = ConvertImage({ entryFor(in / "crash-cam1.jpg"), entryFor(in / "hang.png") }, out, host,
            pool.converter(), 2);
    ASSERT_EQ(report.failures.size(), 2u);
    // Failures follow the order of the list, so index 1 is hang.png.
    EXPECT_NE(report.failures[1].reason.find("took too long"), std::string::npos)
        << report.failures[1].reason;
    // Only the user's four files remain: nothing of the lost workers is left, and none of the
    // look-alikes was deleted.
    EXPECT_EQ(names(out), users);
}

TEST(WorkerPool, AReadThatHangsSaysItTookTooLong)
{
    ScratchFolder folder;
    std::filesystem::copy_file(testData("formats/png/rgb.png"), folder / "hang.png");
    WorkerPool pool(1, std::chrono::seconds(2), KESTRANE_CRASHING_WORKER_PROGRAM);
    ImageSourceInfo info;
    EXPECT_FALSE(pool.probe(folder / "hang.png", info));
    // The reason quotes the limit that was set, 2 seconds.
    EXPECT_EQ(info.error, "reading the file took too long (over 2 s)");
    // Asked again, the pool gives the same answer at once instead of waiting once more.
    ImageSourceInfo again;
    // The pool remembers that this file hung, so the second probe fails at once instead of waiting
    // another 2 seconds.
    EXPECT_FALSE(pool.probe(folder / "hang.png", again));
    EXPECT_EQ(again.error, info.error);
    // Other files are read as before.
    EXPECT_TRUE(pool.probe(testData("formats/png/rgb.png"), again)) << again.error;
}

TEST(WorkerPool, StoppingNowEndsTheFilesInProgressAndRemovesTheirTemporaryFiles)
{
    ScratchFolder folder;
    const auto in = folder / "in";
    const auto out = folder / "out";
    std::filesystem::create_directories(in);
    std::filesystem::create_directories(out);
    std::vector<ImageListEntry> snapshot;
    for (const char* name : { "slow1.jpg", "slow2.jpg", "slow3.jpg" }) {
        std::filesystem::copy_file(testData("formats/jpeg/rgb-baseline.jpg"), in / name);
        snapshot.push_back(entryFor(in / name));
    }
    WorkerPool pool(2, std::chrono::seconds(120), KESTRANE_CRASHING_WORKER_PROGRAM);
    QuietRunHost host;
    RunReport report;
    // The run goes on its own thread so that the main thread can watch the output folder and call
    // stopNow while files are still in progress.
    std::thread run([&] { report = ConvertImage(snapshot, out, host, pool.converter(), 2); });
    // Both workers are writing half a file each (the slow worker waits for "release" then).
    int halfWritten = 0;
    // Polls every 10 ms for up to 12000 rounds, 120 seconds, the same as the pool's limit, until
    // two files in the output folder reach 2 MiB each.
    for (int i = 0; i < 12000 && halfWritten < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The count restarts on each pass, because files appear and grow between scans.
        halfWritten = 0;
        std::error_code ec;
        // The error-code forms keep a file that disappears mid-scan from throwing.
        for (const auto& item : std::filesystem::directory_iterator(out, ec))
            halfWritten += item.file_size(ec) >= (2u << 20);
    }
    // Counted before the stop, to show exactly two temporary files existed, one per worker.
    const size_t inProgress = names(out).size();
    // Ends both busy workers without waiting for them; the run then fails every file.
    pool.stopNow();
    run.join();
    EXPECT_EQ(halfWritten, 2);
    EXPECT_EQ(inProgress, 2u);
    EXPECT_EQ(report.written, 0);
    ASSERT_EQ(report.failures.size(), 3u);
    EXPECT_EQ(report.failures[0].reason, "stopped before it was finished");
    // Two workers took the first two files, so the third was never started and gets the other
    // reason.
    EXPECT_EQ(report.failures[2].reason, "stopped before it was begun");
    // Stopping removed both half-written temporary files.
    EXPECT_TRUE(names(out).empty());
}

// A GIF of one colour, `width` × `height`, compressed as the format allows (a few hundred bytes
// a megapixel): small on the disk, huge once decoded.
std::string oneColourGif(uint16_t width, uint16_t height)
{
    // The header gives the logical screen size as two 16-bit little-endian values, and put16
    // writes each low byte first.
    std::string gif = "GIF89a";
    auto put16 = [&gif](uint16_t v) {
        gif += char(v & 0xff);
        gif += char(v >> 8);
    };
    put16(width);
    put16(height);
    gif += std::string("\x80\x00\x00", 3); // two-colour table
    gif += std::string("\x00\x00\x00\xff\xff\xff", 6);
    gif += ',';
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    gif += '\0';
    // With a minimum code size of 2, the clear code is 4, the end code is 5, new table entries
    // start at 6, and codes begin 3 bits wide.
    const int minimum = 2;
    gif += char(minimum);
    // LZW of a run of colour 0: the table grows by strings one pixel longer each time.
    const int clear = 1 << minimum;
    const int end = clear + 1;
    int bits = minimum + 1;
    int limit = 1 << bits;
    int next = end + 1;
    uint32_t held = 0;
    int heldBits = 0;
    std::string data;
    // Codes are packed least significant bit first into held, and whole bytes are moved into data
    // as soon as 8 bits are ready.
    auto emit = [&](int code) {
        held |= uint32_t(code) << heldBits;
        heldBits += bits;
        while (heldBits >= 8) {
            data += char(held & 0xff);
            held >>= 8;
            heldBits -= 8;
        }
        // The width grows once the next free code reaches 1 << bits, for example to 4 bits when
        // next reaches 8, but never past 12 bits.
        if (next >= limit && code <= 4095) {
            ++bits;
            limit = 1 << bits;
        }
    };
    // codeOfLength[n] is the code for a run of n pixels of colour 0; index 1 is the literal code
    // 0, and index 0 is unused.
    std::vector<int> codeOfLength = { -1, 0 };
    emit(clear);
    uint64_t left = uint64_t(width) * height;
    while (left > 0) {
        // The longest run known so far is always emitted, so the runs grow 1, 2, 3, … pixels, and
        // each new table entry is one pixel longer than the last.
        const uint64_t longest = codeOfLength.size() - 1;
        const uint64_t run = std::min<uint64_t>(longest, left);
        emit(codeOfLength[run]);
        left -= run;
        if (left == 0)
            break;
        // Near the 4096-entry limit of the table, a clear code resets the width, the next code and
        // the run table, and the runs start again at one pixel.
        if (next >= 4095) {
            emit(clear);
            next = end + 1;
            bits = minimum + 1;
            limit = 1 << bits;
            codeOfLength = { -1, 0 };
        } else {
            // Only a full-length run adds a longer entry; a shorter run can happen only on the
            // last pixels, which end the loop before this point.
            if (run == longest)
                codeOfLength.push_back(next);
            ++next;
        }
    }
    emit(end);
    // The last partial byte is flushed, zero-padded in its high bits.
    if (heldBits > 0)
        data += char(held & 0xff);
    // The image data is cut into sub-blocks of at most 255 bytes, each preceded by its length; a
    // zero-length block then ends the data, and ';' ends the file.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t size = std::min<size_t>(255, data.size() - at);
        gif += char(size);
        gif += data.substr(at, size);
    }
    gif += '\0';
    gif += ';';
    return gif;
}

TEST(WorkerPool, AFileThatNeedsMoreMemoryThanAllowedFailsWithTheReason)
{
    ScratchFolder folder;
    // 0.96 gigapixels, under the pixel limit, in about 650 KB: nearly 4 GB once decoded.
    std::ofstream(folder / "bomb.gif", std::ios::binary) << oneColourGif(40000, 24000);
    // The point of the test is a small file: under 700 000 bytes on disk against a decoded size
    // near 4 GB.
    ASSERT_LT(std::filesystem::file_size(folder / "bomb.gif"), 700'000u);
    // The last argument caps each worker at 512 MB (512 << 20 bytes), well below what this image
    // needs once decoded.
    WorkerPool pool(1, std::chrono::minutes(2), KESTRANE_WORKER_PROGRAM, uint64_t(512) << 20);
    std::string reason;
    EXPECT_FALSE(pool.convert(folder / "bomb.gif", folder / "out.gif", fit(64), nullptr, &reason));
    EXPECT_EQ(reason,
        "needs more memory than allowed (over 512 MB for one file; KESTRANE_WORKER_MEMORY sets "
        "the limit)");
    // Only the source file is left: no output and no temporary file survives the failure.
    EXPECT_EQ(names(folder.path()), (std::set<std::string> { "bomb.gif" }));
    // The next file gets a fresh worker.
    EXPECT_TRUE(pool.convert(
        testData("formats/gif/static.gif"), folder / "small.gif", fit(64), nullptr, &reason))
        << reason;
}

TEST(WorkerPool, CameraFilesConvertWithTheSmallestBudgetTwoAtATime)
{
    ScratchFolder folder;
    ASSERT_TRUE(EngineInitialize());
    // A 24-megapixel JPEG and a 20-megapixel RGBA PNG, with some detail in them.
    const vips::VImage pattern = vips::VImage::xyz(6000, 4000);
    // The x and y bands from xyz are mixed into three bands so the picture has detail, which keeps
    // it from compressing away.
    const vips::VImage rgb = (pattern[0] * 7 + pattern[1] * 3)
                                 .bandjoin(pattern[0] ^ pattern[1])
                                 .bandjoin(pattern[1] * 5)
                                 .cast(VIPS_FORMAT_UCHAR);
    rgb.jpegsave((folder / "camera.jpg").c_str());
    // 5472 × 3648 is about 20 megapixels; adding a band of 255 gives it an opaque alpha channel,
    // and compression level 1 keeps writing the PNG fast.
    rgb.extract_area(0, 0, 5472, 3648)
        .bandjoin(255)
        .pngsave((folder / "camera.png").c_str(), vips::VImage::option()->set("compression", 1));
    vips_thread_shutdown();

    // Two workers, each with only the smallest budget allowed, must still manage both camera-sized
    // files together.
    WorkerPool pool(2, std::chrono::minutes(5), KESTRANE_WORKER_PROGRAM, kMinimumWorkerMemory);
    QuietRunHost host;
    for (const double side : { 1920.0, 8000.0 }) { // reduced, and kept at full size
        SCOPED_TRACE(side);
        const auto out = folder / ("out" + std::to_string(int(side)));
        std::filesystem::create_directories(out);
        // The converter replaces the run's size with the side under test, but keeps the run's
        // fillDestination.
        FileConverter convert
            = [&](const std::filesystem::path& source, const std::filesystem::path& output,
                  const ImageConversion& request, const FileAttributes* attributes,
                  std::string* reason) {
                  ImageConversion sized = fit(side);
                  // Only fillDestination is taken from the run's request; every other setting
                  // comes from fit.
                  sized.fillDestination = request.fillDestination;
                  return pool.convert(source, output, sized, attributes, reason);
              };
        const RunReport report
            = ConvertImage({ entryFor(folder / "camera.jpg"), entryFor(folder / "camera.png") },
                out, host, convert, 2);
        EXPECT_EQ(report.written, 2) << (report.failures.empty() ? "" : report.failures[0].reason);
    }
}

TEST(WorkerPool, MemoryBudgets)
{
    struct Case {
        const char* text;
        std::optional<uint64_t> bytes;
    };
    // Suffixes count in powers of 1024 and ignore case; zero, empty, negative, unknown or bare
    // suffixes give no value, and 99999999999 × 2^40, about 1.1e23, overflows 64 bits, so it gives
    // none too.
    const Case cases[]
        = { { "1048576", 1048576 }, { "1500M", uint64_t(1500) << 20 }, { "2G", uint64_t(2) << 30 },
              { "2GiB", uint64_t(2) << 30 }, { "3gb", uint64_t(3) << 30 }, { "512K", 512 * 1024 },
              { "0", std::nullopt }, { "", std::nullopt }, { "-1G", std::nullopt },
              { "2X", std::nullopt }, { "G", std::nullopt }, { "99999999999T", std::nullopt } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseMemorySize(c.text), c.bytes);
    }
    ::setenv("KESTRANE_WORKER_MEMORY", "1500M", 1);
    EXPECT_EQ(WorkerMemoryBudget(4), uint64_t(1500) << 20);
    ::unsetenv("KESTRANE_WORKER_MEMORY");
    // Shared among the workers, never below the least that normal files need.
    EXPECT_GE(WorkerMemoryBudget(1), WorkerMemoryBudget(2));
    // With 100000 workers the share would fall below the floor, so the floor is returned.
    EXPECT_EQ(WorkerMemoryBudget(100000), kMinimumWorkerMemory);
}

TEST(WorkerPool, AMissingWorkerProgramFailsCleanly)
{
    // A path that cannot exist makes every attempt to start a worker fail.
    WorkerPool pool(1, std::chrono::seconds(5), "/nonexistent/kestrane-worker");
    std::string reason;
    EXPECT_FALSE(
        pool.convert(testData("formats/png/rgb.png"), "/tmp/never.png", fit(8), nullptr, &reason));
    // The reason says the worker could not be started, rather than reporting a crash or a
    // time-out.
    EXPECT_NE(reason.find("cannot start"), std::string::npos) << reason;
}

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

    // The crashing worker program crashes on the two crash- files, while the corrupt files fail
    // inside the worker in their own ways.
    WorkerPool pool(2, std::chrono::seconds(120), KESTRANE_CRASHING_WORKER_PROGRAM);
    QuietRunHost host;
    const RunReport report = ConvertImage(snapshot, folder / "out", host, pool.converter(), 2);

    // Every file begun also ends, crashed or not.
    ASSERT_EQ(host.codes.size(), 2 * files.size() + 2);
    EXPECT_EQ(host.codes.front(), kRunStatusBegun);
    EXPECT_EQ(host.codes.back(), kRunStatusEnded);
    EXPECT_EQ(std::count(host.codes.begin(), host.codes.end(), kRunStatusFileBegun),
        static_cast<std::ptrdiff_t>(files.size()));
    EXPECT_EQ(std::count(host.codes.begin(), host.codes.end(), kRunStatusFileEnded),
        static_cast<std::ptrdiff_t>(files.size()));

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
    // Every file is counted exactly once, as written or as failed.
    EXPECT_EQ(report.written + static_cast<int64_t>(report.failures.size()),
        static_cast<int64_t>(files.size()));
    int64_t onDisk = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder / "out")) {
        // A leading dot marks a temporary file, so any dotted name would be a leftover from a lost
        // worker.
        EXPECT_NE(item.path().filename().string().front(), '.') << item.path(); // no leftovers
        ++onDisk;
    }
    // The written count matches the files actually present in the output folder.
    EXPECT_EQ(onDisk, report.written);
}

} // namespace
