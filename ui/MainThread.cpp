// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainThread.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <memory>

MainThreadCaller::MainThreadCaller(QObject* context)
    : m_context(context)
{
}

bool MainThreadCaller::call(const std::function<void()>& function)
{
    if (QThread::currentThread() == m_context->thread()) {
        if (abandoned())
            return false;
        function();
        return true;
    }
    auto done = std::make_shared<bool>(false);
    {
        std::lock_guard lock(m_mutex);
        if (m_abandoned)
            return false;
    }
    QMetaObject::invokeMethod(
        m_context,
        [this, done, function] {
            // Once abandoned, the caller has stopped waiting and what `function` refers to may
            // be gone.
            if (abandoned())
                return;
            function();
            {
                std::lock_guard lock(m_mutex);
                *done = true;
            }
            m_ran.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(m_mutex);
    m_ran.wait(lock, [&] { return *done || m_abandoned; });
    return *done;
}

void MainThreadCaller::abandon()
{
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
    }
    m_ran.notify_all();
}

bool MainThreadCaller::abandoned() const
{
    std::lock_guard lock(m_mutex);
    return m_abandoned;
}

SerialJobs::SerialJobs()
    : m_thread([this] { loop(); })
{
}

SerialJobs::~SerialJobs()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void SerialJobs::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

bool SerialJobs::busy() const
{
    std::lock_guard lock(m_mutex);
    return m_running || !m_jobs.empty();
}

void SerialJobs::loop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_running = true;
        }
        job();
        std::lock_guard lock(m_mutex);
        m_running = false;
    }
}
