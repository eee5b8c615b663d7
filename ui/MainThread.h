// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the window's background work reaches the main thread: every read of a control and every
// change of what the window shows is handed over and waited for, so that the work sees the
// window in the order it asked. One background thread runs the adding and converting jobs one
// after the other.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class QObject;

// Runs functions on the thread of `context` (the main thread) and waits for them.
class MainThreadCaller {
public:
    explicit MainThreadCaller(QObject* context);

    // Runs `function` on the main thread and returns when it has run: at once when called on
    // the main thread. False, without running it, once abandon() was called.
    bool call(const std::function<void()>& function);

    // Main thread: from now on nothing is run; every waiting caller returns false. Used when the
    // window goes away while a job still runs.
    void abandon();
    bool abandoned() const;

private:
    QObject* m_context;
    mutable std::mutex m_mutex;
    std::condition_variable m_ran;
    bool m_abandoned = false;
};

// One background thread that runs jobs in the order they were posted. The destructor waits for
// the running job (which must end soon: abandon its main-thread caller first) and drops the rest.
class SerialJobs {
public:
    SerialJobs();
    ~SerialJobs();
    SerialJobs(const SerialJobs&) = delete;
    SerialJobs& operator=(const SerialJobs&) = delete;

    void post(std::function<void()> job);
    // Whether a job is running or waiting.
    bool busy() const;

private:
    void loop();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_running = false;
    bool m_stop = false;
    std::thread m_thread;
};
