#include "peer_source.h"

#include <poll.h>

#include <array>
#include <cerrno>

namespace telvorin {

void PeerSource::start(EventSink& sink) {
    if (!m_thread.joinable())
        m_thread = std::thread([this, &sink] { run(sink); });
}

void PeerSource::stop() {
    m_stop.signal();
    if (m_thread.joinable())
        m_thread.join();
}

bool PeerSource::stopping() const {
    return m_stop.waitSignalled(0);
}

void PeerSource::run(EventSink& sink) {
    while (!stopping()) {
        if (UniqueFd peer = openPeer()) {
            onOpened();
            readUntilGone(peer.get(), sink);
        }
        // Also after a peer that went away at once, so that one accepting and closing
        // again and again costs nothing.
        m_stop.waitSignalled(static_cast<int>(m_retryDelay.count()));
    }
}

void PeerSource::readUntilGone(int peer, EventSink& sink) {
    std::array<char, 4096> chunk;
    while (true) {
        if (!waitUnlessStopped(peer, POLLIN, m_stop.fd()))
            return;
        const ssize_t got = ::read(peer, chunk.data(), chunk.size());
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            return;
        onBytes(peer, std::string_view(chunk.data(), static_cast<std::size_t>(got)), sink);
    }
}

} // namespace telvorin
