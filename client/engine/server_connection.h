#pragma once

#include "base/line_reader.h"
#include "base/tcp_connect.h"
#include "base/unique_fd.h"
#include "base/wakeup.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>

namespace telvorin {

// One attempt at the client's connection to the event server: connects, sends the
// password block and hands every event line to the main thread, one at a time. Each
// signal but runEnded() is emitted on the main thread while the connection thread waits
// for its receivers, so that lines are handled strictly in order.
class TCPThread : public QThread {
    Q_OBJECT
public:
    // Longest line kept; the server never sends more than 1023 bytes, and a longer line
    // is dropped whole so a faulty server cannot exhaust our memory.
    static constexpr std::size_t kMaxLine = 4096;

    // Takes copies of the settings; start() begins the attempt.
    TCPThread(QString host, std::uint16_t port, QString password);
    // Stops the thread, as StopConnectionThread does.
    ~TCPThread() override;

    const QString& Host() const { return m_host; }
    std::uint16_t Port() const { return m_port; }
    const QString& Password() const { return m_password; }
    bool Connected() const { return m_connected.load(); }
    // Why the attempt made no connection.
    ConnectFailure failure() const { return m_failure.load(); }

signals:
    // The TCP connection was made, or it ended (also when none was made).
    void connectionChanged(bool connected);
    // A line of the server's other than its greeting, without its line end.
    void lineReceived(const QByteArray& line);
    // Posted to the main thread as the last thing the thread does.
    void runEnded();

protected:
    void run() override;

private:
    friend void StopConnectionThread(TCPThread& thread);

    void HandleConnected();
    void readLines();
    // Runs `call` on the main thread and waits for it.
    template <typename Call> void synchronize(Call call);

    const QString m_host;
    const std::uint16_t m_port;
    const QString m_password;

    std::atomic<bool> m_connected{false};
    std::atomic<ConnectFailure> m_failure{ConnectFailure::None};
    std::atomic<bool> m_runEnded{false};
    Wakeup m_stopWakeup;
    UniqueFd m_socket;
    // The CR before each LF counts against the bound.
    LineReader m_lines{kMaxLine + 1};
};

// Closes the connection, asks the thread to stop and waits for it, serving the calls it
// makes onto the main thread meanwhile (waiting without them would deadlock).
void StopConnectionThread(TCPThread& thread);

} // namespace telvorin
