// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Worker processes that decode and convert user files, so that a decoder that crashes or hangs
// on a hostile file costs that file only: the worker is replaced and the batch goes on. The pool
// hands out one worker per call and may be used from several threads at once.

#include "BatchRun.h"
#include "ImageListModel.h"
#include "WorkerProtocol.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The worker program: $KESTRANE_WORKER, else "kestrane-worker" beside the running program.
std::filesystem::path WorkerExecutablePath();

// One worker process, started on first use and again after it was lost.
class WorkerProcess {
public:
    explicit WorkerProcess(std::filesystem::path program);
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    // Sends a job and waits up to `limit` for the answer. None when the worker could not be
    // started, died (the decoder crashed) or took too long (it is then stopped); `failure` says
    // which.
    std::optional<WorkerMessage> request(
        const WorkerMessage& job, std::chrono::milliseconds limit, std::string& failure);

    pid_t pid() const { return m_pid; }

private:
    bool start(std::string& failure);
    void stop(bool kill);

    std::filesystem::path m_program;
    pid_t m_pid = -1;
    int m_toWorker = -1;
    int m_fromWorker = -1;
};

class WorkerPool {
public:
    WorkerPool(size_t workers, std::chrono::milliseconds limitPerFile,
        std::filesystem::path program = WorkerExecutablePath());

    // A conversion in a worker; a lost worker fails the file with the reason.
    bool convert(const std::filesystem::path& source, const std::filesystem::path& destination,
        const ImageConversion& request, const FileAttributes* attributes, std::string* reason);
    // A probe in a worker.
    bool probe(const std::filesystem::path& file, ImageSourceInfo& info);

    FileConverter converter();
    ImageProbe prober();

private:
    std::optional<WorkerMessage> run(const WorkerMessage& job, std::string& failure);

    std::chrono::milliseconds m_limit;
    std::vector<std::unique_ptr<WorkerProcess>> m_workers;
    std::vector<bool> m_busy;
    std::mutex m_mutex;
    std::condition_variable m_free;
};
