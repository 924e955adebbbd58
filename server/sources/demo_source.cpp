#include "demo_source.h"

namespace telvorin {

const DemoSource::Press DemoSource::kSeries[6] = {
    {"A1", "On"}, {"A1", "Off"}, {"A", "Bright"}, {"A", "Dim"}, {"A2", "On"}, {"A2", "Off"},
};

void DemoSource::start(EventSink& sink) {
    if (!m_thread.joinable())
        m_thread = std::thread([this, &sink] { run(sink); });
}

void DemoSource::stop() {
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void DemoSource::run(EventSink& sink) {
    std::unique_lock lock(m_lock);
    for (std::size_t next = 0;; next = (next + 1) % std::size(kSeries)) {
        if (m_wake.wait_for(lock, m_interval, [this] { return m_stopping; }))
            return;
        // The repeat count of a single press is 0, as a real receiver reports it.
        sink.onEvent({"recvrf", kSeries[next].device, kSeries[next].button, "0", "", "", ""});
    }
}

} // namespace telvorin
