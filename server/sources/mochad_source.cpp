#include "mochad_source.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace telvorin {
namespace {

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = 0;
};

std::vector<Address> copyAddresses(const addrinfo* list) {
    std::vector<Address> addresses;
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        if (entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        Address address;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        address.family = entry->ai_family;
        addresses.push_back(address);
    }
    return addresses;
}

addrinfo hints(int extraFlags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | extraFlags;
    return hints;
}

// A name lookup may wait long for a name server; it runs on a thread of its own that
// owns its result, so stop() never waits for it: a lookup nobody wants any more just
// finishes and cleans up after itself.
struct Lookup {
    Wakeup done;
    std::mutex lock;
    std::vector<Address> addresses;
};

std::vector<Address> resolve(const std::string& host, std::uint16_t port, int stopFd) {
    const std::string service = std::to_string(port);
    addrinfo* list = nullptr;
    const addrinfo numeric = hints(AI_NUMERICHOST);
    if (::getaddrinfo(host.c_str(), service.c_str(), &numeric, &list) == 0) {
        auto addresses = copyAddresses(list);
        ::freeaddrinfo(list);
        return addresses;
    }
    std::shared_ptr<Lookup> lookup;
    try {
        lookup = std::make_shared<Lookup>();
        std::thread([lookup, host, service] {
            const addrinfo named = hints(0);
            addrinfo* list = nullptr;
            if (::getaddrinfo(host.c_str(), service.c_str(), &named, &list) == 0) {
                std::lock_guard guard(lookup->lock);
                lookup->addresses = copyAddresses(list);
                ::freeaddrinfo(list);
            }
            lookup->done.signal();
        }).detach();
    } catch (const std::system_error&) {
        return {};
    }
    std::array<pollfd, 2> waits{{{lookup->done.fd(), POLLIN, 0}, {stopFd, POLLIN, 0}}};
    while (::poll(waits.data(), waits.size(), -1) < 0 && errno == EINTR) {
    }
    if (waits[0].revents == 0)
        return {};
    std::lock_guard guard(lookup->lock);
    return lookup->addresses;
}

// Connects without blocking, so that stop() can cut short a connect to a host that
// does not answer.
UniqueFd connectTo(const Address& address, int stopFd) {
    UniqueFd socket(::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket)
        return {};
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage),
                  address.length) == 0)
        return socket;
    if (errno != EINPROGRESS)
        return {};
    std::array<pollfd, 2> waits{{{socket.get(), POLLOUT, 0}, {stopFd, POLLIN, 0}}};
    while (::poll(waits.data(), waits.size(), -1) < 0 && errno == EINTR) {
    }
    if (waits[1].revents != 0)
        return {};
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return {};
    return socket;
}

} // namespace

UniqueFd MochadSource::openPeer() {
    for (const auto& address : resolve(m_host, m_port, stopFd())) {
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
