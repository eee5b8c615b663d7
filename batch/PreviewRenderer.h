// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The live preview of the reference row: where its output would go in a Resize of the selection
// and in a Resize All (planned with the run's own naming), and its output as the run would write
// it, rendered in a worker process of its own so that it never waits behind a run. Orders come
// from any thread (the window's main thread); they are served one at a time on the renderer's
// own thread, and an order that comes while another waits replaces it. Only the newest order's
// answers are delivered: each carries the generation number that render() returned, and an
// answer to an older order is dropped.

#include "ImageListEntry.h"
#include "OptionsCapture.h"
#include "Preview.h"
#include "RenamePattern.h"
#include "WorkerPool.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The run settings that decide where outputs go.
struct PreviewPlanOrder {
    std::vector<ImageListEntry> list; // the whole list, in run order
    std::vector<int64_t> selectedRows; // the rows a Resize would take
    int64_t referenceRow = -1;
    // The run's destination; none when the folder is chosen when the run starts.
    std::optional<std::filesystem::path> destination;
    RenameSettings rename;
    int32_t outputType = 0;
    bool maintainDirectory = false;
    bool overwrite = false;
};

// Where the reference row's output goes in one run.
struct PlannedDestination {
    std::filesystem::path destination; // relative to the chosen folder when none is known yet
    bool folderChosenAtRun = false;
    size_t position = 0; // in the run, from 0
    size_t runSize = 0;
    std::vector<std::filesystem::path> sameFileSources; // other inputs writing the same file
    bool replacesSource = false;
};

struct PreviewPlan {
    std::optional<PlannedDestination> selection; // none when the row is not selected
    std::optional<PlannedDestination> all;
};

// The plan of the reference row in both runs. Reads the file system (free names, whether two
// paths are one file), creates nothing; any thread.
PreviewPlan PlanPreviewDestinations(const PreviewPlanOrder& order);

// The request a run would send with these controls; none when a value is one that the run
// would refuse with an alert, and then `invalid` names its field. Shows nothing; any thread.
std::optional<ImageConversion> PreviewRequestFor(
    const ConversionControlsSnapshot& controls, OptionField* invalid = nullptr);

// What to render.
struct PreviewOrder {
    std::filesystem::path source;
    ImageConversion request {}; // the run's request (options checked by the caller)
    int viewWidth = 0;
    int viewHeight = 0;
    bool withOriginal = false;
    bool withPicture = true; // false: only the plan (the options are not valid)
    std::optional<PreviewPlanOrder> plan; // planned first, and delivered on its own
};

struct PreviewRendering {
    enum Kind { Plan, Picture };
    Kind kind = Picture;
    uint64_t generation = 0;
    PreviewPlan plan; // for Plan
    bool ok = false; // for Picture: the output was written and measured
    std::string reason; // plain, when not ok
    std::string details; // the library's own words, when they say more
    PreviewResult result;
};

class PreviewRenderer {
public:
    // Called on the renderer's thread, once for the plan (when ordered) and once for the
    // picture of the newest order; never after the destructor began. It must not call the
    // renderer (it runs under the renderer's lock, which keeps stale answers out).
    using Delivery = std::function<void(PreviewRendering)>;

    // `program` is the worker program; `memoryBudget` 0 gives a worker's usual share.
    explicit PreviewRenderer(Delivery deliver,
        std::filesystem::path program = WorkerExecutablePath(), uint64_t memoryBudget = 0);
    ~PreviewRenderer();
    PreviewRenderer(const PreviewRenderer&) = delete;
    PreviewRenderer& operator=(const PreviewRenderer&) = delete;

    // Orders a preview; an order still waiting is dropped. A render in progress is stopped when
    // it would take longer to finish than starting the worker again: its answer would be
    // dropped anyway. Returns the order's generation number.
    uint64_t render(PreviewOrder order);
    // Drops the waiting order and the answers of the one in progress (stopped as above).
    void clear();
    // Whether no order waits or runs. For tests: waits up to `limit` for that.
    bool waitUntilIdle(std::chrono::milliseconds limit);
    // For tests: whether a picture is being rendered now, and how many renders were stopped
    // for a newer order.
    bool isRenderingPicture();
    size_t stoppedRenders();

private:
    void serve();
    // Under the lock: stops the render in progress when it has long to go.
    void stopRenderForNewerOrder();
    // Under the lock: empties the stop pipe of the bytes written to stop a render.
    void drainStopPipe();

    Delivery m_deliver;
    std::unique_ptr<WorkerProcess> m_worker;
    int m_stopPipe[2] = { -1, -1 };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<PreviewOrder> m_waiting;
    uint64_t m_generation = 0; // of the newest order
    bool m_busy = false;
    // The picture being rendered: when it began, and how long the last finished one took.
    bool m_renderingPicture = false;
    std::chrono::steady_clock::time_point m_renderBegan;
    std::chrono::steady_clock::duration m_lastRender {};
    bool m_renderStopped = false;
    size_t m_stoppedRenders = 0;
    bool m_ending = false;
    std::thread m_thread;
};
