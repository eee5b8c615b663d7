// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Measures how long the main thread's event loop goes without answering: a precise timer fires
// every millisecond, and the largest gap between two of its shots, less the interval, is the
// longest stall. For the speed tool and tests; it costs a wake-up a millisecond while it runs.
// Main thread.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>

class EventLoopStallMeter : public QObject {
    Q_OBJECT

public:
    explicit EventLoopStallMeter(QObject* parent = nullptr);

    // Starts measuring afresh.
    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

    // The longest stall since start(), in milliseconds, counting the one going on now.
    int64_t longestStallMs() const;
    // The main thread's own CPU time within the longest stall, in milliseconds: near the stall
    // when the window was busy, near 0 when the machine gave it no processor.
    int64_t longestStallBusyMs() const { return m_longestBusyNs / 1000000; }
    // When the longest stall ended, in milliseconds since start(): to find what caused it.
    int64_t longestStallEndMs() const { return m_longestEndNs / 1000000; }
    // How many shots of the timer were seen: how often the loop answered.
    int64_t ticks() const { return m_ticks; }

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    int64_t m_lastTickNs = 0;
    int64_t m_longestNs = 0;
    int64_t m_longestEndNs = 0;
    int64_t m_longestBusyNs = 0;
    int64_t m_lastCpuNs = 0;
    int64_t m_ticks = 0;
};
