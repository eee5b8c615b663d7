// SPDX-License-Identifier: GPL-3.0-or-later
#include "EventLoopStallMeter.h"

#include <algorithm>

namespace {

constexpr int kIntervalMs = 1;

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
    m_lastTickNs = 0;
    m_longestNs = 0;
    m_ticks = 0;
    m_timer.start();
}

void EventLoopStallMeter::stop()
{
    if (!m_timer.isActive())
        return;
    tick();
    m_timer.stop();
}

int64_t EventLoopStallMeter::longestStallMs() const
{
    int64_t longest = m_longestNs;
    if (m_timer.isActive())
        longest = std::max<int64_t>(
            longest, m_clock.nsecsElapsed() - m_lastTickNs - kIntervalMs * 1000000);
    return std::max<int64_t>(longest, 0) / 1000000;
}

void EventLoopStallMeter::tick()
{
    const int64_t now = static_cast<int64_t>(m_clock.nsecsElapsed());
    m_longestNs = std::max<int64_t>(m_longestNs, now - m_lastTickNs - kIntervalMs * 1000000);
    m_lastTickNs = now;
    ++m_ticks;
}
