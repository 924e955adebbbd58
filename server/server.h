#pragma once

#include "base/unique_fd.h"
#include "base/wakeup.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace telvorin {

class EventSlot;

// The network side of norrik: one listener thread, one thread per client connection.
// Every connection sends the greeting, checks the password block, then sends each new
// line of the slot as soon as it is stored and obeys the command bytes 'q' and 'x'.
class Server {
public:
    // `password` is in Windows-1250, at most 1023 bytes.
    Server(EventSlot& slot, std::string password);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds all local IPv4 addresses on `port` (0 picks a free one) and listens.
    // Returns false, with errno set, when the port cannot be had.
    bool listen(std::uint16_t port);
    std::uint16_t boundPort() const { return m_boundPort; }

    // Starts accepting; does nothing when listen() failed.
    void start();

    // Readable once a client has sent 'x'.
    int quitFd() const { return m_quitWakeup.fd(); }
    bool quitRequested() const { return m_quit.load(); }

    // Stops accepting, ends every connection and waits for their threads.
    void shutdown();

    // Connection threads not yet reaped, for tests of the reaping rule.
    std::size_t connectionRecords();

private:
    struct Connection {
        UniqueFd socket;
        Wakeup wakeup;
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    void listenLoop();
    void reapFinished();
    void serve(Connection& connection);
    bool checkPassword(int socket, const Wakeup& wakeup);

    EventSlot& m_slot;
    const std::string m_password;

    UniqueFd m_listenSocket;
    std::uint16_t m_boundPort = 0;
    std::thread m_listener;

    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_stopping{false};
    Wakeup m_quitWakeup;
    Wakeup m_stopWakeup;

    std::mutex m_connectionsLock;
    std::list<Connection> m_connections;
};

} // namespace telvorin
