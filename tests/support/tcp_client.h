#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvorin::test {

using namespace std::chrono_literals;

// Upper bound of every wait in the tests: long enough for a loaded CI machine, and never
// reached when things work, since each wait ends as soon as its condition holds.
constexpr auto kPatience = 10s;

// A raw TCP client on 127.0.0.1 that speaks the wire protocol byte by byte.
class TcpClient {
public:
    // Connects to 127.0.0.1, from `from` when given (another loopback address such as
    // 127.0.0.2 stands in for another machine).
    explicit TcpClient(std::uint16_t port, const char* from = nullptr);
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    bool connected() const { return m_fd >= 0; }
    void send(std::string_view bytes);
    void sendPasswordBlock(std::string_view password);
    // Reads exactly `count` bytes; what arrived before the end of stream otherwise.
    std::string readBytes(std::size_t count, std::chrono::milliseconds patience = kPatience);
    // One line with its CR LF; nullopt on end of stream or when nothing came in time.
    std::optional<std::string> readLine(std::chrono::milliseconds patience = kPatience);
    std::string readGreeting() { return readBytes(49); }
    // Reads lines until `wanted` (with its CR LF) comes; false when it does not. The lines
    // before it go to `before` when given.
    bool readUntil(std::string_view wanted, std::vector<std::string>* before = nullptr,
                   std::chrono::milliseconds patience = kPatience);
    // True when the server closed the connection (after any unread data).
    bool waitClosed(std::chrono::milliseconds patience = kPatience);
    // Nothing arrives within `quiet`.
    bool silentFor(std::chrono::milliseconds quiet);
    // Closes with a reset, as a client that vanishes does.
    void abort();
    void setReceiveBuffer(int bytes);
    int fd() const { return m_fd; }

private:
    bool fill(std::chrono::milliseconds patience);

    int m_fd = -1;
    std::string m_buffer;
    bool m_ended = false;
};

// A port that was free a moment ago.
std::uint16_t freePort();

} // namespace telvorin::test
