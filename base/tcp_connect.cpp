#include "tcp_connect.h"

#include "wakeup.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace telvorin {
namespace {

bool stopped(int stopFd) {
    pollfd wait{stopFd, POLLIN, 0};
    return stopFd >= 0 && ::poll(&wait, 1, 0) > 0;
}

UniqueFd connectTo(const SocketAddress& address, int stopFd) {
    UniqueFd socket(::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket)
        return {};
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage),
                  address.length) == 0)
        return socket;
    if (errno != EINPROGRESS || !waitUnlessStopped(socket.get(), POLLOUT, stopFd))
        return {};
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return {};
    return socket;
}

} // namespace

UniqueFd connectToHost(HostLookup& lookup, int stopFd, ConnectFailure* failure) {
    ConnectFailure why = ConnectFailure::NoServer;
    UniqueFd socket;
    const auto addresses = lookup.addresses(stopFd);
    if (addresses.empty())
        why = ConnectFailure::HostUnknown;
    for (const SocketAddress& address : addresses) {
        if (stopped(stopFd))
            break;
        if ((socket = connectTo(address, stopFd))) {
            why = ConnectFailure::None;
            break;
        }
    }
    if (!socket && stopped(stopFd))
        why = ConnectFailure::Stopped;
    if (failure)
        *failure = why;
    return socket;
}

} // namespace telvorin
