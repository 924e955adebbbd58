#pragma once

#include "base/wakeup.h"
#include "base/worker.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace telvorin {

// Calls `ring` on a thread of its own when the time last set comes.
class Alarm {
public:
    using Clock = std::chrono::steady_clock;

    explicit Alarm(std::function<void()> ring);
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;

    // Any thread; replaces the time set before. nullopt: none.
    void set(std::optional<Clock::time_point> at);

private:
    void run();

    const std::function<void()> m_ring;
    std::mutex m_lock;
    std::optional<Clock::time_point> m_at;
    Wakeup m_changed;
    Worker m_worker;
};

} // namespace telvorin
