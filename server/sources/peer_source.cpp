#include "peer_source.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace telvorin {

void PeerReader::start(EventSink& sink) {
    m_worker.start([this, &sink] { run(sink); });
}

void PeerReader::run(EventSink& sink) {
    while (!m_worker.stopping()) {
        if (UniqueFd peer = m_handler.openPeer(m_worker.stopFd())) {
            m_handler.onOpened();
            readUntilGone(peer.get(), sink);
        }
        // Also after a peer that went away at once, so that one accepting and closing
        // again and again costs nothing.
        m_worker.sleepUnlessStopped(m_retryDelay);
    }
}

void PeerReader::readUntilGone(int peer, EventSink& sink) {
    std::array<char, 4096> chunk;
    while (true) {
        if (!waitUnlessStopped(peer, POLLIN, m_worker.stopFd()))
            return;
        const ssize_t got = ::read(peer, chunk.data(), chunk.size());
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            return;
        m_handler.onBytes(peer, std::string_view(chunk.data(), static_cast<std::size_t>(got)),
                          sink);
    }
}

} // namespace telvorin
