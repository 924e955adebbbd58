#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvorin {

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = 0;
};

// The addresses to connect to for a host and port, asked for again on every reconnect.
// Numeric addresses and "localhost" need no name server. Other names do, and a name
// server may keep a lookup waiting for long: lookups run on one helper thread, started
// at the first and kept for the next, so that a peer retried every few seconds does not
// start a thread each time, and nobody ever waits for the helper to end.
class HostLookup {
public:
    HostLookup(std::string host, std::uint16_t port);
    ~HostLookup();
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    // Empty when the name is not known, or when `stopFd` becomes readable first.
    std::vector<SocketAddress> addresses(int stopFd);

private:
    struct Helper;

    std::string m_host;
    std::uint16_t m_port;
    std::shared_ptr<Helper> m_helper;
};

// "HOST", "HOST:PORT", "[IPV6]" or "[IPV6]:PORT"; `port` keeps its value when none is
// given. False for an empty host, a host with a bracket in it, a port outside 1..65535 or
// anything else malformed.
bool parseHostPort(std::string_view text, std::string& host, std::uint16_t& port);

// A port number from 1 to 65535 in decimal digits, and nothing else.
std::optional<std::uint16_t> parsePort(std::string_view text);

} // namespace telvorin
