// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThumbnailLoader.h"

#include "WorkerPool.h"

#include <QFile>
#include <QMetaObject>
#include <algorithm>

namespace {

// A thumbnail is small: a file that takes longer than this holds back the others.
constexpr std::chrono::seconds kTimePerThumbnail(60);

} // namespace

// The side is clamped to 1..256, so 0 becomes 1 and 300 becomes 256; setDisplaySide applies the
// same range, so an equal clamped value there counts as no change.
ThumbnailLoader::ThumbnailLoader(
    int displaySide, size_t threads, Maker maker, size_t cacheBytes, QObject* parent)
    : QObject(parent)
    , m_displaySide(std::clamp(displaySide, 1, 256))
    , m_maker(std::move(maker))
    , m_cacheBytes(cacheBytes)
{
    // Zero threads would leave every request queued for good, so at least one thread serves.
    threads = std::max<size_t>(threads, 1);
    if (!m_maker) {
        // Without a maker, a pool with one worker process per thread makes the thumbnails; the
        // lambda holds the raw pool pointer, and the pool outlives the threads because the
        // destructor joins them before members are destroyed.
        m_pool = std::make_unique<WorkerPool>(threads, kTimePerThumbnail);
        m_maker
            = [pool = m_pool.get()](const std::filesystem::path& file, int side, ListThumbnail& out,
                  std::string& reason) { return pool->thumbnail(file, side, true, out, &reason); };
    }
    // Threads start last, once m_maker is set, because serve calls it.
    for (size_t i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { serve(); });
}

ThumbnailLoader::~ThumbnailLoader()
{
    {
        // Setting m_stopping and emptying the queue under the lock makes each waiting thread
        // return at its next wake, and stops request from queueing more.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    // stopNow kills the busy workers, so a thread inside the maker returns at once and the joins
    // below do not wait out a slow file; a maker passed in by the caller gets no such cut.
    if (m_pool)
        m_pool->stopNow();
    for (auto& thread : m_threads)
        thread.join();
}

void ThumbnailLoader::setDisplaySide(int side)
{
    side = std::clamp(side, 1, 256);
    if (side == m_displaySide)
        return;
    // The cache and failures belong to the old size; they are cleared outside the lock because
    // only the main thread touches them.
    m_cache.clear();
    m_uses.clear();
    m_cachedBytes = 0;
    m_failed.clear();
    std::lock_guard lock(m_mutex);
    m_displaySide = side;
    // Queued files also leave m_waiting so a later request queues them again; files being made
    // stay there until deliver, which discards their results by size.
    for (const QString& file : m_queue)
        m_waiting.remove(file);
    m_queue.clear();
}

const ThumbnailLoader::Pixels* ThumbnailLoader::thumbnail(const QString& file)
{
    const auto kept = m_cache.find(file);
    if (kept == m_cache.end())
        return nullptr;
    // Moves this entry's node to the front of m_uses in constant time; splice keeps the iterator
    // stored in Kept valid.
    m_uses.splice(m_uses.begin(), m_uses, kept->use);
    return &kept->pixels;
}

void ThumbnailLoader::request(const QString& file)
{
    // m_cache and m_failed are read without the lock because only the main thread uses them.
    if (m_cache.contains(file) || m_failed.contains(file))
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || m_waiting.contains(file))
            return;
        m_waiting.insert(file);
        m_queue.push_back(file);
    }
    m_wake.notify_one();
}

void ThumbnailLoader::setVisibleFiles(const QStringList& files)
{
    std::lock_guard lock(m_mutex);
    // The queue is rebuilt in the view's order: queue [c, a, x] with visible [a, b, c] becomes [a,
    // c]; x is dropped, and b, never queued, is not added.
    QSet<QString> queued(m_queue.begin(), m_queue.end());
    m_queue.clear();
    for (const QString& file : files) {
        if (queued.remove(file))
            m_queue.push_back(file);
    }
    // What is left was asked for by rows that are no longer shown: painting them again asks
    // again.
    for (const QString& file : queued)
        m_waiting.remove(file);
}

void ThumbnailLoader::serve()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // The predicate covers spurious wakeups; stopping wins over a non-empty queue.
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        Result result;
        result.file = m_queue.front();
        m_queue.pop_front();
        // The size is read under the lock together with the file, so deliver can recognise a
        // result made for an older size.
        result.displaySide = m_displaySide;
        // The lock is released while the maker runs, so other threads and the main thread are not
        // held up for the whole file.
        lock.unlock();
        std::string reason;
        result.ok = m_maker(QFile::encodeName(result.file).toStdString(), result.displaySide,
            result.thumbnail, reason);
        lock.lock();
        m_results.push_back(std::move(result));
        // After stopping, no delivery is posted because the loader is being destroyed.
        if (!m_deliveryPending && !m_stopping) {
            m_deliveryPending = true;
            // One delivery for whatever arrives until the main thread gets to it.
            QMetaObject::invokeMethod(this, &ThumbnailLoader::deliver, Qt::QueuedConnection);
        }
    }
}

void ThumbnailLoader::deliver()
{
    std::vector<Result> results;
    {
        std::lock_guard lock(m_mutex);
        // The swap takes the whole batch and leaves m_results empty; clearing the flag lets the
        // next result post a new call.
        results.swap(m_results);
        m_deliveryPending = false;
        // Files leave m_waiting even when their result is discarded below, so they can be
        // requested again.
        for (const Result& result : results)
            m_waiting.remove(result.file);
    }
    QStringList files;
    for (Result& result : results) {
        // Made for a display size that has changed since.
        if (result.displaySide != m_displaySide)
            continue;
        if (result.ok) {
            const auto& rgba = result.thumbnail.rgba;
            // Copies the RGBA bytes into a QByteArray that the cache owns.
            keep(result.file,
                Pixels { result.thumbnail.width, result.thumbnail.height,
                    QByteArray(reinterpret_cast<const char*>(rgba.data()),
                        static_cast<qsizetype>(rgba.size())) });
        } else {
            m_failed.insert(result.file);
        }
        // Failed files are reported too, so the view can repaint them as failed.
        files << result.file;
    }
    if (!files.isEmpty())
        Q_EMIT thumbnailsReady(files);
}

void ThumbnailLoader::keep(const QString& file, Pixels pixels)
{
    // A replaced entry first gives back its bytes and its use node, so no file is counted twice.
    if (const auto old = m_cache.find(file); old != m_cache.end()) {
        m_cachedBytes -= static_cast<size_t>(old->pixels.rgba.size());
        m_uses.erase(old->use);
        m_cache.erase(old);
    }
    const auto bytes = static_cast<size_t>(pixels.rgba.size());
    // A thumbnail larger than the whole budget is not kept, rather than emptying the cache for it.
    if (bytes > m_cacheBytes)
        return;
    // Evicts from the back of m_uses, the least recently used, until the new bytes fit: with a
    // budget of 100, 90 cached and 30 new, entries go until at most 70 remain.
    while (m_cachedBytes + bytes > m_cacheBytes && !m_uses.empty()) {
        const auto oldest = m_cache.find(m_uses.back());
        m_cachedBytes -= static_cast<size_t>(oldest->pixels.rgba.size());
        m_cache.erase(oldest);
        m_uses.pop_back();
    }
    m_uses.push_front(file);
    // Kept stores the list iterator, so thumbnail() and eviction reach the node without a search.
    m_cache.insert(file, Kept { std::move(pixels), m_uses.begin() });
    m_cachedBytes += bytes;
}
