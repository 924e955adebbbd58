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
    pollfd wait{m_stop.fd(), POLLIN, 0};
    return ::poll(&wait, 1, 0) > 0;
}

void PeerSource::run(EventSink& sink) {
    while (!stopping()) {
        if (UniqueFd peer = openPeer()) {
            onOpened();
            readUntilGone(peer.get(), sink);
        }
        // Also after a peer that went away at once, so that one accepting and closing
        // again and again costs nothing.
        pollfd wait{m_stop.fd(), POLLIN, 0};
        while (::poll(&wait, 1, static_cast<int>(m_retryDelay.count())) < 0 && errno == EINTR) {
        }
    }
}

void PeerSource::readUntilGone(int peer, EventSink& sink) {
    std::array<char, 4096> chunk;
    while (true) {
        std::array<pollfd, 2> waits{{{peer, POLLIN, 0}, {m_stop.fd(), POLLIN, 0}}};
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waits[1].revents != 0)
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
