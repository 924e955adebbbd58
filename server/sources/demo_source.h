#pragma once

#include "server/event_source.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace telvorin {

// A remote pressed by nobody: a short fixed series of radio presses, one every two
// seconds, over and over. The demo's event table is written for exactly these.
class DemoSource final : public EventSource {
public:
    explicit DemoSource(std::chrono::milliseconds interval = std::chrono::seconds(2))
        : m_interval(interval) {}
    ~DemoSource() override { stop(); }

    void start(EventSink& sink) override;
    void stop() override;

    // The series, in order: device and button of each press.
    struct Press {
        const char* device;
        const char* button;
    };
    static const Press kSeries[6];

private:
    void run(EventSink& sink);

    std::chrono::milliseconds m_interval;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace telvorin
