// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreviewRenderer.h"

#include "DestinationNaming.h"
#include "FailureReason.h"
#include "RunPlan.h"
#include "WorkerProtocol.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Where outputs are planned when the folder is chosen only when the run starts: a folder that
// does not exist, so that no name counts as taken, shown relative to the folder to be chosen.
const std::filesystem::path& unchosenFolder()
{
    static const std::filesystem::path folder("/.kestrane-folder-chosen-at-run");
    return folder;
}

std::optional<PlannedDestination> planOne(
    const std::vector<ImageListEntry>& run, size_t position, const PreviewPlanOrder& order)
{
    if (position >= run.size())
        return std::nullopt;
    const std::filesystem::path& folder = order.destination ? *order.destination : unchosenFolder();
    const std::vector<PlannedOutput> plan = PlanRun(
        run, folder, order.rename, order.outputType, order.maintainDirectory, order.overwrite);
    PlannedDestination planned;
    planned.position = position;
    planned.runSize = run.size();
    planned.folderChosenAtRun = !order.destination;
    planned.destination = planned.folderChosenAtRun
        ? plan[position].destination.lexically_relative(folder)
        : plan[position].destination;
    planned.replacesSource = plan[position].replacesSource;
    for (size_t other : InputsWritingSameFile(plan, position))
        planned.sameFileSources.push_back(plan[other].source);
    return planned;
}

// A new folder only this user may enter; empty when none can be made.
std::filesystem::path makePrivateFolder()
{
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec)
        base = "/tmp";
    std::string pattern = (base / "kestrane-preview-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

} // namespace

std::optional<ImageConversion> PreviewRequestFor(
    const ConversionControlsSnapshot& controls, OptionField* invalid)
{
    ImageConversion request {};
    SilentOptionsHost host;
    if (IsConversionOptionsValid(&request, controls, host))
        return request;
    if (invalid)
        *invalid = host.field;
    return std::nullopt;
}

PreviewPlan PlanPreviewDestinations(const PreviewPlanOrder& order)
{
    PreviewPlan result;
    if (order.referenceRow < 0 || static_cast<size_t>(order.referenceRow) >= order.list.size())
        return result;
    const auto reference = static_cast<size_t>(order.referenceRow);
    result.all = planOne(order.list, reference, order);

    // A Resize takes the selected rows in list order.
    std::vector<int64_t> rows = order.selectedRows;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const auto at = std::find(rows.begin(), rows.end(), order.referenceRow);
    if (at == rows.end())
        return result;
    const auto selection = GetItemsForIndexSet(order.list, rows);
    if (!selection)
        return result;
    // Rows out of range are skipped by the snapshot: count only those before the reference.
    size_t position = 0;
    for (auto row = rows.begin(); row != at; ++row)
        position += *row >= 0 && static_cast<size_t>(*row) < order.list.size() ? 1 : 0;
    result.selection = planOne(*selection, position, order);
    return result;
}

PreviewRenderer::PreviewRenderer(
    Delivery deliver, std::filesystem::path program, uint64_t memoryBudget)
    : m_deliver(std::move(deliver))
{
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0)
        m_stopPipe[0] = m_stopPipe[1] = -1;
    m_worker = std::make_unique<WorkerProcess>(
        std::move(program), memoryBudget ? memoryBudget : WorkerMemoryBudget(2), m_stopPipe[0]);
    m_thread = std::thread([this] { serve(); });
}

PreviewRenderer::~PreviewRenderer()
{
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
        m_waiting.reset();
    }
    m_changed.notify_all();
    // A render in progress is stopped at once: its answer would be dropped anyway.
    if (m_stopPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_stopPipe[1], &byte, 1);
    }
    m_thread.join();
    m_worker.reset();
    for (int fd : m_stopPipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

uint64_t PreviewRenderer::render(PreviewOrder order)
{
    uint64_t generation = 0;
    {
        std::lock_guard lock(m_mutex);
        generation = ++m_generation;
        m_waiting = std::move(order);
        stopRenderForNewerOrder();
    }
    m_changed.notify_all();
    return generation;
}

void PreviewRenderer::stopRenderForNewerOrder()
{
    // Starting a worker again costs about a tenth of a second; a render with less than that to
    // go is left to finish, and the newer order waits for it.
    constexpr auto kRestartCost = std::chrono::milliseconds(150);
    if (!m_renderingPicture || m_renderStopped || m_stopPipe[1] < 0)
        return;
    const auto done = std::chrono::steady_clock::now() - m_renderBegan;
    if (done + kRestartCost >= m_lastRender)
        return;
    const char byte = 1;
    if (::write(m_stopPipe[1], &byte, 1) == 1) {
        m_renderStopped = true;
        ++m_stoppedRenders;
    }
}

void PreviewRenderer::drainStopPipe()
{
    pollfd ready { m_stopPipe[0], POLLIN, 0 };
    char byte = 0;
    while (::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN)
        && ::read(m_stopPipe[0], &byte, 1) == 1) { }
}

bool PreviewRenderer::isRenderingPicture()
{
    std::lock_guard lock(m_mutex);
    return m_renderingPicture;
}

size_t PreviewRenderer::stoppedRenders()
{
    std::lock_guard lock(m_mutex);
    return m_stoppedRenders;
}

void PreviewRenderer::clear()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_waiting.reset();
        stopRenderForNewerOrder();
    }
    m_changed.notify_all();
}

bool PreviewRenderer::waitUntilIdle(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [this] { return !m_busy && !m_waiting; });
}

void PreviewRenderer::serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_ending || m_waiting; });
        if (m_ending)
            return;
        PreviewOrder order = std::move(*m_waiting);
        m_waiting.reset();
        const uint64_t generation = m_generation;
        m_busy = true;
        lock.unlock();

        auto deliver = [&](PreviewRendering&& rendering) {
            rendering.generation = generation;
            std::lock_guard current(m_mutex);
            // Delivered under the lock, so that an answer is never delivered once a newer order
            // has been made: the newer order's generation is checked here.
            if (!m_ending && generation == m_generation)
                m_deliver(std::move(rendering));
        };
        if (order.plan) {
            PreviewRendering planned;
            planned.kind = PreviewRendering::Plan;
            planned.plan = PlanPreviewDestinations(*order.plan);
            deliver(std::move(planned));
        }
        bool current = false;
        {
            std::lock_guard check(m_mutex);
            current = !m_ending && generation == m_generation;
        }
        if (current && order.withPicture) {
            PreviewJob job;
            job.source = order.source.string();
            job.request = order.request;
            job.extension = OutputExtension(order.source, order.request.options.outputType);
            job.viewWidth = std::clamp(order.viewWidth, 1, kMaxPreviewSide);
            job.viewHeight = std::clamp(order.viewHeight, 1, kMaxPreviewSide);
            job.withOriginal = order.withOriginal;
            // The output goes to a private folder made and removed here, so that nothing stays
            // behind even when the worker is lost in the middle of a file.
            const std::filesystem::path folder = makePrivateFolder();
            job.folder = folder.string();
            PreviewRendering picture;
            std::string failure;
            {
                std::lock_guard rendering(m_mutex);
                m_renderingPicture = true;
                m_renderBegan = std::chrono::steady_clock::now();
            }
            const auto answer = m_worker->request(EncodePreviewJob(job), FileTimeLimit(), failure);
            {
                std::lock_guard rendered(m_mutex);
                m_renderingPicture = false;
                if (m_renderStopped) {
                    // Stopped for a newer order (or the answer came just before the stop): the
                    // byte must not stop the next render. A byte of the destructor may go too;
                    // the loop then ends on m_ending.
                    drainStopPipe();
                    m_renderStopped = false;
                } else if (answer) {
                    m_lastRender = std::chrono::steady_clock::now() - m_renderBegan;
                }
            }
            if (!folder.empty()) {
                std::error_code ec;
                std::filesystem::remove_all(folder, ec);
            }
            std::string why;
            if (!answer)
                why = failure;
            else if (!DecodePreviewResult(*answer, picture.ok, why, picture.result))
                why = "the worker gave a malformed answer";
            if (!picture.ok) {
                FailureReason explained = ExplainFailure(why);
                picture.reason = std::move(explained.reason);
                picture.details = std::move(explained.details);
            }
            deliver(std::move(picture));
        }
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}
