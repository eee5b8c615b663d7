// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's add and convert flow: adding files and folders to the image list, converting
// entries into a folder, and converting dragged rows for a file manager, each as one job on a
// background thread through the batch core, so the window never waits for a decoder. A job
// reads controls and changes the list only through the main thread, and waits for each. One job
// runs at a time; requests that arrive meanwhile (files handed over by another launch) wait
// their turn. The adding probe and the conversions run in worker processes unless the window
// was given others.
//
// The window owns the controller and shows what it reports: the progress sheet while a job
// runs, and the alerts when one ends.

#include "BatchRun.h"
#include "ImageListEntry.h"
#include "ImageListModel.h"
#include "MainThread.h"
#include "RunUndo.h"

#include <QList>
#include <QUrl>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

class MainWindow;
class QTemporaryDir;
class WorkerPool;

class BatchController {
public:
    explicit BatchController(MainWindow& window);
    ~BatchController();
    BatchController(const BatchController&) = delete;
    BatchController& operator=(const BatchController&) = delete;

    // Adds `items` (files and folders) at `index` of the list, at the end when beyond it;
    // folders with their sub-folders when `recursive`. The new rows are selected; what could not
    // be read is told in an alert.
    void add(std::vector<std::filesystem::path> items, bool recursive, int64_t index);

    // Converts `entries` into `folder`; the window tells how it went.
    void convert(std::vector<ImageListEntry> entries, std::filesystem::path folder);

    // Converts `entries` now into a private folder, handling events until they are written,
    // and returns the written files: a file manager asks for dragged rows at the moment of the
    // drop. Empty while another job runs.
    QList<QUrl> convertForDragOut(const std::vector<ImageListEntry>& entries);

    // Whether a job is running or waiting.
    bool busy() const;
    // Waits (handling events) until no job runs; false on time-out.
    bool waitUntilIdle(int timeoutMs);

    // The flag that stops the running job at its next step; the progress sheet's Cancel sets it.
    std::atomic<bool>& cancelFlag() { return m_cancel; }
    const RunReport& lastReport() const { return m_lastReport; }
    // The journal of the window's last run into a folder, until it is undone; empty before.
    const std::filesystem::path& lastJournal() const { return m_lastJournal; }

    // Undoes the run of `journal` in the background; the window tells how it went. Called on
    // the main thread.
    void undo(std::filesystem::path journal);

    // Stops for good: the running job ends at its next step, its main-thread calls return at
    // once, and no further job runs. Called when the window goes away.
    void shutDown();

private:
    WorkerPool& pool();
    FileConverter converter();
    ImageProbe probe();
    // Runs `entries` into `folder` on the job thread; `completed` is told a finished run.
    // The run keeps a journal when `journal` is set (not for rows dragged out).
    RunReport run(const std::vector<ImageListEntry>& entries, const std::filesystem::path& folder,
        std::function<void(const RunReport&)> completed, bool journal = false);

    MainWindow& m_window;
    std::atomic<bool> m_cancel { false };
    RunReport m_lastReport;
    std::filesystem::path m_lastJournal;
    std::unique_ptr<QTemporaryDir> m_dragOutFolder;
    int m_dragOuts = 0;
    std::unique_ptr<WorkerPool> m_pool;
    MainThreadCaller m_mainThread;
    std::unique_ptr<SerialJobs> m_jobs; // last: stopped first
};
