#pragma once

#include "base/worker.h"
#include "server/event_source.h"

#include <chrono>

namespace telvorin {

// A remote pressed by nobody: a short fixed series of radio presses, one every two
// seconds, over and over. The demo's event table is written for exactly these.
class DemoSource final : public EventSource {
public:
    explicit DemoSource(std::chrono::milliseconds interval = std::chrono::seconds(2))
        : m_interval(interval) {}

    void start(EventSink& sink) override;
    void stop() override { m_worker.stop(); }

    // The series, in order: device and button of each press.
    struct Press {
        const char* device;
        const char* button;
    };
    static const Press kSeries[6];

private:
    void run(EventSink& sink);

    std::chrono::milliseconds m_interval;
    Worker m_worker;
};

} // namespace telvorin
