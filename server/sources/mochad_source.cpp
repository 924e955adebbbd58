#include "mochad_source.h"

#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <vector>

namespace telvorin {
namespace {

// Connects without blocking, so that stop() can cut short a connect to a host that
// does not answer.
UniqueFd connectTo(const SocketAddress& address, int stopFd) {
    UniqueFd socket(::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket)
        return {};
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage),
                  address.length) == 0)
        return socket;
    if (errno != EINPROGRESS)
        return {};
    if (!waitUnlessStopped(socket.get(), POLLOUT, stopFd))
        return {};
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return {};
    return socket;
}

} // namespace

UniqueFd MochadSource::openPeer() {
    for (const auto& address : m_lookup.addresses(stopFd())) {
        if (stopping())
            break;
        if (UniqueFd socket = connectTo(address, stopFd()))
            return socket;
    }
    return {};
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
