#pragma once

#include "base/wakeup.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace telvorin {

// The work other threads hand the broker connection's thread: bounded, so that a broker
// that does not keep up cannot grow our memory; what does not fit is dropped.
class MqttJobs {
public:
    static constexpr std::size_t kMaxJobs = 1024;
    using Job = std::function<void()>;

    // Any thread; never waits. False when the job was dropped.
    bool post(Job job);
    // Readable while jobs wait (or wake() was called).
    int readyFd() const { return m_ready.fd(); }
    void wake() const { m_ready.signal(); }

    // The jobs waiting now, in order, and whether any were dropped since the last take.
    std::deque<Job> take(bool& dropped);

private:
    std::mutex m_lock;
    std::deque<Job> m_jobs;
    bool m_dropped = false;
    Wakeup m_ready;
};

} // namespace telvorin
