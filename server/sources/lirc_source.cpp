#include "lirc_source.h"

#include "lirc_decoder.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>

namespace telvorin {

bool LircSource::usablePath(std::string_view path) {
    return !path.empty() && path.size() < sizeof(sockaddr_un::sun_path) &&
           path.find('\0') == std::string_view::npos;
}

UniqueFd LircSource::openPeer([[maybe_unused]] int stopFd) {
    if (!usablePath(m_socketPath))
        return {};
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket)
        return {};
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, m_socketPath.data(), m_socketPath.size());
    // A full backlog (EAGAIN) counts as not there: the next try comes soon enough.
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};
    return socket;
}

void LircSource::onBytes(int, std::string_view bytes, EventSink& sink) {
    m_lines.feed(bytes, [&](std::string_view line) {
        if (auto event = parseLircLine(line))
            sink.onEvent(*event);
    });
}

} // namespace telvorin
