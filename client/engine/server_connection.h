#pragma once

#include "base/line_reader.h"
#include "base/tcp_connect.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class QTcpSocket;

namespace telvorin {

// One attempt at the client's connection to the event server, on the event loop of the
// thread that makes it: looks the host up, connects, sends the password block and hands
// on every event line the moment it is read, one at a time and in order.
class TCPThread : public QObject {
    Q_OBJECT
public:
    // Longest line kept; the server never sends more than 1023 bytes, and a longer line
    // is dropped whole so a faulty server cannot exhaust our memory.
    static constexpr std::size_t kMaxLine = 4096;

    // Takes copies of the settings; start() begins the attempt.
    TCPThread(QString host, std::uint16_t port, QString password);
    // Ends the attempt as stop() does.
    ~TCPThread() override;

    void start();
    // Closes the connection, or gives up the lookup or connect under way, and reports
    // the end at once. Safe from within a receiver of this object's signals.
    void stop();

    const QString& Host() const { return m_host; }
    std::uint16_t Port() const { return m_port; }
    const QString& Password() const { return m_password; }
    bool Connected() const { return m_connected; }
    bool ended() const { return m_ended; }
    // Why the attempt made no connection.
    ConnectFailure failure() const { return m_failure; }

signals:
    // The TCP connection was made, or it ended (also when none was made).
    void connectionChanged(bool connected);
    // A line of the server's other than its greeting, without its line end.
    void lineReceived(const QByteArray& line);
    // The attempt is over; the last signal it sends.
    void runEnded();

private:
    // Counts this object as within a handler of its socket until the guard goes.
    auto handling();
    void HandleConnected();
    void readLines();
    // Hands on the lines `feed` gives; false when the reading is over (an empty line, a
    // stop) or this object is gone.
    template <typename Feed> bool deliver(Feed feed);
    void socketClosed();
    void finish();

    const QString m_host;
    const std::uint16_t m_port;
    const QString m_password;

    std::unique_ptr<QTcpSocket> m_socket;
    bool m_connected = false;
    bool m_ended = false;
    // Within a handler of the socket's signals, which must not delete the socket.
    int m_handling = 0;
    ConnectFailure m_failure = ConnectFailure::None;
    // The CR before each LF counts against the bound.
    LineReader m_lines{kMaxLine + 1};
};

} // namespace telvorin
