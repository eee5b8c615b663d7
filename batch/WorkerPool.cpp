// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkerPool.h"

#include "AtomicFile.h"
#include "ImageSource.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the worker inherits this process's environment, including the variables
// read here.
extern char** environ;

namespace {

// A worker that dies must not take the batch with it through a broken pipe.
void ignoreBrokenPipes()
{
    // call_once sets the disposition once per process however many WorkerProcess objects exist;
    // with SIGPIPE ignored, a write to a dead worker fails with EPIPE instead of ending this
    // process.
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

std::string describeExit(int status)
{
    // A worker killed by signal 11 gives "the decoder crashed (signal 11)"; any other end during a
    // job counts as an unexpected stop.
    if (WIFSIGNALED(status))
        return "the decoder crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
    return "the decoder stopped unexpectedly";
}

std::string describeDuration(std::chrono::milliseconds limit)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    // 300000 ms gives "5 min", 90000 ms gives "90 s", and 500 ms gives "500 ms" because its whole
    // seconds are 0.
    if (seconds >= 60 && seconds % 60 == 0)
        return std::to_string(seconds / 60) + " min";
    if (seconds > 0)
        return std::to_string(seconds) + " s";
    return std::to_string(limit.count()) + " ms";
}

std::string describeSize(uint64_t bytes)
{
    // With a point whatever the locale, as every reason is written (see ReasonTexts.h).
    if (bytes >= (uint64_t(1) << 30)) {
        // From 1 GiB up there is one decimal, so 1610612736 bytes gives "1.5 GB"; below that,
        // whole MiB are truncated, so 524288000 bytes gives "500 MB".
        char text[32];
        const auto [end, error] = std::to_chars(text, text + sizeof text,
            double(bytes) / double(uint64_t(1) << 30), std::chars_format::fixed, 1);
        // When to_chars fails, the number is left out and only the unit remains.
        return std::string(text, error == std::errc() ? end : text) + " GB";
    }
    return std::to_string(bytes / (uint64_t(1) << 20)) + " MB";
}

// The private memory a process uses: resident pages that are not file-backed or shared. None
// when it cannot be read (the process is gone).
std::optional<uint64_t> privateMemory(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buffer[256];
    // At most 255 bytes are read, leaving room for the terminator.
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return std::nullopt;
    buffer[n] = '\0';
    unsigned long long size = 0, resident = 0, shared = 0;
    // statm fields are page counts (total, resident, shared); 3000 resident and 500 shared pages
    // of 4096 bytes give 2500 × 4096 = 10240000 bytes, and shared above resident gives 0.
    if (std::sscanf(buffer, "%llu %llu %llu", &size, &resident, &shared) != 3)
        return std::nullopt;
    const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    return (resident > shared ? resident - shared : 0) * page;
}

// The memory this machine may use: its memory, or its control group's limit when lower.
uint64_t machineMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page = ::sysconf(_SC_PAGESIZE);
    // If sysconf fails, memory stays 0 and any cgroup limit that parses is taken.
    uint64_t memory = pages > 0 && page > 0 ? uint64_t(pages) * uint64_t(page) : 0;
    // The cgroup v2 and v1 files are both tried and the lowest value wins; text that is not a
    // number, such as "max", is skipped.
    for (const char* file :
        { "/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes" }) {
        std::ifstream in(file);
        std::string text;
        if (in >> text) {
            uint64_t limit = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), limit);
            if (ec == std::errc() && limit > 0 && (memory == 0 || limit < memory))
                memory = limit;
        }
    }
    return memory;
}

} // namespace

std::filesystem::path WorkerExecutablePath()
{
    // A non-empty variable wins; an empty one counts as unset.
    if (const char* path = std::getenv("KESTRANE_WORKER"); path && *path)
        return path;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without /proc/self/exe the worker is looked for in the current directory.
    return (ec ? std::filesystem::path(".") : self.parent_path()) / "kestrane-worker";
}

std::chrono::milliseconds FileTimeLimit(std::chrono::milliseconds fallback)
{
    const char* text = std::getenv("KESTRANE_FILE_TIME_LIMIT");
    if (!text || !*text)
        return fallback;
    int64_t seconds = 0;
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, seconds);
    // The whole text must be the number: "90" gives 90 s, while "90s", "0" or anything over a day
    // gives the fallback.
    if (ec != std::errc() || ptr != end || seconds <= 0 || seconds > 24 * 3600)
        return fallback;
    return std::chrono::seconds(seconds);
}

std::optional<uint64_t> ParseMemorySize(const std::string& text)
{
    uint64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // At least one digit and a value above 0 are required.
    if (ec != std::errc() || ptr == begin || value == 0)
        return std::nullopt;
    std::string unit(ptr, end);
    for (char& c : unit)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (unit.size() > 1 && unit.back() == 'B')
        unit.pop_back();
    if (unit.size() > 1 && unit.back() == 'I')
        unit.pop_back();
    if (unit == "B")
        unit.clear();
    static const std::pair<const char*, int> units[]
        = { { "", 0 }, { "K", 10 }, { "M", 20 }, { "G", 30 }, { "T", 40 } };
    for (const auto& [name, shift] : units) {
        if (unit == name) {
            // A value whose shift would overflow 64 bits gives none instead of wrapping.
            if (shift > 0 && value > (UINT64_MAX >> shift))
                return std::nullopt;
            return value << shift;
        }
    }
    return std::nullopt;
}

uint64_t WorkerMemoryBudget(size_t workers)
{
    if (const char* text = std::getenv("KESTRANE_WORKER_MEMORY"); text && *text) {
        if (const auto size = ParseMemorySize(text))
            return *size;
    }
    const uint64_t memory = machineMemory();
    // Three quarters of memory is shared among the workers: 16 GiB and 4 workers give 3 GiB each,
    // while 4 GiB and 8 workers give 384 MiB, raised to the 1 GiB minimum; unknown memory (0) also
    // gives the minimum.
    const uint64_t share = memory / 4 * 3 / std::max<size_t>(workers, 1);
    return std::max(share, kMinimumWorkerMemory);
}

WorkerProcess::WorkerProcess(
    std::filesystem::path program, uint64_t memoryBudget, int stopDescriptor)
    : m_program(std::move(program))
    , m_memoryBudget(memoryBudget)
    , m_stopDescriptor(stopDescriptor)
{
    // SIGPIPE is ignored before this worker can ever be written to.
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
    // O_CLOEXEC keeps every end out of spawned children except the two that dup2 puts on stdin and
    // stdout, so a worker started later does not inherit this worker's pipes.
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
    // posix_spawn returns its error instead of setting errno, hence strerror(error); the program
    // path is used as given, not searched.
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

// The failure text is dropped; request starts the process again and reports it.
void WorkerProcess::prepare()
{
    std::string failure;
    if (m_pid <= 0)
        start(failure);
}

void WorkerProcess::stop(bool kill)
{
    // Closing the worker's input first lets a healthy worker see end of input and exit, so the
    // waitpid below returns without a kill.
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
        // Retries a waitpid interrupted by a signal; the child is reaped either way.
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
    }
    m_pid = -1;
}

std::optional<WorkerMessage> WorkerProcess::lose(
    WorkerLoss loss, std::string text, std::string& failure)
{
    m_lastLoss = loss;
    failure = std::move(text);
    return std::nullopt;
}

std::optional<WorkerMessage> WorkerProcess::request(
    const WorkerMessage& job, std::chrono::milliseconds limit, std::string& failure)
{
    // Reset so lastLoss() reports None after a success.
    m_lastLoss = WorkerLoss::None;
    if (m_pid <= 0 && !start(failure))
        return lose(WorkerLoss::NotStarted, failure, failure);
    // A failed write means the worker is gone; waitpid reaps it to learn how it ended, and
    // clearing m_pid before stop keeps stop from waiting for it again.
    if (!WriteWorkerMessage(m_toWorker, job)) {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        stop(false);
        return lose(WorkerLoss::Crashed, describeExit(status), failure);
    }
    // The memory is watched from here rather than limited inside the worker (setrlimit): an
    // address-space limit counts reservations that are never used (allocator arenas, thread
    // stacks, and all of AddressSanitizer's shadow memory), and a decoder that meets a failed
    // allocation may crash without a word. The private memory in use says what a file really
    // takes, in every build, and the reason is then certain.
    pollfd waits[2] = { { m_fromWorker, POLLIN, 0 }, { m_stopDescriptor, POLLIN, 0 } };
    // The stop descriptor is polled only when there is one.
    const nfds_t count = m_stopDescriptor >= 0 ? 2 : 1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    constexpr std::chrono::milliseconds kMemoryWatch(50);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() < 0)
            left = std::chrono::milliseconds(0);
        // With a budget, the wait is cut into slices of at most 50 ms so memory is sampled between
        // them: 60 s left gives 50 ms polls until an answer or the deadline; without one, a single
        // poll waits the whole remaining time.
        const auto slice = m_memoryBudget > 0 ? std::min(left, kMemoryWatch) : left;
        const int ready = ::poll(waits, count, static_cast<int>(slice.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // Stop is checked before the answer, so it wins even when an answer is ready at the same
        // moment.
        if (count == 2 && (waits[1].revents & POLLIN)) {
            stop(true);
            return lose(WorkerLoss::Stopped, "stopped before it was finished", failure);
        }
        // Readable output, a hang-up or a poll error all go on to reading, where a worker that
        // sent no message counts as crashed.
        if (ready > 0 || ready < 0)
            break;
        if (m_memoryBudget > 0) {
            const auto used = privateMemory(m_pid);
            if (used && *used > m_memoryBudget) {
                stop(true);
                return lose(WorkerLoss::OverMemory,
                    "needs more memory than allowed (over " + describeSize(m_memoryBudget)
                        + " for one file; KESTRANE_WORKER_MEMORY sets the limit)",
                    failure);
            }
        }
        // The deadline is checked only after a last poll with no wait, so an answer already
        // waiting is still read.
        if (left.count() == 0) {
            stop(true);
            return lose(WorkerLoss::TimedOut,
                "took too long (over " + describeDuration(limit) + ")", failure);
        }
    }
    std::optional<WorkerMessage> answer = ReadWorkerMessage(m_fromWorker);
    // Without an answer the worker counts as crashed; its input is closed first so a worker still
    // alive can exit before the blocking waitpid.
    if (!answer) {
        int status = 0;
        ::close(m_toWorker);
        m_toWorker = -1;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        stop(false);
        return lose(WorkerLoss::Crashed, describeExit(status), failure);
    }
    return answer;
}

WorkerPool::WorkerPool(size_t workers, std::chrono::milliseconds limitPerFile,
    std::filesystem::path program, uint64_t memoryPerWorker)
    : m_limit(limitPerFile)
    , m_memoryPerWorker(memoryPerWorker ? memoryPerWorker : WorkerMemoryBudget(workers))
    , m_busy(std::max<size_t>(workers, 1), false)
{
    // Without a stop pipe both ends are -1: workers poll no stop descriptor and stopNow writes
    // nothing; O_NONBLOCK keeps that write from blocking.
    if (::pipe2(m_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        m_stopPipe[0] = m_stopPipe[1] = -1;
    for (size_t i = 0; i < m_busy.size(); ++i)
        m_workers.push_back(
            std::make_unique<WorkerProcess>(program, m_memoryPerWorker, m_stopPipe[0]));
}

WorkerPool::~WorkerPool()
{
    // Workers go first, each closing its pipes and reaping its process, while the stop descriptor
    // they poll is still open.
    m_workers.clear();
    for (const int fd : m_stopPipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

void WorkerPool::stopNow()
{
    // Only an atomic store and a write, with no lock, so a signal handler can call this.
    m_stopped.store(true);
    // The byte is never read: the pipe stays readable, and every wait on it ends.
    if (m_stopPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_stopPipe[1], &byte, 1);
    }
}

std::optional<WorkerMessage> WorkerPool::run(
    const WorkerMessage& job, std::string& failure, WorkerLoss* loss)
{
    size_t slot = 0;
    {
        std::unique_lock lock(m_mutex);
        // notify_all in run and the stop flag wake this wait.
        m_free.wait(lock, [this] {
            return m_stopped.load()
                || std::find(m_busy.begin(), m_busy.end(), false) != m_busy.end();
        });
        if (m_stopped.load()) {
            if (loss)
                *loss = WorkerLoss::Stopped;
            failure = "stopped before it was begun";
            return std::nullopt;
        }
        // Takes the first free slot; only this thread uses that worker until the slot is freed.
        slot = static_cast<size_t>(std::find(m_busy.begin(), m_busy.end(), false) - m_busy.begin());
        m_busy[slot] = true;
        // The first job starts every idle worker: each takes a tenth of a second to load its
        // libraries, which they then do at the same time, while this job runs.
        if (!m_prepared) {
            m_prepared = true;
            for (size_t i = 0; i < m_workers.size(); ++i) {
                if (!m_busy[i])
                    m_workers[i]->prepare();
            }
        }
    }
    // The job runs outside the lock, so other threads take other slots at the same time.
    std::optional<WorkerMessage> answer = m_workers[slot]->request(job, m_limit, failure);
    if (loss)
        *loss = m_workers[slot]->lastLoss();
    {
        std::lock_guard lock(m_mutex);
        m_busy[slot] = false;
    }
    m_free.notify_all();
    return answer;
}

bool WorkerPool::convert(const std::filesystem::path& source,
    const std::filesystem::path& destination, const ImageConversion& request,
    const FileAttributes* attributes, std::string* reason)
{
    std::string why;
    // The temporary file is made here, in this process, so that whatever happens to the worker
    // exactly that file, and nothing else, is removed.
    std::filesystem::path temporary;
    TemporaryFileLock lock;
    ImageConversion job = request;
    // Without fillDestination the pool makes the temporary file and has the worker fill it instead
    // of the destination.
    if (!request.fillDestination) {
        const std::filesystem::path folder = destination.parent_path().empty()
            ? std::filesystem::path(".")
            : destination.parent_path();
        if (!CreateTemporaryFile(folder, temporary, &why, {}, &lock)) {
            if (reason)
                *reason = why;
            return false;
        }
        job.fillDestination = true;
    }
    const std::filesystem::path& output = temporary.empty() ? destination : temporary;
    std::string failure;
    const auto answer = run(EncodeConvertJob(source, output, job, attributes), failure);
    bool ok = false;
    if (!answer) {
        // A time-out reads "the conversion took too long (over 5 min)"; other failures stay as
        // they are.
        const bool slow = failure.starts_with("took too long");
        why = slow ? "the conversion " + failure : failure;
    } else if (!DecodeConvertResult(*answer, ok, why, request.outcome))
        why = "the worker gave a malformed answer";
    // Only a complete conversion replaces the destination; any failure, including a failed
    // replace, removes the temporary file.
    if (ok && !temporary.empty())
        ok = ReplaceWithTemporaryFile(temporary, destination, &why);
    if (!ok && !temporary.empty()) {
        std::error_code ec;
        std::filesystem::remove(temporary, ec);
    }
    if (reason)
        *reason = why;
    return ok;
}

bool WorkerPool::probe(const std::filesystem::path& file, ImageSourceInfo& info)
{
    info = ImageSourceInfo {};
    {
        std::lock_guard lock(m_mutex);
        // A file that lost a worker before fails at once with the same reason, without taking a
        // worker.
        if (const auto lost = m_lostProbes.find(file); lost != m_lostProbes.end()) {
            info.error = lost->second;
            return false;
        }
    }
    std::string failure;
    WorkerLoss loss = WorkerLoss::None;
    const auto answer = run(EncodeProbeJob(file), failure, &loss);
    bool ok = false;
    if (answer && DecodeProbeResult(*answer, ok, info))
        return ok;
    if (answer) {
        info.error = "the worker gave a malformed answer";
        return false;
    }
    // A file that hangs the reader says so, instead of passing for a file that is no image.
    info.error = loss == WorkerLoss::TimedOut ? "reading the file " + failure : failure;
    // Only losses the file caused are remembered; NotStarted and Stopped are tried again, and past
    // 4096 entries files are tried each time.
    if (loss == WorkerLoss::TimedOut || loss == WorkerLoss::Crashed
        || loss == WorkerLoss::OverMemory) {
        std::lock_guard lock(m_mutex);
        if (m_lostProbes.size() < 4096)
            m_lostProbes[file] = info.error;
    }
    return false;
}

bool WorkerPool::thumbnail(const std::filesystem::path& file, int displaySide, bool lowPriority,
    ListThumbnail& out, std::string* reason)
{
    std::string failure;
    const auto answer = run(EncodeThumbnailJob(file, displaySide, lowPriority), failure);
    bool ok = false;
    std::string why;
    if (answer && DecodeThumbnailResult(*answer, ok, out, why)) {
        // The decoder's reason is written only on failure; on success `reason` is left untouched.
        if (!ok && reason)
            *reason = why;
        return ok;
    }
    if (reason)
        *reason = answer ? "the worker gave a malformed answer" : failure;
    return false;
}

bool WorkerPool::convertSet(const std::filesystem::path& source, const ImageConversion& shared,
    std::vector<ConversionOutput>& outputs)
{
    std::string failure;
    const auto answer = run(
        EncodeConvertSetJob(source.string(), shared, outputs, shared.fileAttributes), failure);
    std::string why;
    if (!answer)
        why = failure.starts_with("took too long") ? "the conversion " + failure : failure;
    else if (!DecodeConvertSetResult(*answer, outputs))
        why = "the worker gave a malformed answer";
    // A lost worker or a malformed answer fails every output with the same reason; otherwise the
    // result is true only when each output was written, so an empty list gives true.
    if (!why.empty()) {
        for (ConversionOutput& output : outputs) {
            output.written = false;
            output.reason = why;
        }
        return false;
    }
    return std::all_of(outputs.begin(), outputs.end(),
        [](const ConversionOutput& output) { return output.written; });
}

FileSetConverter WorkerPool::setConverter()
{
    // The returned functions capture this, so they must not be called after the pool is destroyed.
    return
        [this](const std::filesystem::path& source, const ImageConversion& shared,
            std::vector<ConversionOutput>& outputs) { return convertSet(source, shared, outputs); };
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
