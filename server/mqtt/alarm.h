#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace telvorin {

// Calls `ring` on a thread of its own when the time last set comes.
class Alarm {
public:
    using Clock = std::chrono::steady_clock;

    explicit Alarm(std::function<void()> ring);
    ~Alarm();
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;

    // Any thread; replaces the time set before. nullopt: none.
    void set(std::optional<Clock::time_point> at);

private:
    void run(std::stop_token stop);

    const std::function<void()> m_ring;
    std::mutex m_lock;
    std::condition_variable_any m_changed;
    std::optional<Clock::time_point> m_at;
    std::jthread m_thread;
};

} // namespace telvorin
