// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkerPool.h"

#include "ImageSource.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A worker that dies must not take the batch with it through a broken pipe.
void ignoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

std::string describeExit(int status)
{
    if (WIFSIGNALED(status))
        return "the decoder crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
    return "the decoder stopped unexpectedly";
}

// A worker lost while writing may leave its hidden temporary output (".name.XXXXXX") behind.
void removeTemporaryOutputs(const std::filesystem::path& destination)
{
    const std::string prefix = "." + destination.filename().string() + ".";
    std::error_code ec;
    std::filesystem::directory_iterator it(destination.parent_path(), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

} // namespace

std::filesystem::path WorkerExecutablePath()
{
    if (const char* path = std::getenv("KESTRANE_WORKER"); path && *path)
        return path;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::path(".") : self.parent_path()) / "kestrane-worker";
}

WorkerProcess::WorkerProcess(std::filesystem::path program)
    : m_program(std::move(program))
{
    ignoreBrokenPipes();
}

WorkerProcess::~WorkerProcess()
{
    stop(false);
}

bool WorkerProcess::start(std::string& failure)
{
    int toWorker[2];
    int fromWorker[2];
    if (::pipe2(toWorker, O_CLOEXEC) != 0) {
        failure = std::string("cannot start a worker: ") + std::strerror(errno);
        return false;
    }
    if (::pipe2(fromWorker, O_CLOEXEC) != 0) {
        failure = std::string("cannot start a worker: ") + std::strerror(errno);
        ::close(toWorker[0]);
        ::close(toWorker[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toWorker[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromWorker[1], STDOUT_FILENO);
    const std::string program = m_program.string();
    char* argv[] = { const_cast<char*>(program.c_str()), nullptr };
    const int error = ::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toWorker[0]);
    ::close(fromWorker[1]);
    if (error != 0) {
        ::close(toWorker[1]);
        ::close(fromWorker[0]);
        m_pid = -1;
        failure = "cannot start the worker " + program + ": " + std::strerror(error);
        return false;
    }
    m_toWorker = toWorker[1];
    m_fromWorker = fromWorker[0];
    return true;
}

void WorkerProcess::stop(bool kill)
{
    if (m_toWorker >= 0)
        ::close(m_toWorker);
    if (m_fromWorker >= 0)
        ::close(m_fromWorker);
    m_toWorker = m_fromWorker = -1;
    if (m_pid > 0) {
        // A worker whose input is closed finishes on its own; a stuck one is stopped.
        if (kill)
            ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
}

std::optional<WorkerMessage> WorkerProcess::request(
    const WorkerMessage& job, std::chrono::milliseconds limit, std::string& failure)
{
    if (m_pid <= 0 && !start(failure))
        return std::nullopt;
    if (!WriteWorkerMessage(m_toWorker, job)) {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        failure = describeExit(status);
        stop(false);
        return std::nullopt;
    }
    pollfd reader { m_fromWorker, POLLIN, 0 };
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int ready = ::poll(&reader, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
            failure = "the decoder took too long (over "
                + (seconds > 0 ? std::to_string(seconds) + " s)"
                               : std::to_string(limit.count()) + " ms)");
            stop(true);
            return std::nullopt;
        }
        break;
    }
    std::optional<WorkerMessage> answer = ReadWorkerMessage(m_fromWorker);
    if (!answer) {
        int status = 0;
        ::close(m_toWorker);
        m_toWorker = -1;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        failure = describeExit(status);
        stop(false);
    }
    return answer;
}

WorkerPool::WorkerPool(
    size_t workers, std::chrono::milliseconds limitPerFile, std::filesystem::path program)
    : m_limit(limitPerFile)
    , m_busy(std::max<size_t>(workers, 1), false)
{
    for (size_t i = 0; i < m_busy.size(); ++i)
        m_workers.push_back(std::make_unique<WorkerProcess>(program));
}

std::optional<WorkerMessage> WorkerPool::run(const WorkerMessage& job, std::string& failure)
{
    size_t slot = 0;
    {
        std::unique_lock lock(m_mutex);
        m_free.wait(lock,
            [this] { return std::find(m_busy.begin(), m_busy.end(), false) != m_busy.end(); });
        slot = static_cast<size_t>(std::find(m_busy.begin(), m_busy.end(), false) - m_busy.begin());
        m_busy[slot] = true;
    }
    std::optional<WorkerMessage> answer = m_workers[slot]->request(job, m_limit, failure);
    {
        std::lock_guard lock(m_mutex);
        m_busy[slot] = false;
    }
    m_free.notify_one();
    return answer;
}

bool WorkerPool::convert(const std::filesystem::path& source,
    const std::filesystem::path& destination, const ImageConversion& request,
    const FileAttributes* attributes, std::string* reason)
{
    std::string failure;
    const auto answer = run(EncodeConvertJob(source, destination, request, attributes), failure);
    bool ok = false;
    std::string why;
    if (!answer) {
        why = failure;
        removeTemporaryOutputs(destination);
    } else if (!DecodeConvertResult(*answer, ok, why))
        why = "the worker gave a malformed answer";
    if (reason)
        *reason = why;
    return ok;
}

bool WorkerPool::probe(const std::filesystem::path& file, ImageSourceInfo& info)
{
    std::string failure;
    const auto answer = run(EncodeProbeJob(file), failure);
    bool ok = false;
    info = ImageSourceInfo {};
    if (!answer || !DecodeProbeResult(*answer, ok, info)) {
        info.error = answer ? "the worker gave a malformed answer" : failure;
        return false;
    }
    return ok;
}

FileConverter WorkerPool::converter()
{
    return
        [this](const std::filesystem::path& source, const std::filesystem::path& destination,
            const ImageConversion& request, const FileAttributes* attributes, std::string* reason) {
            return convert(source, destination, request, attributes, reason);
        };
}

ImageProbe WorkerPool::prober()
{
    return [this](const std::filesystem::path& file, ImageSourceInfo& info) {
        return probe(file, info);
    };
}
