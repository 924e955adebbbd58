/*
 * Runs a worker loop that reads the set time under the lock and polls the wakeup descriptor until
 * that time or until set() signals. Once the time has passed, it clears it and calls the ring
 * callback, so each set() rings at most once.
 */
#include "alarm.h"

#include <poll.h>

namespace telvorin {

Alarm::Alarm(std::function<void()> ring) : m_ring(std::move(ring)) {
    m_worker.start([this] { run(); });
}

void Alarm::set(std::optional<Clock::time_point> at) {
    {
        std::lock_guard lock(m_lock);
        m_at = at;
    }
    m_changed.signal();
}

void Alarm::run() {
    using std::chrono::milliseconds;
    while (!m_worker.stopping()) {
        std::optional<Clock::time_point> at;
        {
            std::lock_guard lock(m_lock);
            at = m_at;
        }
        int timeoutMs = -1;
        if (at) {
            // Rounding up means the wait never ends short of the time. With 0.3 ms left, it waits
            // 1 ms instead of looping with a zero timeout.
            const auto left = std::chrono::ceil<milliseconds>(*at - Clock::now());
            if (left.count() <= 0) {
                std::unique_lock lock(m_lock);
                // Set anew while we looked: that time counts, not this one.
                if (m_at != at)
                    continue;
                m_at.reset();
                lock.unlock();
                // The callback runs without the lock held, so it may call set() itself.
                m_ring();
                continue;
            }
            timeoutMs = static_cast<int>(left.count());
        }
        // A timeout of -1 waits until set() signals or the worker stops.
        if (waitUnlessStopped(m_changed.fd(), POLLIN, m_worker.stopFd(), timeoutMs))
            m_changed.drain();
    }
}

} // namespace telvorin
