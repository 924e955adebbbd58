/*
 * A TCP client for tests of the wire protocol that connects on construction, sends bytes and reads
 * with deadlines. fill is the only reader of the socket. It appends to m_buffer, which readBytes,
 * readLine and readUntil consume from the front, so bytes left over after one read are served to
 * the next. m_ended records the end of stream that fill saw, and later fills, waitClosed and
 * silentFor rely on it. freePort picks a port for a server under test to bind.
 */
#include "tcp_client.h"

#include "protocol/wire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace telvorin::test {

TcpClient::TcpClient(std::uint16_t port, const char* from) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding to the source address before connecting makes the server see `from` as the peer
    // address.
    if (from) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &source.sin_addr);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&source), sizeof source);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure the descriptor is closed and set to -1, so connected() reports false and the
    // destructor closes nothing.
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

TcpClient::~TcpClient() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// The loop is needed because send may take only part of the bytes. MSG_NOSIGNAL turns a write to a
// closed peer into an error return instead of SIGPIPE. On an error or 0 the rest is dropped
// without notice.
void TcpClient::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void TcpClient::sendPasswordBlock(std::string_view password) {
    const auto block = wire::makePasswordBlock(password);
    send(std::string_view(block.data(), block.size()));
}

// Waits up to `patience` for data and then does one recv of at most 8192 bytes. It gives false on
// a timeout, a poll error or the end of stream. Only recv returning 0 or less sets m_ended, and
// after that every call gives false at once without polling.
bool TcpClient::fill(std::chrono::milliseconds patience) {
    if (m_ended || m_fd < 0)
        return false;
    pollfd wait{m_fd, POLLIN, 0};
    if (::poll(&wait, 1, static_cast<int>(patience.count())) <= 0)
        return false;
    char chunk[8192];
    const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (got <= 0) {
        m_ended = true;
        return false;
    }
    m_buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
}

// The deadline bounds the whole call, not each chunk. If 30 of 49 wanted bytes arrive before the
// stream ends, substr returns those 30 and empties the buffer.
std::string TcpClient::readBytes(std::size_t count, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (m_buffer.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !fill(left))
            break;
    }
    const auto taken = m_buffer.substr(0, count);
    m_buffer.erase(0, taken.size());
    return taken;
}

// Only CR LF ends a line, and a lone LF does not. A partial line at the end of stream stays in the
// buffer while nullopt is returned.
std::optional<std::string> TcpClient::readLine(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (true) {
        const auto end = m_buffer.find("\r\n");
        if (end != std::string::npos) {
            auto line = m_buffer.substr(0, end + 2);
            m_buffer.erase(0, end + 2);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !fill(left))
            return std::nullopt;
    }
}

bool TcpClient::readUntil(std::string_view wanted, std::vector<std::string>* before,
                          std::chrono::milliseconds patience) {
    // Each readLine gets the full patience again, so the total wait can exceed `patience` while
    // other lines keep arriving.
    while (auto line = readLine(patience)) {
        if (*line == wanted)
            return true;
        if (before)
            before->push_back(std::move(*line));
    }
    return false;
}

// Data read while waiting is kept in m_buffer, not discarded, and the loop ends only when fill has
// seen the end of stream.
bool TcpClient::waitClosed(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!m_ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        fill(left);
    }
    return true;
}

bool TcpClient::silentFor(std::chrono::milliseconds quiet) {
    // Buffered data makes this false at once. Otherwise fill must time out without reaching the
    // end of stream. Anything that does arrive stays buffered for later reads.
    return m_buffer.empty() && !fill(quiet) && !m_ended;
}

void TcpClient::abort() {
    // A linger of on with 0 seconds makes close send RST instead of FIN and drop unsent data.
    linger hard{1, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(m_fd);
    m_fd = -1;
}

void TcpClient::setReceiveBuffer(int bytes) {
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

// Below the kernel's range for outgoing connections, so no client socket of a test
// running beside this one can take the port between this check and its use; the start
// differs from process to process so that tests side by side rarely try the same ports.
std::uint16_t freePort() {
    constexpr int kFirst = 20000;
    constexpr int kCount = 12000;
    // The start is set once per process to pid×7919 mod 12000, and the step is 1 + pid mod 89. For
    // pid 1000 the start is 11000 (port 31000) and the step is 22, so the next port is 31022.
    // Ports stay within 20000–31999.
    static int next = static_cast<int>((::getpid() * 7919L) % kCount);
    // There are at most kCount attempts before the exception.
    for (int tries = 0; tries < kCount; ++tries) {
        const auto port = static_cast<std::uint16_t>(kFirst + next);
        next = (next + 1 + static_cast<int>(::getpid() % 89)) % kCount;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(port);
        // The socket is closed right after the bind, so the port is known free only at that
        // moment.
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (free)
            return port;
    }
    throw std::runtime_error("no free port");
}

} // namespace telvorin::test
