#pragma once

#include "wakeup.h"

#include <chrono>
#include <functional>
#include <thread>

namespace telvorin {

// A thread that runs one job until the job ends or stop() is called. The job waits on
// stopFd() beside its own descriptors (or sleeps with sleepUnlessStopped()), so a stop
// is seen at once. Hold the worker as the last member of whatever its job uses: it is
// then stopped and joined before anything the job touches goes away. A stopped worker
// stays stopped.
class Worker {
public:
    Worker() = default;
    ~Worker() { stop(); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Runs `job` on a new thread, with every signal blocked; does nothing while one runs.
    // Throws std::system_error when no thread can be had.
    void start(std::function<void()> job);
    // Asks the job to end and waits until it has; any thread but the worker's own.
    void stop();
    bool started() const { return m_thread.joinable(); }

    // Readable once stop() was called.
    int stopFd() const { return m_stop.fd(); }
    bool stopping() const { return m_stop.waitSignalled(0); }
    // Sleeps for `delay` unless stop() comes first; true when it did.
    bool sleepUnlessStopped(std::chrono::milliseconds delay) const;

private:
    Wakeup m_stop;
    std::jthread m_thread;
};

} // namespace telvorin
