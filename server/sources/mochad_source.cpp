#include "mochad_source.h"

#include "base/tcp_connect.h"

#include <vector>

namespace telvorin {

UniqueFd MochadSource::openPeer(int stopFd) {
    return connectToHost(m_lookup, stopFd);
}

void MochadSource::onOpened() {
    m_lines.reset();
    m_decoder.reset();
}

void MochadSource::onBytes(int, std::string_view bytes, EventSink& sink) {
    const auto now = MochadDecoder::Clock::now();
    std::vector<EventParams> events;
    m_lines.feed(bytes, [&](std::string_view line) { m_decoder.decode(line, now, events); });
    for (const auto& event : events)
        sink.onEvent(event);
}

} // namespace telvorin
