#include "host_lookup.h"

#include "base/wakeup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace telvorin {
namespace {

std::vector<SocketAddress> lookUp(const std::string& host, const std::string& service,
                                  int extraFlags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | extraFlags;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0)
        return {};
    std::vector<SocketAddress> addresses;
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
        if (entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        SocketAddress address;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        address.family = entry->ai_family;
        addresses.push_back(address);
    }
    ::freeaddrinfo(list);
    return addresses;
}

// IPv4 first: mochad listens there.
std::vector<SocketAddress> loopback(std::uint16_t port) {
    SocketAddress v4;
    auto* in = reinterpret_cast<sockaddr_in*>(&v4.storage);
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    v4.length = sizeof(sockaddr_in);
    v4.family = AF_INET;
    SocketAddress v6;
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&v6.storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    in6->sin6_addr = in6addr_loopback;
    v6.length = sizeof(sockaddr_in6);
    v6.family = AF_INET6;
    return {v4, v6};
}

} // namespace

// Shared by the owner and the helper thread, so that either may go first.
struct HostLookup::Helper {
    std::mutex lock;
    std::condition_variable asked;
    bool wanted = false; // a lookup is asked for and not yet done
    bool ended = false;  // the owner is gone
    std::vector<SocketAddress> found;
    Wakeup done;
};

HostLookup::HostLookup(std::string host, std::uint16_t port)
    : m_host(std::move(host)), m_port(port) {}

HostLookup::~HostLookup() {
    if (!m_helper)
        return;
    std::lock_guard guard(m_helper->lock);
    m_helper->ended = true;
    m_helper->asked.notify_one();
}

std::vector<SocketAddress> HostLookup::addresses(int stopFd) {
    if (::strcasecmp(m_host.c_str(), "localhost") == 0)
        return loopback(m_port);
    const std::string service = std::to_string(m_port);
    if (auto numeric = lookUp(m_host, service, AI_NUMERICHOST); !numeric.empty())
        return numeric;

    try {
        if (!m_helper) {
            auto helper = std::make_shared<Helper>();
            std::thread([helper, host = m_host, service] {
                std::unique_lock guard(helper->lock);
                while (true) {
                    helper->asked.wait(guard, [&] { return helper->wanted || helper->ended; });
                    if (helper->ended)
                        return;
                    guard.unlock();
                    auto found = lookUp(host, service, 0);
                    guard.lock();
                    helper->found = std::move(found);
                    helper->wanted = false;
                    helper->done.signal();
                }
            }).detach();
            m_helper = std::move(helper);
        }
    } catch (const std::system_error&) {
        return {};
    }
    {
        std::lock_guard guard(m_helper->lock);
        // A lookup still running, given up by an earlier call, will do as well.
        if (!m_helper->wanted) {
            m_helper->done.drain();
            m_helper->wanted = true;
            m_helper->asked.notify_one();
        }
    }
    if (!waitUnlessStopped(m_helper->done.fd(), POLLIN, stopFd))
        return {};
    std::lock_guard guard(m_helper->lock);
    m_helper->done.drain();
    return m_helper->found;
}

bool parseHostPort(std::string_view text, std::string& host, std::uint16_t& port) {
    std::string_view portText;
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close == std::string_view::npos)
            return false;
        host = text.substr(1, close - 1);
        const auto after = text.substr(close + 1);
        if (!after.empty()) {
            if (!after.starts_with(':'))
                return false;
            portText = after.substr(1);
            if (portText.empty())
                return false;
        }
    } else {
        const auto colon = text.find(':');
        host = text.substr(0, colon);
        if (colon != std::string_view::npos) {
            portText = text.substr(colon + 1);
            if (portText.empty())
                return false;
        }
    }
    // Brackets only wrap an IPv6 address; within a host they are a slip of the pen.
    if (host.empty() || host.find_first_of("[]") != std::string::npos)
        return false;
    if (!portText.empty()) {
        const auto value = parsePort(portText);
        if (!value)
            return false;
        port = *value;
    }
    return true;
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

} // namespace telvorin
