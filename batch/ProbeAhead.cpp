// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProbeAhead.h"

#include <exception>

namespace {

// The regular files of `path` in walk order: the file itself, or what its folder holds. Hidden
// names are left to the listing, which decides on them itself.
void addFiles(const std::filesystem::path& path, bool recursive,
    std::vector<std::filesystem::path>& files, size_t limit)
{
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        files.push_back(path);
        return;
    }
    if (!std::filesystem::is_directory(path, ec))
        return;
    const auto options = std::filesystem::directory_options::skip_permission_denied;
    std::filesystem::recursive_directory_iterator it(path, options, ec);
    for (; !ec && it != std::filesystem::recursive_directory_iterator() && files.size() < limit;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name.front() == '.') {
            if (it->is_directory(ec))
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory(ec)) {
            if (!recursive)
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    }
}

} // namespace

ProbeAhead::ProbeAhead(const std::vector<std::filesystem::path>& files, bool recursive,
    ImageProbe probe, size_t threads)
    : m_probe(std::move(probe))
{
    for (const auto& path : files) {
        if (m_files.size() >= kMaxFiles)
            break;
        addFiles(path, recursive, m_files, kMaxFiles);
    }
    // A file named on its own and found in a folder as well is probed once.
    std::vector<std::filesystem::path> unique;
    for (auto& file : m_files) {
        if (m_index.emplace(file, unique.size()).second)
            unique.push_back(std::move(file));
    }
    m_files = std::move(unique);
    m_results.resize(m_files.size());
    for (size_t i = 0; i < threads && i < m_files.size(); ++i)
        m_threads.emplace_back([this] { work(); });
}

ProbeAhead::~ProbeAhead()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    for (std::thread& thread : m_threads)
        thread.join();
}

void ProbeAhead::work()
{
    for (;;) {
        size_t index = 0;
        {
            std::lock_guard lock(m_mutex);
            while (m_next < m_files.size() && m_results[m_next].taken)
                ++m_next;
            if (m_stopping || m_next >= m_files.size())
                return;
            index = m_next++;
            m_results[index].taken = true;
        }
        finish(index);
    }
}

void ProbeAhead::finish(size_t index)
{
    ImageSourceInfo info;
    bool ok = false;
    try {
        ok = m_probe(m_files[index], info);
    } catch (const std::exception& error) {
        // Out of memory or threads: the file fails with the reason, as a probe of its own would.
        info.error = error.what();
    }
    {
        std::lock_guard lock(m_mutex);
        m_results[index].ok = ok;
        m_results[index].info = std::move(info);
        m_results[index].done = true;
    }
    m_done.notify_all();
}

bool ProbeAhead::probe(const std::filesystem::path& file, ImageSourceInfo& info)
{
    const auto found = m_index.find(file);
    if (found == m_index.end())
        return m_probe(file, info);
    const size_t index = found->second;
    std::unique_lock lock(m_mutex);
    // Not taken by a thread yet (the listing asks in another order): probe it here, now.
    if (!m_results[index].taken) {
        m_results[index].taken = true;
        lock.unlock();
        finish(index);
        lock.lock();
    }
    m_done.wait(lock, [&] { return m_results[index].done; });
    info = m_results[index].info;
    return m_results[index].ok;
}
