#include "demo_source.h"

namespace telvorin {

const DemoSource::Press DemoSource::kSeries[6] = {
    {"A1", "On"}, {"A1", "Off"}, {"A", "Bright"}, {"A", "Dim"}, {"A2", "On"}, {"A2", "Off"},
};

void DemoSource::start(EventSink& sink) {
    m_worker.start([this, &sink] { run(sink); });
}

void DemoSource::run(EventSink& sink) {
    for (std::size_t next = 0;; next = (next + 1) % std::size(kSeries)) {
        if (m_worker.sleepUnlessStopped(m_interval))
            return;
        // The repeat count of a single press is 0, as a real receiver reports it.
        sink.onEvent({"recvrf", kSeries[next].device, kSeries[next].button, "0", "", "", ""});
    }
}

} // namespace telvorin
