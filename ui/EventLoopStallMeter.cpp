// SPDX-License-Identifier: GPL-3.0-or-later
#include "EventLoopStallMeter.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr int kIntervalMs = 1;

int64_t threadCpuNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds are folded into one nanosecond count of this thread's own CPU time,
    // so time the system spent on other threads or processes is left out.
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

EventLoopStallMeter::EventLoopStallMeter(QObject* parent)
    : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &EventLoopStallMeter::tick);
}

void EventLoopStallMeter::start()
{
    m_clock.start();
    // A last shot at 0 matches the clock just restarted, so the first gap is measured from
    // start().
    m_lastTickNs = 0;
    m_longestNs = 0;
    m_longestEndNs = 0;
    m_longestBusyNs = 0;
    m_lastCpuNs = threadCpuNs();
    m_ticks = 0;
    m_timer.start();
}

void EventLoopStallMeter::stop()
{
    if (!m_timer.isActive())
        return;
    // A last sample before stopping, so a stall still going on when stop() is called is counted.
    tick();
    m_timer.stop();
}

int64_t EventLoopStallMeter::longestStallMs() const
{
    int64_t longest = m_longestNs;
    if (m_timer.isActive())
        longest = std::max<int64_t>(
            longest, m_clock.nsecsElapsed() - m_lastTickNs - kIntervalMs * 1000000);
    // A shot that came early gives a negative gap, read as 0; the division truncates, so a 1.9 ms
    // stall reads 1.
    return std::max<int64_t>(longest, 0) / 1000000;
}

void EventLoopStallMeter::tick()
{
    const int64_t now = static_cast<int64_t>(m_clock.nsecsElapsed());
    const int64_t cpu = threadCpuNs();
    const int64_t gap = now - m_lastTickNs - kIntervalMs * 1000000;
    if (gap > m_longestNs) {
        m_longestNs = gap;
        m_longestEndNs = now;
        // The CPU time spent since the previous shot, that is, over the same gap.
        m_longestBusyNs = cpu - m_lastCpuNs;
    }
    m_lastCpuNs = cpu;
    m_lastTickNs = now;
    ++m_ticks;
}
