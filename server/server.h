#pragma once

#include "address_watch.h"
#include "base/unique_fd.h"
#include "base/wakeup.h"
#include "base/worker.h"
#include "event_slot.h"
#include "notice_sink.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct iovec;

namespace telvorin {

// The network side of norrik: every connection served from one epoll loop over
// non-blocking sockets. A connection gets the greeting, is given a while to send its
// password block, and once that is right is sent every line stored after it connected,
// in order, while its command bytes 'q' and 'x' are obeyed. A client that does not read
// holds up nobody; it loses only the lines that fall out of the recent ones kept.
class Server final : private SlotListener {
public:
    // `password` is in Windows-1250, at most 1023 bytes. Notices about misbehaving
    // addresses go to `notices`.
    Server(EventSlot& slot, std::string password, ConnectionLimits limits = {},
           NoticeSink& notices = standardNotices());
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds all local IPv4 addresses on `port` (0 picks a free one) and listens.
    // Returns false, with errno set, when the port cannot be had.
    bool listen(std::uint16_t port);
    std::uint16_t boundPort() const { return m_boundPort; }

    // Starts serving; does nothing when listen() failed. False, with errno set, when the
    // loop cannot be set up.
    bool start();

    // Readable once a client has sent 'x'.
    int quitFd() const { return m_quitWakeup.fd(); }
    bool quitRequested() const { return m_quit.load(); }

    // Stops accepting, ends every connection and waits for the loop to end.
    void shutdown();

    // Connections open now, whatever state they are in.
    std::size_t connectionRecords() const { return m_open.load(); }

private:
    struct Connection;
    using Clock = std::chrono::steady_clock;

    void run();
    void linesStored() override;
    void acceptPending(Clock::time_point now, UniqueFd& spare);
    void readPassword(Connection& connection, Clock::time_point now);
    void readCommands(Connection& connection);
    void closePasswordTimeouts(Clock::time_point now);
    void armTimer();
    void deliver();
    void flush(Connection& connection);
    void wantWritable(Connection& connection, bool wanted);
    void close(Connection& connection);

    EventSlot& m_slot;
    const std::string m_password;
    const ConnectionLimits m_limits;
    AddressWatch m_watch;

    UniqueFd m_listenSocket;
    std::uint16_t m_boundPort = 0;

    std::atomic<bool> m_quit{false};
    Wakeup m_quitWakeup;
    Wakeup m_linesWakeup;

    // Whoever runs the loop's work holds this: the loop's thread, or a storing thread
    // that finds the loop waiting and sends the new lines itself rather than wake it.
    std::mutex m_loopLock;
    UniqueFd m_epoll;
    UniqueFd m_timer;
    Clock::time_point m_timerSetFor = Clock::time_point::max();
    LineRing m_recent;
    // In arrival order, so the first is the next to time out.
    std::vector<std::unique_ptr<Connection>> m_awaitingPassword;
    std::size_t m_awaiting = 0; // of them not closed
    std::vector<std::unique_ptr<Connection>> m_streaming;
    bool m_someClosed = false;
    std::vector<iovec> m_lineParts;
    std::atomic<std::size_t> m_open{0};
    Worker m_loop;
};

} // namespace telvorin
