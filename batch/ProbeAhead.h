// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Probes the files a batch is about to list, several at a time, ahead of the listing that asks
// for them one after another: with worker processes each probe is a round trip, and a folder of
// small photos would otherwise keep one worker busy and the others waiting.

#include "ImageListModel.h"
#include "ImageSource.h"

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class ProbeAhead {
public:
    // Starts `threads` threads that probe, in this order, `files` and the files in the folders
    // among them (below them too when `recursive`), through `probe`, which must take calls from
    // several threads at once. At most kMaxFiles files are probed ahead.
    ProbeAhead(const std::vector<std::filesystem::path>& files, bool recursive, ImageProbe probe,
        size_t threads);
    // Waits for the probes in progress; the rest are not begun.
    ~ProbeAhead();
    ProbeAhead(const ProbeAhead&) = delete;
    ProbeAhead& operator=(const ProbeAhead&) = delete;

    // The probe's answer for `file`: the one made ahead (waiting for it if it is in progress),
    // else a probe made now. Any thread.
    bool probe(const std::filesystem::path& file, ImageSourceInfo& info);

    static constexpr size_t kMaxFiles = 200'000;

private:
    struct Result {
        bool taken = false; // by a thread or a caller, which probes it
        bool done = false;
        bool ok = false;
        ImageSourceInfo info;
    };
    void work();
    void finish(size_t index);

    ImageProbe m_probe;
    std::vector<std::filesystem::path> m_files;
    std::map<std::filesystem::path, size_t> m_index;
    std::vector<Result> m_results;
    size_t m_next = 0;
    bool m_stopping = false;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::vector<std::thread> m_threads;
};
