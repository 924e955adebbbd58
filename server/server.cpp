#include "server.h"

#include "event_slot.h"
#include "protocol/wire.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <system_error>

namespace telvorin {
namespace {

constexpr int kListenBacklog = 10;

// Compares every byte of the configured password whatever the candidate holds, so the
// time taken tells nothing about how much of it was right.
bool samePassword(std::string_view candidate, std::string_view password) {
    unsigned char difference = candidate.size() == password.size() ? 0 : 1;
    for (std::size_t i = 0; i < password.size(); ++i) {
        const char c = i < candidate.size() ? candidate[i] : '\0';
        difference |= static_cast<unsigned char>(c ^ password[i]);
    }
    return difference == 0;
}

bool sendAll(int socket, std::string_view bytes) {
    return ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
}

// Keeps one descriptor in reserve so that a full descriptor table can still be cleared
// of the pending connection instead of waking the listener again and again.
UniqueFd openSpareFd() {
    return UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
}

} // namespace

Server::Server(EventSlot& slot, std::string password)
    : m_slot(slot), m_password(std::move(password)) {}

Server::~Server() {
    shutdown();
}

bool Server::listen(std::uint16_t port) {
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket)
        return false;
    // Lets a restarted server take its port while old connections sit in TIME_WAIT; on
    // Linux it never lets two servers share a port.
    const int on = 1;
    ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return false;
    if (::listen(socket.get(), kListenBacklog) != 0)
        return false;
    socklen_t length = sizeof address;
    ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length);
    m_boundPort = ntohs(address.sin_port);
    m_listenSocket = std::move(socket);
    return true;
}

void Server::start() {
    if (m_listenSocket && !m_listener.joinable())
        m_listener = std::thread([this] { listenLoop(); });
}

void Server::listenLoop() {
    UniqueFd spare = openSpareFd();
    while (!m_stopping.load()) {
        reapFinished();
        std::array<pollfd, 2> waits{
            {{m_listenSocket.get(), POLLIN, 0}, {m_stopWakeup.fd(), POLLIN, 0}}};
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waits[1].revents != 0)
            return;
        UniqueFd socket(
            ::accept4(m_listenSocket.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!socket) {
            if ((errno == EMFILE || errno == ENFILE) && spare) {
                spare.reset();
                UniqueFd(::accept(m_listenSocket.get(), nullptr, nullptr));
                spare = openSpareFd();
            }
            continue;
        }
        const int on = 1;
        ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

        // Whatever cannot be had for a connection (a wake-up descriptor, a thread) costs
        // that connection only: it is closed and the server goes on.
        std::lock_guard lock(m_connectionsLock);
        try {
            m_connections.emplace_back(); // its wake-up descriptor may not be had
        } catch (const std::system_error&) {
            continue;
        }
        Connection& connection = m_connections.back();
        connection.socket = std::move(socket);
        try {
            connection.thread = std::thread([this, &connection] { serve(connection); });
        } catch (const std::system_error&) {
            m_connections.pop_back();
        }
    }
}

void Server::reapFinished() {
    std::lock_guard lock(m_connectionsLock);
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (it->finished.load()) {
            it->thread.join();
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t Server::connectionRecords() {
    std::lock_guard lock(m_connectionsLock);
    return m_connections.size();
}

bool Server::checkPassword(int socket, const Wakeup& wakeup) {
    // One read of at most 63 bytes: whatever the block holds beyond it stays in the stream
    // and is read later as (ignored) command bytes.
    std::array<char, wire::kPasswordBlockSize> received{};
    while (true) {
        std::array<pollfd, 2> waits{{{socket, POLLIN, 0}, {wakeup.fd(), POLLIN, 0}}};
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (waits[1].revents != 0) {
            wakeup.drain();
            if (m_stopping.load())
                return false;
        }
        if (waits[0].revents == 0)
            continue;
        const ssize_t got = ::recv(socket, received.data(), wire::kMaxPasswordBytes, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            return false;
        const std::string_view candidate(received.data());
        return samePassword(candidate, m_password);
    }
}

void Server::serve(Connection& connection) {
    const Wakeup& wakeup = connection.wakeup;
    const UniqueFd& socket = connection.socket;
    m_slot.subscribe(wakeup);
    // Only what is stored from now on is ever sent on this connection.
    std::uint32_t last = m_slot.sequence();

    if (!m_stopping.load() && sendAll(socket.get(), wire::kGreeting) &&
        checkPassword(socket.get(), wakeup)) {
        EventSlot::LineBuffer line;
        std::size_t pendingFrom = 0;
        std::size_t pendingTo = 0;
        bool open = true;
        while (open) {
            // A line the socket cannot take at all is dropped; one it took in part is
            // finished first, so a line is never cut in two. The next line is then the
            // newest at that moment.
            if (pendingFrom == pendingTo) {
                pendingFrom = 0;
                pendingTo = m_slot.readIfNewer(last, line);
            }
            if (pendingFrom < pendingTo) {
                const ssize_t sent = ::send(socket.get(), line.data() + pendingFrom,
                                            pendingTo - pendingFrom, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (sent > 0)
                    pendingFrom += static_cast<std::size_t>(sent);
                else if (sent < 0 && errno != EAGAIN && errno != EINTR)
                    break;
                else if (pendingFrom == 0)
                    pendingTo = 0; // the socket took none of it: the line is dropped
                if (pendingFrom == pendingTo)
                    continue;
            }

            const short socketEvents = pendingFrom < pendingTo ? (POLLIN | POLLOUT) : POLLIN;
            std::array<pollfd, 2> waits{
                {{socket.get(), socketEvents, 0}, {wakeup.fd(), POLLIN, 0}}};
            if (::poll(waits.data(), waits.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (waits[1].revents != 0) {
                wakeup.drain();
                if (m_stopping.load())
                    break;
            }
            if ((waits[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            std::array<char, 64> commands;
            const ssize_t got = ::recv(socket.get(), commands.data(), commands.size(), 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                break;
            for (ssize_t i = 0; i < got && open; ++i) {
                if (commands[i] == static_cast<char>(wire::Command::Quit)) {
                    open = false;
                } else if (commands[i] == static_cast<char>(wire::Command::Exit)) {
                    open = false;
                    m_quit.store(true);
                    m_quitWakeup.signal();
                }
            }
        }
    }

    m_slot.unsubscribe(wakeup);
    connection.socket.reset();
    connection.finished.store(true);
}

void Server::shutdown() {
    m_stopping.store(true);
    m_stopWakeup.signal();
    if (m_listener.joinable())
        m_listener.join();
    m_listenSocket.reset();

    std::list<Connection> connections;
    {
        std::lock_guard lock(m_connectionsLock);
        for (const Connection& connection : m_connections)
            connection.wakeup.signal();
        connections.swap(m_connections);
    }
    for (Connection& connection : connections)
        connection.thread.join();
}

} // namespace telvorin
