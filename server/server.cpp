#include "server.h"

#include "password_file.h"
#include "protocol/wire.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

namespace telvorin {
namespace {

// A burst of reconnecting clients must not wait for SYN retries.
constexpr int kListenBacklog = SOMAXCONN;
// Accepted at one wake-up at most, so that a connect storm cannot hold up delivery.
constexpr int kAcceptsPerWake = 16;
constexpr int kEventsPerWait = 256;
// Handled between two looks for stored lines at most: under a storm of connections an event
// waits for no more than these.
constexpr int kEventsBetweenDeliveries = 16;
// What a streaming connection's command bytes are read in.
constexpr std::size_t kCommandChunk = 1024;

constexpr std::uint32_t kReadEvents = EPOLLIN | EPOLLRDHUP;

bool sendGreeting(int socket) {
    return ::send(socket, wire::kGreeting.data(), wire::kGreeting.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(wire::kGreeting.size());
}

// Keeps one descriptor in reserve so that a full descriptor table can still be cleared
// of the pending connection instead of waking the loop again and again.
UniqueFd openSpareFd() {
    return UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
}

} // namespace

struct Server::Connection {
    UniqueFd socket;
    AddressWatch::Address address = 0;
    bool authenticated = false;
    bool closed = false;
    bool writeWanted = false;
    // The last line taken by the socket, whole or in part.
    std::uint64_t sent = 0;
    // The rest of a line taken in part: it goes out before anything else.
    std::string unsent;
    Clock::time_point passwordDeadline{};
};

Server::Server(EventSlot& slot, std::string password, ConnectionLimits limits, NoticeSink& notices)
    : m_slot(slot), m_password(std::move(password)), m_limits(limits), m_watch(limits, notices) {}

Server::~Server() {
    shutdown();
}

bool Server::listen(std::uint16_t port) {
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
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

bool Server::start() {
    if (!m_listenSocket || m_loop.started())
        return true;
    m_epoll = UniqueFd(::epoll_create1(EPOLL_CLOEXEC));
    if (!m_epoll)
        return false;
    m_timer = UniqueFd(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
    if (!m_timer)
        return false;
    // The fixed descriptors are told apart from connections by these tags.
    const std::pair<int, const void*> fixed[] = {
        {m_listenSocket.get(), &m_listenSocket},
        {m_loop.stopFd(), &m_loop},
        {m_linesWakeup.fd(), &m_linesWakeup},
        {m_timer.get(), &m_timer},
    };
    for (const auto& [fd, tag] : fixed) {
        epoll_event interest{};
        interest.events = EPOLLIN;
        interest.data.ptr = const_cast<void*>(tag);
        if (::epoll_ctl(m_epoll.get(), EPOLL_CTL_ADD, fd, &interest) != 0)
            return false;
    }
    m_slot.copyNewer(m_recent);
    m_slot.subscribe(*this);
    try {
        m_loop.start([this] { run(); });
    } catch (const std::system_error&) {
        m_slot.unsubscribe(*this);
        throw;
    }
    return true;
}

void Server::linesStored() {
    std::unique_lock lock(m_loopLock, std::try_to_lock);
    if (!lock) {
        // Busy: the loop sends them when it is done.
        m_linesWakeup.signal();
        return;
    }
    deliver();
    if (m_someClosed)
        m_linesWakeup.signal(); // the loop frees what was closed
}

void Server::run() {
    UniqueFd spare = openSpareFd();
    std::array<epoll_event, kEventsPerWait> events;
    std::unique_lock lock(m_loopLock);
    bool running = true;
    while (running) {
        lock.unlock();
        const int count = ::epoll_wait(m_epoll.get(), events.data(), events.size(), -1);
        lock.lock();
        if (count < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        const Clock::time_point now = Clock::now();
        bool connecting = false;
        for (int i = 0; i < count; ++i) {
            // Lines stored meanwhile go out before anything else is done.
            if (i % kEventsBetweenDeliveries == 0)
                deliver();
            const void* tag = events[i].data.ptr;
            if (tag == &m_loop) {
                running = false;
            } else if (tag == &m_linesWakeup) {
                m_linesWakeup.drain();
            } else if (tag == &m_listenSocket) {
                connecting = true;
            } else if (tag == &m_timer) {
                std::uint64_t expirations = 0;
                [[maybe_unused]] auto got = ::read(m_timer.get(), &expirations, sizeof expirations);
                m_timerSetFor = Clock::time_point::max();
                closePasswordTimeouts(now);
                m_watch.writeDueNotices(now);
            } else {
                Connection& connection = *static_cast<Connection*>(events[i].data.ptr);
                if (connection.closed)
                    continue;
                if (!connection.authenticated) {
                    readPassword(connection, now);
                    continue;
                }
                if ((events[i].events & EPOLLOUT) != 0)
                    flush(connection);
                if (!connection.closed && (events[i].events & ~EPOLLOUT) != 0)
                    readCommands(connection);
            }
        }
        // Lines go out before newcomers are let in, and the password blocks that came in
        // this wait are checked before newcomers are counted.
        deliver();
        if (connecting)
            acceptPending(now, spare);
        if (m_someClosed) {
            // Connections are freed only here, so that no event of the same wait can
            // refer to one that is gone.
            auto isClosed = [](const std::unique_ptr<Connection>& c) { return c->closed; };
            std::erase_if(m_awaitingPassword, isClosed);
            std::erase_if(m_streaming, isClosed);
            m_someClosed = false;
        }
        armTimer();
    }

    m_slot.unsubscribe(*this);
    m_awaitingPassword.clear();
    m_streaming.clear();
    m_awaiting = 0;
    m_open.store(0);
}

void Server::acceptPending(Clock::time_point now, UniqueFd& spare) {
    for (int i = 0; i < kAcceptsPerWake; ++i) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        UniqueFd socket(::accept4(m_listenSocket.get(), reinterpret_cast<sockaddr*>(&peer), &length,
                                  SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!socket) {
            if ((errno == EMFILE || errno == ENFILE) && spare) {
                spare.reset();
                UniqueFd(::accept(m_listenSocket.get(), nullptr, nullptr));
                spare = openSpareFd();
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        const AddressWatch::Address address = peer.sin_addr.s_addr;
        if (m_watch.refuses(address, now)) {
            sendGreeting(socket.get());
            // Whatever the client sent already is read, so that it sees the greeting and
            // an orderly end rather than a reset.
            std::array<char, wire::kPasswordBlockSize> discarded;
            [[maybe_unused]] auto got = ::recv(socket.get(), discarded.data(), discarded.size(), 0);
            continue;
        }
        if (m_awaiting >= m_limits.maxAwaitingPassword) {
            m_watch.turnedAway(address, now);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        // Only what is stored from now on is ever sent on this connection; taken before
        // the greeting, since a client may take that as the moment it is in.
        connection->sent = m_slot.sequence();
        const int on = 1;
        ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (!sendGreeting(socket.get()))
            continue;
        connection->socket = std::move(socket);
        connection->address = address;
        connection->passwordDeadline = now + m_limits.passwordTimeout;
        epoll_event interest{};
        interest.events = kReadEvents;
        interest.data.ptr = connection.get();
        if (::epoll_ctl(m_epoll.get(), EPOLL_CTL_ADD, connection->socket.get(), &interest) != 0)
            continue;
        m_awaitingPassword.push_back(std::move(connection));
        ++m_awaiting;
        ++m_open;
    }
}

void Server::readPassword(Connection& connection, Clock::time_point now) {
    // One read of at most 63 bytes: whatever the block holds beyond it stays in the stream
    // and is read later as (ignored) command bytes.
    std::array<char, wire::kPasswordBlockSize> received{};
    const ssize_t got =
        ::recv(connection.socket.get(), received.data(), wire::kMaxPasswordBytes, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got <= 0) {
        close(connection);
        return;
    }
    if (!samePassword(std::string_view(received.data()), m_password)) {
        m_watch.wrongPassword(connection.address, now);
        close(connection);
        return;
    }
    connection.authenticated = true;
    --m_awaiting;
    const auto found = std::find_if(m_awaitingPassword.begin(), m_awaitingPassword.end(),
                                    [&](const auto& c) { return c.get() == &connection; });
    m_streaming.push_back(std::move(*found));
    m_awaitingPassword.erase(found);
    flush(connection);
}

void Server::readCommands(Connection& connection) {
    std::array<char, kCommandChunk> bytes;
    const ssize_t got = ::recv(connection.socket.get(), bytes.data(), bytes.size(), 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got <= 0) {
        close(connection);
        return;
    }
    for (ssize_t i = 0; i < got; ++i) {
        if (bytes[i] == static_cast<char>(wire::Command::Quit)) {
            close(connection);
            return;
        }
        if (bytes[i] == static_cast<char>(wire::Command::Exit)) {
            m_quit.store(true);
            m_quitWakeup.signal();
            close(connection);
            return;
        }
    }
}

void Server::closePasswordTimeouts(Clock::time_point now) {
    for (const auto& connection : m_awaitingPassword) {
        if (connection->closed)
            continue;
        if (connection->passwordDeadline > now)
            break;
        m_watch.passwordTimedOut(connection->address, now);
        close(*connection);
    }
}

void Server::armTimer() {
    Clock::time_point next = m_watch.nextNoticeDue();
    for (const auto& connection : m_awaitingPassword) {
        if (!connection->closed) {
            next = std::min(next, connection->passwordDeadline);
            break;
        }
    }
    if (next == m_timerSetFor)
        return;
    itimerspec setting{};
    if (next != Clock::time_point::max()) {
        // The steady clock is CLOCK_MONOTONIC; zero would disarm the timer.
        const auto since =
            std::max<Clock::duration>(next.time_since_epoch(), std::chrono::nanoseconds(1));
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
        setting.it_value.tv_sec = seconds.count();
        setting.it_value.tv_nsec =
            std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count();
    }
    ::timerfd_settime(m_timer.get(), TFD_TIMER_ABSTIME, &setting, nullptr);
    m_timerSetFor = next;
}

void Server::deliver() {
    if (m_slot.sequence() == m_recent.newest())
        return;
    m_slot.copyNewer(m_recent);
    for (const auto& connection : m_streaming) {
        // One that waits for room is sent to when it has some.
        if (!connection->closed && !connection->writeWanted)
            flush(*connection);
    }
}

void Server::flush(Connection& connection) {
    const int socket = connection.socket.get();
    if (!connection.unsent.empty()) {
        const ssize_t sent =
            ::send(socket, connection.unsent.data(), connection.unsent.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno != EAGAIN && errno != EINTR) {
            close(connection);
            return;
        }
        connection.unsent.erase(0, static_cast<std::size_t>(std::max<ssize_t>(sent, 0)));
        if (!connection.unsent.empty()) {
            wantWritable(connection, true);
            return;
        }
        std::string().swap(connection.unsent);
    }

    // A client more than the recent lines behind loses only those that fell out.
    const std::uint64_t first = std::max(connection.sent + 1, m_recent.oldest());
    const std::uint64_t last = m_recent.newest();
    if (first > last) {
        wantWritable(connection, false);
        return;
    }
    m_lineParts.clear();
    for (auto number = first; number <= last; ++number) {
        const std::string_view line = m_recent.line(number);
        m_lineParts.push_back({const_cast<char*>(line.data()), line.size()});
    }
    msghdr message{};
    message.msg_iov = m_lineParts.data();
    message.msg_iovlen = m_lineParts.size();
    const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    if (sent < 0) {
        if (errno != EAGAIN && errno != EINTR) {
            close(connection);
            return;
        }
        connection.sent = first - 1;
        wantWritable(connection, true);
        return;
    }

    auto taken = static_cast<std::size_t>(sent);
    std::uint64_t number = first;
    for (; number <= last && taken >= m_recent.line(number).size(); ++number)
        taken -= m_recent.line(number).size();
    connection.sent = number - 1;
    if (number <= last && taken > 0) {
        // A line is never cut in two: the rest of this one goes out first.
        connection.unsent.assign(m_recent.line(number).substr(taken));
        connection.sent = number;
    }
    wantWritable(connection, connection.sent < last || !connection.unsent.empty());
}

void Server::wantWritable(Connection& connection, bool wanted) {
    if (connection.writeWanted == wanted)
        return;
    epoll_event interest{};
    interest.events = kReadEvents | (wanted ? EPOLLOUT : 0u);
    interest.data.ptr = &connection;
    if (::epoll_ctl(m_epoll.get(), EPOLL_CTL_MOD, connection.socket.get(), &interest) == 0)
        connection.writeWanted = wanted;
}

void Server::close(Connection& connection) {
    if (connection.closed)
        return;
    connection.closed = true;
    connection.socket.reset();
    if (!connection.authenticated)
        --m_awaiting;
    m_someClosed = true;
    --m_open;
}

void Server::shutdown() {
    m_loop.stop();
    m_listenSocket.reset();
}

} // namespace telvorin
