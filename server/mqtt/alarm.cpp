#include "alarm.h"

namespace telvorin {

Alarm::Alarm(std::function<void()> ring)
    : m_ring(std::move(ring)), m_thread([this](std::stop_token stop) { run(stop); }) {}

Alarm::~Alarm() {
    m_thread.request_stop();
    m_thread.join();
}

void Alarm::set(std::optional<Clock::time_point> at) {
    {
        std::lock_guard lock(m_lock);
        m_at = at;
    }
    m_changed.notify_one();
}

void Alarm::run(std::stop_token stop) {
    std::unique_lock lock(m_lock);
    while (!stop.stop_requested()) {
        if (!m_at) {
            m_changed.wait(lock, stop, [this] { return m_at.has_value(); });
            continue;
        }
        const auto at = *m_at;
        if (m_changed.wait_until(lock, stop, at, [this, at] { return m_at != at; }))
            continue;
        if (stop.stop_requested())
            break;
        m_at.reset();
        lock.unlock();
        m_ring();
        lock.lock();
    }
}

} // namespace telvorin
