// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Worker processes that decode and convert user files, so that a decoder that crashes, hangs or
// needs more memory than its share on a hostile file costs that file only: the worker is
// replaced and the batch goes on. The pool hands out one worker per call and may be used from
// several threads at once (each call waits on the thread that makes it).

#include "BatchRun.h"
#include "ImageListModel.h"
#include "WorkerProtocol.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The worker program: $KESTRANE_WORKER, else "kestrane-worker" beside the running program.
std::filesystem::path WorkerExecutablePath();

// The time one file may take in a worker: $KESTRANE_FILE_TIME_LIMIT seconds when set to a whole
// number above 0, else `fallback`.
std::chrono::milliseconds FileTimeLimit(
    std::chrono::milliseconds fallback = std::chrono::minutes(5));

// The least memory a worker is given by default: enough for camera files of 24 megapixels and
// more, with room to spare.
inline constexpr uint64_t kMinimumWorkerMemory = uint64_t(1) << 30;

// The private memory one of `workers` workers may use, in bytes: $KESTRANE_WORKER_MEMORY when it
// holds a size ("1500M", "2G", "2GiB", or bytes), else three quarters of the machine's memory
// (or of what its control group may use, when less) shared among the workers, and at least
// kMinimumWorkerMemory. So that files that need huge amounts of memory fail with a reason
// instead of taking the machine down, however many of them convert at once.
uint64_t WorkerMemoryBudget(size_t workers);

// A size in bytes: a whole number, optionally followed by K, M, G or T (powers of 1024) and an
// optional "B" or "iB". None when it is not one, or is 0.
std::optional<uint64_t> ParseMemorySize(const std::string& text);

// Why a worker was lost during a job.
enum class WorkerLoss {
    None,
    NotStarted, // the program could not be started
    Crashed, // it died: a decoder crashed
    TimedOut, // it took longer than the limit and was stopped
    OverMemory, // it needed more memory than its budget and was stopped
    Stopped, // the pool was told to stop at once
};

// One worker process, started on first use and again after it was lost.
class WorkerProcess {
public:
    // `memoryBudget` 0: no limit. `stopDescriptor`: a file descriptor that becomes readable when
    // every job is to end at once (-1: none).
    explicit WorkerProcess(
        std::filesystem::path program, uint64_t memoryBudget = 0, int stopDescriptor = -1);
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    // Sends a job and waits up to `limit` for the answer, watching the worker's memory. None when
    // the worker could not be started, died (the decoder crashed), took too long or needed too
    // much memory (it is then stopped), or the pool stopped; `failure` says which, and
    // lastLoss() too.
    std::optional<WorkerMessage> request(
        const WorkerMessage& job, std::chrono::milliseconds limit, std::string& failure);

    // Starts the process ahead of its first job, so that it is ready when one comes; a failure
    // here is met again, and told, by request().
    void prepare();

    pid_t pid() const { return m_pid; }
    WorkerLoss lastLoss() const { return m_lastLoss; }

private:
    bool start(std::string& failure);
    void stop(bool kill);
    std::optional<WorkerMessage> lose(WorkerLoss loss, std::string text, std::string& failure);

    std::filesystem::path m_program;
    uint64_t m_memoryBudget = 0;
    int m_stopDescriptor = -1;
    pid_t m_pid = -1;
    int m_toWorker = -1;
    int m_fromWorker = -1;
    WorkerLoss m_lastLoss = WorkerLoss::None;
};

class WorkerPool {
public:
    // `memoryPerWorker` 0: WorkerMemoryBudget(workers).
    WorkerPool(size_t workers, std::chrono::milliseconds limitPerFile,
        std::filesystem::path program = WorkerExecutablePath(), uint64_t memoryPerWorker = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // A conversion in a worker; a lost worker fails the file with the reason. With
    // `request.fillDestination` the worker fills `destination`, an empty file the caller made;
    // otherwise the pool makes the temporary file beside `destination` itself, moves it over
    // `destination` when complete, and removes it, and only it, when the worker is lost.
    bool convert(const std::filesystem::path& source, const std::filesystem::path& destination,
        const ImageConversion& request, const FileAttributes* attributes, std::string* reason);
    // Several outputs of one source in one worker (see FileSetConverter); the caller made each
    // output's file and sets `shared.fillDestination`. A lost worker fails every output with the
    // reason.
    bool convertSet(const std::filesystem::path& source, const ImageConversion& shared,
        std::vector<ConversionOutput>& outputs);
    // A probe in a worker. A file whose probe lost the worker (a crash, a time-out, too much
    // memory) is not tried again by this pool: the same reason comes back at once.
    bool probe(const std::filesystem::path& file, ImageSourceInfo& info);

    // A thumbnail for the image list in a worker (see EncodeThumbnailJob); a lost worker fails
    // the file with the reason.
    bool thumbnail(const std::filesystem::path& file, int displaySide, bool lowPriority,
        ListThumbnail& out, std::string* reason);

    FileConverter converter();
    FileSetConverter setConverter();
    ImageProbe prober();

    // Ends every job at once: the workers busy are killed, their files fail as stopped, and no
    // further job starts. Async-signal-safe, so that a signal handler may call it; any thread.
    void stopNow();

    uint64_t memoryPerWorker() const { return m_memoryPerWorker; }

private:
    std::optional<WorkerMessage> run(
        const WorkerMessage& job, std::string& failure, WorkerLoss* loss = nullptr);

    std::chrono::milliseconds m_limit;
    uint64_t m_memoryPerWorker = 0;
    int m_stopPipe[2] = { -1, -1 };
    std::atomic<bool> m_stopped { false };
    std::vector<std::unique_ptr<WorkerProcess>> m_workers;
    std::vector<bool> m_busy;
    bool m_prepared = false; // the first job has started every worker
    std::map<std::filesystem::path, std::string> m_lostProbes;
    std::mutex m_mutex;
    std::condition_variable m_free;
};
