// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Thumbnails for the rows of the image list, made in worker processes and streamed to the
// window. The view asks for the rows it paints and says which files it shows; queued requests
// for files no longer shown are dropped, and the shown ones go first, top to bottom. Results
// come back on the main thread in batches, and the display pixels of the most recently used
// thumbnails stay in memory within a byte budget. The public functions run on the main thread;
// the makers run on the loader's own threads.

#include "Thumbnail.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class WorkerPool;

class ThumbnailLoader : public QObject {
    Q_OBJECT

public:
    // Makes the display pixels of one file with its longest side at most `displaySide`; false
    // with the reason when it cannot. Runs on a loader thread; several at once.
    using Maker = std::function<bool(const std::filesystem::path& file, int displaySide,
        ListThumbnail& out, std::string& reason)>;

    // The display pixels of one file: 8-bit RGBA, rows without padding.
    struct Pixels {
        int width = 0;
        int height = 0;
        QByteArray rgba;
    };

    // `threads` files at once, each through `maker`; without a maker, through a pool of as many
    // worker processes of its own, at low CPU priority. `cacheBytes`: the budget of the
    // thumbnails kept in memory.
    explicit ThumbnailLoader(int displaySide, size_t threads = 2, Maker maker = {},
        size_t cacheBytes = kDefaultCacheBytes, QObject* parent = nullptr);
    // Drops the queue, stops the workers busy and waits for the threads.
    ~ThumbnailLoader() override;
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    // 48 MiB: a list of 10,000 photos at 48 × 48 pixels, the most a row shows on a screen of
    // normal density, fits whole.
    static constexpr size_t kDefaultCacheBytes = size_t(48) << 20;

    int displaySide() const { return m_displaySide; }
    // A new display size forgets every thumbnail kept and queued.
    void setDisplaySide(int side);

    // The file's thumbnail when one is kept (and marks it recently used); null otherwise. The
    // pointer holds until the next call into the loader.
    const Pixels* thumbnail(const QString& file);
    // Whether the file's thumbnail could not be made in this session.
    bool hasFailed(const QString& file) const { return m_failed.contains(file); }
    // Asks for the file's thumbnail: queued, unless it is kept, queued, being made or failed.
    void request(const QString& file);
    // The files the view shows, top to bottom: queued requests for any other file are dropped,
    // and the rest are served in this order.
    void setVisibleFiles(const QStringList& files);

    size_t cachedBytes() const { return m_cachedBytes; }
    size_t cachedCount() const { return static_cast<size_t>(m_cache.size()); }

Q_SIGNALS:
    // Thumbnails arrived or failed for these files.
    void thumbnailsReady(const QStringList& files);

private:
    struct Result {
        QString file;
        int displaySide = 0;
        bool ok = false;
        ListThumbnail thumbnail;
    };
    struct Kept {
        Pixels pixels;
        std::list<QString>::iterator use;
    };

    void serve();
    void deliver();
    void keep(const QString& file, Pixels pixels);

    int m_displaySide;
    Maker m_maker;
    std::unique_ptr<WorkerPool> m_pool;
    size_t m_cacheBytes;

    // Main thread only.
    QHash<QString, Kept> m_cache;
    std::list<QString> m_uses; // most recently used first
    size_t m_cachedBytes = 0;
    QSet<QString> m_failed;

    // Shared with the loader threads.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QString> m_queue;
    QSet<QString> m_waiting; // queued or being made
    std::vector<Result> m_results;
    bool m_deliveryPending = false;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
